// The bound grids as a person meets them: the row a selector click chooses is the row the window's
// buttons act on, a half-typed row is stored through its checks (or refused, the window kept) on
// every way out, and the arrivals grid's keys store and leave as its other rows and grids do.
#include "core/session.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_focus.h"
#include "races/ui/Uroplysn.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/other_program.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleHints>
#include <QTabBar>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace pv::test {
namespace {

class GridRows : public WholeProgram {
protected:
    GridRows()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }


    // Three lofts; the first has the pigeons 217-26-0001 to 0003.
    void lofts()
    {
        smallClub(3);
        for (int n = 1; n <= 3; ++n)
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('217-26-000%1', 'Jens Hansen', 'A', %1)").arg(n));
    }

    QWidget* fromMenu(char menu, char entry)
    {
        person::menu(appl.get(), menu, entry);
        QApplication::processEvents();
        return activeChild();
    }

    // The ring-series list from its menu entry, over three lofts: its grid, or nullptr.
    QTableView* ringSeries(QPointer<QWidget>& series)
    {
        start();
        lofts();
        series = fromMenu('v', 'r');
        if (series.isNull() || series->objectName() != QStringLiteral("RingList")) {
            ADD_FAILURE() << "no ring-series list";
            return nullptr;
        }
        return person::find<QTableView>(series, QStringLiteral("DBGrid"));
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // This week's private race, released at 08:00 from station 001.
    static void privateRace()
    {
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
    }

    // The race list, and the race window its "Rediger" opens.
    void openRace()
    {
        list = fromMenu('v', 'k');
        ASSERT_FALSE(list.isNull());
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        race = activeChild();
        ASSERT_NE(race, list);
    }

    // Two pigeons of loft 1 entered in the private race; its window on "Anmeldelse af duer".
    void openEntriesOfTwoPigeons()
    {
        for (int n = 1; n <= 2; ++n)
            exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr) "
                                   "SELECT '217-26-000%1', RecordCounter, 20, 'Jens Hansen', %1 FROM Kapflyvninger")
                     .arg(n));
        ASSERT_NO_FATAL_FAILURE(openRace());
        person::showTab(race, QStringLiteral("Anmeldelse af duer"));
    }

    // The grid's cursor in view, where the person types 7 and Tab: the 7 is stored as it is seen.
    void typeSevenWhereSeen(const forms::DataGrid* grid)
    {
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())))
            << "the cursor is out of view: " << grid->visualRect(grid->currentIndex()).x() << " in a view "
            << grid->viewport()->width() << " wide";
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("7"), Qt::Key_7));
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
        settle();
    }

    QPointer<QWidget> list; // the race list, which opened the race
    QWidget* race = nullptr;
};

// Where another program's window stands clear of `at` of `w`, the place a person comes back to.
QPoint cornerClearOf(const QWidget* w, QPoint at)
{
    const QPoint onScreen = w->mapToGlobal(at);
    const QRect screen = w->screen()->geometry();
    return {onScreen.x() < screen.center().x() ? screen.right() - 400 : screen.left() + 50,
            onScreen.y() < screen.center().y() ? screen.bottom() - 200 : screen.top() + 50};
}

QPoint cornerClearOf(const QTableView* grid, const QRect& cell)
{
    return cornerClearOf(grid->viewport(), cell.center());
}

// ---- The row selector ------------------------------------------------------------------------------

// "Slet" on "Duebestand" asks nothing: the pigeon whose selector was clicked is the one deleted.
TEST_F(GridRows, ASelectorClickThenSletDeletesThePigeonChosen)
{
    start();
    lofts();
    QWidget* list = fromMenu('v', 's');
    ASSERT_EQ(list->objectName(), QStringLiteral("SlagList"));
    person::click(person::find(list, QStringLiteral("cmdEdit")));
    QWidget* loft = activeChild();
    ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
    person::showTab(loft, QStringLiteral("Duebestand"));
    auto* pigeons = person::find<QTableView>(loft, QStringLiteral("DBGrid2"));
    ASSERT_EQ(pigeons->model()->rowCount(), 4); // and the new-record row
    person::clickRowSelector(pigeons, 2);
    person::click(person::find(loft, QStringLiteral("SletDue")));
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Duebestand ORDER BY Lnr"), (Rows{{"217-26-0001"}, {"217-26-0002"}}));
    EXPECT_EQ(ui->texts(), QStringList());
}

// In the loft list "Rediger" opens the loft whose selector was clicked.
TEST_F(GridRows, ASelectorClickThenRedigerOpensTheLoftChosen)
{
    start();
    lofts();
    QWidget* list = fromMenu('v', 's');
    ASSERT_EQ(list->objectName(), QStringLiteral("SlagList"));
    person::clickRowSelector(person::find<QTableView>(list, QStringLiteral("DBGrid")), 2);
    person::click(person::find(list, QStringLiteral("cmdEdit")));
    QWidget* loft = activeChild();
    ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
    EXPECT_EQ(person::find<QLineEdit>(loft, QStringLiteral("Kodenr"))->text(), QStringLiteral("003"));
}

// ---- Typing over a stored cell ------------------------------------------------------------------

// A person corrects a stored pigeon's ring in "Duebestand": the typing aid acts on what is typed,
// never on the ring shown as the cell's editor opens, so no key is refused or lost on the way and
// the cursor moves on to "Køn" only once the typed ring is whole.
TEST_F(GridRows, AStoredRingIsTypedOver)
{
    start();
    lofts();
    const struct {
        const char* name;
        int row;
        std::function<void(QTableView*, int)> begin; // what comes before the ring is typed
    } cases[] = {
        {"AClickThenTheRing", 1, [](QTableView* grid, int row) { person::clickCell(grid, row, 0); }},
        {"BackspaceFirst", 1,
         [](QTableView* grid, int row) {
             person::clickCell(grid, row, 0);
             person::key(Qt::Key_Backspace);
         }},
        {"AClickOnTheCurrentCell", 2,
         [](QTableView* grid, int row) {
             person::clickCell(grid, row, 0);
             person::clickCell(grid, row, 0); // opens the cell's editor on the stored ring
             person::key(Qt::Key_A, Qt::ControlModifier);
         }},
    };
    QWidget* list = fromMenu('v', 's');
    person::click(person::find(list, QStringLiteral("cmdEdit")));
    QPointer<QWidget> loft = activeChild();
    ASSERT_EQ(loft->objectName(), QStringLiteral("SlagDialog"));
    person::showTab(loft, QStringLiteral("Duebestand"));
    auto* pigeons = person::find<QTableView>(loft, QStringLiteral("DBGrid2"));
    int serial = 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString ring = QStringLiteral("217-26-000%1").arg(serial++);
        c.begin(pigeons, c.row);
        ASSERT_EQ(pigeons->currentIndex().column(), 0);
        person::typeKeys(ring);
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(pigeons->currentIndex().column(), 1) << "on to Køn";
        person::key(Qt::Key_Up); // the row is stored as it is left
        EXPECT_EQ(pigeons->model()->index(c.row, 0).data().toString(), ring);
        EXPECT_EQ(rows(QStringLiteral("SELECT Count(*) FROM Duebestand WHERE [Ring nummer] = '%1'").arg(ring)), Rows{{"1"}});
        EXPECT_EQ(ui->texts(), QStringList());
        ui->clear();
    }
}

// ---- A half-typed row on the ways out ------------------------------------------------------------

using person::WayOut;

// A row of "Fodringsserier" typed up to its last cell, the cell's editor still open.
struct HalfTyped {
    const char* name;
    bool changed;     // an empty series of "Opret" changed, else a new row
    const char* fra;  // typed into "Fra"
    const char* til;  // typed into "Til", left open
    Rows stored;      // the series after the way out
    QStringList told; // the messages on the way out
};

const HalfTyped kHalfTyped[] = {
    {"NewRow", false, "0001", "0020", {{"Jens Hansen", "26", "0001", "0020"}}, {}},
    {"ChangedRow", true, "5", "9", {{"Jens Hansen", "26", "0005", "0009"}}, {}},
    {"RefusedRow", false, "0020", "0001", {}, {QStringLiteral("Fra overstiger Til.")}},
    {"RefusedChange", true, "", "0009", {{"Jens Hansen", "26", "NULL", "NULL"}}, {QStringLiteral("Fra skal angives.")}},
};

