// The exports to the federation and the section on a club of 200 lofts. Goals: the weekly report
// and the section file of a week of 5,000 entries, recalculation included, each written under 1 s;
// the pigeon register of 20,000 pigeons under 1 s. Each run is rolled back,
// so every iteration starts from the same club.
#include "bench/bench_main.h"
#include "federation_export/export_run.h"
#include "federation_export/register_exports.h"
#include "federation_export/section_export.h"
#include "federation_export/weekly_report.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/files/atomic_write.h"
#include "platform/interaction/interaction.h"
#include "platform/value/dates.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

// The full sizes multiply to the amounts in the goals: 200 lofts x 25 entries = 5,000 and 200 x
// 100 pigeons = 20,000. With the second arguments it is 5 x 3 = 15 entries and 5 x 5 = 25 pigeons.
const int kLofts = pv::bench::scaled(200, 5);
// Keep this at 60 or less: the entry number doubles as the minute of the arrival time in club().
const int kEntriesPerLoft = pv::bench::scaled(25, 3);
// Races, clocks and entries are stored under this week, and both week exports ask for it. The U25
// in the file names is spelled out separately and does not follow a change here.
constexpr int kWeek = 25;
const int kPigeonsPerLoft = pv::bench::scaled(100, 5);

// Clocks, entries and pigeons refer to a loft by this text, so it must match Slag.Navn exactly.
// Distances and Slagspil rows use the loft number k instead.
QString loftName(int k) { return QStringLiteral("Slag %1").arg(k); }
// Adds the time as a fraction of a day to the day serial: 7:00 is 25,200 / 86,400 = 0.2917. Day
// zero is 30 December 1899, so passing that date gives a pure time of day, as the time columns
// below get.
Variant dateOf(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return Variant::date(DateSerial(y, m, d) + (h * 3600 + mi * 60 + s) / 86400.0);
}

// Made on the first call and removed with its contents at exit. club() calls this while building
// its database, so the folder is complete first and is destroyed after the database.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The lambda runs once, on the first call, and later calls return the same open database. The
// benchmarks must leave its rows as they found them, since nothing rebuilds the club between runs.
dao::Database& club()
{
    static dao::Database db = [] {
        const QString path = folder().filePath("data.mdb");
        schema::createCurrentDatabase(path);
        dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(path);
        // One transaction spans all the inserts. It rolls back unless committed, so the commit
        // before the return is what keeps the club.
        dao::Transaction tx(d);
        // Emptying the table first leaves exactly one row with known values, whatever the new
        // database came with. Generelt and Indskud are treated the same way.
        d.execute("DELETE FROM Markering", dao::dbFailOnError);
        d.execute("INSERT INTO Markering (Id, Hastighed_9192, Hastighed_Andre) VALUES (1, 700, 800)", dao::dbFailOnError);
        d.execute("DELETE FROM Generelt", dao::dbFailOnError);
        d.execute("INSERT INTO Generelt (ID, Forening, Sektion) VALUES (1, '42', '5')", dao::dbFailOnError);
        d.execute("DELETE FROM Indskud", dao::dbFailOnError);
        for (const char* regi : {"Qvn", "Sektion"})
            d.execute("INSERT INTO Indskud (Regi, A_Klasse1, KL_P, KL_E, KL_Z, KL_R, Slagspil) VALUES (?, 10, 20, 15, 4, 3, 25)",
                      dao::dbFailOnError, {Variant(regi)});
        d.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('101', 'Hamborg')", dao::dbFailOnError);
        // The two arrays are read in parallel, giving three Qvn races, one Sektion and one Privat.
        // Their length is repeated as the 5 in the loop below and in the % 5 that picks a race
        // key.
        const char* codes[] = {"88", "91", "92", "95", "97"};
        const char* regis[] = {"Qvn", "Qvn", "Qvn", "Sektion", "Privat"};
        for (int r = 0; r < 5; ++r)
            d.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, Sliptid, Gebyr, GebyrSlag) "
                      "VALUES (?, ?, ?, 'L', '101', ?, ?, 150, 500)",
                      dao::dbFailOnError,
                      {Variant(kWeek), Variant(codes[r]), Variant(regis[r]), dateOf(2024, 6, 8), dateOf(1899, 12, 30, 7)});
        // The insert does not set RecordCounter, so the keys are read back here, before the
        // entries and Slagspil rows that refer to them.
        dao::Recordset races = d.openRecordset("Select RecordCounter From Kapflyvninger", dao::RecordsetType::Snapshot);
        QList<Variant> raceKeys;
        for (; !races.eof(); races.moveNext())
            raceKeys << races.value(0);
        for (int k = 1; k <= kLofts; ++k) {
            d.execute("INSERT INTO Slag (Kodenr, Navn, Sektion) VALUES (?, ?, '03')", dao::dbFailOnError,
                      {Variant(k), Variant(loftName(k))});
            // Distances run from 401 for loft 1 to 600 for loft 200, so no two lofts share one.
            d.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, '101', ?)", dao::dbFailOnError,
                      {Variant(k), Variant(400.0 + k)});
            // The clock runs from 7 June 6:00 to 9 June 19:00, which encloses the release on 8
            // June at 7:00. Udvisen is set three seconds after the control time.
            d.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                      "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES (?, '01', ?, ?, ?, ?, ?, ?, True, 0.00001)",
                      dao::dbFailOnError,
                      {Variant(loftName(k)), Variant(kWeek), dateOf(2024, 6, 7), dateOf(1899, 12, 30, 6),
                       dateOf(2024, 6, 9), dateOf(1899, 12, 30, 19), dateOf(1899, 12, 30, 19, 0, 3)});
            // Loft and entry number together make the ring unique: loft 61, entry 7 is
            // 061-24-0007, home at 15:07:01. With e % 5, 25 entries put five pigeons of the loft
            // in each race, 1,000 a race over 200 lofts.
            for (int e = 0; e < kEntriesPerLoft; ++e)
                d.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Ur nr], Døgn, Hjemkomst, "
                          "Sportsdue, Pulje) VALUES (?, ?, ?, ?, '01', 1, ?, 'X', 'X')",
                          dao::dbFailOnError,
                          {Variant(QStringLiteral("%1-24-%2").arg(k, 3, 10, QLatin1Char('0')).arg(e, 4, 10, QLatin1Char('0'))),
                           raceKeys[e % 5], Variant(kWeek), Variant(loftName(k)),
                           dateOf(1899, 12, 30, 15, e, k % 60)});
            d.execute("INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) VALUES (?, ?, True)", dao::dbFailOnError,
                      {raceKeys[k % 5], Variant(k)});
            // These rings carry 23 where the entries carry 24, so the pigeons in the register and
            // the entered ones are separate sets.
            for (int p = 0; p < kPigeonsPerLoft; ++p)
                d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn, VaccDato1, VaccKontrollant1) "
                          "VALUES (?, ?, 'X', 'A', ?, 'Jørgen')",
                          dao::dbFailOnError,
                          {Variant(QStringLiteral("%1-23-%2").arg(k, 3, 10, QLatin1Char('0')).arg(p, 4, 10, QLatin1Char('0'))),
                           Variant(loftName(k)), dateOf(2024, 3, 5)});
        }
        tx.commit();
        return d;
    }();
    return db;
}

