// A window read again keeps the person's place: a click into a grid of a window lying behind lands
// on the record that was under the pointer, also when another writer deleted rows meanwhile, a
// click on a record another writer deleted is told and moves nothing, a click on a list's item meets
// the item clicked, and a return from another program reads nothing again, the cell left taking the
// keys typed next, an open cell with its text still selected. Keys and clicks come through the X
// server, as a person's do.
#include "tests/program_place/place_fixture.h"

#include <QScopeGuard>
#include <QStyleHints>

#include <algorithm>

namespace pv::test {
namespace {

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

// ---- Back to a prize cell left open ------------------------------------------------------------

// A prize grid of the race window ("Kontantpræmier", 40 lines, scrolled to its end) or of the
// stakes window's templates (5 lines), each line's "Antal" 1.
enum class PrizeWindow { Race, Stakes };

class AnOpenCell : public KeptPlace {
protected:
    forms::DataGrid* prizeGrid(PrizeWindow where)
    {
        if (where == PrizeWindow::Race) {
            forms::DataGrid* grid = gridAtItsEnd(kGrids[3]);
            window = race;
            return grid;
        }
        start();
        smallClub(1);
        for (int n = 1; n <= 5; ++n)
            exec(QString::fromUtf8("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (%1, 1, %2, False)")
                     .arg(n)
                     .arg(100 - 10 * n));
        person::menu(appl.get(), 'v', 'i');
        QApplication::processEvents();
        window = activeChild();
        if (!window || window->objectName() != QStringLiteral("Indskud"))
            return nullptr;
        person::showTab(window, QString::fromUtf8("Præmier"));
        return person::find<forms::DataGrid>(window, QStringLiteral("DBGrid2"));
    }

    // `row`'s "Antal" opened by the person's click (a second one where the first only made it
    // current): its text selected, as the click left it.
    void openByClick(forms::DataGrid* grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        for (int i = 0; i < 2 && !grid->editActive(); ++i) {
            ASSERT_TRUE(clickOnDesktopAndWait(grid->viewport(), cell.center())) << "the click never came";
            settle();
        }
        ASSERT_TRUE(grid->editActive()) << "the click opened no editor";
        ASSERT_EQ(grid->row(), row);
        ASSERT_EQ(grid->editor()->selectedText(), QStringLiteral("1"));
    }

    static QString prizesOtherThanOne(PrizeWindow where)
    {
        return QString::fromUtf8("SELECT Format(Værdi, '0'), Antal FROM %1 WHERE Antal <> 1")
            .arg(QString::fromUtf8(where == PrizeWindow::Race ? "KontantPræmier" : "KontantPræmieInit"));
    }