class HalfTypedSeries : public GridRows, public ::testing::WithParamInterface<std::tuple<int, WayOut>> {};

TEST_P(HalfTypedSeries, IsStoredThroughItsChecksOrKeepsTheWindow)
{
    const auto& [index, way] = GetParam();
    const HalfTyped& c = kHalfTyped[index];
    QPointer<QWidget> series;
    QTableView* grid = ringSeries(series);
    ASSERT_NE(grid, nullptr);
    const int slag = 0, fra = 1, til = 2;
    if (c.changed) {
        person::click(person::find(series, QStringLiteral("cmdCreate")));
        ASSERT_EQ(grid->model()->rowCount(), 4); // a series for each loft, and the new-record row
        person::clickCell(grid, 0, fra);
    } else {
        person::clickCell(grid, grid->model()->rowCount() - 1, slag);
        person::typeKeys(QStringLiteral("1"));
        person::key(Qt::Key_Tab);
    }
    if (*c.fra)
        person::typeKeys(QString::fromUtf8(c.fra));
    else
        person::key(Qt::Key_Backspace); // the cell emptied
    person::key(Qt::Key_Tab);
    person::typeKeys(QString::fromUtf8(c.til));
    ASSERT_EQ(grid->currentIndex().column(), til);
    ASSERT_EQ(ui->texts(), QStringList());

    for (int i = 0; i < c.told.size(); ++i)
        ui->setNextAnswer(Answer::Ok);
    person::leave(appl.get(), series, way);
    EXPECT_EQ(ui->texts(), c.told);
    EXPECT_EQ(series.isNull(), c.told.isEmpty()) << "a refused row keeps the window";
    EXPECT_EQ(rows(QString::fromUtf8("SELECT SlagRef, År, Fra, Til FROM Fodringsserier WHERE SlagRef = 'Jens Hansen'")), c.stored);
    if (series.isNull())
        return;
    // Esc abandons the refused row; then the window closes, storing nothing more.
    ui->clear();
    person::bringToFront(series);
    ASSERT_EQ(focusedName(), QStringLiteral("DBGrid")) << "the refused row keeps the keyboard";
    person::key(Qt::Key_Escape);
    person::key(Qt::Key_Escape);
    person::clickCloseBox(series);
    settle();
    EXPECT_TRUE(series.isNull());
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8("SELECT SlagRef, År, Fra, Til FROM Fodringsserier WHERE SlagRef = 'Jens Hansen'")), c.stored);
}

std::string halfTypedName(const ::testing::TestParamInfo<HalfTypedSeries::ParamType>& info)
{
    return std::string(kHalfTyped[std::get<0>(info.param)].name) + "_" + person::wayOutName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EachWayOut, HalfTypedSeries,
                         ::testing::Combine(::testing::Range(0, int(std::size(kHalfTyped))),
                                            ::testing::Values(WayOut::CloseBox, WayOut::CtrlF4, WayOut::Afslut, WayOut::MainCloseBox)),
                         halfTypedName);

// A new series its row check refuses ("Fra overstiger Til."), waiting in the grid: "&Opret" takes it
// through its check first, says the refusal once and makes no series; Esc then lets "&Opret" work.
TEST_F(GridRows, OpretAfterARefusedRowMakesNothing)
{
    QPointer<QWidget> series;
    QTableView* grid = ringSeries(series);
    ASSERT_NE(grid, nullptr);
    const QString made = QStringLiteral("SELECT SlagRef, Fra, Til FROM Fodringsserier ORDER BY SlagRef");
    const struct {
        const char* name;
        bool refusedBefore; // "&Ny" refused the row first; else its last cell is still open
    } cases[] = {{"AfterNy", true}, {"CellOpen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        person::clickCell(grid, grid->model()->rowCount() - 1, 0);
        person::typeKeys(QStringLiteral("1"));
        person::key(Qt::Key_Tab);
        person::typeKeys(QStringLiteral("0020"));
        person::key(Qt::Key_Tab);
        person::typeKeys(QStringLiteral("0001"));
        if (c.refusedBefore) {
            ui->setNextAnswer(Answer::Ok);
            person::click(person::find(series, QStringLiteral("cmdNew")));
            ASSERT_EQ(ui->texts(), QStringList{QStringLiteral("Fra overstiger Til.")});
            ui->clear();
        }
        ui->setNextAnswer(Answer::Ok);
        ui->setNextAnswer(Answer::Ok);
        if (c.refusedBefore) {
            person::click(person::find(series, QStringLiteral("cmdCreate")));
        } else {
            // Alt+O as a person's key comes, through the X server to the button's shortcut.
            ASSERT_TRUE(pressOnDesktop(QStringLiteral("alt+o")));
            EXPECT_TRUE(waitForEvent([&] { return !ui->texts().isEmpty() || !rows(made).isEmpty(); })) << "nothing done";
        }
        QApplication::processEvents();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Fra overstiger Til.")}) << "told once, and nothing else";
        EXPECT_EQ(rows(made), Rows{}) << "no series made";
        EXPECT_EQ(focusedName(), QStringLiteral("DBGrid")) << "the keyboard back at the refused row";
        ui->clear();
        person::key(Qt::Key_Escape);
        person::key(Qt::Key_Escape);
    }
    person::click(person::find(series, QStringLiteral("cmdCreate")));
    QApplication::processEvents();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(made), (Rows{{"Jens Hansen", "NULL", "NULL"}, {"Karl Jensen", "NULL", "NULL"}, {"Ole Madsen", "NULL", "NULL"}}));
}

// ---- A refused entry and the race window's activation ---------------------------------------------

// A private race of this week whose section stakes open "Sek. A", two pigeons of loft 001 entered;
// the race window on "Anmeldelse af duer", where a 7 typed into the first pigeon's "Sek. A" is
// refused and stays in its cell.
enum class AwayBy { AnotherProgram, CtrlF6 };

class RefusedEntry : public GridRows, public ::testing::WithParamInterface<AwayBy> {
protected:
    void SetUp() override
    {
        start();
        smallClub(1);
        exec("UPDATE Indskud SET A_Klasse1 = 4 WHERE Regi = 'Sektion'");
        privateRace();
        ASSERT_NO_FATAL_FAILURE(openEntriesOfTwoPigeons());
        grid = person::find<QTableView>(race, QStringLiteral("DBGrid1"));
        ASSERT_EQ(grid->model()->rowCount(), 2);
        ASSERT_EQ(grid->model()->headerData(sekA, Qt::Horizontal).toString(), QStringLiteral("Sek. A"));
        person::clickCell(grid, 0, sekA);
        ui->setNextAnswer(Answer::Ok);
        person::typeKeys(QStringLiteral("7"));
        ASSERT_EQ(ui->texts(), QStringList{refusal});
        ASSERT_EQ(cellShown(), QStringLiteral("7"));
        ui->clear();
    }

    // The text of the open cell, or of the cell when none is open.
    QString cellShown() const
    {
        waitForKeyboard();
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor->text();
        return grid->model()->index(0, sekA).data().toString();
    }

    static constexpr int sekA = 3;
    const QString refusal = QString::fromUtf8("Den indtastede værdi skal være i intervallet (1-6) eller være tom.");
    const QString stored = QString::fromUtf8("SELECT Lnr, [Sektion A] FROM Deltagere ORDER BY Lnr");
    QTableView* grid = nullptr;
};

