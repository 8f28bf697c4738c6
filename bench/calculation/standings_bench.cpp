// The club championship standings over a season: a "Point" championship of 30 races, 200 lofts
// and 60,000 entries (10 per loft and race), the races already calculated, beside one plain read
// of the rows its selection gives (the least any standings calculation must do); the same for the
// national championship, every loft choosing every race; and a "Due/point" ace championship of
// the same races (2,000 rings of 30 flights, three rings kept per loft). The plain reads run in
// SQLite itself, on the same file, the selection's text translated once beforehand.
#include "bench/bench_main.h"
#include "bench/plain_sqlite.h"
#include "calculation/ace_pigeon.h"
#include "calculation/club_championship.h"
#include "calculation/national_championship.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

// The placing formula and the ring numbers below build on these counts too. At full size they give
// 30 * 200 * 10 = 60,000 entries.
const int kLofts = bench::scaled(200, 4);
const int kRaces = bench::scaled(30, 3);
const int kPerLoft = bench::scaled(10, 3);

struct Season {
    Season()
    {
        schema::createCurrentDatabase(dir.filePath("data.mdb"));
        db = dao::Workspace::defaultWorkspace().openDatabase(dir.filePath("data.mdb"));
        // One transaction spans all the inserts, so they are not committed row by row; without the
        // commit at the end they would be rolled back.
        dao::Transaction tx(db);
        // Loft 7 becomes "Slag 007". The entries below store the same text in SlagRef, so the two
        // expressions must change together.
        for (int l = 1; l <= kLofts; ++l)
            db.execute("Insert Into Slag (Kodenr, Navn, Temp) Values (?, ?, True)", dao::dbFailOnError,
                       {Variant::integer(std::int16_t(l)), Variant(QStringLiteral("Slag %1").arg(l, 3, 10, QChar(u'0')))});
        db.execute("Insert Into Mesterskaber (Kode, Tittel, Type) Values ('P', 'Pointmesterskab', 'Point')",
                   dao::dbFailOnError);
        // Read before the ace championship is inserted, while the highest counter is still the
        // point championship's.
        key = db.openRecordset("Select Max(Recordcounter) From Mesterskaber", dao::RecordsetType::Snapshot).value(0).numberValue();
        db.execute("Insert Into Mesterskaber (Kode, Tittel, Type, [Medtag duer]) Values ('E', 'Es-due', 'Due/point', 3)",
                   dao::dbFailOnError);
        // Not read back: this holds as long as the counter rises by one per championship and
        // nothing is inserted between the two.
        aceKey = key + 1;
        // r also serves as the race's key in the rows below, which relies on the new table
        // numbering its races from 1.
        for (int r = 1; r <= kRaces; ++r) {
            db.execute("Insert Into Kapflyvninger (Uge, Farvekode, LMU, Beregn) Values (?, ?, 'L', False)",
                       dao::dbFailOnError, {Variant(r + 14), Variant(r % 3 == 0 ? "97 - Privat" : "91 - Åben")});
            for (int l = 1; l <= kLofts; ++l)
                db.execute("Insert Into DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) Values ('DM', ?, ?)",
                           dao::dbFailOnError, {Variant::integer(std::int16_t(l)), Variant(r)});
            db.execute("Insert Into Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) Values (?, ?, ?, "
                       "'91')",
                       dao::dbFailOnError, {Variant(r), Variant(int(key)), Variant(r + 14)});
            db.execute("Insert Into Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) Values (?, ?, ?, "
                       "'91')",
                       dao::dbFailOnError, {Variant(r), Variant(int(aceKey)), Variant(r + 14)});
            for (int l = 1; l <= kLofts; ++l)
                for (int e = 0; e < kPerLoft; ++e) {
                    // The result lies between 1 and the number of entries in a race, so the
                    // division for Point never meets zero. Loft 1's first entry in race 1 gives (7
                    // + 0 + 1) % 2000 + 1 = 9, hence 1000 / 9 + 0.5 = 111.6 points and a speed of
                    // 909. Placings can repeat within a race: loft 1 with e = 7 and loft 14 with e
                    // = 0 both reach 98 before r is added.
                    const int placing = (l * 7 + e * 13 + r) % (kLofts * kPerLoft) + 1;
                    // The ring depends on the loft and e, not on the race, so the same rings fly
                    // in each race. Loft 1 has 0010 to 0019 and loft 2 starts at 0020.
                    db.execute("Insert Into Deltagere (KapflyvningREF, Uge, SlagRef, [Ring nummer], Placering, "
                               "ForeningIalt, Point, [Meter / min]) Values (?, ?, ?, ?, ?, ?, ?, ?)",
                               dao::dbFailOnError,
                               {Variant(r), Variant(r + 14), Variant(QStringLiteral("Slag %1").arg(l, 3, 10, QChar(u'0'))),
                                Variant(QStringLiteral("001-25-%1").arg(l * kPerLoft + e, 4, 10, QChar(u'0'))),
                                Variant(placing), Variant(kLofts * kPerLoft), Variant(1000.0 / placing + 0.5),
                                Variant(900.0 + placing % 400)});
                }
        }
        tx.commit();
    }