// Built before the clocks run.
const pv::bench::BeforeRun buildClub([] { club(); });

// The request and path are prepared outside the loop; recalculation, reading the club, building
// the lines and writing the file are all timed.
void BM_WeeklyReport(benchmark::State& state)
{
    fedexport::ExportRequest request;
    request.item = fedexport::ResultatQvn;
    request.week = QString::number(kWeek);
    request.landsflyvningsvalg = 3;
    const QString path = folder().filePath("ANM04201.U25");
    for (auto _ : state) {
        dao::Transaction tx(club()); // rolled back at the end of the iteration
        // Runs in the same transaction as the reading below, so the lines see its results, and the
        // rollback makes the next iteration start from the uncalculated week again.
        fedexport::recalculateWeek(club(), kWeek);
        const fedexport::ClubRecord c = fedexport::readClub(club());
        const QStringList lines = fedexport::ugerapportLines(club(), request, c, QDate(2024, 6, 10));
        // The rollback does not reach the file system: the file stays and the next iteration
        // replaces it.
        files::writeFileAtomic(path, fedexport::ansiLines(lines));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_WeeklyReport)->Unit(benchmark::kMillisecond);

// Same course as the weekly report, but the section file takes the week and the section text
// directly, with no request or club record.
void BM_SectionFile(benchmark::State& state)
{
    const QString path = folder().filePath("SEK04201.U25");
    for (auto _ : state) {
        dao::Transaction tx(club());
        fedexport::recalculateWeek(club(), kWeek);
        const QStringList lines = fedexport::sektionsfilLines(club(), kWeek, QStringLiteral("042"));
        files::writeFileAtomic(path, fedexport::ansiLines(lines));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_SectionFile)->Unit(benchmark::kMillisecond);

// Answers the completion message, which a benchmark has no one to show to.
struct Silent : Interaction {
    Answer message(const Message&) override { return Answer::Ok; }
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter*) override { return false; }
};

void BM_PigeonRegister(benchmark::State& state)
{
    Silent silent;
    // The replacement is a local object, so the previous interaction must be put back before this
    // function returns; otherwise a dangling pointer would stay installed.
    Interaction* previous = setInteraction(&silent);
    fedexport::ExportRequest request;
    request.item = fedexport::Duebestand;
    request.medium = fedexport::Medium::Fil;
    request.folder = folder().path();
    fedexport::ExportContext context;
    context.db = club();
    // The application path ends in a slash, while the request's folder above is given without one.
    context.appPath = folder().path() + '/';
    for (auto _ : state)
        fedexport::ExportDuebest(context, request);
    setInteraction(previous);
}
BENCHMARK(BM_PigeonRegister)->Unit(benchmark::kMillisecond);

} // namespace
