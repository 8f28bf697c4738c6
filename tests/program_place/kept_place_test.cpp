// A window read again keeps the person's place: a click into a grid of a window lying behind lands
// on the record that was under the pointer, also when another writer deleted rows meanwhile, a
// click on a record another writer deleted is told and moves nothing, and a return from another
// program reads nothing again, the cell left taking the keys typed next. Keys and clicks come
// through the X server, as a person's do.
#include "platform/dao/dialect.h"
#include "platform/forms/data_grid.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/other_program.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>

namespace pv::test {
namespace {

enum class Away { BehindTheRaceList, InAnotherProgram };
// Where a click on a row comes: on its cell, or on its selector (the row header).
enum class Press { OnItsCell, OnItsSelector };

// One grid of the race window: its tab, the column clicked to put the cursor in the column typed
// into, the keys typed, and what tells where they landed: the grid's columns that show the
// record, and a query for the same texts of the rows that hold the typed value; and another
// writer's delete of a record, by those texts (%1, %2).
struct GridCase {
    const char* name;
    const char* tab;
    const char* grid;
    int clicked;
    int typedInto;
    const char* keys;
    QList<int> shows;
    const char* landed;
    const char* deleted;
};

const GridCase kGrids[] = {
    {"Entries", "Anmeldelse af duer", "DBGrid1", 3, 12, "7", {0},
     "SELECT [Ring nummer] FROM Deltagere WHERE Forening = '7'", "DELETE FROM Deltagere WHERE [Ring nummer] = '%1'"},
    {"Clocks", "Uroplysninger", "DBGrid2", 4, 4, "193000", {1, 2},
     "SELECT Format(Slag.Kodenr, '000') & ' - ' & Slag.Navn, [Ur nr] FROM Uroplysninger INNER JOIN Slag ON "
     "Uroplysninger.Slag = Slag.Navn WHERE Format([Start tid], 'hh:nn:ss') = '19:30:00'",
     "DELETE FROM Uroplysninger WHERE Slag = substr('%1', 7) AND [Ur nr] = '%2'"},
    {"Arrivals", "Hjemk. og plac.", "DBGrid3", 9, 9, "102510", {0},
     "SELECT [Ring nummer] FROM Deltagere WHERE Format(HjemKomst, 'hh:nn:ss') = '10:25:10'",
     "DELETE FROM Deltagere WHERE [Ring nummer] = '%1'"},
    {"Prizes", "Præmier", "KPramieGrid", 0, 0, "7", {1},
     "SELECT Format(Værdi, '0') FROM KontantPræmier WHERE Antal = 7", "DELETE FROM KontantPræmier WHERE Værdi = %1"},
};

class KeptPlace : public WholeProgram {
protected:
    KeptPlace()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // This week's private race, released at 08:00: 32 pigeons of loft 1 entered on its clock 01,
    // three clocks of each of 12 lofts, and 40 cash prize lines: each grid scrolls.
    void club()
    {
        start();
        smallClub(1);
        for (int n = 2; n <= 12; ++n)
            exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn, Temp, CHR) VALUES (%1, 'Slag %1', False, '1234%1')")
                     .arg(n));
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
        for (const char* clock : {"01", "02", "03"})
            exec(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                                "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) SELECT Navn, '%1', 20, #2026-05-15#, "
                                "#20:00:00#, #2026-05-17#, #20:00:00#, #20:00:00#, True, 0 FROM Slag")
                     .arg(QLatin1String(clock)));
        for (int n = 1; n <= 32; ++n) {
            const QString ring = QStringLiteral("217-26-%1").arg(n, 4, 10, QLatin1Char('0'));
            exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr) VALUES ('%1', 'Jens Hansen', 'A', %2)")
                     .arg(ring)
                     .arg(n));
            exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
                                   "SELECT '%1', RecordCounter, 20, 'Jens Hansen', %2, '01', 1 FROM Kapflyvninger")
                     .arg(ring)
                     .arg(n));
        }
        for (int n = 1; n <= 40; ++n)
            exec(QString::fromUtf8("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                   "SELECT RecordCounter, %1, 1, %2, False FROM Kapflyvninger")
                     .arg(n)
                     .arg(1000 - 10 * n));
    }

    // The race window from the race list's "Rediger", on `tab`; its grid `name`.
    forms::DataGrid* openRaceOn(const GridCase& c)
    {
        person::menu(appl.get(), 'v', 'k');
        QApplication::processEvents();
        list = activeChild();
        if (!list)
            return nullptr;
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        race = activeChild();
        if (race == list)
            return nullptr;
        person::showTab(race, QString::fromUtf8(c.tab));
        if (QString::fromUtf8(c.tab) == QStringLiteral("Hjemk. og plac."))
            person::type(person::find(race, QStringLiteral("DB_Slag")), QStringLiteral("001"));
        return person::find<forms::DataGrid>(race, QString::fromUtf8(c.grid));
    }

    // The cursor on the grid's last row in `c`'s column, the grid scrolled there.
    void cursorToTheEnd(forms::DataGrid* grid, const GridCase& c)
    {
        person::clickCell(grid, 0, c.clicked);
        ASSERT_EQ(grid->col(), c.typedInto);
        // A click on the current cell opens it: Esc closes it, keeping the cursor there.
        if (grid->editActive())
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+End"), Qt::Key_End));
        settle();
        ASSERT_EQ(grid->row(), grid->recordsetModel()->storedRows() - 1);
        ASSERT_GT(grid->rowAt(0), 0) << "the grid shows every row: nothing to scroll";
    }

    // The club, and the race window on `c`'s tab, its grid's cursor on the last row: the grid, or
    // nullptr after a failure.
    forms::DataGrid* gridAtItsEnd(const GridCase& c)
    {
        club();
        forms::DataGrid* grid = openRaceOn(c);
        if (grid)
            cursorToTheEnd(grid, c);
        return grid && !HasFatalFailure() ? grid : nullptr;
    }

    // The lowest row in view above the cursor whose cell in `column` (or its selector) no window
    // covers.
    static int rowInView(const QTableView* grid, int column, const QRect& covered, Press press = Press::OnItsCell)
    {
        for (int r = grid->currentIndex().row() - 2; r >= 0 && r >= grid->rowAt(0); --r) {
            const QRect cell = grid->visualRect(grid->model()->index(r, column));
            if (grid->viewport()->rect().contains(cell.center()) && !covered.contains(pressedAt(grid, r, column, press)))
                return r;
        }
        return -1;
    }

    // Where on the screen a click on row `r` comes: the centre of its cell in `column`, or of its
    // selector.
    static QPoint pressedAt(const QTableView* grid, int r, int column, Press press)
    {
        const QPoint cell = grid->visualRect(grid->model()->index(r, column)).center();
        if (press == Press::OnItsCell)
            return grid->viewport()->mapToGlobal(cell);
        const QWidget* selectors = grid->verticalHeader()->viewport();
        return selectors->mapToGlobal(QPoint(selectors->width() / 2, cell.y()));
    }

    static QString shown(const QTableView* grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }

    static QStringList record(const QTableView* grid, int row, const QList<int>& columns)
    {
        QStringList texts;
        for (int c : columns)
            texts << shown(grid, row, c);
        return texts;
    }

    // The race list brought in front by Ctrl+K, and dragged by its title bar down to the bottom of
    // the area, so that the window behind shows; the place on the screen it covers.
    QRect raceListInFront()
    {
        EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+k"), Qt::Key_K));
        settle();
        QMdiSubWindow* front = appl->mdiArea()->activeSubWindow();
        EXPECT_TRUE(front && front->widget()->objectName() == QStringLiteral("KapflyvningerList"))
            << "the race list is not in front";
        return front ? dragToTheBottom(front) : QRect();
    }

    // The child window `front` dragged by its title bar down to the bottom of the area, so that
    // the windows behind show; the place on the screen it covers.
    QRect dragToTheBottom(QMdiSubWindow* front)
    {
        const QPoint from = front->mapToGlobal(QPoint(front->width() / 2, front->widget()->y() / 2));
        const QPoint was = front->pos();
        const int down = appl->mdiArea()->height() - 2 * front->widget()->y() - front->y();
        EXPECT_TRUE(dragOnDesktop(from, from + QPoint(0, down), 3,
                                  [front, from, was](QPoint at) { return ((front->pos() - was) - (at - from)).manhattanLength() <= 4; }))
            << front->widget()->objectName().toStdString() << " did not follow the drag";
        settle();
        return QRect(front->mapToGlobal(QPoint(0, 0)), front->size());
    }

    // Another program, its window clear of the race window's title, takes the keyboard, and a click
    // on that title gives it back.
    void backByTitleFromAnotherProgram(QMdiSubWindow* frame)
    {
        const QPoint title = frame->mapToGlobal(QPoint(frame->width() / 2, race->y() / 2));
        const QRect screen = frame->screen()->geometry();
        OtherProgram other(QPoint(screen.left() + 50, title.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
        ASSERT_TRUE(clickOnDesktop(title));
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
    }

    // Another writer (a second connection to the club file) deletes the entry of `ring`.
    void deletedByAnotherWriter(const QString& ring) { deletedByAnotherWriter(kGrids[0], {ring}); }

    // Another writer deletes the record of `c`'s grid that shows `texts`.
    void deletedByAnotherWriter(const GridCase& c, const QStringList& texts)
    {
        QString sql = QString::fromUtf8(c.deleted);
        for (const QString& text : texts)
            sql = sql.arg(text);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(folder.filePath(QStringLiteral("data.mdb"))).constData(), &db), SQLITE_OK);
        dao::prepareOutsideConnection(db);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        EXPECT_EQ(sqlite3_changes(db), 1) << sql.toStdString();
        sqlite3_close(db);
    }

    void typeOnDesktop(const QString& keys)
    {
        for (const QChar k : keys)
            ASSERT_TRUE(pressOnDesktopAndWait(QString(k), Qt::Key(k.unicode())));
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    QWidget* list = nullptr;
    QWidget* race = nullptr;
};

