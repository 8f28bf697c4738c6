// How long a bound grid over a 20,000-row pigeon list takes to show its first page: opening the
// record source, reading the first rows and painting the grid. Goal: under 100 ms.
#include "bench/bench_main.h"
#include "platform/dao/database.h"
#include "platform/dao/tabledef.h"
#include "platform/forms/data_grid.h"
#include "platform/dao/transaction.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// More than the grid reads for its first page, also in a smoke run.
const int kPigeons = pv::bench::scaled(20000, 5000);

// Builds a single table by hand instead of the whole club schema. The ring number is the primary
// key and fills its 11 characters exactly: 3 + 1 + 2 + 1 + 4.
pv::dao::Database makePigeons(const QString& path)
{
    using namespace pv::dao;
    Database db = Workspace::defaultWorkspace().createDatabase(path);
    TableDef t = db.createTableDef("Duebestand");
    t.appendField(t.createField("Ring nummer", FieldType::Text, 11));
    t.appendField(t.createField("SlagRef", FieldType::Text, 50));
    t.appendField(t.createField("Køn", FieldType::Text, 1));
    t.appendField(t.createField("Lnr", FieldType::Text, 4));
    Index pk = t.createIndex("PrimaryKey");
    pk.addField("Ring nummer");
    pk.setPrimary(true);
    t.appendIndex(pk);
    // The fields and the index are collected in t first; the table must be appended before the
    // inserts below can find it.
    db.appendTableDef(t);
    pv::dao::Transaction tx(db);
    for (int i = 0; i < kPigeons; ++i) {
        // Pigeon 12345 becomes 101-24-2345 with Lnr 2345, which pigeon 2345 (100-24-2345) has too.
        // The zero padding makes the text order of Lnr the numeric order.
        const QString ring = QStringLiteral("%1-24-%2").arg(100 + i / 10000).arg(i % 10000, 4, 10, QLatin1Char('0'));
        db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Lnr) VALUES (?, ?, ?, ?)", dbFailOnError,
                   Parameters{pv::Variant(ring), pv::Variant(QStringLiteral("Slag %1").arg(i % 40)),
                              pv::Variant("A"), pv::Variant(ring.right(4))});
    }
    tx.commit();
    return db;
}

// The folder is declared before the database, so at exit the database goes first. Both benchmarks
// call this ahead of their loop, which keeps the building out of the timing.
pv::dao::Database& database()
{
    static QTemporaryDir dir;
    static pv::dao::Database db = makePigeons(dir.filePath("data.mdb"));
    return db;
}

// Source and grid are new in each iteration, so nothing read earlier helps the next one. The
// source is declared first and therefore outlives the grid that points to it.
void GridFirstPage(benchmark::State& state)
{
    pv::dao::Database& db = database();
    for (auto _ : state) {
        pv::forms::DataControl source(nullptr, "DataSource3");
        source.setDatabase(db);
        source.setRecordSource("SELECT * FROM [Duebestand] ORDER BY [Lnr]");
        pv::forms::DataGrid grid;
        grid.resize(500, 400);
        grid.setAllowAddNew(true);
        grid.setDataSource(&source);
        source.refresh();
        grid.show();
        const QImage page = grid.grab().toImage(); // paints the first page
        benchmark::DoNotOptimize(page.constBits());
        // Guards the meaning of the timing: a first page should need a part of the list, so a row
        // count of 20,000 at full size fails the run.
        if (grid.rowCount() >= kPigeons)
            pv::bench::fail(state, "every row was read up front");
    }
}
BENCHMARK(GridFirstPage)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(10));

// Here source and grid are kept across iterations, and the grid is neither shown nor painted.
void GridMoveToLastRow(benchmark::State& state)
{
    pv::dao::Database& db = database();
    pv::forms::DataControl source(nullptr, "DataSource3");
    source.setDatabase(db);
    source.setRecordSource("SELECT * FROM [Duebestand] ORDER BY [Lnr]");
    pv::forms::DataGrid grid;
    grid.setDataSource(&source);
    for (auto _ : state) {
        // Reopens the list, so that the jump does not start from the last row where the previous
        // iteration left it. Rows count from 0, hence kPigeons - 1.
        source.refresh();
        grid.setRow(kPigeons - 1);
    }
}
BENCHMARK(GridMoveToLastRow)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(3));

} // namespace
