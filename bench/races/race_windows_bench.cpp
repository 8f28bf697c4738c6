// How long the race list takes to load with its counters over 30 races of 2,000 entries each, and
// how long the race dialog takes to open on a club of 200 lofts. Goal: each under 300 ms. And how
// long a release change takes to recompute a race of 2,000 entries. Goal: under 500 ms. And how
// long "Opret ure" takes for 200 lofts, and a clock row's recomputation in a week of races of
// 2,000 entries. Goal: each under 300 ms. And one arrival row's recomputation and save in a race of
// 2,000 entries. Goal: under 20 ms. And the list of a loft's 500 pigeons with its counts in a
// season of 60,000 entries (under 100 ms), and entering 100 pigeons at once (under 300 ms).
#include "bench/bench_main.h"
#include "core/session.h"
#include "platform/system/program.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "races/clocks.h"
#include "races/entries.h"
#include "races/release.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/tab_widget.h"
#include "schema/club_files.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A smoke run keeps the 30 races (the benchmarks name races and weeks), with few entries.
constexpr int kRaces = 30;
const int kEntries = pv::bench::scaled(2000, 40);
const int kLofts = pv::bench::scaled(200, 5);

// The benchmarks below name races, weeks and lofts by the numbers made here, so a change to a
// formula means changing those literals too.
pv::dao::Database makeClub(const QString& folder)
{
    using namespace pv;
    const QString path = folder + QStringLiteral("/data.mdb");
    schema::createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    // One transaction spans all the inserts, so the 60,000 entries of a full run are committed
    // once instead of row by row.
    dao::Transaction tx(db);
    for (int s = 0; s < 20; ++s)
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                   {Variant(QString::number(100 + s)), Variant(QStringLiteral("Station %1").arg(s))});
    for (int l = 1; l <= kLofts; ++l) {
        const Variant navn(QStringLiteral("Slag %1").arg(l));
        db.execute("INSERT INTO Slag (Kodenr, Navn, CHR, Temp) VALUES (?, ?, '1', False)", dao::dbFailOnError,
                   {Variant(l), navn});
        for (int s = 0; s < 20; ++s)
            db.execute("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)", dao::dbFailOnError,
                       {Variant(l), Variant(QString::number(100 + s)), Variant(200.0 + l)});
        // Weeks 14 to 28, the same weeks that 14 + r / 2 gives the 30 races below, so the clock
        // '01' named by an entry exists in its week. Week 40 stays free for CreateClocks.
        for (int week = 14; week < 14 + kRaces / 2; ++week)
            db.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                       "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES (?, '01', ?, #2025-01-01#, #06:00#, "
                       "#2025-12-31#, #20:00#, True, 0.00001)",
                       dao::dbFailOnError, {navn, Variant(week)});
    }
    // Two races share a week: r = 12 and 13 fall in week 20, r = 14 and 15 in week 21. The
    // stations start over after 20 races, so each race flies from one that has distances.
    for (int r = 0; r < kRaces; ++r) {
        db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, Sliptid) "
                   "VALUES (?, ?, 'Privat', ?, #2025-04-05#, #07:00#)",
                   dao::dbFailOnError,
                   {Variant(14 + r / 2), Variant(r % 2 ? QStringLiteral("95 - Blå skema") : QStringLiteral("81 - Privat")),
                    Variant(QString::number(100 + r % 20))});
        // The insert leaves the key to the database, and r + 1 is taken to match it. That needs an
        // empty table and races inserted in order.
        const int key = r + 1;
        // Entries go round the lofts: with 200 lofts, Slag 1 gets e = 0, 200 and so on up to 1800,
        // ten per race. Arrivals are fractions of a day one second apart, from 11:00:00 for e = 0
        // to 11:33:19 for e = 1999.
        for (int e = 0; e < kEntries; ++e)
            db.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Køn], [Ur nr], Døgn, "
                       "Hjemkomst) VALUES (?, ?, ?, ?, ?, '01', 1, ?)",
                       dao::dbFailOnError,
                       {Variant(QStringLiteral("123-24-%1").arg(e, 4, 10, QLatin1Char('0'))), Variant(key),
                        Variant(14 + r / 2), Variant(QStringLiteral("Slag %1").arg(e % kLofts + 1)),
                        Variant(e % 3 == 0 ? "A" : (e % 3 == 1 ? "U" : "X")),
                        Variant::date((11 * 3600 + e) / 86400.0)});
    }
    // These rings begin with 200 and those of the entries above with 123, so none of the 500
    // pigeons is entered in a race at the start.
    for (int p = 0; p < 500; ++p)
        db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) VALUES (?, 'Slag 1', ?, 'X', ?)",
                   dao::dbFailOnError,
                   {Variant(QStringLiteral("200-24-%1").arg(p, 4, 10, QLatin1Char('0'))), Variant(p % 2 ? "A" : "U"),
                    Variant(p)});
    tx.commit();
    return db;
}

