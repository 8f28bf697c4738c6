// The lofts in a club of 200 lofts and 20,000 pigeons, one loft holding 500 pigeons with 3,000
// entries. Goals: a loft dialog opens and paints under 300 ms; renaming the large loft takes
// under 200 ms; "Opret Duer" for 200 series of 100 rings under 2 s; the pigeon tab of the large
// loft shows its first page and counters under 100 ms; the ring range 1 to 9999 under 2 s; header
// stamping and "Slet ikke vaccinerede" over the large loft under 300 ms each.
#include "bench/bench_main.h"
#include "core/session.h"
#include "lofts/loft_changes.h"
#include "lofts/pigeon_checks.h"
#include "lofts/pigeon_inventory.h"
#include "lofts/ring_series.h"
#include "lofts/ui/SlagDialog.h"
#include "platform/forms/tab_widget.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const int kLofts = pv::bench::scaled(200, 10);
const int kPigeons = pv::bench::scaled(20000, 500);
const int kBigLoftPigeons = pv::bench::scaled(500, 20);
const int kBigLoftEntries = pv::bench::scaled(3000, 50);

QString ring(int i)
{
    return QStringLiteral("%1-24-%2").arg(100 + i / 9999).arg(i % 9999 + 1, 4, 10, QLatin1Char('0'));
}

pv::dao::Database makeClub(const QString& path)
{
    using namespace pv;
    schema::createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    dao::Transaction tx(db);
    for (int k = 1; k <= kLofts; ++k)
        db.execute("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (?, ?, True)", dao::dbFailOnError,
                   {Variant(k), Variant(QStringLiteral("Slag %1").arg(k))});
    // Loft 1 holds the first 500 pigeons; the others share the rest.
    for (int i = 0; i < kPigeons; ++i) {
        const int loft = i < kBigLoftPigeons ? 1 : 2 + i % (kLofts - 1);
        db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES (?, ?, 'A', ?)", dao::dbFailOnError,
                   {Variant(ring(i)), Variant(QStringLiteral("Slag %1").arg(loft)), Variant(i % 9999 + 1)});
    }
    // 60,000 entries, 3,000 of them the large loft's: 500 pigeons a race.
    for (int e = 0; e < kBigLoftEntries * 20; ++e) {
        const int pigeon = e < kBigLoftEntries ? e % kBigLoftPigeons : kBigLoftPigeons + e % (kPigeons - kBigLoftPigeons);
        const int loft = pigeon < kBigLoftPigeons ? 1 : 2 + pigeon % (kLofts - 1);
        db.execute("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (?, ?, ?)", dao::dbFailOnError,
                   {Variant(e / kBigLoftPigeons + 1), Variant(ring(pigeon)), Variant(QStringLiteral("Slag %1").arg(loft))});
    }
    tx.commit();
    return db;
}

pv::dao::Database& database()
{
    static QTemporaryDir dir;
    static pv::dao::Database db = makeClub(dir.filePath("data.mdb"));
    return db;
}

void LoftDialogOpens(benchmark::State& state)
{
    pv::session().Db = database();
    for (auto _ : state) {
        pv::lofts::SlagDialog dialog;
        dialog.open({pv::Variant(1), QStringLiteral("Slag 1"), true, true});
        dialog.show();
        const QImage shown = dialog.grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
    }
}
BENCHMARK(LoftDialogOpens)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(10));

void RenameLargeLoft(benchmark::State& state)
{
    pv::dao::Database& db = database();
    bool back = false;
    for (auto _ : state) {
        pv::lofts::renameLoft(db, back ? QStringLiteral("Nordlys") : QStringLiteral("Slag 1"),
                              back ? QStringLiteral("Slag 1") : QStringLiteral("Nordlys"));
        back = !back;
    }
}
BENCHMARK(RenameLargeLoft)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::pairedIterations(10));

void PigeonTabShows(benchmark::State& state)
{
    pv::session().Db = database();
    pv::lofts::SlagDialog dialog;
    dialog.open({pv::Variant(1), QStringLiteral("Slag 1"), true, true});
    dialog.show();
    auto* tabs = dialog.findChild<pv::forms::TabWidget*>("SSTab1");
    for (auto _ : state) {
        tabs->setCurrentIndex(1);
        const QImage shown = dialog.grab().toImage();
        benchmark::DoNotOptimize(shown.constBits());
        state.PauseTiming();
        tabs->setCurrentIndex(0);
        state.ResumeTiming();
    }
}
BENCHMARK(PigeonTabShows)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(10));

