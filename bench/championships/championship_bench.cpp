// How long copying a championship of 100 races, 1,000 rings and 200 lofts takes, and generating a
// championship's races over 300 races. Goal: each under 200 ms.
#include "bench/bench_main.h"
#include "championships/championship_data.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

// The directory is declared first, so on destruction the database handle goes before the files
// under it are removed.
struct Club {
    QTemporaryDir dir;
    dao::Database db;
    int championship = 0;
};

Club& club()
{
    static Club c = [] {
        Club made;
        const QString path = made.dir.path() + QStringLiteral("/data.mdb");
        schema::createCurrentDatabase(path);
        made.db = dao::Workspace::defaultWorkspace().openDatabase(path);
        dao::Transaction tx(made.db);
        made.db.execute("INSERT INTO Mesterskaber (Kode, Type) VALUES ('A', 'Point')", dao::dbFailOnError);
        // No condition is needed, since the table holds just the championship inserted above. Its
        // key is read back because the counter assigns it.
        dao::Recordset rs = made.db.openRecordset("SELECT Recordcounter FROM Mesterskaber", dao::RecordsetType::Snapshot);
        made.championship = static_cast<int>(rs.value(0).numberValue());
        const Variant key(made.championship);
        // Twenty races share a week, each with its own colour number, so no week and colour pair
        // repeats. Race r = 45 falls in week 14 + 45 / 20 = 16 as "65 x" with LMU "L"; the last, r
        // = 299, falls in week 28.
        for (int r = 0; r < 300; ++r) {
            made.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU) VALUES (?, ?, 'Privat', ?)",
                            dao::dbFailOnError,
                            {Variant(14 + r / 20), Variant(QString::number(60 + r % 20) + QStringLiteral(" x")),
                             Variant(r % 2 ? "L" : "M")});
            // The first 100 races give the championship rows for weeks 14 to 18. Twenty rows share
            // each week and the colour 'x', so Recordcounter is what tells them apart.
            if (r < 100)
                made.db.execute("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) "
                                "VALUES (?, ?, ?, 'x')",
                                dao::dbFailOnError, {Variant(r + 1), key, Variant(14 + r / 20)});
        }
        for (int i = 0; i < 1000; ++i)
            made.db.execute("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) VALUES (?, ?)", dao::dbFailOnError,
                            {key, Variant(QStringLiteral("123-24-%1").arg(i, 4, 10, QLatin1Char('0')))});
        for (int l = 1; l <= 200; ++l)
            made.db.execute("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (?, ?)", dao::dbFailOnError,
                            {key, Variant(l)});
        tx.commit();
        return made;
    }();
    return c;
}

// Closed before the application object goes.
const pv::bench::AfterRun closeClub([] { club().db.close(); });

void BM_CopyChampionship(benchmark::State& state)
{
    Club& c = club();
    for (auto _ : state) {
        const std::optional<int> copy = champs::copyChampionship(c.db, c.championship);
        // The clock stops while the copy is removed. Otherwise each iteration would leave its
        // 1,000 rings, 200 lofts and 100 races behind, and later copies would run on ever larger
        // tables.
        state.PauseTiming();
        c.db.execute("DELETE FROM MesterskaberDuer WHERE Mesterskab = ?", dao::dbFailOnError, {Variant(*copy)});
        c.db.execute("DELETE FROM MesterskaberSlag WHERE Mesterskab = ?", dao::dbFailOnError, {Variant(*copy)});
        c.db.execute("DELETE FROM Mesterskabsdeltagere WHERE MesterskabsREF = ?", dao::dbFailOnError, {Variant(*copy)});
        // The championship row goes last, after the rows that refer to it. Each delete is bound to
        // the copy's key, so the source championship stays as it was.
        c.db.execute("DELETE FROM Mesterskaber WHERE Recordcounter = ?", dao::dbFailOnError, {Variant(*copy)});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyChampionship)->Unit(benchmark::kMillisecond);

void BM_GenerateOver300Races(benchmark::State& state)
{
    Club& c = club();
    // Nothing is undone between iterations: each call after the first starts from what the
    // previous one left. It also works on the championship that the copy benchmark, registered
    // earlier, uses as its source.
    for (auto _ : state)
        champs::generateRaces(c.db, c.championship, 3);
}
BENCHMARK(BM_GenerateOver300Races)->Unit(benchmark::kMillisecond);

} // namespace
