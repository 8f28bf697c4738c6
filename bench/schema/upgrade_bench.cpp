// The whole upgrade of a club database from version 0, with a season's races and entries that
// steps 4 and 5 go through one row at a time, on the fixed disk (not in memory).

#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "schema/club_files.h"
#include "schema/upgrade.h"
#include "platform/dao/transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class SilentHost : public pv::schema::UpgradeHost {
public:
    pv::schema::UpgradeAnswer askAboutError(const QString&) override { return pv::schema::UpgradeAnswer::No; }
    void showError(const QString&) override {}
    void showInfo(const QString&) override {}
};

void fill(pv::dao::Database& db, int races, int entriesPerRace)
{
    pv::dao::Transaction tx(db);
    for (int k = 1; k <= 3; ++k)
        db.execute(QString::fromUtf8("Insert Into KontantPræmieInit (Række, Antal, Værdi) Values (%1, 1, 10)").arg(k));
    for (int r = 1; r <= races; ++r) {
        db.execute(QString("Insert Into Kapflyvninger (Uge, Farvekode, Station) Values (%1, '91 - A', '101')").arg(r % 50 + 1));
        for (int e = 1; e <= entriesPerRace; ++e)
            db.execute(QString::fromUtf8("Insert Into Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, "
                                         "[Sektion A]) Values ('045-24-%1', %2, 1, 'Slag %3', 0)")
                           .arg(e, 4, 10, QChar('0'))
                           .arg(r)
                           .arg(e % 40));
    }
    tx.commit();
}

void BM_UpgradeFromVersion0(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir; // on the disk a club file lies on, where a commit waits for the disk
        const QString path = dir.filePath("data.mdb");
        pv::schema::createBaseDatabase(path);
        pv::dao::Database db = pv::dao::Workspace::defaultWorkspace().openDatabase(path);
        fill(db, 50, entries / 50);
        SilentHost host;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pv::schema::runUpgrade(db, host));
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}
BENCHMARK(BM_UpgradeFromVersion0)->Arg(pv::bench::scaled(1000, 100))->Arg(pv::bench::scaled(10000, 200))->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(1));

} // namespace
