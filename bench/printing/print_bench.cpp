// The print-outs of a big club: four races of 2,000 entries from 200 lofts in one week.
// Goals: the week's race result to PDF under 3 s (about 200 pages: four races of 3,600 entries),
// one race under 1 s, and the result statement within ten times a plain SQLite select of the same
// entries on the same file; the week's entry list,
// correction form and participant list: rows under 1 s, PDF under 3 s each; the week's accounts,
// and the clocking list and club winners of a 30-race season, to PDF under 2 s each; with 20,000
// pigeons in 200 lofts and 40 stations, the inventory and vaccination form of all lofts: rows
// under 1 s and PDF under 5 s each, the distance matrix filled under 0.5 s; with 30 races and
// 100,000 statistics lines, the season's accounts per loft, the club statistics and a ten-pigeon
// performance card to PDF under 2 s each (the card's rows under 0.5 s).
#include "bench/bench_main.h"
#include "big_club.h"
#include "bench/plain_sqlite.h"

#include "core/session.h"
#include "platform/report/report_painter.h"
#include "platform/shell/registry.h"
#include "platform/system/program.h"
#include "printing/loft_prints.h"
#include "printing/print_kinds.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

using namespace pv;

namespace {

struct Club {
    QTemporaryDir dir;
    dao::Database db;
    Club()
    {
        db = bench::buildBigClub(dir.path(), {});
        Program::setAppPath(dir.path());
        session().AktuelUge = Variant(18);
    }
};

Club& club()
{
    static Club c;
    return c;
}

// The week's result of about 200 pages: the same club with four races of 3,600 entries.
struct WeekClub {
    QTemporaryDir dir;
    dao::Database db;
    WeekClub()
    {
        db = bench::buildBigClub(dir.path(), {200, 4, 3600, 75});
        Program::setAppPath(dir.path());
        session().AktuelUge = Variant(18);
    }
};

WeekClub& weekClub()
{
    static WeekClub c;
    return c;
}

// A season of 30 races of 2,000 entries over 200 lofts, a fifth of them placed, and 100,000
// statistics lines.
struct Season {
    QTemporaryDir dir;
    dao::Database db;
    Season()
    {
        db = bench::buildBigClub(dir.path(), {200, 30, 2000, 20, 20000, 3, 100000});
        Program::setAppPath(dir.path());
    }
};

Season& season()
{
    static Season s;
    return s;
}

Udskriftsjob resultRequest(const QString& valg)
{
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Kapflyvningsresultat");
    j.Valg = valg;
    j.Param1 = Variant(2);
    j.Param2 = Variant(QString());
    j.Param3 = Variant(1);
    j.Param4 = Variant(0);
    return j;
}

// Arg 0: one race of the big club; arg 1: the week's result of the week club.
void RaceResultToPdf(benchmark::State& state)
{
    const bool week = state.range(0) != 0;
    const QString folder = week ? weekClub().dir.path() : club().dir.path();
    dao::Database& db = week ? weekClub().db : club().db;
    Program::setAppPath(folder);
    const Udskriftsjob job = resultRequest(week ? QStringLiteral("-1") : QStringLiteral("1"));
    int pages = 0;
    for (auto _ : state) {
        const report::Document d = printing::preparePrintOut(job, db)->render();
        report::writePdf(d, QDir(folder).filePath("kapres.pdf"));
        pages = d.pages.size();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(RaceResultToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void RaceResultStatementRows(benchmark::State& state)
{
    Club& c = club();
    const Udskriftsjob job = resultRequest(QStringLiteral("-1"));
    for (auto _ : state) {
        printing::preparePrintOut(job, c.db);
    }
}
BENCHMARK(RaceResultStatementRows)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

Udskriftsjob entryRequest(const char* kind)
{
    Udskriftsjob j;
    j.Rapporttype = QString::fromUtf8(kind);
    j.Valg = QStringLiteral("18");
    j.Param1 = Variant(QString());
    j.Param2 = Variant(QStringLiteral("Uge"));
    j.Param3 = Variant(false);
    j.Flag = -1;
    return j;
}

const char* const kEntryKinds[] = {"Kapflyvningsanmeldelse", "Korrektionsskema", "Deltagerliste"};

void EntryListRows(benchmark::State& state)
{
    Club& c = club();
    const Udskriftsjob job = entryRequest(kEntryKinds[state.range(0)]);
    for (auto _ : state)
        printing::preparePrintOut(job, c.db);
    state.SetLabel(kEntryKinds[state.range(0)]);
}
BENCHMARK(EntryListRows)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void EntryListToPdf(benchmark::State& state)
{
    Club& c = club();
    Program::setAppPath(c.dir.path());
    const Udskriftsjob job = entryRequest(kEntryKinds[state.range(0)]);
    int pages = 0;
    for (auto _ : state) {
        const report::Document d = printing::preparePrintOut(job, c.db)->render();
        report::writePdf(d, c.dir.filePath("liste.pdf"));
        pages = d.pages.size();
    }
    state.counters["pages"] = pages;
    state.SetLabel(kEntryKinds[state.range(0)]);
}
BENCHMARK(EntryListToPdf)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void ToPdf(benchmark::State& state, dao::Database& db, const QString& folder, const Udskriftsjob& job)
{
    int pages = 0;
    for (auto _ : state) {
        const report::Document d = printing::preparePrintOut(job, db)->render();
        report::writePdf(d, folder + QStringLiteral("/liste.pdf"));
        pages = d.pages.size();
    }
    state.counters["pages"] = pages;
}

void WeekAccountsToPdf(benchmark::State& state)
{
    Club& c = club();
    Program::setAppPath(c.dir.path());
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Foreningens kapflyvn.regnsk.");
    j.Valg = QStringLiteral("18");
    j.Param1 = Variant(QStringLiteral("KFK"));
    j.Param2 = Variant(QStringLiteral("Uge"));
    ToPdf(state, c.db, c.dir.path(), j);
}
BENCHMARK(WeekAccountsToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void SeasonClockingListToPdf(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Stemplingsliste");
    j.Param1 = Variant(QString());
    j.Param2 = Variant(QString());
    ToPdf(state, s.db, s.dir.path(), j);
}
BENCHMARK(SeasonClockingListToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void SeasonClubWinnersToPdf(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Foreningsvindere");
    j.Valg = QStringLiteral("3");
    j.Param1 = Variant(0);
    ToPdf(state, s.db, s.dir.path(), j);
}
BENCHMARK(SeasonClubWinnersToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void SeasonAccountsPerLoftToPdf(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    Udskriftsjob j;
    j.Rapporttype = QString::fromUtf8("Årsregnskab");
    j.Valg = QStringLiteral("Slag");
    j.Param1 = Variant(QString());
    ToPdf(state, s.db, s.dir.path(), j);
}
BENCHMARK(SeasonAccountsPerLoftToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

Udskriftsjob clubStatistics()
{
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Statistik");
    j.Valg = QStringLiteral("Stat");
    j.Sortering = 1;
    j.Param1 = Variant(QString());
    j.Param2 = Variant(1);
    return j;
}

void SeasonClubStatisticsToPdf(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    ToPdf(state, s.db, s.dir.path(), clubStatistics());
}
BENCHMARK(SeasonClubStatisticsToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

// The club statistics in its three steps: 0 the statement's rows, 1 the layout, 2 the PDF.
void SeasonClubStatisticsSteps(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    const Udskriftsjob j = clubStatistics();
    const QString pdf = s.dir.filePath("stat.pdf");
    const auto out = printing::preparePrintOut(j, s.db);
    const report::Document d = out->render();
    for (auto _ : state) {
        if (state.range(0) == 0)
            printing::preparePrintOut(j, s.db);
        else if (state.range(0) == 1)
            benchmark::DoNotOptimize(out->render().pages.size());
        else
            report::writePdf(d, pdf);
    }
    state.SetLabel(state.range(0) == 0 ? "rows" : state.range(0) == 1 ? "layout" : "pdf");
}
BENCHMARK(SeasonClubStatisticsSteps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

Udskriftsjob tenPigeonCard()
{
    QStringList rings;
    for (int i = 1; i <= 10; ++i)
        rings << QStringLiteral("'100-24-%1'").arg(i * 7, 4, 10, QLatin1Char('0'));
    Udskriftsjob j;
    j.Rapporttype = QString::fromUtf8("Præstationskort");
    j.Valg = rings.join(QLatin1Char(','));
    j.Param1 = Variant(QStringLiteral("DSP"));
    j.Param2 = Variant(QStringLiteral("25"));
    return j;
}

void TenPigeonCardRows(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    const Udskriftsjob j = tenPigeonCard();
    for (auto _ : state)
        printing::preparePrintOut(j, s.db);
}
BENCHMARK(TenPigeonCardRows)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void TenPigeonCardToPdf(benchmark::State& state)
{
    Season& s = season();
    Program::setAppPath(s.dir.path());
    ToPdf(state, s.db, s.dir.path(), tenPigeonCard());
}
BENCHMARK(TenPigeonCardToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

// 20,000 pigeons in 200 lofts, 40 stations.
struct Inventory {
    QTemporaryDir dir;
    dao::Database db;
    Inventory() { db = bench::buildBigClub(dir.path(), {200, 0, 0, 0, 20000, 40}); }
};

Inventory& inventory()
{
    static Inventory i;
    return i;
}

Udskriftsjob inventoryRequest(int subKind)
{
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Duebestand");
    j.Param1 = Variant(1);
    j.Param2 = Variant(0);
    j.Param3 = Variant(subKind);
    j.Param4 = Variant(0);
    return j;
}

void InventoryRows(benchmark::State& state)
{
    Inventory& inv = inventory();
    Program::setAppPath(inv.dir.path());
    const Udskriftsjob job = inventoryRequest(int(state.range(0)));
    for (auto _ : state)
        printing::preparePrintOut(job, inv.db);
    state.SetLabel(state.range(0) ? "Vaccinationsskema" : "Duebestand");
}
BENCHMARK(InventoryRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void InventoryToPdf(benchmark::State& state)
{
    Inventory& inv = inventory();
    Program::setAppPath(inv.dir.path());
    ToPdf(state, inv.db, inv.dir.path(), inventoryRequest(int(state.range(0))));
    state.SetLabel(state.range(0) ? "Vaccinationsskema" : "Duebestand");
}
BENCHMARK(InventoryToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(2));

void DistanceMatrixFill(benchmark::State& state)
{
    Inventory& inv = inventory();
    for (auto _ : state)
        printing::fillDistanceMatrix(inv.db);
}
BENCHMARK(DistanceMatrixFill)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

// The floor of the result statement: a plain SQLite select of the same entries on the same file,
// every column of every row read.
void SqliteSelectOfTheWeek(benchmark::State& state)
{
    Club& c = club();
    const QString sql = QStringLiteral("SELECT * FROM Deltagere WHERE Uge = 18 AND Placering > 0");
    const bench::PlainDatabase plain(c.db);
    sqlite3_stmt* st = plain.prepareJet(sql);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int col = 0; col < sqlite3_column_count(st); ++col)
                benchmark::DoNotOptimize(sqlite3_column_text(st, col));
            ++rows;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    int layerRows = 0;
    for (dao::Recordset rs = c.db.openRecordset(sql, dao::RecordsetType::Snapshot); !rs.eof(); rs.moveNext())
        ++layerRows;
    if (rows == 0 || rows != layerRows)
        pv::bench::fail(state, "plain SQLite and the layer read different entries of the week");
    state.counters["rows"] = rows;
}
BENCHMARK(SqliteSelectOfTheWeek)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

// The print kinds, installed as the program installs them, for the whole run.
std::optional<shell::ScopedRegistry> registry;
const pv::bench::BeforeRun installPrintKinds([] {
    registry.emplace();
    printing::installPrintKinds(*registry);
});
const pv::bench::AfterRun uninstallPrintKinds([] { registry.reset(); });

} // namespace
