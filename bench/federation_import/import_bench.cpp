// The federation import on a club of 200 lofts. Goals: a season file (200 lofts, 60 stations,
// 12,000 distances, 30 races) stored under 1 s; the reconciliation of that club with 20,000
// pigeons, 20 lofts renamed and 10 deleted, main pass included, under 1 s; a statistics file of
// 60,000 lines under 2 s. Each run is rolled back, so every iteration starts from the same club.
#include "bench/bench_main.h"
#include "federation_import/reconciliation.h"
#include "federation_import/sectioned_file.h"
#include "federation_import/statistics_file.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

constexpr int kLofts = 200;
constexpr int kStations = 60;
constexpr int kRaces = 30;
const int kPigeons = pv::bench::scaled(20000, 500);

QString pad(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }
QString num(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }
QString loftName(int k) { return QStringLiteral("Slag %1").arg(k); }

// Loft numbers of the file have two digits: lofts 1 to 99 carry the file's records.
QString seasonFile(int renamed, int deleted)
{
    QStringList lines{"[SLAG]", "99" + pad("Klubben", 17) + "007" + "15" + "2"};
    for (int k = 1; k <= 99 - deleted; ++k) {
        const QString name = k <= renamed ? QStringLiteral("Nyt navn %1").arg(k) : loftName(k);
        lines << num(k, 2) + pad(name, 17) + "PB" + "010020030040050060070080" + "15" + " 12  " + " DK123    ";
    }
    lines << "[STATIONER]";
    for (int s = 1; s <= kStations; ++s)
        lines << num(s, 3) + pad(QStringLiteral("Station %1").arg(s), 17) + "010020030040050060070080";
    lines << "[AFSTANDE]";
    for (int k = 0; k < kLofts; ++k)
        for (int s = 1; s <= kStations; ++s)
            lines << num(k % 99 + 1, 2) + num(s, 3) + num(100000 + k * 100 + s, 7);
    lines << "[NATTIDER]";
    for (int w = 14; w <= 40; ++w)
        lines << num(w, 2) + "1290" + "300" + "450";
    lines << "[INDSKUD]" << QString(24, '1') + "222333444555666" + "010203" + "040506" + "0950500" + "1000000";
    lines << "[KAPFLYVNINGER]";
    for (int r = 0; r < kRaces; ++r)
        lines << num(14 + r / 3, 2) + QStringList{"88", "91", "95"}[r % 3] + num(r % kStations + 1, 3) + "00150" + "1101010110"
                     + "001002003" + "00500250";
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

dao::Database& club()
{
    static QTemporaryDir dir;
    static dao::Database db = [] {
        const QString path = dir.filePath("data.mdb");
        schema::createCurrentDatabase(path);
        dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(path);
        dao::Transaction tx(d);
        if (d.openRecordset("Markering", dao::RecordsetType::Snapshot).eof())
            d.execute("INSERT INTO Markering (Id) VALUES (1)", dao::dbFailOnError);
        if (d.openRecordset("Generelt", dao::RecordsetType::Snapshot).eof())
            d.execute("INSERT INTO Generelt (ID) VALUES (1)", dao::dbFailOnError);
        d.execute("UPDATE Generelt SET Forening = '007'", dao::dbFailOnError);
        for (int k = 1; k <= kLofts; ++k)
            d.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", dao::dbFailOnError, {Variant(k), Variant(loftName(k))});
        for (int i = 0; i < kPigeons; ++i)
            d.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES (?, ?)", dao::dbFailOnError,
                      {Variant(QStringLiteral("%1-24-%2").arg(100 + i / 9999).arg(i % 9999 + 1, 4, 10, QLatin1Char('0'))),
                       Variant(loftName(i % 99 + 1))});
        tx.commit();
        return d;
    }();
    return db;
}

// Built before the clocks run.
const pv::bench::BeforeRun buildClub([] { club(); });

void BM_SeasonFile(benchmark::State& state)
{
    const QString text = seasonFile(0, 0);
    for (auto _ : state) {
        dao::Transaction tx(club()); // rolled back at the end of the iteration
        benchmark::DoNotOptimize(fedimport::storeSectionedFile(club(), text, false));
    }
}
BENCHMARK(BM_SeasonFile)->Unit(benchmark::kMillisecond);

void BM_Reconciliation(benchmark::State& state)
{
    // Lofts 100 to 200 are not in the file; only 10 of the two-digit lofts go, so the deletions
    // answered Yes are those 10 plus the lofts beyond the file's numbers.
    const QString text = seasonFile(20, 10);
    for (auto _ : state) {
        dao::Transaction tx(club());
        fedimport::Reconciliation r = fedimport::Reconciliation::build(club());
        benchmark::DoNotOptimize(r.check(club(), text));
        for (const auto& q : r.questions())
            r.answer(q, Answer::Yes);
        r.apply(club(), false);
        benchmark::DoNotOptimize(fedimport::storeSectionedFile(club(), text, false));
    }
}
BENCHMARK(BM_Reconciliation)->Unit(benchmark::kMillisecond);

void BM_StatisticsFile(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < pv::bench::scaled(60000, 600); ++i)
        lines << QStringLiteral("1") + num(14 + i % 27, 2) + "91" + "1234,56" + QStringLiteral("123%1").arg(i, 6, 10, QLatin1Char('0'))
                     + num(i % 99 + 1, 3) + "00001" + "00010" + "00012" + "00003" + "00004" + "00005" + "00006" + "001"
                     + "00012,50000" + "00015";
    const QString text = lines.join(QStringLiteral("\r\n"));
    for (auto _ : state) {
        dao::Transaction tx(club());
        fedimport::storeStatisticsFile(club(), text, 2024, true);
    }
}
BENCHMARK(BM_StatisticsFile)->Unit(benchmark::kMillisecond);

} // namespace
