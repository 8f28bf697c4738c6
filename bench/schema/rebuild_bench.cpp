// Rebuilding and repairing a club database of 200 lofts, 20,000 pigeons and 30 races of 2,000
// entries (target for the rebuild: under 10 s).
#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "schema/club_files.h"
#include "schema/rebuild.h"
#include "schema/repair.h"
#include "platform/dao/transaction.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace pv;

const int kLofts = pv::bench::scaled(200, 5);
const int kPigeonsPerLoft = pv::bench::scaled(100, 5);
const int kRaces = pv::bench::scaled(30, 2);
// Must not exceed kPigeonsPerLoft, because the entries reuse the rings of a loft's first birds.
const int kEntriesPerLoft = pv::bench::scaled(10, 2); // per race: 2,000 entries
// A day number for Variant::date. Race r is released 7 * r days later: race 1 on 46181, race 30 on
// 46384. The vaccinations, 30 days earlier on 46144, come before every release.
constexpr double kFirstRelease = 46174;

// Loft 7, bird 0 gives 007-25-0001. The loft number is part of the ring, so no two pigeons of the
// club share one.
QString ring(int loft, int bird)
{
    return QString("%1-25-%2").arg(loft, 3, 10, QChar('0')).arg(bird + 1, 4, 10, QChar('0'));
}

struct Club {
    QTemporaryDir dir;

    Club()
    {
        schema::createCurrentDatabase(dir.filePath("TOM.MDB"));
        // The copy is taken before any row is written, so TOM.MDB stays empty beside the filled
        // data.mdb.
        QFile::copy(dir.filePath("TOM.MDB"), dir.filePath("data.mdb"));
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(dir.filePath("data.mdb"), dao::OpenOptions{true, false, {}});
        pv::dao::Transaction tx(db);
        dao::Recordset races = db.openRecordset("Kapflyvninger", dao::RecordsetType::Table);
        // The key is not set here, but the entries below refer to races as 1, 2, 3 and so on. The
        // races must therefore be the first rows of the table and go in in this order.
        for (int race = 1; race <= kRaces; ++race) {
            races.addNew();
            races.setValue("Uge", 14 + race);
            races.setValue("Farvekode", QString::fromUtf8("91 - Åben"));
            races.setValue("Station", "S1");
            races.setValue("SlipDato", Variant::date(kFirstRelease + 7 * race));
            // A quarter of a day, 06:00.
            races.setValue("Sliptid", Variant::date(0.25));
            races.update();
        }
        dao::Recordset slag = db.openRecordset("Slag", dao::RecordsetType::Table);
        dao::Recordset pigeons = db.openRecordset("Duebestand", dao::RecordsetType::Table);
        dao::Recordset entries = db.openRecordset("Deltagere", dao::RecordsetType::Table);
        for (int loft = 1; loft <= kLofts; ++loft) {
            const QString name = QString::fromUtf8("Slag Ærø %1").arg(loft);
            slag.addNew();
            slag.setValue("Kodenr", loft);
            slag.setValue("Navn", name);
            slag.setValue("Adreese", QString::fromUtf8("Østergade %1").arg(loft));
            slag.setValue("By", QString::fromUtf8("Århus"));
            slag.update();
            for (int bird = 0; bird < kPigeonsPerLoft; ++bird) {
                pigeons.addNew();
                pigeons.setValue("Ring nummer", ring(loft, bird));
                pigeons.setValue("SlagRef", name);
                pigeons.setValue(QString::fromUtf8("Køn"), bird % 2 ? "A" : "U");
                pigeons.setValue("Aktiv", "X");
                pigeons.setValue("VaccDato1", Variant::date(kFirstRelease - 30));
                pigeons.setValue("VaccKontrollant1", "Kontrollant");
                pigeons.update();
            }
            for (int race = 1; race <= kRaces; ++race)
                for (int bird = 0; bird < kEntriesPerLoft; ++bird) {
                    entries.addNew();
                    entries.setValue("KapflyvningREF", race);
                    entries.setValue("Ring nummer", ring(loft, bird));
                    entries.setValue("SlagRef", name);
                    entries.setValue("Uge", 14 + race);
                    entries.setValue("Ur nr", "1");
                    entries.setValue(QString::fromUtf8("Døgn"), 1);
                    // Noon plus 86.4 seconds per bird, so bird 9 comes home at about 12:12:58.
                    entries.setValue("Hjemkomst", Variant::date(0.5 + bird * 0.001));
                    entries.setValue("Meter / min", 1200.0 + loft + bird);
                    // Distinct within a race: with ten entries per loft, loft 1 has 10 to 19, loft
                    // 2 has 20 to 29, and loft 200 ends at 2009.
                    entries.setValue("Placering", loft * kEntriesPerLoft + bird);
                    entries.setValue("Point", 10.5);
                    entries.update();
                }
        }
        // The rebuild and the repair are given only the folder, so the rows must be committed and
        // the database closed before they run.
        tx.commit();
        db.close();
    }
};

Club& club()
{
    static Club c;
    return c;
}

// Built before the clocks run.
const pv::bench::BeforeRun buildClub([] { club(); });

void BM_Rebuild(benchmark::State& state)
{
    Club& c = club();
    for (auto _ : state) {
        schema::RebuildOutcome outcome = schema::GenopbygDatabase(c.dir.path(), {});
        if (outcome.status != schema::RebuildOutcome::Status::Done) {
            pv::bench::fail(state, outcome.errorText.toStdString());
            break;
        }
        // The rebuilt database is not put in place, so the next pass and BM_Repair work from the
        // same club. The discard itself is inside the timed loop.
        outcome.replacement.discard();
    }
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

void BM_Repair(benchmark::State& state)
{
    Club& c = club();
    for (auto _ : state) {
        schema::RepairOutcome outcome = schema::repairClubDatabase(c.dir.path(), {});
        if (!outcome.ok) {
            pv::bench::fail(state, outcome.errorText.toStdString());
            // Leaves the loop at the first failure, before the discard, as the following passes
            // would work on the same file.
            break;
        }
        outcome.replacement.discard();
    }
}
BENCHMARK(BM_Repair)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

} // namespace