    // Declared before db and so destroyed after it: the database handle goes before the directory
    // is removed.
    QTemporaryDir dir;
    dao::Database db;
    double key = 0;
    double aceKey = 0;
};

Season& season()
{
    // Built by the first call and shared by all benchmarks here. They call it ahead of their
    // loops, which keeps the seeding out of the measured time.
    static Season s;
    return s;
}

void BM_PointChampionship(benchmark::State& state)
{
    Season& s = season();
    for (auto _ : state) {
        const calc::StandingsOutcome out = calc::beregnMesterskab(s.db, int(s.key), state.range(0) != 0, false);
        if (!out.ok)
            pv::bench::fail(state, out.error.toStdString());
    }
}

void BM_NationalChampionship(benchmark::State& state)
{
    Season& s = season();
    for (auto _ : state) {
        // There is no championship row of its own for this run: it takes the point championship's
        // key, and the lofts' choices are the rows stored under 'DM'.
        const calc::StandingsOutcome out = calc::beregnDM(s.db, int(s.key), state.range(0) != 0, false);
        if (!out.ok)
            pv::bench::fail(state, out.error.toStdString());
    }
}

void BM_AcePigeon(benchmark::State& state)
{
    Season& s = season();
    for (auto _ : state) {
        const calc::StandingsOutcome out = calc::beregnEsdue(s.db, int(s.aceKey), state.range(0) != 0, false);
        if (!out.ok)
            pv::bench::fail(state, out.error.toStdString());
    }
}

// The floor of a standings run: the rows its selection gives, read in plain SQLite on the same
// file, the selection translated once beforehand; `sumColumn` is summed so every row is read.
void plainRead(benchmark::State& state, const QString& jetSql, const dao::Parameters& parameters, int sumColumn)
{
    Season& s = season();
    const bench::PlainDatabase plain(s.db);
    sqlite3_stmt* st = plain.prepareJet(jetSql, parameters);
    long rows = 0;
    for (auto _ : state) {
        double sum = 0;
        // Restarted in each iteration, so the count compared below is that of a single pass.
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, sumColumn);
            ++rows;
        }
        // Rewinds the statement for the next iteration; a reset keeps the bound parameters.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    // The layer reads as many rows of the same selection.
    long layerRows = 0;
    for (dao::Recordset rs = s.db.openRecordset(jetSql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
         !rs.eof(); rs.moveNext())
        ++layerRows;
    // The test for zero matters because two empty reads would agree and the time would then
    // measure nothing.
    if (rows == 0 || rows != layerRows)
        pv::bench::fail(state, "plain SQLite and the layer read different rows of the selection");
    state.counters["rows"] = double(rows);
}

void BM_SqliteReadOfTheSelection(benchmark::State& state)
{
    Season& s = season();
    dao::Recordset row = s.db.openRecordset("Select * From Mesterskaber", dao::RecordsetType::Snapshot);
    // The text and parameters come from the calculation code and not from a copy kept here, so a
    // change to the selection reaches this floor too.
    const calc::Mesterskabsudvalg udvalg =
        calc::BygMesterskabsudvalg(s.db, calc::FieldRow::read(row), int(s.key), QString());
    plainRead(state, udvalg.sql, udvalg.parameters, 3);
}

BENCHMARK(BM_PointChampionship)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
void BM_SqliteReadOfTheDmLoftRaces(benchmark::State& state)
{
    Season& s = season();
    dao::Recordset row = s.db.openRecordset("Select * From Mesterskaber", dao::RecordsetType::Snapshot);
    const calc::DmSelection sel = calc::dmSelection(s.db, calc::FieldRow::read(row), int(s.key));
    plainRead(state, sel.sql, sel.parameters, 2);
}

BENCHMARK(BM_AcePigeon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteReadOfTheDmLoftRaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NationalChampionship)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteReadOfTheSelection)->Unit(benchmark::kMillisecond);

} // namespace