    QWidget* window = nullptr; // the window of the prize grid
};

class TitleClickBack : public AnOpenCell, public ::testing::WithParamInterface<PrizeWindow> {};

// The line's "1" selected in its open cell; another program takes the keyboard and a click on the
// window's title gives it back: the cell is as it was left, so 7 replaces the 1 (stored 7, not 17).
TEST_P(TitleClickBack, LeavesTheOpenCellSelected)
{
    forms::DataGrid* grid = prizeGrid(GetParam());
    ASSERT_NE(grid, nullptr);
    const int line = GetParam() == PrizeWindow::Race ? rowInView(grid, 0, {}) : 2;
    ASSERT_GE(line, 0);
    const QString value = shown(grid, line, 1);
    ASSERT_NO_FATAL_FAILURE(openByClick(grid, line));
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(backByTitleFromAnotherProgram(frame));
    settle();
    ASSERT_TRUE(grid->editActive());
    EXPECT_EQ(grid->editor()->selectedText(), QStringLiteral("1")) << "the cell's text is no longer selected";
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(prizesOtherThanOne(GetParam())), (Rows{{value, "7"}}));
}

INSTANTIATE_TEST_SUITE_P(EachPrizeGrid, TitleClickBack, ::testing::Values(PrizeWindow::Race, PrizeWindow::Stakes),
                         [](const ::testing::TestParamInfo<PrizeWindow>& info) {
                             return std::string(info.param == PrizeWindow::Race ? "RacePrizes" : "StakesTemplates");
                         });

enum class Return { CtrlF6, TitleClick };

class BackFromTheRaceList : public AnOpenCell, public ::testing::WithParamInterface<Return> {};

// A loft prize line's "Antal" open (the second grid of the page); Ctrl+K brings the race list in
// front, leaving the cell as any move does; one Ctrl+F6, or a click on the race window's title,
// brings the race window back with the keyboard on that cell: 7 and Enter store 7 on its line.
TEST_P(BackFromTheRaceList, TakesTheKeysInTheCellLeft)
{
    club();
    for (int n = 1; n <= 4; ++n)
        exec(QString::fromUtf8("INSERT INTO SlagPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                               "SELECT RecordCounter, %1, 1, %2, False FROM Kapflyvninger")
                 .arg(n)
                 .arg(100 - 10 * n));
    ASSERT_NE(openRaceOn(kGrids[3]), nullptr);
    auto* grid = person::find<forms::DataGrid>(race, QStringLiteral("SpramieGrid"));
    auto* frame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    ASSERT_NE(frame, nullptr);
    const int line = 2;
    const QString value = shown(grid, line, 1);
    ASSERT_NO_FATAL_FAILURE(openByClick(grid, line));

    const QRect list = raceListInFront();
    ASSERT_NE(appl->mdiArea()->activeSubWindow(), frame) << "Ctrl+K left the race window in front";
    if (GetParam() == Return::CtrlF6) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+F6"), Qt::Key_F6));
    } else {
        const QPoint title = frame->mapToGlobal(QPoint(frame->width() / 2, race->y() / 2));
        ASSERT_FALSE(list.contains(title)) << "the race list covers the race window's title";
        ASSERT_TRUE(clickOnDesktopAndWait(frame, frame->mapFromGlobal(title))) << "the click never came";
    }
    settle();
    ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame) << "the race window is not in front";
    EXPECT_EQ(QApplication::focusWidget(), grid) << "the keyboard is in " << focusedName().toStdString();
    EXPECT_EQ(grid->row(), line);
    EXPECT_EQ(grid->col(), 0);
    ASSERT_NO_FATAL_FAILURE(typeOnDesktop(QStringLiteral("7")));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Return"), Qt::Key_Return));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(appl->mdiArea()->activeSubWindow(), frame);
    EXPECT_EQ(rows(QString::fromUtf8("SELECT Format(Værdi, '0'), Antal FROM SlagPræmier WHERE Antal <> 1")),
              (Rows{{value, "7"}}));
}