// ---- A click into a grid of the race window --------------------------------------------------------

class ClickInto : public KeptPlace, public ::testing::WithParamInterface<std::tuple<GridCase, Away>> {};

// The grid scrolled to its end, the cursor on its last row; the person goes to the race list (or
// another program) and clicks a cell of a row above in the race window, then types: the value is
// stored in the record clicked.
TEST_P(ClickInto, StoresInTheRecordClicked)
{
    const auto& [c, away] = GetParam();
    forms::DataGrid* grid = gridAtItsEnd(c);
    ASSERT_NE(grid, nullptr);
    const int scrolled = grid->horizontalScrollBar()->value();

    std::optional<OtherProgram> other;
    int aimed = -1;
    if (away == Away::InAnotherProgram) {
        aimed = rowInView(grid, c.typedInto, {});
        ASSERT_GE(aimed, 0);
        // Its window stands in the half of the screen away from the cell.
        const QPoint at = grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(aimed, c.typedInto)).center());
        const QRect screen = grid->screen()->geometry();
        other.emplace(QPoint(screen.left() + 50, at.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other->takeKeyboard()) << "the other program never took the keyboard";
    } else {
        aimed = rowInView(grid, c.typedInto, raceListInFront());
        ASSERT_GE(aimed, 0) << "the race list covers the rows in view";
    }
    const QStringList clicked = record(grid, aimed, c.shows);
    const QRect cell = grid->visualRect(grid->model()->index(aimed, c.typedInto));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    ASSERT_EQ(appl->mdiArea()->activeSubWindow()->widget(), race);
    EXPECT_EQ(grid->horizontalScrollBar()->value(), scrolled) << "the grid scrolled back";
    EXPECT_EQ(record(grid, grid->row(), c.shows), clicked) << "the cursor went to another record";
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(c.keys)));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(c.landed)), Rows{clicked});
}

