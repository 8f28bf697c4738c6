// Recalculating a race of 5,000 entries from 200 lofts, beside one plain read of the same rows,
// and a season of 30 races of 2,000 entries.
#include "calculation/race_calculation.h"
#include "tests/support/race_tables.h"
#include "platform/dao/transaction.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace pv;

constexpr double kReleaseDay = 46174;
constexpr int kLofts = 200;
constexpr int kBigRace = 1;        // 5,000 entries, 25 per loft
constexpr int kSeasonFirst = 2;    // 30 races of 2,000 entries, 10 per loft
constexpr int kSeasonRaces = 30;

struct Club {
    QTemporaryDir dir;
    dao::Database db;

    Club()
    {
        db = dao::Workspace::defaultWorkspace().createDatabase(dir.filePath("data.mdb"));
        test::createRaceTables(db);
        pv::dao::Transaction tx(db);
        test::addRow(db, "Markering", {{"Id", 1}, {"Anvend_Plac_Point", false}, {"MestPoint91", 1000}});
        for (int race = kBigRace; race < kSeasonFirst + kSeasonRaces; ++race) {
            test::addRow(db, "Kapflyvninger", {{"Uge", 10 + race}, {"Farvekode", "91 - Åben"}, {"Station", "S1"},
                {"SlipDato", Variant::date(kReleaseDay + 7 * race)}, {"Sliptid", Variant::date(0.25)},
                {"Slagpræmier", true}, {"Kun_en_kontpræmie_pr_slag", true}, {"Beregn", true}});
            for (int line = 1; line <= 5; ++line)
                test::addRow(db, "KontantPræmier", {{"KapRef", race}, {"Række", line}, {"Antal", 20}, {"Værdi", 10.0 * line}});
            test::addRow(db, "SlagPræmier", {{"KapRef", race}, {"Række", 1}, {"Antal", 10}, {"Værdi", 25.0}});
            test::addRow(db, "Nattid", {{"Uge", 10 + race}, {"Start", 1320}, {"Slut", 240}, {"Total", 360}});
        }
        dao::Recordset slag = db.openRecordset("Slag", dao::RecordsetType::Table);
        dao::Recordset afstand = db.openRecordset("Afstandsliste", dao::RecordsetType::Table);
        dao::Recordset ur = db.openRecordset("Uroplysninger", dao::RecordsetType::Table);
        dao::Recordset deltagere = db.openRecordset("Deltagere", dao::RecordsetType::Table);
        for (int loft = 1; loft <= kLofts; ++loft) {
            const QString name = QString("Slag %1").arg(loft);
            slag.addNew();
            slag.setValue("Kodenr", loft);
            slag.setValue("Navn", name);
            slag.update();
            afstand.addNew();
            afstand.setValue("SlagRef", loft);
            afstand.setValue("Stationsnr", "S1");
            afstand.setValue("Afstand", 250.0 + loft * 0.731);
            afstand.update();
            for (int race = kBigRace; race < kSeasonFirst + kSeasonRaces; ++race) {
                ur.addNew();
                ur.setValue("Slag", name);
                ur.setValue("Ur nr", "1");
                ur.setValue("UgeRef", 10 + race);
                ur.setValue("Start dato", Variant::date(kReleaseDay + 7 * race - 1));
                ur.setValue("Start tid", Variant::date(0.8));
                ur.setValue("Kontrol dato", Variant::date(kReleaseDay + 7 * race + 1));
                ur.setValue("Kontrol tid", Variant::date(0.9));
                ur.setValue("Fejlgang_OK", true);
                ur.setValue("Fejlgang/sek", 0.00001 * (loft % 7));
                ur.update();
                const int birds = race == kBigRace ? 25 : 10;
                for (int bird = 0; bird < birds; ++bird) {
                    const int serial = loft * 25 + bird; // below 10000
                    deltagere.addNew();
                    deltagere.setValue("Ring nummer", QString("%1-25-%2").arg(loft, 3, 10, QChar('0')).arg(serial, 4, 10, QChar('0')));
                    deltagere.setValue("KapflyvningREF", race);
                    deltagere.setValue("Uge", 10 + race);
                    deltagere.setValue("SlagRef", name);
                    deltagere.setValue("Sportsdue", bird % 4 == 0 ? Variant("X") : Variant::null());
                    deltagere.setValue("Ur nr", "1");
                    if (bird % 9 != 8) { // some birds never come home
                        deltagere.setValue("Døgn", 1);
                        deltagere.setValue("Hjemkomst", Variant::date(0.4 + ((serial * 37) % 7200) / 86400.0));
                    }
                    deltagere.update();
                }
            }
        }
        tx.commit();
    }

    // Marks a race for recalculation after a change that alters every entry's flying time,
    // speed and points: its release time moves by a second, back and forth.
    void change(int race)
    {
        shifted = !shifted;
        dao::Recordset rs = db.openRecordset(QString("Select * From Kapflyvninger Where RecordCounter = %1").arg(race));
        rs.edit();
        rs.setValue("Sliptid", Variant::date(0.25 + (shifted ? 1 : 0) / 86400.0));
        rs.setValue("Beregn", true);
        rs.update();
    }

    bool shifted = false;

    long plainRead(int race)
    {
        long cells = 0;
        dao::Recordset rs = db.openRecordset(
            QString("Select * From Deltagere Where KapflyvningRef = %1").arg(race), dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                cells += rs.value(i).isNull() ? 0 : 1;
        return cells;
    }
};

Club& club()
{
    static Club c;
    return c;
}

void BM_PlainRead5000(benchmark::State& state)
{
    Club& c = club();
    for (auto _ : state)
        benchmark::DoNotOptimize(c.plainRead(kBigRace));
}

void BM_Race5000(benchmark::State& state)
{
    Club& c = club();
    double readSeconds = 0, raceSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.change(kBigRace);
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.plainRead(kBigRace));
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
        const auto t1 = std::chrono::steady_clock::now();
        const auto outcome = calc::beregnKapflyvning(c.db, kBigRace, {});
        raceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
        if (!outcome.calculated)
            state.SkipWithError(outcome.error.toStdString().c_str());
    }
    state.counters["read_ms"] = 1000 * readSeconds / static_cast<double>(state.iterations());
    state.counters["race_ms"] = 1000 * raceSeconds / static_cast<double>(state.iterations());
    state.counters["race/read"] = raceSeconds / readSeconds;
}

void BM_Season30x2000(benchmark::State& state)
{
    Club& c = club();
    for (auto _ : state) {
        state.PauseTiming();
        for (int race = kSeasonFirst; race < kSeasonFirst + kSeasonRaces; ++race)
            c.change(race);
        state.ResumeTiming();
        for (int race = kSeasonFirst; race < kSeasonFirst + kSeasonRaces; ++race)
            if (!calc::beregnKapflyvning(c.db, race, {}).calculated)
                state.SkipWithError("race not calculated");
    }
}

BENCHMARK(BM_PlainRead5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Race5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Season30x2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The calculation shows the busy pointer, which needs the application object.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
