// Commands that act on the record a person is on meet the file first: where another writer deleted
// that record while no re-read ran (the window in front, or a return from another program), the
// command tells "Posten er slettet." once and acts on nothing, no neighbour in its place; what
// follows acts on nothing either, in silence. Keys and clicks come through the X server.
#include "tests/program_place/place_fixture.h"

namespace pv::test {
namespace {

const QString kGone = QStringLiteral("Posten er slettet.");

class PrizeLineGone : public KeptPlace {};

class GoneCommands : public ListBehind {
protected:
    void anotherWriterDeletes(const QString& sql)
    {
        lists::change(lists::Changer::AnotherWriter, sql, folder.filePath(QStringLiteral("data.mdb")));
    }

    // A click on the cell (`row`, `column`) of `grid`: the cursor there, no cell open.
    void cursorOn(forms::DataGrid* grid, int row, int column)
    {
        ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), grid->visualRect(grid->model()->index(row, column)).center()));
        settle();
        if (grid->editActive()) {
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        }
        ASSERT_EQ(grid->row(), row);
    }

    // A click through the X server on the centre of `button`.
    [[nodiscard]] bool clickOn(QWidget* button) { return clickOnDesktopAndWait(button, button->rect().center()); }
};

// The loft window's "Duebestand", the cursor on 217-26-0002; another writer deletes that pigeon.
// "Slet" tells so once and deletes nothing; Delete then deletes no neighbour and tells nothing more.
TEST_P(GoneCommands, ThePigeonsSletAndTheNextDeleteDeleteNothing)
{
    start();
    smallClub(1);
    for (int n = 1; n <= 5; ++n)
        exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-24-000%1', 'Jens Hansen', 'A', %1)")
                 .arg(n));
    QWidget* loft = openRecordDialog("Show_SlagList");
    ASSERT_NE(loft, nullptr);
    person::showTab(loft, QStringLiteral("Duebestand"));
    auto* grid = person::find<forms::DataGrid>(loft, QStringLiteral("DBGrid2"));
    ASSERT_EQ(shown(grid, 1, 0), QStringLiteral("217-24-0002"));
    ASSERT_NO_FATAL_FAILURE(cursorOn(grid, 1, 1));
    anotherWriterDeletes(QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = '217-24-0002'"));

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(clickOn(person::find(loft, QStringLiteral("SletDue")))) << "the click never came";
    settle();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Delete"), Qt::Key_Delete));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr"),
              (Rows{{"217-24-0001"}, {"217-24-0003"}, {"217-24-0004"}, {"217-24-0005"}}));
}

// The ring-series list, the cursor on Karl Jensen's series; another writer deletes it. "Slet" tells
// so once and asks nothing; a second "Slet" neither asks nor tells; no series is deleted.
TEST_P(GoneCommands, TheRingSeriesSletTellsAGoneSeriesOnceAndAsksNothing)
{
    start();
    smallClub(3);
    for (const char* loft : {"Jens Hansen", "Karl Jensen", "Ole Madsen"})
        exec(QString::fromUtf8("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES ('%1', '26', 1, 50)")
                 .arg(QString::fromUtf8(loft)));
    person::menu(appl.get(), 'v', 'r');
    settle();
    QWidget* series = activeChild();
    ASSERT_TRUE(series && series->objectName() == QStringLiteral("RingList"));
    auto* grid = person::find<forms::DataGrid>(series, QStringLiteral("DBGrid"));
    ASSERT_EQ(shown(grid, 1, 0), QStringLiteral("Karl Jensen"));
    ASSERT_NO_FATAL_FAILURE(cursorOn(grid, 1, 1));
    anotherWriterDeletes(QStringLiteral("DELETE FROM Fodringsserier WHERE SlagRef = 'Karl Jensen'"));

    QWidget* slet = person::find(series, QStringLiteral("cmdDelete"));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(clickOn(slet)) << "the click never came";
    settle();
    ASSERT_TRUE(clickOn(slet)) << "the second click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT SlagRef FROM Fodringsserier ORDER BY SlagRef"), (Rows{{"Jens Hansen"}, {"Ole Madsen"}}));
}

// The championship window in front on its possible races; another writer deletes the race of week
// 13. A double-click on it tells so once (no error number), enrols nothing, and the list no longer
// shows it.
TEST_P(GoneCommands, APossibleRaceGoneIsToldOnceByItsDoubleClick)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    const int aimed = 3;
    const QString item = lists::textOf(possible, aimed);
    ASSERT_TRUE(item.startsWith(QStringLiteral("13 - "))) << item.toStdString();
    const QPoint at = centreOf(possible, aimed);
    anotherWriterDeletes(QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = 13"));

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT Count(*) FROM Mesterskabsdeltagere"), Rows{{"0"}});
    for (int r = 0; r < possible->model()->rowCount(); ++r)
        EXPECT_NE(lists::textOf(possible, r), item) << "the gone race is still listed";
}