// The person works in another program, or moves on by Ctrl+F6 (refused there, as every leave of
// the cell is), and comes back: the race window's activation after Ctrl+F6 reads its tab and locks
// the entry columns again, and the 7 stays in its open cell; Tab refuses it once more, Esc undoes it. Keys
// and clicks come through the X server, as a person's do.
TEST_P(RefusedEntry, StaysInItsCellThroughTheWindowsActivation)
{
    const Rows before = rows(stored);
    const QRect cell = grid->visualRect(grid->model()->index(0, sekA));
    QList<QMdiSubWindow*> activated;
    QObject watch; // the watch ends with this test's body
    QObject::connect(appl->mdiArea(), &QMdiArea::subWindowActivated, &watch,
                     [&activated](QMdiSubWindow* w) { activated << w; });
    auto* raceFrame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    std::optional<OtherProgram> other;
    if (GetParam() == AwayBy::AnotherProgram) {
        other.emplace(cornerClearOf(grid, cell));
        ASSERT_TRUE(other->takeKeyboard()) << "the other program never took the keyboard";
        EXPECT_EQ(ui->texts(), QStringList()) << "going to another program is no leave of the cell";
        ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click back never came";
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
    } else {
        ui->setNextAnswer(Answer::Ok);
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
        settle();
        EXPECT_EQ(ui->texts(), QStringList{refusal}) << "Ctrl+F6 leaves the refused cell";
        ui->clear();
        // Back by Ctrl+F6 where the other window came forward.
        for (int i = 0; i < 2 && appl->mdiArea()->activeSubWindow() != raceFrame; ++i)
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
        ASSERT_EQ(appl->mdiArea()->activeSubWindow(), raceFrame);
    }
    settle();
    if (GetParam() == AwayBy::AnotherProgram) {
        EXPECT_TRUE(activated.contains(raceFrame)) << "the race window was not activated again";
    }
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(cellShown(), QStringLiteral("7")) << "the typed value stays in its cell";
    EXPECT_EQ(rows(stored), before);

    // Tab refuses it again, as before the person went away; Esc undoes it.
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{refusal});
    EXPECT_EQ(cellShown(), QStringLiteral("7"));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    EXPECT_EQ(cellShown(), QString());
    EXPECT_EQ(rows(stored), before);
}

INSTANTIATE_TEST_SUITE_P(AwayAndBack, RefusedEntry, ::testing::Values(AwayBy::AnotherProgram, AwayBy::CtrlF6),
                         [](const ::testing::TestParamInfo<AwayBy>& info) {
                             return std::string(info.param == AwayBy::AnotherProgram ? "ByAnotherProgram" : "ByCtrlF6");
                         });

// ---- A click on a locked entry column ------------------------------------------------------------

// A private race of this week without section or group stakes: every mark and class column of the
// entries grid is locked, so a click on "Sek. A" goes on to "Forening" at the grid's right edge. A
// person's hand may shift a little while the button is down, or slip to the next row: the cursor
// still goes only where the grid's rule puts it, and the grid scrolls it into view, where a typed
// 7 is seen and stored in the row clicked.
enum class Hand { Still, Shifting, DownARow };

class LockedEntryClick : public GridRows, public ::testing::WithParamInterface<Hand> {};

TEST_P(LockedEntryClick, GoesOnToTheFirstOpenColumnInView)
{
    start();
    smallClub(1);
    privateRace();
    ASSERT_NO_FATAL_FAILURE(openEntriesOfTwoPigeons());
    auto* grid = person::find<forms::DataGrid>(race, QStringLiteral("DBGrid1"));
    constexpr int sekA = 3, forening = 12;
    ASSERT_EQ(grid->model()->headerData(forening, Qt::Horizontal).toString(), QStringLiteral("Forening"));
    ASSERT_TRUE(grid->columnLocked(sekA));
    settle();
    ASSERT_GT(grid->visualRect(grid->model()->index(0, forening)).right(), grid->viewport()->width())
        << "the window is wide enough to show \"Forening\": nothing to scroll";

    const QPoint at = grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(0, sekA)).center());
    if (GetParam() == Hand::Still)
        ASSERT_TRUE(clickOnDesktop(at) && waitForEvent([grid] { return grid->col() == forening; }));
    else
        ASSERT_TRUE(clickOnDesktopMovingTo(at, at + (GetParam() == Hand::Shifting ? QPoint(3, 1) : QPoint(0, grid->rowHeight(0)))));
    settle();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    ASSERT_EQ(grid->currentIndex().column(), forening) << "the click left the cursor on a locked column";
    ASSERT_NO_FATAL_FAILURE(typeSevenWhereSeen(grid));
    EXPECT_EQ(rows("SELECT Lnr, [Sektion A], Forening FROM Deltagere ORDER BY Lnr"),
              (Rows{{"1", "NULL", "7"}, {"2", "NULL", "NULL"}}));
    EXPECT_EQ(ui->texts(), QStringList());
}

std::string handName(const ::testing::TestParamInfo<Hand>& info)
{
    static const char* const names[] = {"Still", "Shifting", "DownARow"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(ByAHand, LockedEntryClick, ::testing::Values(Hand::Still, Hand::Shifting, Hand::DownARow),
                         handName);

// Scrolled to its end, the grid keeps its scroll bar's value while a person widens a column by its
// header: "Forening" is pushed past the right edge. The next click on the locked "Sek. A" goes on
// to "Forening", and the grid brings it into view, where the typed 7 is seen as it is stored.
TEST_F(GridRows, ALockedEntryClickAfterAColumnWasWidenedBringsTheCellIntoView)
{
    start();
    // A screen 1280 wide: the race window shows every column of the entries but "Ring Nr." as
    // the grid stands scrolled to its end.
    appl->resize(1280, 800);
    smallClub(1);
    privateRace();
    ASSERT_NO_FATAL_FAILURE(openEntriesOfTwoPigeons());
    auto* grid = person::find<forms::DataGrid>(race, QStringLiteral("DBGrid1"));
    constexpr int ring = 0, kon = 1, sekA = 3, forening = 12;
    settle();
    const auto cellOnScreen = [grid](int column) {
        return grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(0, column)).center());
    };
    ASSERT_TRUE(clickOnDesktop(cellOnScreen(sekA)) && waitForEvent([grid] { return grid->col() == forening; }));
    // Back by Left over the locked columns to "Køn": the grid stays scrolled to its end.
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Left"), Qt::Key_Left));
    ASSERT_EQ(grid->col(), kon);
    const QScrollBar* bar = grid->horizontalScrollBar();
    ASSERT_TRUE(bar->maximum() > 0 && bar->value() == bar->maximum()) << "the grid is not scrolled to its end";

    // "Ring Nr.", of which the grid shows only the end, widened by a hand on its header's right edge.
    QHeaderView* header = grid->horizontalHeader();
    const int width = header->sectionSize(ring);
    const QPoint edge = header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(ring) + width - 1, header->viewport()->height() / 2));
    ASSERT_TRUE(dragOnDesktop(edge, edge + QPoint(150, 0), 3, [header, width, edge](QPoint at) {
        return header->sectionSize(ring) >= width + (at - edge).x() - 2;
    }));
    settle();
    ASSERT_EQ(bar->value(), bar->maximum());

    ASSERT_TRUE(clickOnDesktop(cellOnScreen(sekA)) && waitForEvent([grid] { return grid->col() == forening; }));
    settle();
    ASSERT_NO_FATAL_FAILURE(typeSevenWhereSeen(grid));
    EXPECT_EQ(rows("SELECT Lnr, Forening FROM Deltagere ORDER BY Lnr"), (Rows{{"1", "7"}, {"2", "NULL"}}));
    EXPECT_EQ(ui->texts(), QStringList());
}

// ---- The arrivals grid ----------------------------------------------------------------------------

// This week's race released at 08:00, loft 1's clock 01 set the evening before, and two of its
// pigeons entered on that clock.
class Arrivals : public GridRows {
protected:
    void SetUp() override
    {
        start();
        arrivalsWeek();
        ASSERT_NO_FATAL_FAILURE(openRace());
        ASSERT_NO_FATAL_FAILURE(showArrivals());
    }

