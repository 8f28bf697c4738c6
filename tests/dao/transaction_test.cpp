#include "platform/dao/transaction.h"
#include "tests/dao/dao_fixture.h"

#include <stdexcept>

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