void RingRange(benchmark::State& state)
{
    pv::dao::Database& db = database();
    for (auto _ : state) {
        const int added = pv::lofts::createRingRange(db, "Slag 2", "200", 1, 9999, QDate(2025, 5, 1),
                                                     [](const QString&, const QString&) { return true; });
        state.PauseTiming();
        if (added != 9999)
            pv::bench::fail(state, "not every ring of the range was made");
        db.execute("DELETE FROM Duebestand WHERE Left([Ring nummer], 3) = '200'", pv::dao::dbFailOnError);
        state.ResumeTiming();
    }
}
BENCHMARK(RingRange)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

// The pigeons a check grid over `source` shows once it has read its rows.
pv::lofts::ShownPigeons shownPigeons(pv::dao::Database& db, const pv::lofts::RecordSource& source)
{
    pv::lofts::ShownPigeons shown{source, {}};
    for (pv::dao::Recordset rs = db.openRecordset(source.sql, pv::dao::RecordsetType::Snapshot, pv::dao::dbReadOnly,
                                                  source.parameters);
         !rs.eof(); rs.moveNext())
        shown.rings << pv::CStr(rs.value(QStringLiteral("Ring nummer")));
    return shown;
}

void HeaderStamping(benchmark::State& state)
{
    pv::dao::Database& db = database();
    const pv::lofts::ShownPigeons shown = shownPigeons(db, pv::lofts::vaccinationSource("Slag 1"));
    bool clear = false;
    for (auto _ : state) {
        pv::lofts::stampVaccination(db, shown, clear ? std::nullopt : std::optional<QDate>(QDate(2025, 3, 1)), "Jens");
        clear = !clear;
    }
}
BENCHMARK(HeaderStamping)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::pairedIterations(6));

void DeleteNotVaccinated(benchmark::State& state)
{
    pv::dao::Database& db = database();
    const pv::lofts::ShownPigeons shown = shownPigeons(db, pv::lofts::vaccinationSource("Slag 1"));
    for (auto _ : state) {
        // Inside a transaction that is rolled back, so that every run finds the same pigeons.
        pv::dao::Transaction keep(db);
        const pv::lofts::NotVaccinated found = pv::lofts::notVaccinated(db, shown, "Slag 1");
        pv::lofts::deleteNotVaccinated(db, found, true, [&db](int race) {
            db.execute("UPDATE Kapflyvninger SET Beregn = True WHERE RecordCounter = ?", pv::dao::dbFailOnError,
                       {pv::Variant(race)});
        });
        state.PauseTiming();
        const bool allFound = int(found.entered.size()) == kBigLoftPigeons;
        keep.rollback();
        state.ResumeTiming();
        if (!allFound)
            pv::bench::fail(state, "the loft's pigeons were not all found entered");
    }
}
BENCHMARK(DeleteNotVaccinated)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void CreatePigeonsFromSeries(benchmark::State& state)
{
    pv::dao::Database& db = database();
    db.execute("DELETE FROM Fodringsserier", pv::dao::dbFailOnError);
    // A year has serials up to 9999: the second hundred lofts' series repeat the first hundred's
    // rings, which then exist already.
    for (int k = 1; k <= kLofts; ++k) {
        const int from = (k - 1) % 99 * 100 + 1;
        db.execute("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, '26', ?, ?)", pv::dao::dbFailOnError,
                   {pv::Variant(QStringLiteral("Slag %1").arg(k)),
                    pv::Variant(QStringLiteral("%1").arg(from, 4, 10, QLatin1Char('0'))),
                    pv::Variant(QStringLiteral("%1").arg(from + 99, 4, 10, QLatin1Char('0')))});
    }
    for (auto _ : state) {
        const int added = pv::lofts::createPigeonsFromSeries(db, "26", "100");
        state.PauseTiming();
        db.execute("DELETE FROM Duebestand WHERE Mid([Ring nummer], 5, 2) = '26'", pv::dao::dbFailOnError);
        state.ResumeTiming();
        if (added != std::min(kLofts, 99) * 100)
            pv::bench::fail(state, "not every ring became a pigeon");
    }
}
BENCHMARK(CreatePigeonsFromSeries)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

// The session lets go of the club before the application object goes.
const pv::bench::AfterRun closeSession([] { pv::session().Db = pv::dao::Database(); });

} // namespace
