// A refused leave keeps the refusing window in front: an arrival typed short in the race window is
// refused by every way a person leaves it (the window keys, a click on another window, the close
// box, a click on another tab, a menu entry or key that opens another window), and the race window
// stays the active one on its tab with the keyboard in the refused cell, where the next keys mend
// it; nothing else opens. Keys and clicks come through the X server, as a person's do.
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

const char* const kShortArrival = "Indtast udvist tid på formen TTMMSS";

class RefusedLeave : public WholeProgram {
protected:
    RefusedLeave()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // The questions the windows' unloading brings read nothing of this fixture.
    ~RefusedLeave() override { ui->setShowOnScreen(onScreenQuestion()); }

    // This week's race released at 08:00, loft 1's clock 01 set the evening before and two of its
    // pigeons entered on it; the race opened from the race list on "Hjemk. og plac." for loft 001.
    void openArrivals()
    {
        start();
        smallClub(1);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#)");
        exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], [Kontrol tid], "
             "Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES ('Jens Hansen', '01', 20, #2026-05-15#, #20:00:00#, "
             "#2026-05-17#, #20:00:00#, #20:00:00#, True, 0)");
        for (int n = 1; n <= 2; ++n)
            exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, [Ur nr], Døgn) "
                                   "SELECT '217-26-000%1', RecordCounter, 20, 'Jens Hansen', %1, '01', 1 FROM Kapflyvninger")
                     .arg(n));
        person::menu(appl.get(), 'v', 'k');
        QApplication::processEvents();
        list = activeChild();
        ASSERT_FALSE(list.isNull());
        person::click(person::find(list, QStringLiteral("cmdEdit")));
        race = activeChild();
        ASSERT_FALSE(race.isNull());
        ASSERT_NE(race, list);
        person::showTab(race, QStringLiteral("Hjemk. og plac."));
        person::type(person::find(race, QStringLiteral("DB_Slag")), QStringLiteral("001"));
        grid = person::find<QTableView>(race, QStringLiteral("DBGrid3"));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->model()->rowCount(), 2);
    }

    // The refused cell's open editor, or nullptr.
    QLineEdit* openCell() const
    {
        for (QLineEdit* editor : grid->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    Rows arrivals() { return rows(QStringLiteral("SELECT Lnr, Format(HjemKomst, 'hh:nn:ss') FROM Deltagere ORDER BY Lnr")); }

    QList<QWidget*> inFrontWhenAsked; // the active child window as each question came
    QPointer<QWidget> list; // the race list, which opened the race
    QPointer<QWidget> race;
    QTableView* grid = nullptr;
    static constexpr int hjemkomst = 9;
};

// The ways a person leaves the race window.
enum class Click { None, OnTheList, OnTheCloseBox, OnAnotherTab, OnVisIndskud };
struct Leave {
    const char* name;
    const char* keys;        // pressed through the X server, or nullptr for a click
    Qt::Key pressed;         // the key the program hears
    Click click;
};

const Leave kLeaves[] = {
    {"CtrlTab", "ctrl+Tab", Qt::Key_Tab, Click::None},
    {"CtrlF6", "ctrl+F6", Qt::Key_F6, Click::None},
    {"CtrlShiftF6", "ctrl+shift+F6", Qt::Key_F6, Click::None},
    {"CtrlF4", "ctrl+F4", Qt::Key_F4, Click::None},
    {"CtrlPgUp", "ctrl+Prior", Qt::Key_PageUp, Click::None},
    {"CtrlS", "ctrl+s", Qt::Key_S, Click::None},
    {"CtrlI", "ctrl+i", Qt::Key_I, Click::None},
    {"ClickOnTheList", nullptr, Qt::Key_unknown, Click::OnTheList},
    {"CloseBox", nullptr, Qt::Key_unknown, Click::OnTheCloseBox},
    {"ClickOnAnotherTab", nullptr, Qt::Key_unknown, Click::OnAnotherTab},
    {"VisIndskud", nullptr, Qt::Key_unknown, Click::OnVisIndskud},
};

class EachLeave : public RefusedLeave, public ::testing::WithParamInterface<int> {};

// "1102" is refused as the window is left, told once; the race window stays in front with the
// keyboard in the cell, and twice ("again" after a refusal) the same. The keys typed next go on in
// the cell: "30" makes it whole and stores the arrival.
TEST_P(EachLeave, KeepsTheRaceWindowInFrontWithTheKeyboardInTheRefusedCell)
{
    const Leave& leave = kLeaves[GetParam()];
    openArrivals();
    ASSERT_FALSE(HasFatalFailure());
    const Rows before = arrivals();
    person::clickCell(grid, 0, hjemkomst);
    typeKeys(QStringLiteral("1102"));
    auto* raceFrame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
    auto* tabs = person::find<QTabWidget>(race, QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    const int arrivalsTab = tabs->currentIndex();
    const qsizetype windows = appl->mdiArea()->subWindowList().size();
    // A click whose refusal's message box takes its release; a release handled without one is told
    // at once.
    const auto clickAt = [this](QWidget* w, QPoint at) {
        ASSERT_TRUE(clickOnDesktopAndWaitFor(w->mapToGlobal(at), [this] { return !ui->texts().isEmpty(); }))
            << "the click brought no refusal; the keyboard is in " << focusedName().toStdString();
    };
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ui->clear();
        ui->setNextAnswer(Answer::Ok);
        if (leave.keys) {
            ASSERT_TRUE(pressOnDesktopAndWait(QString::fromUtf8(leave.keys), leave.pressed)) << "the keys never came";
        } else if (leave.click == Click::OnTheCloseBox) {
            waitForFramesToSettle();
            ASSERT_TRUE(clickOnDesktopAndWait(raceFrame, person::closeBox(race))) << "the click never came";
        } else if (leave.click == Click::OnAnotherTab) {
            // The tab before, then the tab after.
            clickAt(tabs->tabBar(), tabs->tabBar()->tabRect(arrivalsTab + (attempt == 1 ? -1 : 1)).center());
        } else if (leave.click == Click::OnVisIndskud) {
            QMenu* menu = openMenuOnDesktop(appl->menuBar(), QStringLiteral("&Vis"));
            ASSERT_NE(menu, nullptr) << "the menu Vis did not open";
            clickAt(menu, menu->actionGeometry(appl->menuEntry(QStringLiteral("Indskud"))).center());
        } else {
            auto* races = person::find<QTableView>(list, QStringLiteral("DBGrid"));
            ASSERT_NE(races, nullptr);
            // The race window moved down, clear of the list's first rows.
            const int gridTop = races->viewport()->mapTo(appl->mdiArea()->viewport(), QPoint(0, 0)).y();
            raceFrame->move(raceFrame->x(), gridTop + 2 * races->verticalHeader()->defaultSectionSize() + 4);
            settle();
            const QRect visible = races->viewport()->visibleRegion().boundingRect();
            ASSERT_FALSE(visible.isEmpty()) << "the race list is hidden behind the race window";
            // Its release goes while the refusal's message box is up, lost to the window.
            ASSERT_TRUE(clickOnDesktopAndWaitFor(races->viewport()->mapToGlobal(visible.center()),
                                                 [this] { return !ui->texts().isEmpty(); }))
                << "the click went to the race list without a refusal; the keyboard is in "
                << focusedName().toStdString();
        }
        waitForKeyboard();
        settle();
        ASSERT_FALSE(race.isNull()) << "the refusal closed the race window";
        EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8(kShortArrival)});
        EXPECT_EQ(appl->mdiArea()->activeSubWindow(), raceFrame) << "the race window is in front";
        EXPECT_EQ(tabs->currentIndex(), arrivalsTab) << "the race window stays on the refused cell's tab";
        EXPECT_EQ(appl->mdiArea()->subWindowList().size(), windows) << "no other window opened";
        QLineEdit* cell = openCell();
        ASSERT_NE(cell, nullptr) << "the refused cell is open";
        EXPECT_EQ(cell->text(), QStringLiteral("1102"));
        EXPECT_EQ(QApplication::focusWidget(), cell) << "the keyboard is in the refused cell, not in " << focusedName().toStdString();
    }
    ui->clear();
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("3"), Qt::Key_3));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("0"), Qt::Key_0));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    Rows stored = before;
    stored[0][1] = QStringLiteral("11:02:30");
    EXPECT_EQ(arrivals(), stored) << "the mended arrival is stored";

    // One click on the close box now closes the window.
    waitForFramesToSettle();
    ASSERT_TRUE(clickOnDesktopAndWait(raceFrame, person::closeBox(race))) << "the click never came";
    settle();
    EXPECT_TRUE(race.isNull()) << "the first click on the close box closed the race window";
}