INSTANTIATE_TEST_SUITE_P(EachWay, BackFromTheRaceList, ::testing::Values(Return::CtrlF6, Return::TitleClick),
                         [](const ::testing::TestParamInfo<Return>& info) {
                             return std::string(info.param == Return::CtrlF6 ? "CtrlF6" : "TitleClick");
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
    if (grid->editActive()) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
    }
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

class OtherWindows : public SeasonWindows, public ::testing::WithParamInterface<Away> {
protected:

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

    // A mark of the stakes window's "DM", its week's label and the window.
    struct DmMark {
        QWidget* stakes = nullptr;
        QCheckBox* mark = nullptr;
        QLabel* week = nullptr;
    };

    // The national races, the stakes window on loft 1's "DM" choice scrolled down, and away as
    // the case says: the lowest mark that a click reaches (none where every mark is covered).
    DmMark awayFromTheDmTab(std::optional<OtherProgram>& other)
    {
        nationalRaces();
        DmMark m;
        m.stakes = dmChoiceScrolledDown();
        if (!m.stakes)
            return m;
        QCheckBox* mark = person::find<QCheckBox>(m.stakes, QStringLiteral("DMmark(4)"));
        const QRect covered = goAway(mark->mapToGlobal(mark->rect().center()), other);
        for (int row = 8; row >= 0 && !m.mark; --row) {
            mark = person::find<QCheckBox>(m.stakes, QStringLiteral("DMmark(%1)").arg(row));
            if (!covered.contains(mark->mapToGlobal(QPoint(8, mark->height() / 2)))) {
                m.mark = mark;
                m.week = person::find<QLabel>(m.stakes, QStringLiteral("DMuge(%1)").arg(row));
            }
        }
        return m;
    }
};

// Loft 1's choice scrolled down; a race of an earlier week is added meanwhile: the click ticks the
// race it was aimed at.
TEST_P(OtherWindows, TheDmTabTicksTheRaceClicked)
{
    std::optional<OtherProgram> other;
    const auto [stakes, mark, week] = awayFromTheDmTab(other);
    ASSERT_NE(mark, nullptr) << "the race list covers every mark";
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

// Loft 1's choice scrolled down; another writer deletes a race in view meanwhile: a double-click on
// its tick tells once that it went, ticks nothing (neither press ticks the race that takes its
// place), and the race leaves the page.
TEST_P(OtherWindows, TheDmTabTellsTheRaceClickedGone)
{
    std::optional<OtherProgram> other;
    const auto [stakes, mark, week] = awayFromTheDmTab(other);
    ASSERT_NE(mark, nullptr) << "the race list covers every mark";
    const QString aimed = week->text();
    ASSERT_NO_FATAL_FAILURE(anotherWriter(QStringLiteral("DELETE FROM Kapflyvninger WHERE Uge = %1").arg(aimed)));
    ui->setNextAnswer(Answer::Ok);

    ASSERT_TRUE(doubleClickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Posten er slettet.")});
    QStringList weeks;
    for (int r = 0; r < 9; ++r) {
        EXPECT_FALSE(person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(r))->isChecked()) << "tick " << r;
        weeks << person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(r))->text();
    }
    EXPECT_FALSE(weeks.contains(aimed)) << "the race gone still shows: " << weeks.join(u' ').toStdString();
    EXPECT_FALSE(person::find(stakes, QStringLiteral("cmdDMgem"))->isEnabled()) << "an edit began";
}

// The championship's races scrolled to the last one; a click on a race above, and Delete: that
// race leaves the championship.
TEST_P(OtherWindows, TheChampionshipDeletesTheRaceClicked)
{
    forms::DataGrid* grid = enrolledRacesAtTheEnd();
    ASSERT_NE(grid, nullptr);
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


// "Aktive duer": a pigeon that sorts first is added while the race window lies behind; a click on
// a pigeon and "Anmeld" enter the pigeon clicked.
TEST_P(ListBehind, AktiveDuerEntersThePigeonClicked)
{
    raceWeek(24, 1);
    ASSERT_NE(raceOn("Anmeldelse af duer"), nullptr);
    auto* pigeons = person::find<QListView>(race, QStringLiteral("DBList1"));
    ASSERT_EQ(pigeons->model()->rowCount(), 24);
    const int aimed = aimBehindTheRaceList(pigeons);
    ASSERT_GE(aimed, 0) << "the race list covers the pigeons in view";
    const QString ring = lists::textOf(pigeons, aimed);
    const QPoint at = centreOf(pigeons, aimed);
    changeRows(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Lnr, Aktiv) "
                                 "VALUES ('217-25-0001', 'Jens Hansen', 'A', 1, 'X')"));

    ASSERT_TRUE(clickOnDesktopAndWait(pigeons->viewport(), at)) << "the click never came";
    settle();
    ASSERT_EQ(pigeons->model()->rowCount(), 25) << "the activation did not read the pigeons again";
    EXPECT_EQ(lists::textOf(pigeons, pigeons->currentIndex().row()), ring) << "another pigeon was chosen";
    auto* enter = person::find(race, QStringLiteral("btnTilmeld"));
    ASSERT_TRUE(clickOnDesktopAndWait(enter, enter->rect().center())) << "the click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT [Ring nummer] FROM Deltagere"), Rows{{ring}});
}

