// Times the database layer against the same work done through plain SQLite prepared statements,
// and prints both side by side: appending 100,000 rows through a recordset in a transaction,
// walking and editing a 10,000-row dynaset, and 10,000 Seeks on a two-field index.

#include "platform/dao/database.h"
#include "platform/dao/transaction.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

using namespace pv;
using namespace pv::dao;

namespace {

double timeMs(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void check(int rc, sqlite3* db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

void makeTable(Database& db)
{
    TableDef t = db.createTableDef("Deltagere");
    Field id = t.createField("ID", FieldType::Long);
    id.setAttributes(dbAutoIncrField);
    t.appendField(id);
    t.appendField(t.createField("Uge", FieldType::Integer));
    t.appendField(t.createField("Ring nummer", FieldType::Text, 20));
    Field hast = t.createField("Hastighed", FieldType::Double);
    hast.setValidationRule(">=0");
    t.appendField(hast);
    t.appendField(t.createField("Hjemkomst", FieldType::Date));
    t.appendField(t.createField("Beregnet", FieldType::Boolean));
    Index i = t.createIndex("UgeRing");
    i.addField("Uge");
    i.addField("Ring nummer");
    i.setUnique(true);
    t.appendIndex(i);
    db.appendTableDef(t);
}

QString ring(int n) { return QStringLiteral("DK-%1-%2").arg(n % 100, 2, 10, QLatin1Char('0')).arg(n, 6, 10, QLatin1Char('0')); }

constexpr int kAppend = 100000;
constexpr int kWalk = 10000;
constexpr int kSeeks = 10000;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Workspace& ws = Workspace::defaultWorkspace();

    // --- 1. Append through a recordset in a transaction
    Database db = ws.createDatabase(dir.filePath("dao.mdb"));
    makeTable(db);
    const double daoAppend = timeMs([&] {
        pv::dao::Transaction tx(db);
        Recordset rs = db.openRecordset("Deltagere", RecordsetType::Table);
        for (int n = 0; n < kAppend; ++n) {
            rs.addNew();
            rs.setValue("Uge", n % 53 + 1);
            rs.setValue("Ring nummer", ring(n));
            rs.setValue("Hastighed", 1000.0 + n % 500);
            rs.setValue("Hjemkomst", Variant::date(45000.0 + n / 1000.0));
            rs.setValue("Beregnet", Variant(n % 2 == 0));
            rs.update();
        }
        tx.commit();
    });

    sqlite3* raw = nullptr;
    sqlite3_open(dir.filePath("plain.db").toUtf8().constData(), &raw);
    check(sqlite3_exec(raw, "CREATE TABLE Deltagere(ID INTEGER PRIMARY KEY AUTOINCREMENT, Uge INTEGER, "
                            "\"Ring nummer\" TEXT, Hastighed REAL, Hjemkomst REAL, Beregnet INTEGER);"
                            "CREATE UNIQUE INDEX UgeRing ON Deltagere(Uge, \"Ring nummer\")",
                       nullptr, nullptr, nullptr), raw);
    const double plainAppend = timeMs([&] {
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO Deltagere(Uge, \"Ring nummer\", Hastighed, Hjemkomst, Beregnet) VALUES (?,?,?,?,?)",
                           -1, &st, nullptr);
        for (int n = 0; n < kAppend; ++n) {
            sqlite3_bind_int(st, 1, n % 53 + 1);
            const QByteArray r = ring(n).toUtf8();
            sqlite3_bind_text(st, 2, r.constData(), int(r.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 3, 1000.0 + n % 500);
            sqlite3_bind_double(st, 4, 45000.0 + n / 1000.0);
            sqlite3_bind_int(st, 5, n % 2 == 0 ? -1 : 0);
            check(sqlite3_step(st), raw);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    });

    // --- 2. Walk and edit a 10,000-row dynaset
    const double daoWalk = timeMs([&] {
        pv::dao::Transaction tx(db);
        Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Deltagere WHERE ID <= %1 ORDER BY [Ring nummer]").arg(kWalk));
        while (!rs.eof()) {
            const double speed = rs.value("Hastighed").numberValue();
            rs.edit();
            rs.setValue("Hastighed", speed + 1.0);
            rs.update();
            rs.moveNext();
        }
        tx.commit();
    });
    const double plainWalk = timeMs([&] {
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* sel = nullptr;
        sqlite3_stmt* upd = nullptr;
        sqlite3_prepare_v2(raw, "SELECT rowid FROM Deltagere WHERE ID <= ?1 ORDER BY \"Ring nummer\"", -1, &sel, nullptr);
        sqlite3_prepare_v2(raw, "UPDATE Deltagere SET Hastighed = Hastighed + 1 WHERE rowid = ?", -1, &upd, nullptr);
        sqlite3_stmt* get = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM Deltagere WHERE rowid = ?", -1, &get, nullptr);
        sqlite3_bind_int(sel, 1, kWalk);
        std::vector<sqlite3_int64> keys;
        while (sqlite3_step(sel) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(sel, 0));
        for (auto k : keys) {
            sqlite3_bind_int64(get, 1, k);
            sqlite3_step(get);
            sqlite3_reset(get);
            sqlite3_bind_int64(upd, 1, k);
            check(sqlite3_step(upd), raw);
            sqlite3_reset(upd);
        }
        sqlite3_finalize(sel);
        sqlite3_finalize(get);
        sqlite3_finalize(upd);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    });

    // --- 3. 10,000 Seeks on the two-field index
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> pick(0, kAppend - 1);
    std::vector<int> targets(kSeeks);
    for (int& t : targets)
        t = pick(gen);
    long found = 0;
    double daoOpen = 0;
    const double daoSeek = timeMs([&] {
        daoOpen = timeMs([&] {});
        Recordset rs = db.openRecordset("Deltagere", RecordsetType::Table);
        rs.setIndex("UgeRing");
        for (int n : targets) {
            rs.seek("=", {n % 53 + 1, ring(n)});
            if (!rs.noMatch() && rs.value("Hastighed").numberValue() > 0)
                ++found;
        }
    });
    long plainFound = 0;
    const double plainSeek = timeMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM Deltagere WHERE Uge = ? AND \"Ring nummer\" = ? ORDER BY Uge, \"Ring nummer\" LIMIT 1",
                           -1, &st, nullptr);
        for (int n : targets) {
            sqlite3_bind_int(st, 1, n % 53 + 1);
            const QByteArray r = ring(n).toUtf8();
            sqlite3_bind_text(st, 2, r.constData(), int(r.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_double(st, 3) > 0)
                ++plainFound;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    });
    sqlite3_close(raw);
    db.close();

    std::printf("%-48s %12s %12s %8s\n", "work", "layer (ms)", "sqlite (ms)", "ratio");
    auto row = [](const char* what, double a, double b) {
        std::printf("%-48s %12.1f %12.1f %8.2f\n", what, a, b, b > 0 ? a / b : 0.0);
    };
    row("append 100,000 rows through a recordset", daoAppend, plainAppend);
    row("walk and edit a 10,000-row dynaset", daoWalk, plainWalk);
    row("10,000 Seeks on a two-field index", daoSeek, plainSeek);
    std::printf("(seeks found %ld / %ld)\n", found, plainFound);
    return 0;
}