INSTANTIATE_TEST_SUITE_P(ByEveryWay, EachLeave, ::testing::Range(0, int(std::size(kLeaves))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kLeaves[info.param].name); });

// Filer > Afslut with the stakes window behind the race list, a DM mark in it not stored: its close
// asks whether to store the marks, and it comes forward before it asks, so the person sees what is
// asked about. "Annuller" ends nothing, and the stakes window stays in front.
TEST_F(RefusedLeave, AfslutBringsTheAskingWindowForwardBeforeItAsks)
{
    start();
    smallClub(2);
    exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station) VALUES (21, '91', 'Qvn', 'L', '001')");
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QPointer<QWidget> stakes = activeChild();
    ASSERT_FALSE(stakes.isNull());
    person::showTab(stakes, QStringLiteral("DM"));
    person::type(person::find(stakes, QStringLiteral("dbcboDMSlag")), QStringLiteral("01"));
    auto* mark = person::find<QCheckBox>(stakes, QStringLiteral("DMmark(0)"));
    ASSERT_NE(mark, nullptr);
    QTest::mouseClick(mark, Qt::LeftButton, {}, QPoint(mark->height() / 2, mark->height() / 2)); // on its square
    ASSERT_TRUE(mark->isChecked());
    person::menu(appl.get(), 'v', 'k');
    QApplication::processEvents();
    list = activeChild();
    ASSERT_TRUE(list && list != stakes) << "the race list is in front";
    ASSERT_EQ(ui->texts(), QStringList());

    ui->setShowOnScreen([this](const ScriptedInteraction::Call& call) {
        inFrontWhenAsked << activeChild();
        onScreenQuestion()(call);
    });
    ui->setNextAnswer(Answer::Cancel);
    ASSERT_TRUE(pressOnDesktop(QStringLiteral("alt+f")));
    ASSERT_TRUE(waitForEvent([] { return QApplication::activePopupWidget() != nullptr; })) << "the menu Filer did not open";
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("a"), Qt::Key_A));
    waitForKeyboard();
    settle();
    EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("DM-markeringer for slag 01 - Jens Hansen er ikke gemt. Ønsker du at "
                                                         "gemme markeringerne?")});
    ASSERT_FALSE(stakes.isNull() || list.isNull()) << "the end closed no window";
    EXPECT_TRUE(appl->isVisible());
    EXPECT_EQ(inFrontWhenAsked, QList<QWidget*>{stakes.data()}) << "the stakes window was in front as it asked";
    EXPECT_EQ(activeChild(), stakes.data()) << "the stakes window stays in front";
    EXPECT_TRUE(mark->isChecked()) << "the DM mark stays";

    // "Nej" then lets the program end.
    ui->clear();
    ui->setNextAnswer(Answer::No);
    EXPECT_TRUE(appl->close());
    settle();
    EXPECT_TRUE(stakes.isNull() && list.isNull());
}

} // namespace
} // namespace pv::test
