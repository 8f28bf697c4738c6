// A value the club file refuses as its row is written (letters in a prize line's "Antal", a clock
// renamed to the number of its loft's other clock) holds as a refusal of a cell's own check does:
// every way a person leaves the grid (a click on another tab, Ctrl+PgDn, Ctrl+PgUp, a menu entry,
// Ctrl+S, Ctrl+K, Shift+Tab) tells it once, the tab stays with its page shown, nothing else opens, and the
// keyboard stays in the refused cell, where the next keys mend it. Keys and clicks come through
// the X server.
#include "platform/forms/data_grid.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace pv::test {
namespace {

// Where the file refuses a typed value.
struct Place {
    const char* name;
    const char* tab;     // the window's tab the grid lies on
    const char* grid;
    int row, column;     // the refused cell
    const char* typed;   // typed into it
    const char* stores;  // the key that writes the row, through the X server
    Qt::Key storesKey;
    const char* field;   // the message names it
    const char* mend;    // typed next, then `stores` twice
    const char* stored;  // the query that shows the mend stored
    Rows mended;
};

const Place kPlaces[] = {
    {"RacePrizes", "Præmier", "KPramieGrid", 0, 0, "ab", "Return", Qt::Key_Return, "Antal", "7",
     "SELECT Række, Antal FROM KontantPræmier ORDER BY Række", {{"1", "7"}, {"2", "2"}}},
    {"ClockNumber", "Uroplysninger", "DBGrid2", 1, 2, "01", "Up", Qt::Key_Up, "Ur nr", "03",
     "SELECT [Ur nr] FROM Uroplysninger ORDER BY [Ur nr]", {{"01"}, {"03"}}},
    {"StakesPrizes", "Præmier", "DBGrid2", 0, 0, "ab", "Return", Qt::Key_Return, "Antal", "7",
     "SELECT Række, Antal FROM KontantPræmieInit ORDER BY Række", {{"1", "7"}, {"2", "2"}}},
};

// The ways a person leaves the refused cell.
struct Leave {
    const char* name;
    const char* keys; // through the X server, or nullptr for a click
    Qt::Key pressed;
    bool onTab;       // a click on the next tab, else on a "Vis" entry
    bool fromFirstCell = false; // leaves the grid only from its first cell (else a move within the row)
};

const Leave kLeaves[] = {
    {"TabClick", nullptr, Qt::Key_unknown, true},
    {"CtrlPgDn", "ctrl+Next", Qt::Key_PageDown, false},
    {"CtrlPgUp", "ctrl+Prior", Qt::Key_PageUp, false},
    {"MenuEntry", nullptr, Qt::Key_unknown, false},
    {"CtrlS", "ctrl+s", Qt::Key_S, false},
    {"CtrlK", "ctrl+k", Qt::Key_K, false},
    {"ShiftTab", "shift+Tab", Qt::Key_Backtab, false, true},
};

class DatabaseRefusal : public WholeProgram, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    DatabaseRefusal()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    ~DatabaseRefusal() override { ui->setShowOnScreen(onScreenQuestion()); }