// "Aktive duer": the pigeon clicked is itself no longer active: the click tells so once, and
// "Anmeld" enters no other pigeon.
TEST_P(ListBehind, AktiveDuerTellsAPigeonGoneAndEntersNoOther)
{
    raceWeek(24, 1);
    ASSERT_NE(raceOn("Anmeldelse af duer"), nullptr);
    auto* pigeons = person::find<QListView>(race, QStringLiteral("DBList1"));
    const int aimed = aimBehindTheRaceList(pigeons);
    ASSERT_GE(aimed, 0) << "the race list covers the pigeons in view";
    const QString ring = lists::textOf(pigeons, aimed);
    const QPoint at = centreOf(pigeons, aimed);
    changeRows(QStringLiteral("UPDATE Duebestand SET Aktiv = Null WHERE [Ring nummer] = '%1'").arg(ring));

    const auto chosen = [pigeons] {
        const QModelIndex current = pigeons->currentIndex();
        return current.isValid() && pigeons->selectionModel()->isSelected(current) ? current.data().toString() : QString();
    };
    const QString before = chosen();

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(clickOnDesktopAndWait(pigeons->viewport(), at)) << "the click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.")));
    EXPECT_EQ(rows("SELECT Count(*) FROM Deltagere"), Rows{{"0"}});
    EXPECT_EQ(chosen(), before) << "the press chose the pigeon now under the pointer";
}

// The loft game's "Deltagende slag" scrolled down: a loft above the one aimed at leaves the loft
// game meanwhile; a double-click takes the loft clicked out of the loft game, and only it.
TEST_P(ListBehind, TheLoftGameTakesOutTheLoftDoubleClicked)
{
    raceWeek(0, 30);
    const AimedLoft aimed = loftBehind("DBList5");
    ASSERT_GE(aimed.row, 0) << "no race window, or the race list covers the lofts in view";
    const QString& loft = aimed.number;
    const QString above = lists::textOf(aimed.list, aimed.row - 1).section(QLatin1Char(' '), 0, 0);
    changeRows(QStringLiteral("DELETE FROM Slagspil WHERE SlagRef = %1").arg(above));

    ASSERT_TRUE(doubleClickOnDesktopAndWait(aimed.list->viewport(), aimed.at)) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT Kodenr FROM Slag WHERE Kodenr NOT IN (SELECT SlagRef FROM Slagspil) ORDER BY Kodenr")),
              (Rows{{std::min(above, loft, [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); })},
                    {std::max(above, loft, [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); })}}));
}

// The loft game's "Slag" scrolled down: the loft aimed at is deleted meanwhile; a double-click
// tells so once, joins no loft, and the list no longer shows it.
TEST_P(ListBehind, TheLoftGameJoinsNoLoftThatIsGone)
{
    raceWeek(0, 30);
    exec("DELETE FROM Slagspil");
    const AimedLoft aimed = loftBehind("DBList4");
    ASSERT_GE(aimed.row, 0) << "no race window, or the race list covers the lofts in view";
    QListView* lofts = aimed.list;
    const QString entry = lists::textOf(lofts, aimed.row);
    changeRows(QStringLiteral("DELETE FROM Slag WHERE Kodenr = %1").arg(aimed.number));

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(doubleClickOnDesktopAndWait(lofts->viewport(), aimed.at)) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.")));
    EXPECT_EQ(rows("SELECT Count(*) FROM Slagspil"), Rows{{"0"}});
    for (int r = 0; r < lofts->model()->rowCount(); ++r)
        EXPECT_NE(lists::textOf(lofts, r), entry) << "the gone loft is still listed";
}

