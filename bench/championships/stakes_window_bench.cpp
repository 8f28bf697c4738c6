// How long opening the stakes window takes on a club of 200 lofts and 300 federation races, and
// loading one loft's distances and stored national-championship choice. Goals: under 300 ms and
// under 30 ms.
#include "bench/bench_main.h"
#include "championships/stakes.h"
#include "championships/ui/Indskud.h"
#include "core/session.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace pv;

struct Club {
    QTemporaryDir dir;
    dao::Database db;
};

Club& club()
{
    static Club c = [] {
        Club made;
        const QString path = made.dir.path() + QStringLiteral("/data.mdb");
        schema::createCurrentDatabase(path);
        made.db = dao::Workspace::defaultWorkspace().openDatabase(path);
        dao::Transaction tx(made.db);
        // Every insert goes through this helper, so each one is run with dbFailOnError, and the
        // SQL literals are read as UTF-8.
        auto run = [&](const char* sql, const dao::Parameters& p = {}) {
            made.db.execute(QString::fromUtf8(sql), dao::dbFailOnError, p);
        };
        // Station numbers are stored as text. The distances and races below build theirs with the
        // same QString::number, so the references match.
        for (int s = 1; s <= 30; ++s)
            run("INSERT INTO Stationer (Stationsnr, Navn) VALUES (?, ?)",
                {Variant(QString::number(s)), Variant(QStringLiteral("Station %1").arg(s))});
        for (int l = 1; l <= 200; ++l) {
            run("INSERT INTO Slag (Kodenr, Navn, CHR, Temp) VALUES (?, ?, '12345', False)",
                {Variant(l), Variant(QStringLiteral("Slag %1").arg(l))});
            // 200 lofts by 30 stations give 6,000 distances, from 300 + 20 + 1 = 321 for loft 1 at
            // station 1 to 300 + 600 + 200 = 1100 for loft 200 at station 30.
            for (int s = 1; s <= 30; ++s)
                run("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)",
                    {Variant(l), Variant(QString::number(s)), Variant(300.0 + s * 20 + l)});
        }
        // Twenty races a week over 19 colours, "8101" to "9901", so the first and last race of a
        // week share a colour: r = 0 and r = 19 are both "8101" in week 14. Each station gets ten
        // races.
        for (int r = 0; r < 300; ++r)
            run("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station) VALUES (?, ?, 'Qvn', ?, ?)",
                {Variant(14 + r / 20), Variant(QString::number(81 + r % 19) + QStringLiteral("01")),
                 Variant(r % 3 ? "L" : "M"), Variant(QString::number(1 + r % 30))});
        dao::Recordset races = made.db.openRecordset(QStringLiteral("SELECT RecordCounter FROM Kapflyvninger"),
                                                     dao::RecordsetType::Snapshot);
        // Loft 1 chooses ten races by the keys read back from the table. It is the loft whose
        // choice is loaded below.
        for (int n = 0; !races.eof() && n < 10; races.moveNext(), ++n)
            run("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', 1, ?)",
                {races.value(0)});
        // Makes sure the table has a row, without adding a second one if the new database already
        // comes with it.
        if (made.db.openRecordset(QStringLiteral("SELECT * FROM Markering"), dao::RecordsetType::Snapshot).eof())
            run("INSERT INTO Markering (Id) VALUES (1)");
        tx.commit();
        return made;
    }();
    return c;
}

// Closed before the application object goes.
const pv::bench::AfterRun closeClub([] { club().db.close(); });

void BM_OpenStakesWindow(benchmark::State& state)
{
    // The window's constructor takes no database, so the session has to hold the club's before the
    // first one is built.
    session().Db = club().db;
    for (auto _ : state) {
        auto* window = new champs::Indskud;
        // The measured time covers the constructor alone. Destroying the window is left out, and
        // it happens in each iteration so that windows do not pile up.
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    // Drops the session's handle, so that it does not outlast the club's database, which is closed
    // after the run.
    session().Db = dao::Database();
}
BENCHMARK(BM_OpenStakesWindow)->Unit(benchmark::kMillisecond);

void BM_LoadOneLoftsChoice(benchmark::State& state)
{
    Club& c = club();
    // Loaded once ahead of the clock; each iteration hands over the same list, so the time is that
    // of the choice and not of reading 300 races.
    QList<champs::DmRace> races = champs::loadDmRaces(c.db);
    for (auto _ : state)
        champs::loadDmChoice(c.db, races, 1);
}
BENCHMARK(BM_LoadOneLoftsChoice)->Unit(benchmark::kMillisecond);

} // namespace