    // This week's race with two cash prize lines and loft 1's clocks 01 and 02, open in its window
    // from the race list; or the stakes window with two cash template lines.
    void openWindow(const Place& place)
    {
        start();
        smallClub(1);
        if (QByteArray(place.name) == "StakesPrizes") {
            for (int n = 1; n <= 2; ++n)
                exec(QString::fromUtf8("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) "
                                       "VALUES (%1, %1, %2, False)")
                         .arg(n)
                         .arg(30 - 10 * n));
            person::menu(appl.get(), 'v', 'i');
            QApplication::processEvents();
            window = activeChild();
            ASSERT_FALSE(window.isNull());
        } else {
            exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
                 "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
            for (int n = 1; n <= 2; ++n) {
                exec(QString::fromUtf8("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                       "SELECT RecordCounter, %1, %1, %2, False FROM Kapflyvninger")
                         .arg(n)
                         .arg(30 - 10 * n));
                exec(QString::fromUtf8("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], "
                                       "[Kontrol dato], [Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES "
                                       "('Jens Hansen', '0%1', 20, #2026-05-15#, #20:00:00#, #2026-05-17#, #20:00:00#, "
                                       "#20:00:00#, True, 0)")
                         .arg(n));
            }
            person::menu(appl.get(), 'v', 'k');
            QApplication::processEvents();
            QWidget* list = activeChild();
            ASSERT_NE(list, nullptr);
            person::click(person::find(list, QStringLiteral("cmdEdit")));
            window = activeChild();
            ASSERT_TRUE(window && window != list);
        }
        person::showTab(window, QString::fromUtf8(place.tab));
        grid = person::find<QTableView>(window, QString::fromLatin1(place.grid));
        ASSERT_NE(grid, nullptr);
        for (QTabWidget* t : window->findChildren<QTabWidget*>())
            if (t->isAncestorOf(grid))
                tabs = t;
        ASSERT_NE(tabs, nullptr);
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The value typed, and the row written: the file refuses it, told once.
    void typeRefused(const Place& place)
    {
        person::clickCell(grid, place.row, place.column);
        typeKeys(QString::fromLatin1(place.typed));
        ui->setNextAnswer(Answer::Ok);
        for (int i = 0; i < 2 && ui->texts().isEmpty(); ++i)
            ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(place.stores), place.storesKey));
        waitForKeyboard();
        settle();
        ASSERT_EQ(ui->texts().size(), 1) << ui->texts().join(QStringLiteral(" | ")).toStdString();
    }

    // A click through the X server whose press the refusal takes.
    void clickForRefusal(QWidget* w, QPoint at)
    {
        ASSERT_TRUE(clickOnDesktopAndWaitFor(w->mapToGlobal(at), [this] { return !ui->texts().isEmpty(); }))
            << "the click brought no refusal; the keyboard is in " << focusedName().toStdString();
    }

    // Vis, then the entry that opens `entry` (another window than this one).
    void chooseFromVis(const QString& entry)
    {
        QMenu* menu = openMenuOnDesktop(appl->menuBar(), QStringLiteral("&Vis"));
        ASSERT_NE(menu, nullptr) << "the menu Vis did not open";
        clickForRefusal(menu, menu->actionGeometry(appl->menuEntry(entry)).center());
    }

    QPointer<QWidget> window;
    QTableView* grid = nullptr;
    QTabWidget* tabs = nullptr;
};

TEST_P(DatabaseRefusal, EveryLeaveTellsItOnceAndKeepsTheRefusedCell)
{
    const Place& place = kPlaces[std::get<0>(GetParam())];
    const Leave& leave = kLeaves[std::get<1>(GetParam())];
    ASSERT_NO_FATAL_FAILURE(openWindow(place));
    const Rows before = rows(QString::fromUtf8(place.stored));
    const QString told = QString::fromUtf8("\r\n\r\nFelt: %1").arg(QString::fromUtf8(place.field));

    ASSERT_NO_FATAL_FAILURE(typeRefused(place));
    ASSERT_TRUE(ui->texts().first().contains(told)) << ui->texts().first().toStdString();
    const QString refusal = ui->texts().first();
    ASSERT_TRUE(waitForEvent([this] { return grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()); }))
        << "the keyboard is in " << focusedName().toStdString();

    const int tab = tabs->currentIndex();
    const qsizetype windows = appl->mdiArea()->subWindowList().size();
    ui->clear();
    ui->setNextAnswer(Answer::Ok);
    if (leave.keys) {
        ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(leave.keys), leave.pressed)) << "the keys never came";
    } else if (leave.onTab) {
        clickForRefusal(tabs->tabBar(), tabs->tabBar()->tabRect(tab + 1).center());
    } else {
        chooseFromVis(window->objectName() == QStringLiteral("Indskud") ? QStringLiteral("Mesterskaber")
                                                                        : QStringLiteral("Indskud"));
    }
    waitForKeyboard();
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(ui->texts(), QStringList{refusal}) << "told once";
    EXPECT_EQ(activeChild(), window.data()) << "the window stays in front";
    EXPECT_EQ(appl->mdiArea()->subWindowList().size(), windows) << "no other window opened";
    EXPECT_EQ(tabs->currentIndex(), tab) << "the tab stays";
    EXPECT_TRUE(grid->isVisible()) << "the tab's own page is shown";
    EXPECT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard is in the refused grid, not in " << focusedName().toStdString();
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(place.row, place.column)) << "on the refused cell";

    // The keys typed next mend the refused value where it was typed.
    ui->clear();
    ui->setShowOnScreen({});
    typeKeys(QString::fromLatin1(place.mend));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(place.stores), place.storesKey));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_NE(before, place.mended);
    EXPECT_EQ(rows(QString::fromUtf8(place.stored)), place.mended);
}

