// A write for a record that is not in the file is refused before anything is stored: another
// writer of the club file (a connection of its own) deletes the record a window shows, or one a
// box or list of it names, while the window stands open; the person's click, double-click or key
// through the X server is told "Posten er slettet." once, nothing is written, and the window can
// be closed. Commands on the rows a grid shows act on exactly those.
#include "platform/forms/data_grid.h"
#include "platform/forms/recordset_model.h"
#include "tests/program_gone/gone_record.h"

#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// ---- The championship window -------------------------------------------------------------------

// "Tildeling af kapflyvninger": the championship went; a double-click on a possible race enrols
// nothing, told once.
TEST_F(GoneRecord, ChampionshipEnrolsNoRaceForAGoneChampionship)
{
    QWidget* championship = championshipOn("Tildeling af kapflyvninger");
    ASSERT_NE(championship, nullptr);
    auto* possible = person::find<QListWidget>(championship, QStringLiteral("DBList1"));
    ASSERT_EQ(possible->count(), 2);
    championshipGone();

    ui->setNextAnswer(Answer::Ok);
    doubleClickRow(possible, 0);
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(championshipRows(), Rows{{"0/0/0/0"}});
}

// "Deltagende slag": the championship went; ">" and ">>" store no loft for it, the first told once
// for the window, the second refused without another word; the window closes at "Luk" without one.
TEST_F(GoneRecord, ChampionshipTakesNoLoftForAGoneChampionshipAndCloses)
{
    QPointer<QWidget> championship = championshipOn("Deltagende slag");
    ASSERT_FALSE(championship.isNull());
    auto* others = person::find<QListWidget>(championship, QStringLiteral("lstIkkeDeltagendeSlag"));
    ASSERT_EQ(others->count(), 3);
    championshipGone();

    person::clickCell(others, 0, 0);
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(championship, QStringLiteral("cmdVælg")));
    clickOn(person::find(championship, QStringLiteral("cmdVælgAlle")));
    EXPECT_EQ(ui->texts(), QStringList({kGone}));
    EXPECT_EQ(championshipRows(), Rows{{"0/0/0/0"}});

    clickOn(person::find(championship, QStringLiteral("Command1")));
    EXPECT_TRUE(championship.isNull()) << "the window stayed";
    EXPECT_EQ(ui->texts().size(), 1);
}

// "Generelle Informationer": a title typed for a championship that went is told lost once, at
// "Luk", which closes the window; nothing is stored.
TEST_F(GoneRecord, ChampionshipTellsATitleTypedForAGoneChampionshipLostAndCloses)
{
    QPointer<QWidget> championship = championshipOn("Generelle Informationer");
    ASSERT_FALSE(championship.isNull());
    auto* title = person::find<QLineEdit>(championship, QStringLiteral("Text2"));
    clickOn(title);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("Nyt navn")));
    settle();
    championshipGone();

    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(championship, QStringLiteral("Command1")));
    EXPECT_TRUE(championship.isNull()) << "the window stayed";
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(championshipRows(), Rows{{"0/0/0/0"}});
}

// "Deltagende slag" keeps its "Slag" list as read: a loft another writer deleted is still listed,
// and ">" on it stores nothing, told once; the lofts still there are not added with it.
TEST_F(GoneRecord, ChampionshipTakesNoGoneLoftFromItsStaleList)
{
    QWidget* championship = championshipOn("Deltagende slag");
    ASSERT_NE(championship, nullptr);
    auto* others = person::find<QListWidget>(championship, QStringLiteral("lstIkkeDeltagendeSlag"));
    ASSERT_EQ(others->count(), 3);
    anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 2"));

    person::clickCell(others, 0, 0); // loft 1, still there
    person::clickCell(others, 1, 0); // loft 2, gone
    ASSERT_EQ(others->selectedItems().size(), 2);
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(championship, QStringLiteral("cmdVælg")));
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(rows("SELECT Count(*) FROM MesterskaberSlag"), Rows{{"0"}});
    EXPECT_EQ(others->count(), 3) << "the list was read again";
}

// ---- The race window -----------------------------------------------------------------------------

