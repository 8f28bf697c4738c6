// The olympiad's best-match search: one pigeon with 40 fitting flights, 10 to choose and three
// overlapping sub-categories; a run of 2,000 candidates of 15 flights each over the club database;
// and beside them the plain exhaustive search on a pigeon small enough for it to finish.
#include "bench/bench_main.h"
#include "calculation/olympiad.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"
#include "tests/support/olympiad_oracle.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace pv;
using namespace pv::calc;

// The same seed gives the same flights in every run, so timings and totals compare. Section sizes
// run from 200 to 999, placings from 1 to 40 and distances from 100 to 699.
std::vector<OLFlyvning> flights(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<OLFlyvning> list;
    for (int i = 0; i < n; ++i) {
        OLFlyvning f;
        f.antalSektion = 200 + int(random() % 800);
        f.nrSektion = 1 + int(random() % 40);
        f.slagSektion = 20;
        f.afstand = 100 + double(random() % 600);
        list.push_back(f);
    }
    return list;
}

// The bounds are up to 400, 250 to 550, and from 350 up, so a flight of 375 lies within all three
// and one of 300 within the first two. The search therefore has to decide where a flight counts.
// Each sub-category may take as many flights as are chosen in all.
std::vector<OLDelkategori> overlapping(int placeringer)
{
    std::vector<OLDelkategori> subs(3);
    subs[0].maxAfst = 400;
    subs[1].minAfst = 250;
    subs[1].maxAfst = 550;
    subs[2].minAfst = 350;
    for (OLDelkategori& d : subs) {
        d.minAnt = 2;
        d.maxAnt = placeringer;
        d.praemKoef = 25;
    }
    return subs;
}

void search(benchmark::State& state, bool exhaustive)
{
    const int n = int(state.range(0)), p = int(state.range(1));
    const OLSettings settings{p, state.range(2) != 0, std::nullopt, std::nullopt};
    const auto subs = overlapping(p);
    for (auto _ : state) {
        // Making the flights and their fit table is inside the timed loop, so both searches carry
        // the same extra cost.
        std::vector<OLFlyvning> list = flights(n, 7);
        const OLPasser fits = olFitTable(list, subs);
        const double total = exhaustive ? test::findBestMatchExhaustive(list, subs, fits, settings)
                                        : FindBestMatch(list, subs, fits, settings);
        state.counters["total"] = total;
    }
}

void BM_FindBestMatch(benchmark::State& state) { search(state, false); }
void BM_ExhaustiveReference(benchmark::State& state) { search(state, true); }

// The arguments are flights, number to choose and the settings flag. Only 14 and 6 are shared with
// the exhaustive search: 6 of 14 gives 3,003 selections, 10 of 40 about 848 million.
BENCHMARK(BM_FindBestMatch)->Args({40, 10, 0})->Args({40, 10, 1})->Args({14, 6, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExhaustiveReference)->Args({14, 6, 0})->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(1));

void BM_Run2000Candidates(benchmark::State& state)
{
    // Declared before the database so that it is destroyed after it, once the file is closed.
    QTemporaryDir dir;
    schema::createCurrentDatabase(dir.filePath("data.mdb"));
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(dir.filePath("data.mdb"));
    {
        // One transaction for the whole set-up: 100 lofts of 20 pigeons with 15 flights make
        // 30,000 result rows, which would otherwise each be committed alone.
        dao::Transaction tx(db);
        std::mt19937 random(11);
        for (int l = 1; l <= pv::bench::scaled(100, 5); ++l) {
            const QString name = QStringLiteral("Slag %1").arg(l);
            db.execute("Insert Into Slag (Kodenr, Navn, Temp) Values (?, ?, True)", dao::dbFailOnError,
                       {Variant::integer(std::int16_t(l)), Variant(name)});
            // Stations lie 30 apart, from about 150 to 576, shifted by loft: for loft 8, S5 is 150
            // + 150 + 1 = 301.
            for (int s = 0; s < 15; ++s)
                db.execute("Insert Into Afstandsliste (SlagRef, Stationsnr, Afstand) Values (?, ?, ?)", dao::dbFailOnError,
                           {Variant::integer(std::int16_t(l)), Variant(QStringLiteral("S%1").arg(s)),
                            Variant(150.0 + 30 * s + l % 7)});
            for (int d = 0; d < 20; ++d) {
                // Zero padding gives a distinct ring per pigeon: loft 7, pigeon 3 becomes
                // 007-20-0003.
                const QString ring = QStringLiteral("%1-20-%2").arg(l, 3, 10, QChar(u'0')).arg(d, 4, 10, QChar(u'0'));
                // SlagRef holds the loft's name here but its number in Afstandsliste, so both must
                // match the Slag row above.
                db.execute("Insert Into Duebestand ([Ring nummer], SlagRef) Values (?, ?)", dao::dbFailOnError,
                           {Variant(ring), Variant(name)});
                // Flight s is in week 20 + s from station S followed by s, so no two flights of a
                // pigeon share a week or station.
                for (int s = 0; s < 15; ++s)
                    db.execute("Insert Into Statistik (Statistiktype, År, Uge, KK, Station, Ringnummer, Kodenr, [Nr sektion], "
                               "[Antal sektion], [Slag sektion]) Values ('9', 2023, ?, '95', ?, ?, ?, ?, ?, 20)",
                               dao::dbFailOnError,
                               {Variant(QString::number(20 + s)), Variant(QStringLiteral("S%1").arg(s)), Variant(ring),
                                Variant::integer(std::int16_t(l)), Variant(1 + int(random() % 60)), Variant(400)});
            }
        }
        for (int s = 0; s < 15; ++s)
            db.execute("Insert Into Stationer (Stationsnr, Navn) Values (?, ?)", dao::dbFailOnError,
                       {Variant(QStringLiteral("S%1").arg(s)), Variant(QStringLiteral("Station %1").arg(s))});
        tx.commit();
    }
    // The year 2023 of the rows lies between 2020 and 2024, and 400, 250, 550 and 350 are the
    // bounds used in overlapping().
    OLBoxes b;
    b.code = "AB1";
    b.beregning = "Koefficient";
    b.txt[2] = "2020";
    b.txt[3] = "2024";
    b.txt[4] = "10";
    b.txt[12] = "400";
    b.txt[13] = "2";
    b.txt[17] = "15";
    b.txt[21] = "250";
    b.txt[22] = "550";
    b.txt[27] = "15";
    b.txt[31] = "350";
    b.txt[37] = "15";
    for (auto _ : state) {
        const QStringList given = beregnOlympiade(db, b);
        state.counters["pigeons"] = double(given.size());
    }
}

// A fixed count keeps the library from calling the function again to find one, which would rebuild
// the database each time.
BENCHMARK(BM_Run2000Candidates)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(1));

} // namespace