struct Club {
    // Declared before db, so that db is destroyed first and the directory removed after it.
    QTemporaryDir dir;
    pv::dao::Database db;
    Club()
    {
        db = makeClub(dir.path());
        pv::Session& s = pv::session();
        s.AppPath = dir.path() + QLatin1Char('/');
        pv::Program::setAppPath(s.AppPath);
        s.Db = db;
        s.AktuelUge = pv::Variant(20);
        QFile ini(dir.filePath("QVN.INI"));
        ini.open(QIODevice::WriteOnly);
        // \xE6 is æ as a single Latin-1 byte; the escape ends before l, which is no hex digit. The
        // file is closed when ini goes out of scope at the end of the constructor.
        ini.write("[Kapflyvninger]\r\nVis t\xE6llere=True\r\n");
    }
};

Club& club()
{
    // Built at the first call and shared by the benchmarks of this file, so rows changed by one
    // stay changed for the next.
    static Club c;
    return c;
}

void RaceListWithCounters(benchmark::State& state)
{
    club();
    for (auto _ : state) {
        pv::races::KapflyvningerList list;
        // The first race of week 20 is r = 12, hence key 13.
        if (list.currentKey() != 13)
            pv::bench::fail(state, "the list does not stand on week 20");
    }
}
BENCHMARK(RaceListWithCounters)->Unit(benchmark::kMillisecond);

void RaceDialogOpens(benchmark::State& state)
{
    club();
    pv::Session& s = pv::session();
    s.ValgtPost = pv::Variant(15);
    s.ValgtUge = pv::Variant(21);
    s.ValgtFarvekode = pv::Variant("95 - Blå skema");
    for (auto _ : state) {
        pv::races::KapflyvningerDialog dialog;
        dialog.show();
        // Handles the events queued by show(), so that work left to the event loop counts in the
        // time as well.
        QApplication::processEvents();
    }
}
BENCHMARK(RaceDialogOpens)->Unit(benchmark::kMillisecond);

void ReleaseRecomputation(benchmark::State& state)
{
    pv::dao::Database& db = club().db;
    for (auto _ : state) {
        if (!pv::races::GemNySlipTid(db, 15, [] {}))
            pv::bench::fail(state, "the race was not saved");
    }
    // makeClub leaves Tid empty, so a full count shows that the entries of race 15 really were
    // computed. It is read after the loop, outside the timing.
    pv::dao::Recordset rs = db.openRecordset("SELECT Count(*) FROM Deltagere WHERE KapflyvningREF = 15 AND Tid Is Not Null",
                                             pv::dao::RecordsetType::Snapshot);
    if (rs.value(0).numberValue() != kEntries)
        pv::bench::fail(state, "not every entry was computed");
}
BENCHMARK(ReleaseRecomputation)->Unit(benchmark::kMillisecond);