// "Anmeldelse af duer" on loft 001, whose loft another writer deleted: "Anmeld", a serial typed in
// "Indtast løbenummer" and the loft typed again in the loft box are each told once; no pigeon is
// entered, the box no longer offers the loft, and the window closes.
TEST_F(GoneRecord, RaceEntersNoPigeonForAGoneLoft)
{
    raceWeek(2);
    QPointer<QWidget> race = raceWindowOn("Anmeldelse af duer");
    ASSERT_FALSE(race.isNull());
    auto* pigeons = person::find<QListWidget>(race, QStringLiteral("DBList1"));
    ASSERT_EQ(pigeons->count(), 2);
    anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 1"));

    person::clickCell(pigeons, 0, 0);
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(race, QStringLiteral("btnTilmeld")));
    EXPECT_EQ(ui->texts(), QStringList(kGone)) << "Anmeld";

    clickOn(person::find(race, QStringLiteral("TastLnr")));
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("0003")));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    EXPECT_EQ(ui->texts(), QStringList({kGone, kGone})) << "a serial";
    EXPECT_EQ(rows("SELECT Count(*) FROM Deltagere"), Rows{{"1"}});

    auto* loftBox = person::find<QComboBox>(race, QStringLiteral("DBCombo1"));
    clickOn(loftBox->lineEdit());
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("001")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList({kGone, kGone, kGone})) << "the loft box";
    EXPECT_LT(loftBox->findText(QStringLiteral("001 - Jens Hansen")), 0) << "the box still offers the gone loft";

    clickOn(person::find(race, QStringLiteral("Command1")));
    EXPECT_TRUE(race.isNull()) << "the window stayed";
    EXPECT_EQ(rows("SELECT Count(*) FROM Deltagere"), Rows{{"1"}});
}

// A race window whose race another writer deleted: a value typed into a cell of its entry is not
// stored; "Luk" closes the window at once, and the press's store of the row tells once, after the
// click, that the race is gone and what was typed.
TEST_F(GoneRecord, RaceStoresNoEntryCellForAGoneRace)
{
    raceWeek(1);
    QPointer<QWidget> race = raceWindowOn("Anmeldelse af duer");
    ASSERT_FALSE(race.isNull());
    auto* grid = person::find<forms::DataGrid>(race, QStringLiteral("DBGrid1"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = 20"));

    // The classes are locked in this race: the click puts the cursor in "Forening".
    const QRect cell = grid->visualRect(grid->model()->index(0, 3));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center()));
    ASSERT_EQ(grid->col(), 12);
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("7")));
    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(race, QStringLiteral("Command1")));
    settle();
    EXPECT_TRUE(waitForEvent([&race] { return race.isNull(); })) << "the window stayed";
    EXPECT_TRUE(waitForEvent([this] { return !ui->texts().isEmpty(); })) << "nothing was told";
    EXPECT_EQ(ui->texts(), QStringList(kGone + QStringLiteral("\r\n\r\nDet indtastede er ikke gemt: Forening \"7\"")));
    EXPECT_EQ(rows("SELECT Forening FROM Deltagere"), Rows{{"NULL"}});
}

// ---- The loft window -----------------------------------------------------------------------------

// "Opret ringnumre" for a loft another writer deleted makes no pigeon, told once; "Luk" closes.
TEST_F(GoneRecord, LoftMakesNoRingsForAGoneLoft)
{
    start();
    smallClub(1);
    QPointer<QWidget> loft = openRecordDialog("Show_SlagList");
    ASSERT_FALSE(loft.isNull());
    person::showTab(loft, QStringLiteral("Duebestand"));
    person::find<QLineEdit>(loft, QStringLiteral("Lnummer(0)"))->setText(QStringLiteral("0051"));
    person::find<QLineEdit>(loft, QStringLiteral("Lnummer(1)"))->setText(QStringLiteral("0053"));
    anotherWriter(QStringLiteral("DELETE FROM Slag WHERE Kodenr = 1"));

    ui->setNextAnswer(Answer::Ok);
    clickOn(person::find(loft, QStringLiteral("Command2")));
    EXPECT_EQ(ui->texts(), QStringList(kGone));
    EXPECT_EQ(rows("SELECT Count(*) FROM Duebestand"), Rows{{"0"}});

    clickOn(person::find(loft, QStringLiteral("Command1")));
    EXPECT_TRUE(loft.isNull()) << "the window stayed";
    EXPECT_EQ(ui->texts(), QStringList(kGone));
}