    static void arrivalsWeek()
    {
        smallClub(1);
        privateRace();
        exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], [Kontrol tid], "
             "Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES ('Jens Hansen', '01', 20, #2026-05-15#, #20:00:00#, "
             "#2026-05-17#, #20:00:00#, #20:00:00#, True, 0)");
        for (int n = 1; n <= 2; ++n)
            exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
                                   "SELECT '217-26-000%1', RecordCounter, 20, 'Jens Hansen', %1, '01', 1 FROM Kapflyvninger")
                     .arg(n));
    }

    // The open race window on "Hjemk. og plac.", loft 001's arrivals shown.
    void showArrivals()
    {
        person::showTab(race, QStringLiteral("Hjemk. og plac."));
        person::type(person::find(race, QStringLiteral("DB_Slag")), QStringLiteral("001"));
        grid = person::find<QTableView>(race, QStringLiteral("DBGrid3"));
        ASSERT_EQ(grid->model()->rowCount(), 2);
    }

    QString speedShown(int row) const { return grid->model()->index(row, speed).data().toString(); }

    static constexpr int hjemkomst = 9, speed = 12, korrigeret = 18;
    QTableView* grid = nullptr;
};

// The last pigeon's arrival has no row to go down to: Enter stores it through its checks.
TEST_F(Arrivals, EnterAfterTheLastArrivalStoresIt)
{
    person::clickCell(grid, 1, hjemkomst);
    person::typeKeys(QStringLiteral("102510"));
    person::key(Qt::Key_Return);
    EXPECT_EQ(rows(QString::fromUtf8("SELECT [Ring nummer], Format(HjemKomst, 'hh:nn:ss'), Round([Meter / min], 2), ResManÆndret "
                                     "FROM Deltagere WHERE Not IsNull(HjemKomst)")),
              (Rows{{"217-26-0002", "10:25:10", "1447.44", "True"}}));
    EXPECT_EQ(ui->texts(), QStringList());
}

// An arrival before the release is refused by the calculation: its message comes with the Enter,
// not when the grid is left, and the row is stored with no speed.
TEST_F(Arrivals, EnterAfterARefusedLastArrivalTellsAtOnce)
{
    person::clickCell(grid, 1, hjemkomst);
    person::typeKeys(QStringLiteral("075000"));
    ui->setNextAnswer(Answer::Ok);
    person::key(Qt::Key_Return);
    EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Hjemkomst ligger før sliptid. Check sliptid og -dato.")});
    EXPECT_EQ(speedShown(1), QStringLiteral("0,00"));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Format(HjemKomst, 'hh:nn:ss'), [Meter / min] FROM Deltagere WHERE Not IsNull(HjemKomst)")),
              (Rows{{"07:50:00", "0"}}));
}

// Tab from the grid's last cell goes on to the window's next control.
TEST_F(Arrivals, TabLeavesTheGridAfterItsLastCell)
{
    person::clickCell(grid, 1, korrigeret);
    person::key(Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now != grid && !grid->isAncestorOf(now)) << focusedName().toStdString();
    EXPECT_TRUE(race->isAncestorOf(now)) << focusedName().toStdString();
}

// Enter stores an arrival and lets the events waiting behind it run; when one of them closes the
// race window (a Ctrl+F4 sent as the program sends keys), the Enter touches nothing of the closed
// window afterwards, and the arrival stays stored.
TEST_F(Arrivals, EnterDoesNothingMoreOnceTheEventsAfterItClosedTheWindow)
{
    QPointer<QWidget> window = race;
    person::clickCell(grid, 0, hjemkomst);
    person::typeKeys(QStringLiteral("102510"));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && race->isAncestorOf(focus));
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier));
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier));
    person::key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(window.isNull()) << "the window closed";
    EXPECT_EQ(rows(QString::fromUtf8("SELECT [Ring nummer], Format(HjemKomst, 'hh:nn:ss') FROM Deltagere WHERE Not IsNull(HjemKomst)")),
              (Rows{{"217-26-0001", "10:25:10"}}));
    EXPECT_EQ(ui->texts(), QStringList());
}

// A clock typed into "Urnr." that has no clock information in the week: the clock dialog comes
// and is cancelled. Every way out then asks for the clock once more and, cancelled again, tells
// once why the window stays, after the clock dialog's answer; the typed clock stays in its row,
// and the race list stays where it stood (the program's end refused changes no window).
// A person lets go of the mouse while the clock dialog is up: that release is lost to the window.
// A clock row left waiting without its start time: its check refuses it wherever it is written. The
// clocks tab read again (entered once more) meets it and says so once, by the check's own message.
TEST_F(Arrivals, AWaitingRowItsCheckRefusesIsToldOnceWhenItsTabIsReadAgain)
{
    person::showTab(race, QStringLiteral("Uroplysninger"));
    auto* clocks = person::find<forms::DataGrid>(race, QStringLiteral("DBGrid2"));
    ASSERT_NE(clocks, nullptr);
    int start = -1;
    for (int c = 0; c < clocks->model()->columnCount() && start < 0; ++c)
        if (!clocks->isColumnHidden(c) && clocks->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Start tid"))
            start = c;
    ASSERT_GE(start, 0);
    ASSERT_TRUE(clocks->moveTo(0, start));
    clocks->setColumnValue(start, Variant::null());
    person::showTab(race, QStringLiteral("Generelle Informationer"));
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    person::showTab(race, QStringLiteral("Uroplysninger"));
    settle();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("FEJL - Alle felter skal være udfyldt.")});
}

enum class ClockWayOut { Luk, CloseBox, CtrlF4, CtrlW, Afslut };

class ClockAsked : public Arrivals {
protected:
    // Cancels the clock dialog whenever it comes up, as a person does once it is on the screen;
    // a mouse button still held goes up while the dialog is there. By the desktop's keys, its
    // "Annuller" is chosen with Alt+A from the X server once the dialog has the keyboard: the
    // window manager then knows of the person's latest action and gives the activation back.
    enum class Answering { InProgram, ByDesktopKeys };
    void cancelEveryClockDialog(Answering way = Answering::InProgram)
    {
        QObject::connect(&answerer, &QTimer::timeout, [this, way] {
            auto* clock = qobject_cast<races::Uroplysn*>(QApplication::activeModalWidget());
            if (!clock || !clock->isVisible()) {
                keyPressed = false;
                return;
            }
            if (way == Answering::ByDesktopKeys) {
                if (keyPressed || !clock->isActiveWindow())
                    return;
                keyPressed = true;
                textsWhenAsked << ui->texts().size();
                if (!pressOnDesktop(QStringLiteral("alt+a")))
                    clock->reject();
                return;
            }
            answerer.stop();
            textsWhenAsked << ui->texts().size();
            if (pressedOn) {
                QTest::mouseRelease(pressedOn, Qt::LeftButton, {}, pressedAt);
                pressedOn = nullptr;
            }
            person::click(person::find(clock, QStringLiteral("cmdAnnuller")));
            answerer.start();
        });
        answerer.start(5);
    }

    // A click as a person makes it: the button goes up after whatever the press brought about.
    void press(QWidget* target, QPoint at)
    {
        person::bringToFront(target);
        person::movePointer(target, at);
        pressedOn = target;
        pressedAt = at;
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        if (pressedOn)
            QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        pressedOn = nullptr;
    }