INSTANTIATE_TEST_SUITE_P(RaceGrids, ClickInto,
                         ::testing::Combine(::testing::ValuesIn(kGrids),
                                            ::testing::Values(Away::BehindTheRaceList, Away::InAnotherProgram)),
                         [](const ::testing::TestParamInfo<std::tuple<GridCase, Away>>& info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Away::BehindTheRaceList ? "FromBehind" : "FromAnotherProgram");
                         });

// ---- Another writer deletes a row while the race window lies behind ----------------------------------

// The click meets the entry under the pointer though the rows above it moved up.
TEST_F(KeptPlace, AClickMeetsTheEntryClickedThoughARowAboveWent)
{
    const GridCase& entries = kGrids[0];
    forms::DataGrid* grid = gridAtItsEnd(entries);
    ASSERT_NE(grid, nullptr);
    const int aimed = rowInView(grid, entries.typedInto, raceListInFront());
    ASSERT_GT(aimed, grid->rowAt(0)) << "no row in view above the one clicked";
    const QString clicked = shown(grid, aimed, 0);
    ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(shown(grid, aimed - 1, 0)));

    const QRect cell = grid->visualRect(grid->model()->index(aimed, entries.typedInto));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    EXPECT_EQ(shown(grid, grid->row(), 0), clicked) << "the cursor went to another entry";
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(entries.landed)), Rows{{clicked}});
}