void CreateClocks(benchmark::State& state)
{
    pv::dao::Database& db = club().db;
    for (auto _ : state) {
        // Each pass has to start without clocks in week 40, and the delete that sees to it is kept
        // out of the time.
        state.PauseTiming();
        db.execute("DELETE FROM Uroplysninger WHERE UgeRef = 40", pv::dao::dbFailOnError);
        state.ResumeTiming();
        pv::races::createClocks(db, 40, {"28-09-25", "08:00:00", "30-09-25", "20:00:00"});
    }
}
BENCHMARK(CreateClocks)->Unit(benchmark::kMillisecond);

void ClockRowRecomputation(benchmark::State& state)
{
    pv::dao::Database& db = club().db;
    for (auto _ : state) {
        if (!pv::races::recomputeClock(db, 14, "Slag 7", "01"))
            pv::bench::fail(state, "the recomputation failed");
    }
}
BENCHMARK(ClockRowRecomputation)->Unit(benchmark::kMillisecond);

void ArrivalRowSave(benchmark::State& state)
{
    club();
    pv::Session& s = pv::session();
    s.ValgtPost = pv::Variant(15);
    s.ValgtUge = pv::Variant(21);
    s.ValgtFarvekode = pv::Variant("81 - Privat");
    // Opened once before the loop, so the time covers the edit and the save alone.
    pv::races::KapflyvningerDialog dialog;
    dialog.show();
    dialog.findChild<pv::forms::TabWidget*>("SSTab1")->setCurrentIndex(3);
    auto* grid = dialog.findChild<pv::forms::DataGrid*>("DBGrid3");
    if (!grid || grid->rowCount() == 0) {
        pv::bench::fail(state, "the arrivals grid shows no entry");
        return;
    }
    int second = 0;
    for (auto _ : state) {
        grid->moveTo(0, 9);
        grid->beginEdit();
        // The seconds run from 00 to 59 and start over, so a pass never writes the same time as
        // the one before it.
        grid->setText(QStringLiteral("11:00:%1").arg(second++ % 60, 2, 10, QLatin1Char('0')));
        grid->commitCell();
        if (grid->saveRow() != pv::forms::RowSave::Stored)
            pv::bench::fail(state, "the row was not saved");
    }
}
BENCHMARK(ArrivalRowSave)->Unit(benchmark::kMillisecond);

void PigeonListWithCounts(benchmark::State& state)
{
    pv::dao::Database& db = club().db;
    for (auto _ : state) {
        const QStringList rings = pv::races::availablePigeons(db, "Slag 1", 21, "81 - Privat", true, true);
        const pv::races::EntryCounts counts = pv::races::countEntries(db, 15, "Slag 1");
        // The 500 pigeons are not scaled, so the check holds in a smoke run too. Slag 1 has
        // entries in race 15 from e = 0 on, so its count cannot be zero.
        if (rings.size() != 500 || counts.loft == 0)
            pv::bench::fail(state, "unexpected list or counts");
    }
}
BENCHMARK(PigeonListWithCounts)->Unit(benchmark::kMillisecond);

void EnterHundredPigeons(benchmark::State& state)
{
    pv::dao::Database& db = club().db;
    QStringList rings;
    for (int p = 0; p < 100; ++p)
        rings << QStringLiteral("200-24-%1").arg(p, 4, 10, QLatin1Char('0'));
    for (auto _ : state) {
        state.PauseTiming();
        // The first pass removes the entries makeClub gave race 30, later passes the 100 entered
        // by the pass before. Without it the same rings would be entered again.
        db.execute("DELETE FROM Deltagere WHERE KapflyvningREF = 30", pv::dao::dbFailOnError);
        state.ResumeTiming();
        // A true result here means a refusal, the reverse of GemNySlipTid and recomputeClock,
        // where true is success.
        if (pv::races::enterPigeons(db, {30, 28, "L"}, "Slag 1", rings))
            pv::bench::fail(state, "refused");
    }
}
BENCHMARK(EnterHundredPigeons)->Unit(benchmark::kMillisecond);

} // namespace