    void leave(ClockWayOut way)
    {
        switch (way) {
        case ClockWayOut::Luk: {
            QWidget* luk = person::find(race, QStringLiteral("Command1"));
            press(luk, luk->rect().center());
            break;
        }
        case ClockWayOut::CloseBox:
            press(race->parentWidget(), person::closeBox(race));
            break;
        case ClockWayOut::CtrlF4:
        case ClockWayOut::CtrlW:
            person::bringToFront(race);
            person::key(way == ClockWayOut::CtrlF4 ? Qt::Key_F4 : Qt::Key_W, Qt::ControlModifier);
            break;
        case ClockWayOut::Afslut: {
            // By the mouse: the menu "Filer" in the menu bar, then its entry.
            QMenuBar* bar = appl->menuBar();
            QAction* filer = nullptr;
            for (QAction* a : bar->actions())
                if (a->text() == QStringLiteral("&Filer"))
                    filer = a;
            ASSERT_NE(filer, nullptr);
            person::bringToFront(bar);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(filer).center());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "the menu Filer did not open";
            QAction* afslut = appl->menuEntry(QStringLiteral("Afslut"));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(afslut).center());
            break;
        }
        }
        settle();
    }

    // The clock the first row shows: in its cell's open editor, else as the row holds it.
    QString clockShown() const
    {
        waitForKeyboard();
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor->text();
        return grid->model()->index(0, urNr).data().toString();
    }

    // Clock 02, which has no information this week, typed into the first arrival; its dialog
    // cancelled.
    void typeClockWithoutInformation()
    {
        cancelEveryClockDialog();
        person::clickCell(grid, 0, urNr);
        person::typeKeys(QStringLiteral("02"));
        ASSERT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the typed clock asked for its information";
    }

    // Esc twice undoes the cell and the row the keyboard is in; then "Luk" closes the window
    // without a question, and the clocks stored stay.
    void undoTheRowAndClose(const QPointer<QWidget>& window)
    {
        ui->clear();
        person::key(Qt::Key_Escape);
        person::key(Qt::Key_Escape);
        person::click(person::find(race, QStringLiteral("Command1")));
        settle();
        EXPECT_TRUE(window.isNull()) << "Esc undid the row and the window closed";
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(rows(QString::fromUtf8("SELECT [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"01"}, {"01"}}));
    }

    const QString refusal = QString::fromUtf8("Vinduet kan ikke lukkes: ur 02 for Jens Hansen mangler sine uroplysninger.\r\n\r\n"
                                              "Udfyld uroplysningerne, eller fortryd ændringen af rækken med Esc.");
    static constexpr int doegn = 10, urNr = 11;
    QTimer answerer;
    QList<qsizetype> textsWhenAsked; // the messages told before each clock dialog
    QWidget* pressedOn = nullptr;
    QPoint pressedAt;
    bool keyPressed = false; // Alt+A is on its way to the clock dialog up now
};

class ArrivalClockWayOut : public ClockAsked, public ::testing::WithParamInterface<ClockWayOut> {};

TEST_P(ArrivalClockWayOut, TellsTheRefusalOnceAfterTheClockDialog)
{
    ASSERT_NO_FATAL_FAILURE(typeClockWithoutInformation());
    ASSERT_EQ(ui->texts(), QStringList());
    QPointer<QWidget> window = race;
    const QRect listFrame = list->parentWidget()->geometry();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui->clear();
        textsWhenAsked.clear();
        ui->setNextAnswer(Answer::Ok);
        leave(GetParam());
        ASSERT_FALSE(window.isNull()) << "the window stays";
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the clock asked for once, before any message";
        EXPECT_EQ(ui->texts(), QStringList{refusal});
        EXPECT_EQ(clockShown(), QStringLiteral("02")) << "the typed clock stays";
        ASSERT_FALSE(list.isNull()) << "the race list stays";
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->parentWidget()->geometry(), listFrame);
    }
    // Esc drops the typed clock, as the refusal says; then "Luk" closes without a question.
    person::bringToFront(grid);
    undoTheRowAndClose(window);
    EXPECT_EQ(rows(QStringLiteral("SELECT [Ur nr] FROM Uroplysninger")), (Rows{{"01"}}));
}