// ---- Another writer deletes the record about to be clicked ------------------------------------------

struct GoneCase {
    const GridCase* grid;
    Away away;
    Press press;
};

const GoneCase kGone[] = {
    {&kGrids[0], Away::BehindTheRaceList, Press::OnItsCell},
    {&kGrids[0], Away::InAnotherProgram, Press::OnItsCell},
    {&kGrids[1], Away::BehindTheRaceList, Press::OnItsCell},
    {&kGrids[1], Away::InAnotherProgram, Press::OnItsCell},
    {&kGrids[2], Away::BehindTheRaceList, Press::OnItsCell},
    {&kGrids[2], Away::InAnotherProgram, Press::OnItsCell},
    {&kGrids[3], Away::BehindTheRaceList, Press::OnItsCell},
    {&kGrids[3], Away::InAnotherProgram, Press::OnItsCell},
    {&kGrids[0], Away::BehindTheRaceList, Press::OnItsSelector},
    {&kGrids[0], Away::InAnotherProgram, Press::OnItsSelector},
};

class AnotherWriter : public KeptPlace, public ::testing::WithParamInterface<GoneCase> {};

// The grid scrolled to its end, the cursor on its last row; the person goes away, another writer
// deletes the record in view the person is about to click, and the click comes: it is told once,
// opens no cell, leaves the cursor on its record, and the keys typed next go there, not into the
// record now in the gone one's place.
TEST_P(AnotherWriter, APressOnAGoneRecordTellsItAndMovesNothing)
{
    const GridCase& c = *GetParam().grid;
    forms::DataGrid* grid = gridAtItsEnd(c);
    ASSERT_NE(grid, nullptr);
    const QStringList current = record(grid, grid->row(), c.shows);

    const Press press = GetParam().press;
    std::optional<OtherProgram> other;
    int aimed = -1;
    if (GetParam().away == Away::InAnotherProgram) {
        aimed = rowInView(grid, c.typedInto, {}, press);
        ASSERT_GE(aimed, 0);
        const QPoint at = pressedAt(grid, aimed, c.typedInto, press);
        const QRect screen = grid->screen()->geometry();
        other.emplace(QPoint(screen.left() + 50, at.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other->takeKeyboard()) << "the other program never took the keyboard";
    } else {
        aimed = rowInView(grid, c.typedInto, raceListInFront(), press);
        ASSERT_GE(aimed, 0) << "the race list covers the rows in view";
    }
    const QStringList gone = record(grid, aimed, c.shows);
    ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(c, gone));

    ui->setNextAnswer(Answer::Ok);
    QWidget* under = press == Press::OnItsCell ? grid->viewport() : grid->verticalHeader()->viewport();
    ASSERT_TRUE(clickOnDesktopAndWait(under, under->mapFromGlobal(pressedAt(grid, aimed, c.typedInto, press))))
        << "the click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.")));
    ASSERT_EQ(appl->mdiArea()->activeSubWindow()->widget(), race);
    EXPECT_FALSE(grid->editActive()) << "a cell opened";
    EXPECT_EQ(record(grid, grid->row(), c.shows), current) << "the cursor went to another record";
    for (int r = 0; r < grid->recordsetModel()->storedRows(); ++r)
        EXPECT_NE(record(grid, r, c.shows), gone) << "the grid still shows the gone record on row " << r;
    EXPECT_EQ(rows(QString::fromUtf8(c.landed)), Rows());

    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(c.keys)));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.")));
    EXPECT_EQ(rows(QString::fromUtf8(c.landed)), Rows{current});
}

