// The championship print-outs of a big club. Goals: the race diplomas of a 30-race season of
// 2,000 entries with a count of 100 (3,000 pages) to PDF under 10 s; the standings of 200 lofts
// over 30 races with per-race points (three pages of 14 races) to PDF under 1 s.
#include "bench/bench_main.h"
#include "big_club.h"

#include "platform/dao/transaction.h"
#include "platform/report/report_painter.h"
#include "platform/shell/registry.h"
#include "platform/system/program.h"
#include "printing/print_kinds.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pv;

namespace {

// A season of 30 races of 2,000 entries over 200 lofts, a fifth of them placed, and the
// standings of its 200 lofts with every race's points.
struct Season {
    // Declared before db so that the folder exists when the database is made in it, and is removed
    // only after db has been destroyed.
    QTemporaryDir dir;
    dao::Database db;
    Season()
    {
        // The values are lofts, races, entries and placedPercent in that order; pigeons and
        // statistics stay at 0. A smoke run shrinks this club, but the 200 standings below are
        // written in full.
        db = bench::buildBigClub(dir.path(), {200, 30, 2000, 20});
        Program::setAppPath(dir.path());
        dao::Transaction tx(db);
        for (int page = 1; page <= 3; ++page) {
            dao::Parameters headers{Variant(page)};
            // Slot f of a page is race (page - 1) * 14 + f. Page 3 therefore holds races 29 and 30
            // in F1 and F2, and Null in the other twelve, which still need a value to fill the
            // statement's fifteen parameters.
            for (int f = 1; f <= 14; ++f)
                headers.add((page - 1) * 14 + f <= 30 ? Variant(QStringLiteral("Uge %1 Station").arg((page - 1) * 14 + f))
                                                      : Variant::null());
            db.execute(QStringLiteral("Insert Into CrosstabHeaders (Page, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, "
                                      "F12, F13, F14) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       dao::dbFailOnError, headers);
        }
        for (int loft = 1; loft <= 200; ++loft) {
            // arg replaces both markers, so loft 7 becomes "007 Slag 007". The zeros make text
            // order equal number order, and the same text goes into both result tables.
            const QString slag = QStringLiteral("%1 Slag %1").arg(loft, 3, 10, QChar('0'));
            db.execute(QStringLiteral("Insert Into Mesterskabsresultat (MesterskabID, MesterskabTitel, Placering, Kodenr, "
                                      "Betingelser, Points, Points2, Type, Slag, KapflUger, KapflStationer) Values ('1', "
                                      "'Foreningsmesterskab', ?, ?, 'De 5 bedste duer', ?, '0', 'Point', ?, '14-43', "
                                      "'Hamborg')"),
                       dao::dbFailOnError, {Variant(loft), Variant(loft), Variant(QString::number(10000 - loft)), Variant(slag)});
            for (int page = 1; page <= 3; ++page) {
                dao::Parameters cells{Variant(page), Variant(slag), Variant(loft)};
                // Uses the same slot rule as the headers, so a cell is Null exactly where its
                // column has no heading. The points depend on loft and f but not on the page: loft
                // 160 has 320 % 300 = 20 in F2 of each page.
                for (int f = 1; f <= 14; ++f)
                    cells.add((page - 1) * 14 + f <= 30 ? Variant(QString::number((loft * f) % 300)) : Variant::null());
                db.execute(QStringLiteral("Insert Into CrosstabResult (Page, IdText, IdNumber, F1, F2, F3, F4, F5, F6, F7, "
                                          "F8, F9, F10, F11, F12, F13, F14) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?)"),
                           dao::dbFailOnError, cells);
            }
        }
        tx.commit();
    }
};

Season& season()
{
    // Built on the first call and then shared by both benchmarks.
    static Season s;
    return s;
}

void toPdf(benchmark::State& state, const Udskriftsjob& job, const char* file)
{
    // Fetched before the loop, so building the club is not timed. The application path is
    // program-wide, so it is set again here in case something else has changed it since.
    Season& s = season();
    Program::setAppPath(s.dir.path());
    int pages = 0;
    // Preparing, rendering and writing are all timed, and each iteration writes to the same file
    // name.
    for (auto _ : state) {
        const report::Document d = printing::preparePrintOut(job, s.db)->render();
        report::writePdf(d, s.dir.filePath(QString::fromUtf8(file)));
        pages = int(d.pages.size());
    }
    state.counters["pages"] = pages;
}

void SeasonRaceDiplomasToPdf(benchmark::State& state)
{
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Kapflyvningsdiplomer");
    // At full size each race has 400 placed entries, enough for a count of 100: 30 races then give
    // the 3,000 pages.
    j.Param1 = Variant(QStringLiteral("100"));
    j.Param2 = Variant(0);
    toPdf(state, j, "kapfdipl.pdf");
}
BENCHMARK(SeasonRaceDiplomasToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(1));

void StandingsCrosstabToPdf(benchmark::State& state)
{
    Udskriftsjob j;
    j.Rapporttype = QStringLiteral("Mesterskab");
    // Valg and Param2 repeat the MesterskabID '1' and Type 'Point' of the rows Season inserts, so
    // change them together.
    j.Valg = QStringLiteral("1");
    j.Param1 = Variant(1);
    j.Param2 = Variant(QStringLiteral("Point"));
    toPdf(state, j, "mesterst.pdf");
}
BENCHMARK(StandingsCrosstabToPdf)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

} // namespace