// "Aktive duer" in front; another program takes the keyboard, and another writer deletes a pigeon
// in view meanwhile. The click on it that gives the program the keyboard back tells so once and
// chooses it not; the list no longer shows it.
TEST_P(GoneCommands, AktiveDuerTellsAPigeonGoneWhileAnotherProgramHadTheKeyboard)
{
    raceWeek(8, 1);
    ASSERT_NE(raceOn("Anmeldelse af duer"), nullptr);
    auto* pigeons = person::find<QListView>(race, QStringLiteral("DBList1"));
    ASSERT_EQ(pigeons->model()->rowCount(), 8);
    const int aimed = 2;
    const QString ring = lists::textOf(pigeons, aimed);
    const QPoint at = centreOf(pigeons, aimed);
    const QPoint global = pigeons->viewport()->mapToGlobal(at);
    const QRect screen = pigeons->screen()->geometry();
    {
        OtherProgram other(QPoint(global.x() > screen.center().x() ? screen.left() + 20 : screen.right() - 300,
                                  global.y() > screen.center().y() ? screen.top() + 20 : screen.bottom() - 250));
        ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
        anotherWriterDeletes(QStringLiteral("DELETE FROM Duebestand WHERE [Ring nummer] = '%1'").arg(ring));
        ui->setNextAnswer(Answer::Ok);
        ASSERT_TRUE(clickOnDesktopAndWait(pigeons->viewport(), at)) << "the click never came";
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
    }
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    const QModelIndex current = pigeons->currentIndex();
    EXPECT_FALSE(current.isValid() && pigeons->selectionModel()->isSelected(current) && current.data().toString() == ring)
        << "the gone pigeon was chosen";
    for (int r = 0; r < pigeons->model()->rowCount(); ++r)
        EXPECT_NE(lists::textOf(pigeons, r), ring) << "the gone pigeon is still listed";
}

// The race's cash prizes, the cursor on the last line's "Værdi"; behind the race list another
// writer deletes that line, and Ctrl+F6 brings the race window back. Enter tells once that it went
// and moves the cursor onto no other line: the "7" typed after it and Up store nothing anywhere.
TEST_F(PrizeLineGone, EnterTellsItOnceAndTheKeysAfterItStoreNothing)
{
    const GridCase& prizes = kGrids[3];
    forms::DataGrid* grid = gridAtItsEnd(prizes);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Right"), Qt::Key_Right));
    settle();
    ASSERT_EQ(grid->col(), 1);
    const QStringList line = record(grid, grid->row(), prizes.shows);
    raceListInFront();
    ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(prizes, line));
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    settle();
    ASSERT_EQ(activeChild(), race) << "Ctrl+F6 did not bring the race window back";

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Række FROM KontantPræmier WHERE Antal = 7 OR Værdi = 7")), Rows());
}

// The arrivals grid, the cursor on the last pigeon's "Hjemkomst"; behind the race list another
// writer deletes that entry, and Ctrl+F6 brings the race window back. A digit tells once that it
// went; the message's close gives the grid the keyboard back with no row current, as the data
// control stands on none: Down then goes to the pigeon now in the gone one's place, not to the
// second row from a first row the focus made current unasked.
TEST_F(PrizeLineGone, TheMessageClosedLeavesTheGridOnNoRowAsItsRecordIs)
{
    const GridCase& arrivals = kGrids[2];
    forms::DataGrid* grid = gridAtItsEnd(arrivals);
    ASSERT_NE(grid, nullptr);
    const int last = grid->row();
    raceListInFront();
    ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(arrivals, record(grid, last, arrivals.shows)));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    settle();
    ASSERT_EQ(activeChild(), race) << "Ctrl+F6 did not bring the race window back";

    ui->setNextAnswer(Answer::Ok);
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("1")));
    settle();
    ASSERT_EQ(ui->texts(), QStringList{kGone});
    ASSERT_TRUE(waitForEvent([grid] { return grid->hasFocus() || (grid->editor() && grid->editor()->hasFocus()); }))
        << "the grid never got the keyboard back";
    settle();
    EXPECT_FALSE(grid->currentIndex().isValid()) << "row " << grid->row() << " made current with no record under it";
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Down"), Qt::Key_Down));
    settle();
    EXPECT_EQ(grid->row(), last - 1);
    EXPECT_FALSE(grid->editActive());
    EXPECT_EQ(ui->texts(), QStringList{kGone});
    EXPECT_EQ(rows("SELECT Count(*) FROM Deltagere WHERE HjemKomst IS NOT NULL"), Rows{{"0"}});
}

INSTANTIATE_TEST_SUITE_P(AnotherWriter, GoneCommands, ::testing::Values(lists::Changer::AnotherWriter),
                         [](const ::testing::TestParamInfo<lists::Changer>&) { return std::string("InFront"); });

} // namespace
} // namespace pv::test