INSTANTIATE_TEST_SUITE_P(RaceGrids, AnotherWriter, ::testing::ValuesIn(kGone), [](const ::testing::TestParamInfo<GoneCase>& info) {
    return std::string(info.param.grid->name) + (info.param.press == Press::OnItsSelector ? "Selector" : "")
           + (info.param.away == Away::BehindTheRaceList ? "FromBehind" : "FromAnotherProgram");
});

// ---- Back to the race window: the cell left takes the keys -----------------------------------------

enum class Back { TitleClickFromAnotherProgram, CtrlKThenCtrlF6 };

class ComingBack : public KeptPlace, public ::testing::WithParamInterface<Back> {};

// The last prize line's "Antal" current; the person goes away and comes back to the race window
// without a click on the grid: 7, Enter and Up store 7 on that line.
TEST_P(ComingBack, TheCellLeftTakesTheKeys)
{
    const GridCase& prizes = kGrids[3];
    forms::DataGrid* grid = gridAtItsEnd(prizes);
    ASSERT_NE(grid, nullptr);
    const QString line = shown(grid, grid->row(), 1);
    auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    ASSERT_NE(frame, nullptr);
    if (GetParam() == Back::TitleClickFromAnotherProgram) {
        ASSERT_NO_FATAL_FAILURE(backByTitleFromAnotherProgram(frame));
    } else {
        raceListInFront();
        for (int i = 0; i < 2 && appl->mdiArea()->activeSubWindow() != frame; ++i)
            ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
        ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame);
    }
    settle();
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(prizes.landed)), Rows{{line}});
}

INSTANTIATE_TEST_SUITE_P(EachWay, ComingBack, ::testing::Values(Back::TitleClickFromAnotherProgram, Back::CtrlKThenCtrlF6),
                         [](const ::testing::TestParamInfo<Back>& info) {
                             return std::string(info.param == Back::CtrlKThenCtrlF6 ? "CtrlKThenCtrlF6" : "TitleClickFromAnotherProgram");
                         });

