// A record another writer deleted under the person's typing is told once: the keys and commands
// after the message go nowhere near it and ask nothing more, the window's close included. Keys and
// clicks come through the X server.
#include "tests/program_place/place_fixture.h"

#include <QPointer>

namespace pv::test {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

// The record under the typing deleted, or deleted and another record put under its row id (SQLite
// gives a row id again), which is not the record typed for either.
enum class Meanwhile { Deleted, Replaced };

class ToldOnce : public KeptPlace, public ::testing::WithParamInterface<Meanwhile> {
protected:
    // Another writer deletes the row `where` of `table`, or puts in its place the row `values` gives.
    void goneUnderTheTyping(const QString& table, const QString& where, const QString& columns, const QString& values)
    {
        if (GetParam() == Meanwhile::Deleted) {
            anotherWriter(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where));
            return;
        }
        anotherWriter(QStringLiteral("CREATE TEMP TABLE kept AS SELECT rowid AS id, * FROM %1 WHERE %2;"
                                     "DELETE FROM %1 WHERE %2;"
                                     "INSERT INTO %1 (rowid, %3) SELECT id, %4 FROM kept")
                          .arg(table, where, columns, values));
    }
};

// The stakes window's cash prize template, ten lines: "7" typed into line 9's "Antal", another
// writer deletes line 9, Enter on to "Værdi", Up: told once, naming the value lost; "Luk" tells
// nothing more, and no line gets the 7.
TEST_P(ToldOnce, APrizeLineGoneUnderTheTypingIsToldOnceUpToTheClose)
{
    start();
    for (int n = 1; n <= 10; ++n)
        exec(QString::fromUtf8("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (%1, 1, %2, False)")
                 .arg(n)
                 .arg(1000 - 10 * n));
    person::menu(appl.get(), 'v', 'i');
    settle();
    QPointer<QWidget> stakes = activeChild();
    ASSERT_TRUE(stakes && stakes->objectName() == QStringLiteral("Indskud"));
    person::showTab(stakes, QString::fromUtf8("Præmier"));
    auto* cash = person::find<QTableView>(stakes, QStringLiteral("DBGrid2"));
    ASSERT_EQ(cash->model()->index(8, 1).data().toString(), QStringLiteral("910")) << "line 9 is the ninth row";
    const QRect cell = cash->visualRect(cash->model()->index(8, 0));
    ASSERT_TRUE(clickOnDesktopAndWait(cash->viewport(), cell.center())) << "the click never came";
    settle();
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    goneUnderTheTyping(QString::fromUtf8("KontantPræmieInit"), QString::fromUtf8("Række = 9"),
                       QString::fromUtf8("Række, Antal, Værdi, UdbetalesIkke"), QStringLiteral("99, 1, 5, 0"));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    const QStringList told = ui->texts();
    ASSERT_NO_FATAL_FAILURE(expectGoneToldNaming(told, QStringLiteral("7")));
    QWidget* luk = person::find(stakes, QStringLiteral("Command1"));
    ASSERT_TRUE(clickOnDesktopAndWait(luk, luk->rect().center())) << "the click never came";
    settle();
    EXPECT_TRUE(waitForEvent([&stakes] { return stakes.isNull(); })) << "\"Luk\" left the stakes window open";
    EXPECT_EQ(ui->texts(), told) << "told again after the first message";
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række FROM KontantPræmieInit WHERE Antal = 7")), Rows());
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Count(*) FROM KontantPræmieInit")),
              Rows{{GetParam() == Meanwhile::Deleted ? "9" : "10"}});
}

// The loft window's "Vaccination": another writer deletes the pigeon whose row has the cursor; a
// digit typed into its "Kontrollant" is told once; the next keys ask nothing more and store
// nothing for it, and the pigeons still there keep what they had.
TEST_P(ToldOnce, AVaccinationRowGoneIsToldOnceWhateverKeysFollow)
{
    start();
    smallClub(1);
    for (int n = 1; n <= 5; ++n)
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) "
                               "VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1, 'X')")
                 .arg(n));
    QWidget* loft = openRecordDialog("Show_SlagList");
    ASSERT_NE(loft, nullptr);
    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* grid = person::find<QTableView>(loft, QStringLiteral("dbgVac"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->index(2, 0).data().toString(), QStringLiteral("217-26-0003"));
    const int kontrollant = 3;
    const QRect cell = grid->visualRect(grid->model()->index(2, kontrollant));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    goneUnderTheTyping(QStringLiteral("Duebestand"), QStringLiteral("[Ring nummer] = '217-26-0003'"),
                       QString::fromUtf8("[Ring nummer], SlagRef, Køn, Lnr, Aktiv"),
                       QStringLiteral("'217-26-0099', 'Karl Jensen', 'A', 99, 'X'"));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("9")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("8")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows(QString::fromUtf8("SELECT [Ring nummer] FROM Duebestand WHERE VaccKontrollant1 IS NOT NULL")), Rows());
}

INSTANTIATE_TEST_SUITE_P(DeletedOrReplaced, ToldOnce, ::testing::Values(Meanwhile::Deleted, Meanwhile::Replaced),
                         [](const ::testing::TestParamInfo<Meanwhile>& info) {
                             return info.param == Meanwhile::Deleted ? "Deleted" : "Replaced";
                         });

} // namespace
} // namespace pv::test
