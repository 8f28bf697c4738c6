// The database layer on a real club table, the entries table Deltagere with its rules and
// indexes, against its floor: plain SQLite through prepared statements in one transaction, on a
// copy of the same file without triggers. Each iteration runs the layer and the floor in turn;
// the counters give each side's min and median and their ratios.
//
// - walk and edit: a dynaset over the entries of 1, 4 or 16 races (1,250, 5,000 and 20,000
//   entries) in ring order, every row's speed read and written back changed; the floor reads the
//   same rows in the same order and updates each by row id. The time per entry shows the cost
//   stays linear.
// - append: 10,000 new entries through a table-type recordset; the floor inserts them.
// - seek: 10,000 Seeks on the primary key (race, ring); the floor selects by the same key.
// Every iteration's writes are rolled back on both sides, so each starts from the same rows.
#include "bench/bench_main.h"
#include "bench/side_by_side.h"
#include "platform/dao/collation.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>
#include <stdexcept>
#include <vector>

using namespace pv;

namespace {

constexpr int kRaces = 16;
const int kPerRace = bench::scaled(1250, 25); // 20,000 entries
const int kAppend = bench::scaled(10000, 100);
const int kSeeks = bench::scaled(10000, 100);

QString ring(int n) { return QStringLiteral("%1-25-%2").arg(n % 500 + 100, 3).arg(n, 4, 10, QLatin1Char('0')); }

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text + " in " + sql);
    }
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql);
    return st;
}

void stepDone(sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
}

struct Club {
    QTemporaryDir dir;
    dao::Database db;
    sqlite3* plain = nullptr;

    Club()
    {
        const QString path = dir.filePath("data.mdb");
        schema::createCurrentDatabase(path);
        db = dao::Workspace::defaultWorkspace().openDatabase(path);
        {
            dao::Transaction tx(db);
            dao::Recordset rs = db.openRecordset("Deltagere", dao::RecordsetType::Table);
            for (int race = 1; race <= kRaces; ++race)
                for (int n = 0; n < kPerRace; ++n) {
                    rs.addNew();
                    rs.setValue("KapflyvningREF", race);
                    rs.setValue("Ring nummer", ring(n));
                    rs.setValue("Uge", 10 + race);
                    rs.setValue("SlagRef", QStringLiteral("Slag %1").arg(n % 200));
                    rs.setValue("Meter / min", 1000.0 + n % 500);
                    rs.update();
                }
            tx.commit();
        }
        // The floor's copy, page for page, without triggers.
        // Opened as the program opens its own connection (no per-call lock), so the two sides differ
        // only in what lies above SQLite.
        sqlite3_open_v2(dir.filePath("plain.db").toUtf8().constData(), &plain,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_backup* copy = sqlite3_backup_init(plain, "main", db.handle(), "main");
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        dao::registerJetCollation(plain);
        std::vector<std::string> triggers;
        sqlite3_stmt* t = prepare(plain, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
        while (sqlite3_step(t) == SQLITE_ROW)
            triggers.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)));
        sqlite3_finalize(t);
        for (const std::string& name : triggers)
            exec(plain, ("DROP TRIGGER \"" + name + "\"").c_str());
    }
    ~Club() { sqlite3_close(plain); }
};

Club& club()
{
    static Club c;
    return c;
}

// Built before the clocks run.
const pv::bench::BeforeRun buildClub([] { club(); });

// The rows and the sum of their speeds, read on `db` inside its open transaction: both sides' end
// state before they roll back.
struct Digest {
    sqlite3_int64 rows = 0;
    double speeds = 0;
    bool operator==(const Digest&) const = default;
};

Digest digest(sqlite3* db, const char* where)
{
    sqlite3_stmt* st = prepare(db, (std::string("SELECT count(*), total(\"Meter / min\") FROM Deltagere ") + where).c_str());
    Digest d;
    if (sqlite3_step(st) == SQLITE_ROW) {
        d.rows = sqlite3_column_int64(st, 0);
        d.speeds = sqlite3_column_double(st, 1);
    }
    sqlite3_finalize(st);
    return d;
}