// Another writer deletes an entry while the person works in another program; a click on the race
// window's title brings the program back with the race window the active child all along: nothing
// is read again, the grid still shows 32 entries. Ctrl+K and Ctrl+F6 activate it anew: read again.
TEST_F(KeptPlace, AReturnFromAnotherProgramReadsNothingAgain)
{
    const GridCase& entries = kGrids[0];
    club();
    forms::DataGrid* grid = openRaceOn(entries);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->recordsetModel()->storedRows(), 32);
    auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QPoint title = frame->mapToGlobal(QPoint(frame->width() / 2, race->y() / 2));
    {
        const QRect screen = grid->screen()->geometry();
        OtherProgram other(QPoint(screen.left() + 50, title.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        ASSERT_TRUE(other.takeKeyboard()) << "the other program never took the keyboard";
        ASSERT_NO_FATAL_FAILURE(deletedByAnotherWriter(shown(grid, 0, 0)));
        ASSERT_TRUE(clickOnDesktop(title));
        ASSERT_TRUE(waitForEvent([this] { return QApplication::activeWindow() == appl.get(); }))
            << "the click gave the program no keyboard";
        settle();
        EXPECT_EQ(appl->mdiArea()->activeSubWindow(), frame);
        EXPECT_EQ(grid->recordsetModel()->storedRows(), 32) << "the race window read its tab again";
    }
    raceListInFront();
    for (int i = 0; i < 2 && appl->mdiArea()->activeSubWindow() != frame; ++i)
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame);
    settle();
    EXPECT_EQ(grid->recordsetModel()->storedRows(), 31) << "an activation reads the tab shown";
}

// The race window was left for its print form by its "Udskriv" and came back by a click on an
// entry's cell; another program takes the keyboard, and a click on the race window's title gives
// it back: the keys typed next go into that cell, not to "Udskriv".
TEST_F(KeptPlace, ATitleClickAfterAnotherProgramGivesTheKeyboardBackToTheCellClicked)
{
    const GridCase& entries = kGrids[0];
    club();
    forms::DataGrid* grid = openRaceOn(entries);
    ASSERT_NE(grid, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    ASSERT_NE(frame, nullptr);
    person::clickCell(grid, 2, entries.clicked); // the grid scrolled to the column typed into
    if (grid->editActive())
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    auto* print = person::find(race, QStringLiteral("cmdPrintAnmeld"));
    ASSERT_TRUE(clickOnDesktopAndWait(print, print->rect().center())) << "the click never came";
    settle();
    QMdiSubWindow* printForm = appl->mdiArea()->activeSubWindow();
    ASSERT_TRUE(printForm && printForm != frame) << "no print form came";
    dragToTheBottom(printForm);

    const int aimed = 1;
    const QString clicked = shown(grid, aimed, 0);
    const QRect cell = grid->visualRect(grid->model()->index(aimed, entries.typedInto));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame);
    ASSERT_EQ(shown(grid, grid->row(), 0), clicked);
    ASSERT_NO_FATAL_FAILURE(backByTitleFromAnotherProgram(frame));
    settle();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == grid || grid->isAncestorOf(focus)))
        << "the keyboard is in " << (focus ? focus->objectName().toStdString() : "nothing");
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QString::fromUtf8(entries.keys)));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Up"), Qt::Key_Up));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(entries.landed)), Rows{{clicked}});
}

// ---- The stakes window's "DM" and the championship window -------------------------------------------

class OtherWindows : public KeptPlace, public ::testing::WithParamInterface<Away> {
protected:
    // 20 national races, weeks 10 to 29.
    void nationalRaces()
    {
        start();
        smallClub(1);
        for (int week = 10; week < 30; ++week)
            exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '88', 'Qvn', '001')")
                     .arg(week));
    }

    // Away from `window` as the case says, another program's window clear of `at` (on the screen);
    // the place the race list covers when it came in front.
    QRect goAway(QPoint at, std::optional<OtherProgram>& other)
    {
        if (GetParam() == Away::BehindTheRaceList)
            return raceListInFront();
        const QRect screen = appl->screen()->geometry();
        other.emplace(QPoint(screen.left() + 50, at.y() > screen.center().y() ? screen.top() + 50 : screen.bottom() - 200));
        EXPECT_TRUE(other->takeKeyboard()) << "the other program never took the keyboard";
        return {};
    }
};

