// A record another writer deleted under the person's typing is told once: the keys and commands
// after the message go nowhere near it and ask nothing more, the window's close included. Keys and
// clicks come through the X server.
#include "tests/program_place/place_fixture.h"

#include <QPointer>

namespace pv::test {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

class ToldOnce : public KeptPlace {};

// The stakes window's cash prize template, ten lines: "7" typed into line 9's "Antal", another
// writer deletes line 9, Enter on to "Værdi", Up: told once, naming the value lost; "Luk" tells
// nothing more, and no line gets the 7.
TEST_F(ToldOnce, APrizeLineGoneUnderTheTypingIsToldOnceUpToTheClose)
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
    anotherWriter(QString::fromUtf8("DELETE FROM KontantPræmieInit WHERE Række = 9"));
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
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Count(*) FROM KontantPræmieInit")), Rows{{"9"}});
}

// The loft window's "Vaccination": another writer deletes the pigeon whose row has the cursor; a
// digit typed into its "Kontrollant" is told once; the next keys ask nothing more and store
// nothing for it, and the pigeons still there keep what they had.
TEST_F(ToldOnce, AVaccinationRowGoneIsToldOnceWhateverKeysFollow)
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
    anotherWriter(QString::fromUtf8("DELETE FROM Duebestand WHERE [Ring nummer] = '217-26-0003'"));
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

} // namespace
} // namespace pv::test