// The loft game's "Deltagende slag" scrolled down: the loft aimed at gives its name to another loft
// and takes that one's meanwhile (its row and number stay). A double-click tells it gone once and
// takes no loft out: the list showed a loft no longer there.
TEST_P(ListBehind, TheLoftGameTakesOutNoLoftWhoseNameWentToAnother)
{
    raceWeek(0, 30);
    const AimedLoft aimed = loftBehind("DBList5");
    ASSERT_GE(aimed.row, 0) << "no race window, or the race list covers the lofts in view";
    changeRows(QStringLiteral("UPDATE Slag SET Navn = '~' WHERE Kodenr = %1").arg(aimed.number));
    changeRows(QStringLiteral("UPDATE Slag SET Navn = 'Slag %1' WHERE Kodenr = 2").arg(aimed.number));
    changeRows(QStringLiteral("UPDATE Slag SET Navn = 'Slag 2' WHERE Kodenr = %1").arg(aimed.number));

    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(doubleClickOnDesktopAndWait(aimed.list->viewport(), aimed.at)) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList(QStringLiteral("Posten er slettet.")));
    EXPECT_EQ(rows("SELECT Count(*) FROM Slagspil"), Rows{{"30"}});
}

// The championship's possible races scrolled down: a race of a week above the one aimed at is made
// meanwhile; a double-click enrols the race clicked, and only it.
TEST_P(ListBehind, TheChampionshipEnrolsTheRaceDoubleClicked)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    ASSERT_EQ(possible->model()->rowCount(), 20);
    const int aimed = aimBehindTheRaceList(possible);
    ASSERT_GE(aimed, 0) << "the race list covers the races in view";
    const QString week = lists::textOf(possible, aimed).section(QLatin1Char(' '), 0, 0);
    const QString above = lists::textOf(possible, aimed - 1).section(QLatin1Char(' '), 0, 0);
    const QPoint at = centreOf(possible, aimed);
    changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '81 - Privat', 'Privat', '001')")
                   .arg(above));

    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows("SELECT Kapflyvninger.Uge & ' ' & Kapflyvninger.Farvekode FROM Mesterskabsdeltagere INNER JOIN "
                   "Kapflyvninger ON Mesterskabsdeltagere.Recordcounter = Kapflyvninger.RecordCounter"),
              Rows{{week + QStringLiteral(" 88")}});
}

// The championship's possible races: a race clicked stays current through the re-read that brings
// the window forward again, a race of a week above it made meanwhile (its row moves one down).
TEST_P(ListBehind, TheChampionshipKeepsThePossibleRaceChosenThroughItsReread)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    const int aimed = aimBehindTheRaceList(possible);
    ASSERT_GE(aimed, 1) << "the race list covers the races in view";
    auto* frame = qobject_cast<QMdiSubWindow*>(championship->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QString race = lists::textOf(possible, aimed);
    ASSERT_TRUE(clickOnDesktopAndWait(possible->viewport(), centreOf(possible, aimed))) << "the click never came";
    settle();
    ASSERT_EQ(possible->currentIndex().data().toString(), race);
    EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+k"), Qt::Key_K));
    settle();
    ASSERT_NE(appl->mdiArea()->activeSubWindow(), frame) << "the race list did not come in front";
    changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '81 - Privat', 'Privat', '001')")
                   .arg(lists::textOf(possible, 0).section(QLatin1Char(' '), 0, 0)));

    ASSERT_TRUE(clickOnDesktopAndWait(frame, QPoint(frame->width() / 2, frame->widget()->y() / 2)));
    settle();
    ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame) << "the click on its title left the championship behind";
    EXPECT_EQ(possible->model()->rowCount(), 21) << "the window did not read its races again";
    EXPECT_EQ(possible->currentIndex().data().toString(), race);
    EXPECT_EQ(ui->texts(), QStringList());
}