// Loft 1's choice scrolled down; a race of an earlier week is added meanwhile: the click ticks the
// race it was aimed at.
TEST_P(OtherWindows, TheDmTabTicksTheRaceClicked)
{
    nationalRaces();
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QWidget* stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    person::showTab(stakes, QStringLiteral("DM"));
    person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("J")); // finds "01 - Jens Hansen"
    auto* scroll = person::find<QScrollBar>(stakes, QStringLiteral("vscrlDM"));
    QTest::mouseClick(scroll, Qt::LeftButton, {}, QPoint(scroll->width() / 2, scroll->height() * 3 / 4));
    ASSERT_GT(scroll->value(), 0);
    settle();
    std::optional<OtherProgram> other;
    QCheckBox* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(4)"));
    const QRect covered = goAway(mark->mapToGlobal(mark->rect().center()), other);
    int row = 8;
    for (; row >= 0; --row) {
        mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(row));
        if (!covered.contains(mark->mapToGlobal(QPoint(8, mark->height() / 2))))
            break;
    }
    ASSERT_GE(row, 0) << "the race list covers every mark";
    auto* week = person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(row));
    const QString aimed = week->text();
    exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (5, '88', 'Qvn', '001')");

    ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
    settle();
    EXPECT_EQ(week->text(), aimed) << "the rows moved under the pointer";
    EXPECT_TRUE(mark->isChecked()) << "the race clicked is not ticked";
    int ticked = 0;
    for (int r = 0; r < 9; ++r)
        ticked += person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(r))->isChecked() ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

// The championship's races scrolled to the last one; a click on a race above, and Delete: that
// race leaves the championship.
TEST_P(OtherWindows, TheChampionshipDeletesTheRaceClicked)
{
    nationalRaces();
    exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
    exec("INSERT INTO Mesterskabsdeltagere (MesterskabsREF, Recordcounter) SELECT Mesterskaber.Recordcounter, "
         "Kapflyvninger.RecordCounter FROM Mesterskaber, Kapflyvninger");
    QWidget* championship = openRecordDialog("Show_MesterskaberList");
    ASSERT_NE(championship, nullptr);
    person::showTab(championship, QStringLiteral("Tildeling af kapflyvninger"));
    auto* grid = person::find<forms::DataGrid>(championship, QStringLiteral("DBGrid1"));
    person::clickCell(grid, 0, 0);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+End"), Qt::Key_End));
    settle();
    ASSERT_EQ(grid->row(), 19);
    ASSERT_GT(grid->rowAt(0), 0) << "the grid shows every race: nothing to scroll";
    std::optional<OtherProgram> other;
    const QRect lastCell = grid->visualRect(grid->currentIndex());
    const int aimed = rowInView(grid, 0, goAway(grid->viewport()->mapToGlobal(lastCell.center()), other));
    ASSERT_GE(aimed, 0) << "the race list covers the rows in view";
    const QString week = shown(grid, aimed, 0);

    const QRect cell = grid->visualRect(grid->model()->index(aimed, 0));
    ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
    settle();
    EXPECT_EQ(shown(grid, grid->row(), 0), week) << "the cursor went to another race";
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Delete"), Qt::Key_Delete));
    settle();
    EXPECT_EQ(rows("SELECT Uge FROM Kapflyvninger WHERE RecordCounter NOT IN (SELECT Recordcounter FROM Mesterskabsdeltagere)"),
              Rows{{week}});
}

INSTANTIATE_TEST_SUITE_P(EachWay, OtherWindows, ::testing::Values(Away::BehindTheRaceList, Away::InAnotherProgram),
                         [](const ::testing::TestParamInfo<Away>& info) {
                             return std::string(info.param == Away::BehindTheRaceList ? "FromBehind" : "FromAnotherProgram");
                         });

} // namespace
} // namespace pv::test