std::string clockWayOutName(const ::testing::TestParamInfo<ClockWayOut>& info)
{
    static const char* const names[] = {"Luk", "CloseBox", "CtrlF4", "CtrlW", "Afslut"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachWayOut, ArrivalClockWayOut,
                         ::testing::Values(ClockWayOut::Luk, ClockWayOut::CloseBox, ClockWayOut::CtrlF4,
                                           ClockWayOut::CtrlW, ClockWayOut::Afslut),
                         clockWayOutName);

// The same as a person's hand does it on the desktop: "Luk" clicked through the X server, the clock
// dialog's "Annuller" chosen by the desktop's keys. The press must not ask for the clock (its dialog
// would take the release, and the close with it); the close asks, and says why the window stays.
enum class LukClicked { InFront, AfterAnotherProgram };

class LukOnTheDesktop : public ClockAsked, public ::testing::WithParamInterface<LukClicked> {};

TEST_P(LukOnTheDesktop, TellsWhyTheWindowStays)
{
    cancelEveryClockDialog(Answering::ByDesktopKeys);
    person::clickCell(grid, 0, urNr);
    person::typeKeys(QStringLiteral("02"));
    ASSERT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the typed clock asked for its information";
    QPointer<QWidget> window = race;
    QWidget* luk = person::find(race, QStringLiteral("Command1"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui->clear();
        textsWhenAsked.clear();
        ui->setNextAnswer(Answer::Ok);
        // The click on "Luk" is then the one that brings the program back.
        std::optional<OtherProgram> other;
        if (GetParam() == LukClicked::AfterAnotherProgram) {
            other.emplace(cornerClearOf(luk, luk->rect().center()));
            ASSERT_TRUE(other->takeKeyboard()) << "the other program never took the keyboard";
            ASSERT_TRUE(textsWhenAsked.isEmpty()) << "losing the keyboard asked for the clock";
        }
        // Where the press itself asks, the dialog takes the release: the wait ends once it is gone.
        const bool released = clickOnDesktopAndWait(luk, luk->rect().center(), [this] {
            return !ui->texts().isEmpty() || (!textsWhenAsked.isEmpty() && !QApplication::activeModalWidget());
        });
        settle();
        ASSERT_FALSE(window.isNull()) << "the window stays";
        EXPECT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the clock asked for once, before the message";
        ASSERT_EQ(ui->texts(), QStringList{refusal})
            << (released ? "" : "the clock dialog took the click's release: the window stayed without a word");
        EXPECT_EQ(clockShown(), QStringLiteral("02")) << "the typed clock stays";
    }
    person::bringToFront(grid);
    undoTheRowAndClose(window);
}

std::string lukClickedName(const ::testing::TestParamInfo<LukClicked>& info)
{
    static const char* const names[] = {"InFront", "AfterAnotherProgram"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachWay, LukOnTheDesktop,
                         ::testing::Values(LukClicked::InFront, LukClicked::AfterAnotherProgram),
                         lukClickedName);

// Typing a clock's second digit asks for its information at once: a click on "Luk" or the close
// box that comes as its dialog comes up reaches no control (the dialog holds the window). That close
// comes once the dialog is answered: cancelled, it says why the window stays, the clock not asked for
// again; the clock given, the row is stored and the window closes.
struct CloseWhileAsked {
    const char* name;
    bool closeBox;
    bool clockGiven;
};

const CloseWhileAsked kClosesWhileAsked[] = {
    {"LukThenAnnuller", false, false},
    {"CloseBoxThenAnnuller", true, false},
    {"LukThenTheClockGiven", false, true},
};

class CloseWhileTheClockIsAsked : public ClockAsked, public ::testing::WithParamInterface<int> {};

TEST_P(CloseWhileTheClockIsAsked, ComesOnceTheDialogIsAnswered)
{
    const CloseWhileAsked& c = kClosesWhileAsked[GetParam()];
    person::clickCell(grid, 0, urNr);
    QWidget* luk = person::find(race, QStringLiteral("Command1"));
    const QPoint at = c.closeBox ? race->parentWidget()->mapToGlobal(person::closeBox(race))
                                 : luk->mapToGlobal(luk->rect().center());
    // The first clock dialog gets the click, then the answer once it has the keyboard; one asked
    // for again is cancelled at once.
    int asked = 0;
    bool answered = false;
    QPointer<races::Uroplysn> seen;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* clock = qobject_cast<races::Uroplysn*>(QApplication::activeModalWidget());
        if (!clock || !clock->isVisible())
            return;
        if (clock != seen) {
            seen = clock;
            if (++asked > 1)
                return clock->reject();
            if (!clickOnDesktop(at))
                ADD_FAILURE() << "the click could not be sent";
            return;
        }
        if (answered || !clock->isActiveWindow())
            return;
        answered = true;
        const bool sent = c.clockGiven ? QProcess::execute(QStringLiteral("xdotool"),
                                                           {QStringLiteral("type"), QStringLiteral("150526200000170526200000200000")}) == 0
                                             && pressOnDesktop(QStringLiteral("Return"))
                                       : pressOnDesktop(QStringLiteral("alt+a"));
        if (!sent)
            clock->reject();
    });
    answerer.start(5);
    QPointer<QWidget> window = race;
    if (!c.clockGiven)
        ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktop(QStringLiteral("0")) && pressOnDesktop(QStringLiteral("2")));
    ASSERT_TRUE(waitForEvent([&] { return answered && (!window || !window->findChild<races::Uroplysn*>()); }))
        << "the clock was never asked for";
    // The close asked for comes as a step of its own after the answer.
    settle();
    settle();
    EXPECT_EQ(asked, 1) << "the clock asked for once";
    if (c.clockGiven) {
        EXPECT_TRUE(window.isNull()) << "the window closed";
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(rows(QStringLiteral("SELECT [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"02"}, {"01"}}));
        return;
    }
    ASSERT_FALSE(window.isNull()) << "the window stays";
    EXPECT_EQ(ui->texts(), QStringList{refusal});
    EXPECT_EQ(clockShown(), QStringLiteral("02")) << "the typed clock stays";
    answerer.stop();
    person::bringToFront(grid);
    undoTheRowAndClose(window);
}

INSTANTIATE_TEST_SUITE_P(EachWay, CloseWhileTheClockIsAsked, ::testing::Range(0, int(std::size(kClosesWhileAsked))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kClosesWhileAsked[info.param].name); });

class ClockRefusalOnAnotherTab : public ClockAsked, public ::testing::WithParamInterface<ClockWayOut> {};

// The close's refusal names Esc as the way out: it shows the tab of the row waiting for its clock,
// as that tab was left, with the keyboard in the row, also when another tab is shown and the
// arrivals tab would be refused on entering (its release date emptied). Esc there undoes the row,
// and the window closes.
TEST_P(ClockRefusalOnAnotherTab, ShowsTheRowWhereEscUndoesIt)
{
    ASSERT_NO_FATAL_FAILURE(typeClockWithoutInformation());
    // The general tab in front of the waiting clock, as a tab click left it while the refused cell's
    // tab did not hold: set by the program, for no person's click gets there now.
    auto* tabs = person::find<QTabWidget>(race, QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    const int arrivalsTab = tabs->currentIndex();
    person::bringToFront(race);
    person::find(race, QStringLiteral("Command1"))->setFocus(Qt::ActiveWindowFocusReason);
    tabs->setCurrentIndex(0);
    ASSERT_EQ(tabs->currentIndex(), 0);
    const QList<QLineEdit*> editors = grid->findChildren<QLineEdit*>();
    ASSERT_TRUE(std::any_of(editors.begin(), editors.end(), [](const QLineEdit* e) { return e->text() == QStringLiteral("02"); }))
        << "the refused clock waits in its cell";
    auto* releaseDate = person::find<QLineEdit>(race, QStringLiteral("Slipdato"));
    ASSERT_NE(releaseDate, nullptr);
    person::type(releaseDate, QString());
    person::key(Qt::Key_Delete);
    ASSERT_EQ(releaseDate->text(), QString());

    QPointer<QWidget> window = race;
    ui->clear();
    textsWhenAsked.clear();
    ui->setNextAnswer(Answer::Ok);
    leave(GetParam());
    ASSERT_FALSE(window.isNull()) << "the window stays";
    EXPECT_EQ(ui->texts(), QStringList{refusal});
    EXPECT_EQ(tabs->currentIndex(), arrivalsTab) << "the row's tab is shown";
    QWidget* keyboard = QApplication::focusWidget();
    EXPECT_TRUE(keyboard && (keyboard == grid || grid->isAncestorOf(keyboard)))
        << "the keyboard is in the row, not in " << focusedName().toStdString();
    EXPECT_EQ(clockShown(), QStringLiteral("02"));

    undoTheRowAndClose(window);
}

INSTANTIATE_TEST_SUITE_P(EachWayOut, ClockRefusalOnAnotherTab,
                         ::testing::Values(ClockWayOut::Luk, ClockWayOut::CloseBox, ClockWayOut::Afslut), clockWayOutName);

// A test that stops with a clock refused in its cell (as one that fails mid-way does) leaves the
// fixture to unload the race window, its own answerer of the clock dialog gone: the fixture asks
// nothing and waits for no dialog nobody answers, and stores nothing of what was typed.
TEST_F(Arrivals, TheFixtureUnloadsAWindowLeftWithARefusedClock)
{
    person::whenModal<races::Uroplysn>([](races::Uroplysn* clock) {
        person::click(person::find(clock, QStringLiteral("cmdAnnuller")));
    });
    person::clickCell(grid, 0, 11);
    person::typeKeys(QStringLiteral("02"));
    const QList<QLineEdit*> editors = grid->findChildren<QLineEdit*>();
    ASSERT_TRUE(std::any_of(editors.begin(), editors.end(),
                            [](const QLineEdit* e) { return e->isVisible() && e->text() == QStringLiteral("02"); }))
        << "the refused clock stays in its cell";

    // A clock dialog the unloading brings is counted, and cancelled so that this test ends; the
    // watch lives as long as the main window, past the fixture's own end.
    struct DialogWatch : QObject {
        using QObject::QObject;
        int shown = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && qobject_cast<races::Uroplysn*>(watched)) {
                ++shown;
                QTimer::singleShot(0, watched, [watched] { static_cast<races::Uroplysn*>(watched)->reject(); });
            }
            return false;
        }
    };
    auto* watch = new DialogWatch(appl.get());
    qApp->installEventFilter(watch);
    QPointer<QWidget> window = race;
    unloadWindows();
    EXPECT_EQ(watch->shown, 0) << "the unloading asked for the clock";
    EXPECT_TRUE(window.isNull()) << "the race window is unloaded";
    EXPECT_EQ(rows(QStringLiteral("SELECT [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"01"}, {"01"}}));
}

// A row's day typed, then a clock without information: the clock dialog is cancelled and a close
// refused. Clicking the race list leaves the refused cell, which asks for the clock again; the
// window stays, the clock typed in its cell, and nothing of the row is stored.
TEST_F(ClockAsked, LeavingTheWindowAfterARefusedCloseAsksForTheClockAgain)
{
    cancelEveryClockDialog();
    person::clickCell(grid, 0, doegn);
    person::typeKeys(QStringLiteral("2"));
    ASSERT_EQ(grid->currentIndex().column(), urNr) << "on to Urnr.";
    person::typeKeys(QStringLiteral("02"));
    ASSERT_EQ(textsWhenAsked, (QList<qsizetype>{0}));
    ui->setNextAnswer(Answer::Ok);
    leave(ClockWayOut::CtrlF4);
    ASSERT_EQ(ui->texts().size(), 1) << "the close refused";
    ui->clear();
    textsWhenAsked.clear();

    auto* races = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    int shown = 0;
    while (races->isColumnHidden(shown))
        ++shown;
    person::clickCell(races, 0, shown);
    settle();
    person::bringToFront(grid);
    EXPECT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the leave asked for the clock";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(clockShown(), QStringLiteral("02"));
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Døgn, [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"1", "01"}, {"1", "01"}}));

    // Esc in the cell drops the clock and then the day, as the refusal said; the window then
    // closes freely.
    textsWhenAsked.clear();
    for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
        if (editor->isVisible())
            person::click(editor);
    person::key(Qt::Key_Escape);
    person::key(Qt::Key_Escape);
    QPointer<QWidget> window = race;
    leave(ClockWayOut::CtrlF4);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(textsWhenAsked.isEmpty()) << "no clock asked for";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Døgn, [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"1", "01"}, {"1", "01"}}));
}