// "Vaccination": "Slet ikke vaccinerede" and the header stamps act on the pigeons the grid shows,
// never on one another writer added meanwhile, which the grid does not show.
TEST_F(GoneRecord, VaccinationCommandsActOnThePigeonsShownOnly)
{
    start();
    smallClub(1);
    auto pigeon = [](const char* ring, bool vaccinated) {
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, VaccDato1, VaccKontrollant1, Aktiv) "
                               "VALUES ('%1', 'Jens Hansen', 'A', %2, %3)")
                 .arg(QLatin1String(ring))
                 .arg(QString::fromLatin1(ring).right(4).toInt())
                 .arg(vaccinated ? QStringLiteral("#2025-12-01#, 'Ole', 'X'") : QStringLiteral("Null, Null, Null")));
    };
    pigeon("217-26-0001", true);
    pigeon("217-26-0002", false);
    QWidget* loft = openRecordDialog("Show_SlagList");
    ASSERT_NE(loft, nullptr);
    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* grid = person::find<forms::DataGrid>(loft, QStringLiteral("dbgVac"));
    ASSERT_EQ(grid->recordsetModel()->storedRows(), 2);
    anotherWriter(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) "
                                    "VALUES ('217-26-0003', 'Jens Hansen', 'A', 3)"));

    ui->setNextAnswer(Answer::Yes);
    clickOn(person::find(loft, QStringLiteral("cmdSletEjVacc")));
    EXPECT_EQ(ui->texts(), QStringList(QString::fromUtf8("1 duer vil blive slettet. Ønsker du at fortsætte?")));
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr"), (Rows{{"217-26-0001"}, {"217-26-0003"}}));

    // The grid read again shows 0003; another unseen pigeon comes; a Ctrl-click on "Aktiv" gives
    // the boxes' vaccination to the pigeons shown without one.
    ASSERT_EQ(grid->recordsetModel()->storedRows(), 2);
    anotherWriter(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) "
                                    "VALUES ('217-26-0004', 'Jens Hansen', 'A', 4)"));
    person::find<QLineEdit>(loft, QStringLiteral("vacDato"))->setText(QStringLiteral("01-03-26"));
    person::find<QLineEdit>(loft, QStringLiteral("vacKontrollant"))->setText(QStringLiteral("Ole"));
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      QPoint(header->sectionViewportPosition(6) + header->sectionSize(6) / 2, header->height() / 2));
    settle();
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand WHERE Aktiv = 'X' ORDER BY Lnr"),
              (Rows{{"217-26-0001"}, {"217-26-0003"}}));
}


// "Vaccination" with three pigeons shown; another writer deletes 217-26-0002 meanwhile. A
// Ctrl-click on the "Dato" header stamps the pigeons still there and names the one passed over once;
// "Slet ikke vaccinerede" names it once before its question, whose count leaves it out. Keys and
// clicks come through the X server.
enum class VaccinationCommand { HeaderStamp, SletIkkeVaccinerede };

class GonePigeonPassedOver : public GoneRecord, public ::testing::WithParamInterface<VaccinationCommand> {};

TEST_P(GonePigeonPassedOver, IsNamedOnce)
{
    start();
    smallClub(1);
    for (int n = 1; n <= 3; ++n)
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1)")
                 .arg(n));
    QWidget* loft = openRecordDialog("Show_SlagList");
    ASSERT_NE(loft, nullptr);
    person::showTab(loft, QStringLiteral("Vaccination"));
    auto* grid = person::find<forms::DataGrid>(loft, QStringLiteral("dbgVac"));
    ASSERT_EQ(grid->recordsetModel()->storedRows(), 3);
    anotherWriter(QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = '217-26-0002'"));
    const QString passedOver = kGone + QStringLiteral("\r\n\r\nSprunget over: 217-26-0002");

    ui->setNextAnswer(Answer::Ok);
    if (GetParam() == VaccinationCommand::HeaderStamp) {
        person::type(person::find(loft, QStringLiteral("vacDato")), QStringLiteral("01-03-26"));
        person::type(person::find(loft, QStringLiteral("vacKontrollant")), QStringLiteral("Ole"));
        QHeaderView* header = grid->horizontalHeader();
        const QPoint dato(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
        const QPoint at = header->viewport()->mapToGlobal(dato);
        // Ctrl is let go at once after the click, before the message the click brings comes up.
        // xdotool's --sync waits for a move, which never comes where the pointer stands already.
        QStringList args;
        if (QCursor::pos() != at)
            args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x()) << QString::number(at.y());
        args << QStringLiteral("keydown") << QStringLiteral("ctrl") << QStringLiteral("click") << QStringLiteral("1")
             << QStringLiteral("keyup") << QStringLiteral("ctrl");
        detail::ReleaseAt release(at);
        ASSERT_TRUE(detail::xdotool(args));
        ASSERT_TRUE(waitForEvent([&release] { return release.came; })) << "the click never came";
        settle();
        EXPECT_EQ(ui->texts(), QStringList{passedOver});
        EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand WHERE VaccKontrollant1 = 'Ole' ORDER BY Lnr"),
                  (Rows{{"217-26-0001"}, {"217-26-0003"}}));
    } else {
        ui->setNextAnswer(Answer::No);
        clickOn(person::find(loft, QStringLiteral("cmdSletEjVacc")));
        EXPECT_EQ(ui->texts(), (QStringList{passedOver, QStringLiteral("2 duer vil blive slettet. Ønsker du at fortsætte?")}));
        EXPECT_EQ(rows("SELECT Count(*) FROM Duebestand"), Rows{{"2"}});
    }
}

INSTANTIATE_TEST_SUITE_P(EachCommand, GonePigeonPassedOver,
                         ::testing::Values(VaccinationCommand::HeaderStamp, VaccinationCommand::SletIkkeVaccinerede),
                         [](const ::testing::TestParamInfo<VaccinationCommand>& info) {
                             return std::string(info.param == VaccinationCommand::HeaderStamp ? "HeaderStamp"
                                                                                              : "SletIkkeVaccinerede");
                         });

} // namespace
} // namespace pv::test