// The refused prize line, left by another tab, the program's end and the close box: each tells
// it once and the window stays. The person's Esc in the refused grid then drops the typed line,
// and the close box closes the window, the line as it was stored.
class RefusedRowUndone : public DatabaseRefusal {};

TEST_F(RefusedRowUndone, TheCloseBoxClosesTheWindowAfterEscInTheRefusedGrid)
{
    const Place& place = kPlaces[0];
    ASSERT_NO_FATAL_FAILURE(openWindow(place));
    const Rows before = rows(QString::fromUtf8(place.stored));
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(typeRefused(place));
    const QString refusal = ui->texts().first();

    enum class Way { Tab, ProgramsEnd, CloseBox };
    for (const Way way : {Way::Tab, Way::ProgramsEnd, Way::CloseBox}) {
        SCOPED_TRACE(int(way));
        ui->clear();
        ui->setNextAnswer(Answer::Ok);
        if (way == Way::Tab) {
            clickForRefusal(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->currentIndex() + 1).center());
        } else if (way == Way::ProgramsEnd) {
            EXPECT_FALSE(appl->close());
        } else {
            waitForFramesToSettle();
            ASSERT_TRUE(clickOnDesktopAndWait(frame, person::closeBox(window))) << "the click never came";
        }
        waitForKeyboard();
        settle();
        ASSERT_FALSE(window.isNull()) << "the refused line was dropped unasked";
        EXPECT_EQ(ui->texts(), QStringList{refusal}) << "told once";
    }

    // Esc as long as the grid holds the typed cell or line: the cell's, then the line's.
    ui->clear();
    auto* typedInto = qobject_cast<forms::DataGrid*>(grid);
    ASSERT_NE(typedInto, nullptr);
    for (int press = 0; press < 2 && (typedInto->editActive() || typedInto->dataChanged()); ++press) {
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Escape"), Qt::Key_Escape));
        ASSERT_FALSE(window.isNull());
    }
    EXPECT_FALSE(typedInto->editActive() || typedInto->dataChanged()) << "Esc dropped the typed line";

    waitForFramesToSettle();
    ASSERT_TRUE(clickOnDesktopAndWait(frame, person::closeBox(window))) << "the click never came";
    settle();
    EXPECT_TRUE(window.isNull()) << "the window stays; told: " << ui->texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_EQ(rows(QString::fromUtf8(place.stored)), before) << "the refused line is not stored";
}

// Every place with every leave that leaves its grid from the refused cell.
std::vector<std::tuple<int, int>> placesAndLeaves()
{
    std::vector<std::tuple<int, int>> all;
    for (int p = 0; p < int(std::size(kPlaces)); ++p)
        for (int l = 0; l < int(std::size(kLeaves)); ++l)
            if (!kLeaves[l].fromFirstCell || (kPlaces[p].row == 0 && kPlaces[p].column == 0))
                all.emplace_back(p, l);
    return all;
}

INSTANTIATE_TEST_SUITE_P(EachPlaceAndLeave, DatabaseRefusal, ::testing::ValuesIn(placesAndLeaves()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kPlaces[std::get<0>(info.param)].name)
                                 + kLeaves[std::get<1>(info.param)].name;
                         });

} // namespace
} // namespace pv::test