// The championship's possible races: two double-clicks in a row at one place, as quick as a
// double-click, on the window lying behind. The first enrols the race under the pointer, which leaves
// the list; the second is a gesture of its own and enrols the race now there.
TEST_P(ListBehind, TheChampionshipEnrolsARaceForEachOfTwoQuickDoubleClicks)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    // An item with another in view below it, which takes its place as it goes.
    const int lowest = aimBehindTheRaceList(possible);
    ASSERT_GE(lowest, 1) << "the race list covers the races in view";
    const int aimed = lowest - 1;
    const QString week = lists::textOf(possible, aimed).section(QLatin1Char(' '), 0, 0);
    const QPoint at = centreOf(possible, aimed);
    changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '81 - Privat', 'Privat', '001')")
                   .arg(lists::textOf(possible, 0).section(QLatin1Char(' '), 0, 0)));

    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at, 4)) << "the double-clicks never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    const Rows enrolled = rows("SELECT Kapflyvninger.Uge & ' ' & Kapflyvninger.Farvekode FROM Mesterskabsdeltagere INNER JOIN "
                               "Kapflyvninger ON Mesterskabsdeltagere.Recordcounter = Kapflyvninger.RecordCounter");
    EXPECT_EQ(enrolled.size(), 2u) << "a double-click was swallowed";
    EXPECT_TRUE(enrolled.contains(QStringList{week + QStringLiteral(" 88")}));
}

// The championship's possible races: a double-click on the window in front enrols the race under
// the pointer, which leaves the list; the race list comes in front, a race is made above, and a
// double-click at the same place, as soon after as a double-click's halves, on the window now lying
// behind is a gesture of its own: it enrols the race shown there, and tells nothing.
TEST_P(ListBehind, TheChampionshipEnrolsTheRaceOfAQuickDoubleClickBehindAfterOneInFront)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    const int aimed = aimBehindTheRaceList(possible);
    ASSERT_GE(aimed, 0) << "the race list covers the races in view";
    const QPoint at = centreOf(possible, aimed);
    auto* frame = qobject_cast<QMdiSubWindow*>(championship->parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(clickOnDesktopAndWait(frame, QPoint(frame->width() / 2, frame->widget()->y() / 2)));
    settle();
    ASSERT_EQ(appl->mdiArea()->activeSubWindow(), frame) << "the click on its title left the championship behind";
    // Its activation read the rows again: the race now at the place aimed at.
    ASSERT_TRUE(possible->indexAt(at).isValid());
    const QString first = possible->indexAt(at).data().toString().section(QLatin1Char(' '), 0, 0);
    // A quick person on a slow machine: the presses from here on come within the double-click time.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    const auto restore = qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });
    hints->setMouseDoubleClickInterval(5000);

    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the double-click never came";
    settle();
    EXPECT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+k"), Qt::Key_K));
    settle();
    ASSERT_NE(appl->mdiArea()->activeSubWindow(), frame) << "the race list did not come in front";
    const QModelIndex there = possible->indexAt(at);
    ASSERT_TRUE(there.isValid()) << "no race left at the place clicked";
    const QString second = there.data().toString().section(QLatin1Char(' '), 0, 0);
    changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '81 - Privat', 'Privat', '001')")
                   .arg(lists::textOf(possible, 0).section(QLatin1Char(' '), 0, 0)));

    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the second double-click never came";
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    Rows enrolled = rows("SELECT Kapflyvninger.Uge & ' ' & Kapflyvninger.Farvekode FROM Mesterskabsdeltagere INNER JOIN "
                         "Kapflyvninger ON Mesterskabsdeltagere.Recordcounter = Kapflyvninger.RecordCounter");
    Rows due{{first + QStringLiteral(" 88")}, {second + QStringLiteral(" 88")}};
    std::sort(enrolled.begin(), enrolled.end());
    std::sort(due.begin(), due.end());
    EXPECT_EQ(enrolled, due);
}