void BM_WalkAndEdit(benchmark::State& state)
{
    Club& c = club();
    const int races = int(state.range(0));
    const QString where = QStringLiteral(" WHERE KapflyvningREF <= %1").arg(races);
    const QByteArray whereUtf8 = where.toUtf8();
    // The floor reads what the work needs of each row, its row id and its speed, and nothing else.
    const QByteArray plainSql =
        ("SELECT rowid, \"Meter / min\" FROM Deltagere" + where + " ORDER BY \"Ring nummer\", KapflyvningREF").toUtf8();
    Digest before = digest(c.plain, whereUtf8.constData());
    Digest expected{before.rows, before.speeds + double(before.rows)};
    bench::SideBySide times("layer", "sqlite");
    for (auto _ : state) {
        Digest layerEnd, plainEnd;
        double layer = 0, plain = 0;
        {
            dao::Transaction tx(c.db); // rolled back when it goes
            layer = bench::SideBySide::timeMs([&] {
                dao::Recordset rs = c.db.openRecordset("SELECT * FROM Deltagere" + where + " ORDER BY [Ring nummer], KapflyvningREF");
                for (; !rs.eof(); rs.moveNext()) {
                    const double speed = rs.value("Meter / min").numberValue();
                    rs.edit();
                    rs.setValue("Meter / min", speed + 1.0);
                    rs.update();
                }
            });
            layerEnd = digest(c.db.handle(), whereUtf8.constData());
        }
        exec(c.plain, "BEGIN");
        plain = bench::SideBySide::timeMs([&] {
            sqlite3_stmt* sel = prepare(c.plain, plainSql.constData());
            sqlite3_stmt* upd = prepare(c.plain, "UPDATE Deltagere SET \"Meter / min\" = ?1 WHERE rowid = ?2");
            while (sqlite3_step(sel) == SQLITE_ROW) {
                sqlite3_bind_double(upd, 1, sqlite3_column_double(sel, 1) + 1.0);
                sqlite3_bind_int64(upd, 2, sqlite3_column_int64(sel, 0));
                stepDone(upd);
            }
            sqlite3_finalize(sel);
            sqlite3_finalize(upd);
        });
        plainEnd = digest(c.plain, whereUtf8.constData());
        exec(c.plain, "ROLLBACK");
        if (!(layerEnd == expected) || !(plainEnd == expected))
            pv::bench::fail(state, "the two sides did not leave every speed one higher");
        times.add(layer, plain);
    }
    times.report(state);
    state.counters["entries"] = double(before.rows);
    state.counters["layer_min_us_per_entry"] = 1000 * times.workMin() / double(before.rows);
}
BENCHMARK(BM_WalkAndEdit)->ArgName("races")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(15));

void BM_Append(benchmark::State& state)
{
    Club& c = club();
    bench::SideBySide times("layer", "sqlite");
    for (auto _ : state) {
        Digest layerEnd, plainEnd;
        double layer = 0;
        {
            dao::Transaction tx(c.db); // rolled back when it goes
            layer = bench::SideBySide::timeMs([&] {
            dao::Recordset rs = c.db.openRecordset("Deltagere", dao::RecordsetType::Table);
            for (int n = 0; n < kAppend; ++n) {
                rs.addNew();
                rs.setValue("KapflyvningREF", 100);
                rs.setValue("Ring nummer", ring(n));
                rs.setValue("Uge", 20);
                rs.setValue("SlagRef", QStringLiteral("Slag %1").arg(n % 200));
                rs.setValue("Meter / min", 1000.0 + n % 500);
                rs.update();
            }
            });
            layerEnd = digest(c.db.handle(), "WHERE KapflyvningREF = 100");
        }
        exec(c.plain, "BEGIN");
        const double plain = bench::SideBySide::timeMs([&] {
            sqlite3_stmt* ins = prepare(c.plain, "INSERT INTO Deltagere (KapflyvningREF, \"Ring nummer\", Uge, SlagRef, "
                                                 "\"Meter / min\") VALUES (100, ?1, 20, ?2, ?3)");
            for (int n = 0; n < kAppend; ++n) {
                const QByteArray r = ring(n).toUtf8();
                const QByteArray s = QStringLiteral("Slag %1").arg(n % 200).toUtf8();
                sqlite3_bind_text(ins, 1, r.constData(), int(r.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(ins, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(ins, 3, 1000.0 + n % 500);
                stepDone(ins);
            }
            sqlite3_finalize(ins);
        });
        plainEnd = digest(c.plain, "WHERE KapflyvningREF = 100");
        exec(c.plain, "ROLLBACK");
        if (plainEnd.rows != kAppend || !(layerEnd == plainEnd))
            pv::bench::fail(state, "the two sides did not append the same rows");
        times.add(layer, plain);
    }
    times.report(state);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(15));

void BM_Seek(benchmark::State& state)
{
    Club& c = club();
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> pick(0, kRaces * kPerRace - 1);
    std::vector<int> targets(kSeeks);
    for (int& t : targets)
        t = pick(gen);
    bench::SideBySide times("layer", "sqlite");
    long found = 0, plainFound = 0;
    for (auto _ : state) {
        found = plainFound = 0;
        const double layer = bench::SideBySide::timeMs([&] {
            dao::Recordset rs = c.db.openRecordset("Deltagere", dao::RecordsetType::Table);
            rs.setIndex("PrimaryKey");
            for (int t : targets) {
                rs.seek("=", {t / kPerRace + 1, ring(t % kPerRace)});
                if (!rs.noMatch() && rs.value("Meter / min").numberValue() > 0)
                    ++found;
            }
        });
        const double plain = bench::SideBySide::timeMs([&] {
            // The field the work reads, by the key it seeks.
            sqlite3_stmt* st = prepare(c.plain, "SELECT \"Meter / min\" FROM Deltagere WHERE KapflyvningREF = ?1 "
                                                "AND \"Ring nummer\" = ?2 ORDER BY KapflyvningREF, \"Ring nummer\" LIMIT 1");
            for (int t : targets) {
                const QByteArray r = ring(t % kPerRace).toUtf8();
                sqlite3_bind_int(st, 1, t / kPerRace + 1);
                sqlite3_bind_text(st, 2, r.constData(), int(r.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_double(st, 0) > 0)
                    ++plainFound;
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        });
        times.add(layer, plain);
    }
    if (found != kSeeks || plainFound != kSeeks)
        pv::bench::fail(state, "a seek found no row");
    times.report(state);
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(15));

} // namespace
