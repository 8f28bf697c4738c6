// Prize lines as a person keeps them: the club's templates typed into the stakes window, copied
// into a new race, changed there and paid by the race's result.
#include "core/session.h"
#include "races/ui/NyKapfl.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class PrizeLines : public WholeProgram {
protected:
    PrizeLines()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

};

QStringList udbet(QTableView* grid)
{
    QStringList marks;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        marks << grid->model()->index(r, 2).data().toString();
    return marks;
}

// The shipped templates are empty: the club types its lines, each stored with the next row key,
// paid out unless marked, and a line typed wrongly goes again by Delete. A new race copies them.
TEST_F(PrizeLines, TemplateLinesAreTypedInTheStakesWindowAndANewRaceGetsThem)
{
    start();
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QWidget* stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    person::showTab(stakes, QString::fromUtf8("Præmier"));
    auto* cash = person::find<QTableView>(stakes, QStringLiteral("DBGrid2"));
    auto* loft = person::find<QTableView>(stakes, QStringLiteral("DBGrid1"));
    ASSERT_EQ(cash->model()->rowCount(), 1) << "the shipped template is empty: its new-record row";
    person::typeRows(cash, {{"2", "50"}, {"1", "20"}, {"3", "5"}});
    person::typeRows(loft, {{"1", "100"}});
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række, Antal, Værdi, UdbetalesIkke FROM KontantPræmieInit ORDER BY Række")),
              (Rows{{"1", "2", "50", "False"}, {"2", "1", "20", "False"}, {"3", "3", "5", "False"}}));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række, Antal, Værdi, UdbetalesIkke FROM SlagPræmieInit")),
              (Rows{{"1", "1", "100", "False"}}));
    EXPECT_EQ(udbet(cash), (QStringList{"X", "X", "X", ""})) << "paid out, and the new-record row";

    // Space in "Udbet" marks the line not paid out, shown and stored at once.
    person::clickCell(cash, 1, 2);
    person::key(Qt::Key_Space);
    EXPECT_EQ(udbet(cash), (QStringList{"X", "", "X", ""}));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række FROM KontantPræmieInit WHERE UdbetalesIkke")), Rows{{"2"}});

    person::clickCell(cash, 2, 0);
    person::key(Qt::Key_Delete);
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række, Antal, Værdi FROM KontantPræmieInit ORDER BY Række")),
              (Rows{{"1", "2", "50"}, {"2", "1", "20"}}));
    person::click(person::find(stakes, QStringLiteral("Command1")));
    EXPECT_EQ(ui->texts(), QStringList());

    // Vis > Kapflyvninger, "Ny": week 20, colour code 82.
    session().Kommando = QStringLiteral("Show_KapflyvningList");
    registry.runCommand(commands::DoCommand);
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    person::whenModal<races::NyKapfl>([](races::NyKapfl*) {
        person::typeKeys(QStringLiteral("20"));
        person::typeKeys(QStringLiteral("82"));
        person::key(Qt::Key_Return);
    });
    person::click(person::find(list, QStringLiteral("cmdNew")));
    QWidget* race = activeChild();
    ASSERT_NE(race, list);
    const QString key = QStringLiteral("(SELECT RecordCounter FROM Kapflyvninger WHERE Uge = 20)");
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række, Antal, Værdi, UdbetalesIkke FROM KontantPræmier WHERE KapRef = ") + key
                   + QString::fromUtf8(" ORDER BY Række")),
              (Rows{{"1", "2", "50", "False"}, {"2", "1", "20", "True"}}));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række, Antal, Værdi FROM SlagPræmier WHERE KapRef = ") + key),
              (Rows{{"1", "1", "100"}}));
    // The race's own lines change there; it adds none (its grids keep to the lines it got).
    person::showTab(race, QString::fromUtf8("Præmier"));
    auto* racePrizes = person::find<QTableView>(race, QStringLiteral("KPramieGrid"));
    ASSERT_EQ(racePrizes->model()->rowCount(), 2);
    EXPECT_EQ(udbet(racePrizes), (QStringList{"X", ""}));
    person::clickCell(racePrizes, 1, 2);
    person::key(Qt::Key_X);
    EXPECT_EQ(udbet(racePrizes), (QStringList{"X", "X"}));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Count(*) FROM KontantPræmier WHERE UdbetalesIkke")), Rows{{"0"}});
}

// The README's way: the cash lines typed in "Kontantpræmier", each the number of prizes, Enter, the
// value, Enter; then Tab on to "Slagpræmier", entered on its number of prizes wherever its cursor
// was left (a look at its "Udbet" before), where the same keys type the loft prizes.
TEST_F(PrizeLines, TabFromTheCashLinesEntersTheLoftPrizesOnTheirNumber)
{
    start();
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QWidget* stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    person::showTab(stakes, QString::fromUtf8("Præmier"));
    auto* cash = person::find<QTableView>(stakes, QStringLiteral("DBGrid2"));
    auto* loft = person::find<QTableView>(stakes, QStringLiteral("DBGrid1"));
    person::clickCell(loft, 0, 2);
    ASSERT_EQ(loft->currentIndex().column(), 2);
    person::typeRows(cash, {{"2", "50"}, {"1", "20"}});
    for (int tabs = 0; tabs < 4 && !loft->hasFocus(); ++tabs)
        person::key(Qt::Key_Tab);
    ASSERT_TRUE(loft->hasFocus()) << focusedName().toStdString();
    EXPECT_EQ(loft->currentIndex().column(), 0) << "on \"Antal\"";
    person::typeKeys(QStringLiteral("1"));
    person::key(Qt::Key_Return);
    person::typeKeys(QStringLiteral("100"));
    person::key(Qt::Key_Return);
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Antal, Værdi FROM KontantPræmieInit ORDER BY Række")), (Rows{{"2", "50"}, {"1", "20"}}));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Antal, Værdi FROM SlagPræmieInit")), (Rows{{"1", "100"}}));
}

// "Slagpræmier:" is the box's own caption: a click on it ticks the box, and the tick is stored at
// once, so a result computed from another window while the race is open pays the loft prizes.
TEST_F(PrizeLines, ACaptionClickTicksSlagpraemierAndStoresIt)
{
    start();
    session().Db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (20, '81 - Privat', 'Privat')"));
    QWidget* race = openRecordDialog("Show_KapflyvningList");
    ASSERT_NE(race, nullptr);
    auto* box = person::find<QCheckBox>(race, QStringLiteral("Check5"));
    const QString stored = QString::fromUtf8("SELECT IIf(Slagpræmier, 'ja', 'nej') FROM Kapflyvninger");
    ASSERT_EQ(rows(stored), Rows{{"nej"}});
    for (const char* expected : {"ja", "nej"}) {
        person::clickCaption(race, QString::fromUtf8("Slagpræmier:"));
        EXPECT_EQ(box->isChecked(), QByteArray(expected) == "ja");
        EXPECT_EQ(rows(stored), Rows{{expected}}) << "stored while the window is open";
        EXPECT_NE(focusedName(), QStringLiteral("Check5")) << "a click moves on";
    }
    EXPECT_EQ(ui->texts(), QStringList());
}

} // namespace
} // namespace pv::test