// A clock without information typed and its dialog cancelled; then a click on another tab of the
// race window. Turning the page is a leave of the cell like any other: it asks for the clock again
// (the page's keyboard going on to "Luk" is no press on "Luk"), and the typed clock stays in its
// cell, where the person finds it on coming back, with no further message.
TEST_F(ClockAsked, ATabClickAsksForTheTypedClockAndKeepsItInItsCell)
{
    cancelEveryClockDialog();
    person::clickCell(grid, 0, urNr);
    person::typeKeys(QStringLiteral("02"));
    ASSERT_EQ(textsWhenAsked, (QList<qsizetype>{0}));
    textsWhenAsked.clear();
    auto* tabs = person::find<QTabWidget>(race, QStringLiteral("SSTab1"));
    const auto pressTab = [&](const QString& caption) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                press(tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
        settle();
    };
    pressTab(QStringLiteral("Generelle Informationer"));
    EXPECT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the leave asked for the clock";
    textsWhenAsked.clear();
    pressTab(QStringLiteral("Hjemk. og plac."));
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Hjemk. og plac."));
    EXPECT_TRUE(textsWhenAsked.isEmpty()) << "coming back asks nothing";
    EXPECT_EQ(ui->texts(), QStringList());
    waitForKeyboard();
    QLineEdit* cell = nullptr;
    for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
        if (editor->isVisible())
            cell = editor;
    ASSERT_NE(cell, nullptr) << "the refused cell is still open";
    EXPECT_EQ(cell->text(), QStringLiteral("02")) << "the typed clock stays in its cell";
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Døgn, [Ur nr] FROM Deltagere ORDER BY Lnr")), (Rows{{"1", "01"}, {"1", "01"}}));
}

// Each entry into "Hjemk. og plac." puts the keyboard in its loft box with the text selected, so
// that a loft number typed at once chooses the loft: also when the tab was left from its grid or
// from "Udskriv", and whether it is entered again by Ctrl+PgDn or by a click on its tab. Keys and
// clicks come through the X server.
enum class LeftFrom { TheGrid, Udskriv };

class ArrivalsEntered : public Arrivals, public ::testing::WithParamInterface<LeftFrom> {};

TEST_P(ArrivalsEntered, PutsTheKeyboardInTheLoftBox)
{
    auto* tabs = person::find<QTabWidget>(race, QStringLiteral("SSTab1"));
    auto* loftBox = person::find<QComboBox>(race, QStringLiteral("DB_Slag"));
    ASSERT_TRUE(tabs && loftBox);
    const int arrivalsTab = tabs->currentIndex();
    const auto inLoftBoxSelected = [loftBox] {
        waitForKeyboard();
        QWidget* focus = QApplication::focusWidget();
        return (focus == loftBox || focus == loftBox->lineEdit())
            && loftBox->lineEdit()->selectedText() == loftBox->currentText();
    };
    if (GetParam() == LeftFrom::TheGrid) {
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center()));
        ASSERT_TRUE(grid->hasFocus()) << focusedName().toStdString();
    } else {
        // Reached there by Tab past the grid's cells.
        person::find(race, QStringLiteral("cmdPrintRes"))->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusedName(), QStringLiteral("cmdPrintRes"));
    }
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Prior"), Qt::Key_PageUp));
    ASSERT_EQ(tabs->currentIndex(), arrivalsTab - 1);
    if (GetParam() == LeftFrom::TheGrid) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    } else {
        QTabBar* bar = tabs->tabBar();
        ASSERT_TRUE(clickOnDesktopAndWait(bar, bar->tabRect(arrivalsTab).center()));
    }
    settle();
    ASSERT_EQ(tabs->currentIndex(), arrivalsTab);
    EXPECT_TRUE(inLoftBoxSelected()) << "the keyboard is in " << focusedName().toStdString() << ", selected \""
                                     << loftBox->lineEdit()->selectedText().toStdString() << "\"";
    EXPECT_EQ(ui->texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(EachPlaceLeft, ArrivalsEntered, ::testing::Values(LeftFrom::TheGrid, LeftFrom::Udskriv),
                         [](const ::testing::TestParamInfo<LeftFrom>& info) {
                             return std::string(info.param == LeftFrom::TheGrid ? "FromTheGrid" : "FromUdskriv");
                         });

// A row half typed, its clock refused and left open in its cell; the person works in another
// program for a while and clicks back on the cell, or on the main window's title bar. The race
// window, the active child all along, reads nothing again: the typed clock stays in its open cell and nothing of
// the row is stored, and Enter asks for the clock as it did before. Keys and clicks come through
// the X server, as a person's do.
enum class ComeBack { OnTheCell, OnTheTitleBar };

void PrintTo(ComeBack way, std::ostream* os)
{
    *os << (way == ComeBack::OnTheCell ? "on the cell" : "on the title bar");
}

class AnotherProgramBetween : public ClockAsked, public ::testing::WithParamInterface<ComeBack> {
protected:
    // What came in place of the person's way back, as a failure names it: a fault shows itself in
    // a dialog or message, the typed clock gone from its cell, or a failure already reported
    // (an error a handler let out); empty while none of them came.
    std::string somethingElse() const
    {
        std::string seen;
        if (const QWidget* modal = QApplication::activeModalWidget())
            seen += " a modal window " + modal->objectName().toStdString() + " is up;";
        if (!textsWhenAsked.isEmpty())
            seen += " the clock was asked for;";
        if (!ui->texts().isEmpty())
            seen += " told \"" + ui->texts().join(QStringLiteral("\" and \"")).toStdString() + "\";";
        QString cell = grid->model()->index(0, urNr).data().toString();
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
            if (editor->isVisible())
                cell = editor->text();
        if (cell != QStringLiteral("02"))
            seen += " the clock's cell shows \"" + cell.toStdString() + "\";";
        if (::testing::Test::HasFailure())
            seen += " a failure was reported;";
        return seen;
    }
};

TEST_P(AnotherProgramBetween, KeepsTheTypedClockInItsCell)
{
    const QString stored = QString::fromUtf8("SELECT Lnr, Døgn, [Ur nr], HjemKomst FROM Deltagere ORDER BY Lnr");
    const Rows before = rows(stored);
    cancelEveryClockDialog(Answering::ByDesktopKeys);
    person::clickCell(grid, 0, doegn);
    person::typeKeys(QStringLiteral("2"));
    ASSERT_EQ(grid->currentIndex().column(), urNr) << "on to Urnr.";
    person::typeKeys(QStringLiteral("02"));
    ASSERT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "the typed clock asked for its information";
    ASSERT_EQ(clockShown(), QStringLiteral("02"));
    textsWhenAsked.clear();

    const QRect cell = grid->visualRect(grid->model()->index(0, urNr));
    OtherProgram other(cornerClearOf(grid, cell));
    ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
    EXPECT_EQ(rows(stored), before) << "losing the keyboard stored the row";

    // The race window's frame is activated again as the click brings the program back.
    QList<QMdiSubWindow*> activated;
    QObject watch; // the watch ends with this test's body
    QObject::connect(appl->mdiArea(), &QMdiArea::subWindowActivated, &watch,
                     [&activated](QMdiSubWindow* w) { activated << w; });
    if (GetParam() == ComeBack::OnTheCell) {
        ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center(), [this] { return !somethingElse().empty(); }))
            << "the click back never came:" << somethingElse();
    } else {
        const QRect frame = appl->frameGeometry();
        ASSERT_TRUE(clickOnDesktop(QPoint(frame.center().x(), (frame.top() + appl->geometry().top()) / 2)));
    }
    ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get() || !somethingElse().empty(); })
                && QApplication::activeWindow() == appl.get())
        << "the click gave the program no keyboard:" << somethingElse();
    settle();
    EXPECT_TRUE(activated.contains(qobject_cast<QMdiSubWindow*>(race->parentWidget())))
        << "the race window was not activated again";
    EXPECT_TRUE(textsWhenAsked.isEmpty()) << "coming back asked for the clock";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(clockShown(), QStringLiteral("02")) << "the typed clock stays in its cell";
    EXPECT_EQ(rows(stored), before) << "coming back stored the row";

    // Enter asks for the clock again, as before the person went away.
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    EXPECT_EQ(textsWhenAsked, (QList<qsizetype>{0})) << "Enter asked for the clock";
    EXPECT_EQ(clockShown(), QStringLiteral("02"));
    EXPECT_EQ(rows(stored), before);

    // Esc twice drops the clock and then the day, as the refusal says.
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    EXPECT_EQ(grid->model()->index(0, urNr).data().toString(), QStringLiteral("01"));
    EXPECT_EQ(rows(stored), before);
}

