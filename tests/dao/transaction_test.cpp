#include "platform/dao/transaction.h"
#include "tests/dao/dao_fixture.h"

#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pv::dao::testing {
namespace {

class Transactions : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        makeSlag();
    }
    void add(int kodenr) { db.execute(QStringLiteral("INSERT INTO Slag (Kodenr, Navn) VALUES (%1, 'S%1')").arg(kodenr), dbFailOnError); }
    std::string kodenumre() { return recordsetRows(db, "SELECT Kodenr FROM Slag ORDER BY Kodenr"); }
};

TEST_F(Transactions, CommitKeepsTheWorkAndLeavingTheScopeUndoesIt)
{
    {
        Transaction tx(db);
        add(1);
        tx.commit();
    }
    {
        Transaction tx(db);
        add(2);
    }
    EXPECT_EQ(kodenumre(), "1");
    EXPECT_EQ(db.transactionLevel(), 0);

    Transaction tx(db);
    tx.commit();
    EXPECT_EQ(errorOf([&] { tx.commit(); }), 3034);
}

TEST_F(Transactions, NestedInnerUndoneAloneOrWithTheOuter)
{
    {
        Transaction outer(db);
        add(1);
        {
            Transaction inner(db);
            add(2);
        }
        {
            Transaction inner(db);
            add(3);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(kodenumre(), "1;3");
    {
        Transaction outer(db);
        Transaction inner(db);
        add(4);
        inner.commit();
        db.beginTrans(); // a level begun by hand and never ended goes with the scope
        add(5);
    }
    EXPECT_EQ(kodenumre(), "1;3");
    EXPECT_EQ(db.transactionLevel(), 0);
}

TEST_F(Transactions, UndoingTheOutermostLevelLeavesAnOuterTransactionOfTheFileAlone)
{
    // A transaction begun on the file by other means is not the layer's to end.
    sqlite3_exec(db.handle(), "BEGIN", nullptr, nullptr, nullptr);
    add(1);
    {
        Transaction tx(db);
        add(2);
    }
    EXPECT_EQ(sqlite3_get_autocommit(db.handle()), 0);
    EXPECT_EQ(kodenumre(), "1");
    sqlite3_exec(db.handle(), "COMMIT", nullptr, nullptr, nullptr);
    // One the layer began ends with its outermost level.
    {
        Transaction tx(db);
        add(3);
    }
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
    EXPECT_EQ(kodenumre(), "1");
}

TEST_F(Transactions, TheErrorThatEndedTheScopeIsTheOneSeen)
{
    // A rule broken inside: the engine's own error comes out and the earlier row is gone.
    add(1);
    EXPECT_EQ(errorOf([&] {
                  transact(db, [&] {
                      add(2);
                      add(1);
                  });
              }),
              3022);
    EXPECT_EQ(kodenumre(), "1");

    // The database went away inside the scope: still the work's own error, and no crash.
    try {
        transact(db, [&] {
            add(3);
            db.close();
            throw std::runtime_error("stopped");
        });
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "stopped");
    }
}

// The definitions as the layer reports them: tables with their fields (type, rule) and indexes,
// and the saved queries with their SQL, each in name order.
std::string definitions(Database& db)
{
    QStringList out;
    QStringList tables = db.tableDefNames();
    tables.sort();
    for (const QString& name : tables) {
        const TableDef t = db.tableDef(name);
        QStringList fields;
        for (int i = 0; i < t.fieldCount(); ++i)
            fields << QStringLiteral("%1:%2:%3").arg(t.field(i).name()).arg(int(t.field(i).type())).arg(t.field(i).validationRule());
        out << name + QLatin1Char('(') + fields.join(QLatin1Char(',')) + QStringLiteral(") [") + t.indexNames().join(QLatin1Char(',')) + QLatin1Char(']');
    }
    QStringList queries = db.queryDefNames();
    queries.sort();
    for (const QString& name : queries)
        out << name + QLatin1Char('=') + db.queryDef(name).sql();
    return out.join(QLatin1Char(';')).toStdString();
}

TEST_F(Transactions, ARollbackRestoresTheDefinitionsItUndoes)
{
    db.createQueryDef("Navne", "SELECT Navn FROM Slag");
    db.createQueryDef("Gammel", "SELECT Kodenr FROM Slag");
    TableDef log = db.createTableDef("Log");
    log.appendField(log.createField("Linje", FieldType::Long));
    db.appendTableDef(log);
    const std::string before = definitions(db);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"new table", [&] {
             TableDef t = db.createTableDef("Ny");
             t.appendField(t.createField("A", FieldType::Long));
             db.appendTableDef(t);
         }},
        {"new field", [&] { TableDef t = db.tableDef("Slag"); t.appendField(t.createField("Tlf", FieldType::Text, 20)); }},
        {"new rule", [&] { db.tableDef("Slag").field("Kodenr").setValidationRule(">100"); }},
        {"new index", [&] {
             TableDef t = db.tableDef("Slag");
             Index i = t.createIndex("Adresse");
             i.addField("Adresse");
             t.appendIndex(i);
         }},
        {"new query", [&] { db.createQueryDef("Ny", "SELECT * FROM Slag"); }},
        {"query text", [&] { db.queryDef("Navne").setSql("SELECT Adresse FROM Slag"); }},
        {"query deleted", [&] { db.deleteQueryDef("Gammel"); }},
        {"table renamed", [&] { db.tableDef("Slag").setName("Slagene"); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        {
            // Changed in an inner transaction that commits; an inner rollback of data alone
            // keeps the change; the outer rollback undoes it.
            Transaction outer(db);
            {
                Transaction inner(db);
                change();
                inner.commit();
            }
            const std::string changed = definitions(db);
            EXPECT_NE(changed, before);
            {
                Transaction data(db);
                db.execute("INSERT INTO Log (Linje) VALUES (1)", dbFailOnError);
            }
            EXPECT_EQ(definitions(db), changed);
        }
        EXPECT_EQ(definitions(db), before);
        // What the rolled-back change allowed or refused is as before.
        add(5);
        EXPECT_EQ(kodenumre(), "5");
        db.execute("DELETE FROM Slag", dbFailOnError);
        EXPECT_EQ(recordsetRows(db, "SELECT * FROM Navne"), "");
    }
}

TEST_F(Transactions, TransactReturnsTheWorksResult)
{
    EXPECT_EQ(transact(db, [&] {
                  add(7);
                  return 7;
              }),
              7);
    EXPECT_EQ(kodenumre(), "7");
}

} // namespace
} // namespace pv::dao::testing