// The championship's possible races: double-clicks at one place, each well inside the double-click
// time of the one before: the first on the window in front, each next after the window was put
// behind and a race above left the list meanwhile. Each enrols the race that was under the
// pointer: it is a gesture of its own, the one before having had its double-click.
TEST_P(ListBehind, TheChampionshipEnrolsTheRaceUnderEachDoubleClickSoonAfterTheLast)
{
    QListView* possible = possibleRaces();
    ASSERT_NE(possible, nullptr);
    const int aimed = lists::itemInView(possible, raceListInFront());
    ASSERT_GE(aimed, 1) << "the race list covers the races in view";
    const QPoint at = centreOf(possible, aimed);
    const auto weekAt = [possible](int row) { return lists::textOf(possible, row).section(QLatin1Char(' '), 0, 0); };
    const auto inFront = [this, possible, at] {
        return appl->mdiArea()->activeSubWindow()->widget() == championship
               && QApplication::widgetAt(possible->viewport()->mapToGlobal(at)) == possible->viewport();
    };
    auto* frame = qobject_cast<QMdiSubWindow*>(championship->parentWidget());
    ASSERT_TRUE(clickOnDesktopAndWait(frame, QPoint(frame->width() / 2, frame->widget()->y() / 2)));
    settle();
    ASSERT_TRUE(inFront()) << "the click on its title left the championship behind";
    // The double-clicks inside one double-click time, however slow the machine (a click of the
    // desktop helpers would wait that time out).
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(60000);
    const auto restore = qScopeGuard([hints, interval] { hints->setMouseDoubleClickInterval(interval); });

    QStringList expected{weekAt(aimed)};
    ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the double-click never came";
    settle();
    for (int behind = 0; behind < 2; ++behind) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+k"), Qt::Key_K));
        settle();
        ASSERT_NE(appl->mdiArea()->activeSubWindow()->widget(), championship) << "the championship is still in front";
        const int row = possible->indexAt(at).row();
        ASSERT_GE(row, 1);
        expected << weekAt(row) << weekAt(0);
        changeRows(QStringLiteral("INSERT INTO Mesterskabsdeltagere (MesterskabsREF, Recordcounter) SELECT Mesterskaber.Recordcounter, "
                                  "Kapflyvninger.RecordCounter FROM Mesterskaber, Kapflyvninger WHERE Kapflyvninger.Uge = %1")
                       .arg(weekAt(0)));
        ASSERT_TRUE(doubleClickOnDesktopAndWait(possible->viewport(), at)) << "the double-click never came";
        settle();
        ASSERT_TRUE(inFront());
    }
    EXPECT_EQ(ui->texts(), QStringList());
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    Rows weeks;
    for (const QString& week : expected)
        weeks << QStringList{week};
    EXPECT_EQ(rows("SELECT Kapflyvninger.Uge FROM Mesterskabsdeltagere INNER JOIN Kapflyvninger ON "
                   "Mesterskabsdeltagere.Recordcounter = Kapflyvninger.RecordCounter ORDER BY Kapflyvninger.Uge"),
              weeks);
}

// The stakes window's "DM", loft 1's choice scrolled down: a race of a week among those shown above
// the one aimed at is made meanwhile; the click ticks the race it was aimed at.
TEST_P(ListBehind, TheDmTabTicksTheRaceClickedThoughARaceCameAboveIt)
{
    nationalRaces();
    QWidget* stakes = dmChoiceScrolledDown();
    ASSERT_NE(stakes, nullptr);
    const QRect covered = raceListInFront();
    int row = 8;
    QCheckBox* mark = nullptr;
    for (; row > 0; --row) {
        mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(%1)").arg(row));
        if (!covered.contains(mark->mapToGlobal(QPoint(8, mark->height() / 2))))
            break;
    }
    ASSERT_GT(row, 0) << "the race list covers every mark";
    const QString aimed = person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(row))->text();
    const QString above = person::find<QLabel>(stakes, QStringLiteral("DMuge(%1)").arg(row - 1))->text();
    changeRows(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (%1, '90', 'Qvn', '001')").arg(above));

    ASSERT_TRUE(clickOnDesktopAndWait(mark, QPoint(8, mark->height() / 2))) << "the click never came";
    settle();
    EXPECT_EQ(tickedWeeks(stakes), QStringList{aimed}) << "another race was ticked, or none";
    person::click(person::find(stakes, QStringLiteral("cmdDMannuller"))); // nothing is to be stored
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, ListBehind, ::testing::Values(lists::Changer::AnotherWriter, lists::Changer::TheProgram),
                         [](const ::testing::TestParamInfo<lists::Changer>& info) {
                             return std::string(info.param == lists::Changer::AnotherWriter ? "ByAnotherWriter" : "ByTheProgram");
                         });

} // namespace
} // namespace pv::test