INSTANTIATE_TEST_SUITE_P(EachWayBack, AnotherProgramBetween, ::testing::Values(ComeBack::OnTheCell, ComeBack::OnTheTitleBar),
                         [](const ::testing::TestParamInfo<ComeBack>& info) {
                             return std::string(info.param == ComeBack::OnTheCell ? "OnTheCell" : "OnTheTitleBar");
                         });

// The person's typing interval: keys that come closer together than it are one typing.
class TypingInterval {
public:
    explicit TypingInterval(int ms) : before_(QGuiApplication::styleHints()->keyboardInputInterval())
    {
        QGuiApplication::styleHints()->setKeyboardInputInterval(ms);
    }
    ~TypingInterval() { QGuiApplication::styleHints()->setKeyboardInputInterval(before_); }
    TypingInterval(const TypingInterval&) = delete;
    TypingInterval& operator=(const TypingInterval&) = delete;

private:
    int before_;
};

class ClockKeys : public ClockAsked {
protected:
    struct Seen {
        QString startDate;
        QString startTime;
        QString keyboard;
    };

    // Types clock 02 into the first arrival through the X server. Once its dialog has the keyboard,
    // `act` presses the person's keys and waits until the program has handled them; what the dialog
    // shows then is what the test gets, and its "Annuller" is chosen.
    Seen typeClock(const std::function<bool()>& act)
    {
        person::clickCell(grid, 0, urNr);
        waitForKeyboard();
        Seen seen;
        bool answered = false;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* clock = qobject_cast<races::Uroplysn*>(QApplication::activeModalWidget());
            if (answered || !clock || !clock->isVisible() || !clock->isActiveWindow())
                return;
            answered = true;
            if (!act())
                ADD_FAILURE() << "the keys could not be sent or never came";
            seen = {person::find<QLineEdit>(clock, QStringLiteral("Startdato"))->text(),
                    person::find<QLineEdit>(clock, QStringLiteral("Starttid"))->text(), focusedName()};
            if (!pressOnDesktop(QStringLiteral("alt+a")))
                clock->reject();
        });
        answerer.start(5);
        QPointer<QWidget> window = race;
        if (!typeOnDesktop(QStringLiteral("02")))
            ADD_FAILURE() << "the clock could not be typed";
        if (!waitForEvent([&] { return answered && (!window || !window->findChild<races::Uroplysn*>()); }))
            ADD_FAILURE() << "the clock dialog was not answered";
        answerer.stop();
        return seen;
    }
};

// A clock number typed and its cell left in one go, as a person types it: "02" and Tab (Shift+Tab,
// Enter). The second digit asks for the clock's information at once; the leave key comes as the
// dialog comes up, before the person could see it: it neither moves the dialog's keyboard nor
// presses "Ok". The start date typed next lands in the first box, start "Dato", and goes on to
// start "Tid" by itself.
class ClockTypedAndLeft : public ClockKeys, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClockTypedAndLeft, TheDateTypedNextLandsInStartDato)
{
    // However long the dialog takes to come up on this desktop, the leave key is of the clock's typing.
    const TypingInterval slowTypist(5000);
    // A message the fault brings ("Ok" pressed on an empty date) is answered at once, so the test
    // says what it saw rather than waiting for the date's keys a box on the screen took.
    ui->setShowOnScreen({});
    QPointer<QWidget> window = race;
    const Seen seen = typeClock([] {
        const detail::PressOf lastDigit(Qt::Key_6);
        return pressOnDesktop(QString::fromUtf8(GetParam()))
            && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("150526")}) == 0
            && waitForEvent([&lastDigit] { return lastDigit.came; });
    });
    EXPECT_EQ(seen.startDate, QStringLiteral("15-05-26"));
    EXPECT_EQ(seen.startTime, QString());
    EXPECT_EQ(seen.keyboard, QStringLiteral("Starttid"));
    EXPECT_EQ(ui->texts(), QStringList()) << "the leave key pressed \"Ok\"";
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(clockShown(), QStringLiteral("02")) << "the typed clock stays";
    person::bringToFront(grid);
    undoTheRowAndClose(window);
}

INSTANTIATE_TEST_SUITE_P(EachLeaveKey, ClockTypedAndLeft, ::testing::Values("Tab", "shift+Tab", "Return"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "Tab" : info.index == 1 ? "ShiftTab" : "Return");
                         });

// A Tab the person presses once the clock's typing is over moves the dialog's keyboard as ever.
TEST_F(ClockKeys, ATabAfterTheTypingMovesTheKeyboard)
{
    const TypingInterval interval(100);
    QPointer<QWidget> window = race;
    const Seen seen = typeClock([] {
        // The dialog has been up longer than the whole interval since the clock's last digit.
        QElapsedTimer up;
        up.start();
        return waitForEvent([&up] { return up.hasExpired(200); }) && pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab);
    });
    EXPECT_EQ(seen.keyboard, QStringLiteral("Starttid"));
    EXPECT_EQ(ui->texts(), QStringList());
    ASSERT_FALSE(window.isNull());
    person::bringToFront(grid);
    undoTheRowAndClose(window);
}


// ---- The main window minimised and restored -------------------------------------------------------

// The loft list, the race list, the print form and the race window open, the race window active
// with an arrival typed into its open "Hjemkomst" cell; the main window minimised (its title bar's
// button asks the window manager, as `xdotool windowminimize` does) and restored (a task bar asks
// the window manager to activate it: _NET_ACTIVE_WINDOW). The race window comes back active, with
// the typed cell open and holding the keyboard: the next keys join the arrival there, and nothing
// was read again or asked.
class MinimisedMainWindow : public Arrivals {
protected:
    void SetUp() override {}
};

TEST_F(MinimisedMainWindow, GivesTheActiveChildBackWithItsTypedCell)
{
    start();
    appl->showMaximized(); // as the program shows it
    arrivalsWeek();
    QPointer<QWidget> lofts = fromMenu('v', 's');
    ASSERT_FALSE(lofts.isNull());
    ASSERT_NO_FATAL_FAILURE(openRace());
    QPointer<QWidget> print = fromMenu('f', 'u');
    ASSERT_FALSE(print.isNull());
    ASSERT_NE(print.data(), race);
    forms::bringToFront(race);
    ASSERT_NO_FATAL_FAILURE(showArrivals());
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), grid->visualRect(grid->model()->index(0, hjemkomst)).center()));
    const auto openCell = [this]() -> QLineEdit* {
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    };
    // The first key opens the cell; the rest join it there.
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("1")));
    ASSERT_TRUE(waitForEvent([&openCell] { return openCell() && openCell()->hasFocus(); })) << "no cell opened";
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("130")));
    ASSERT_TRUE(waitForEvent([&openCell] { return openCell()->text() == QStringLiteral("1130"); }))
        << openCell()->text().toStdString();
    ASSERT_EQ(activeChild(), race);
    ASSERT_EQ(ui->texts(), QStringList());

    const QString id = QString::number(appl->winId());
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), id}), 0);
    ASSERT_TRUE(waitForEvent([this] { return appl->isMinimized(); })) << "the desktop never minimised the main window";
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), id}), 0);
    ASSERT_TRUE(waitForEvent([this] { return !appl->isMinimized() && appl->isActiveWindow(); }))
        << "the main window never came back";
    settle();
    EXPECT_EQ(ui->texts(), QStringList()) << "the restore asked something";
    EXPECT_EQ(activeChild(), race) << "another child came forward: "
                                   << (activeChild() ? activeChild()->objectName().toStdString() : "none");
    QLineEdit* cell = openCell();
    ASSERT_NE(cell, nullptr) << "the typed cell closed";
    EXPECT_EQ(cell->text(), QStringLiteral("1130"));
    EXPECT_TRUE(cell->hasFocus()) << "the keyboard is in " << focusedName().toStdString();
    ASSERT_TRUE(typeOnDesktop(QStringLiteral("1")));
    settle();
    ASSERT_EQ(openCell(), cell);
    EXPECT_EQ(cell->text(), QStringLiteral("11301")) << "the keys went elsewhere";
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Count(*) FROM Deltagere WHERE Not IsNull(HjemKomst)"), Rows{{"0"}});
}

} // namespace
} // namespace pv::test
