// Where the keyboard is after each thing a person does: a window brought forward takes it, a new
// record opens with it in its first box, Alt with a letter never types, and a refused "Luk" hands
// it back to the box to mend.
#include "core/session.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/waits.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

class Keyboard : public WholeProgram {
protected:
    Keyboard()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // Three lofts, a station, and three races of week 20 (the first released on Saturday).
    void club()
    {
        smallClub(3);
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #14:00:00#)");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '82 - Privat', 'Privat', '001')");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '83 - Privat', 'Privat', '001')");
    }

    // A key as a person presses it, to whatever has the keyboard, and what it set going.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        person::key(key, modifiers);
        QApplication::processEvents();
    }

    void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The club's first race opened by keys (Ctrl+K, Down, Enter), on its first tab: its tab row.
    QTabWidget* openFirstRaceByKeys()
    {
        start();
        club();
        press(Qt::Key_K, Qt::ControlModifier);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QWidget* race = activeChild();
        EXPECT_TRUE(race && race->objectName() == QStringLiteral("KapflyvningerDialog"));
        if (!race || race->objectName() != QStringLiteral("KapflyvningerDialog"))
            return nullptr;
        auto* tabs = person::find<QTabWidget>(race, QStringLiteral("SSTab1"));
        EXPECT_TRUE(tabs && tabs->currentIndex() == 0);
        return tabs && tabs->currentIndex() == 0 ? tabs : nullptr;
    }
};

// Vis > Slag or Kapflyvninger by its shortcut while the list is open behind another window: the
// list comes forward with the keyboard, so Down moves its current row and Enter opens that row's
// record, with no click in between.
struct Brought {
    Qt::Key shortcut;
    const char* list;
    const char* opened; // the caption of the record Enter opens after one Down
};

class ListBroughtForward : public Keyboard, public ::testing::WithParamInterface<Brought> {};

TEST_P(ListBroughtForward, TakesTheKeyboard)
{
    const Brought& c = GetParam();
    start();
    club();
    press(c.shortcut, Qt::ControlModifier);
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->objectName(), QString::fromLatin1(c.list));
    press(Qt::Key_I, Qt::ControlModifier); // the stakes window, in front of it
    ASSERT_NE(activeChild(), list);

    press(c.shortcut, Qt::ControlModifier);
    ASSERT_EQ(activeChild(), list);
    EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget())) << focusedName().toStdString();
    auto* grid = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->currentIndex().row(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    press(Qt::Key_Return);
    QWidget* record = activeChild();
    ASSERT_NE(record, list) << "Enter opened nothing";
    EXPECT_EQ(record->windowTitle(), QString::fromUtf8(c.opened));
}

INSTANTIATE_TEST_SUITE_P(Shortcut, ListBroughtForward,
                         ::testing::Values(Brought{Qt::Key_S, "SlagList", "Slag 2 (Karl Jensen)"},
                                           Brought{Qt::Key_K, "KapflyvningerList", "Uge 20 - 82 - Privat - 001 Bad Oldesloe"}));

// "Ny" in the loft list and the championship list: the new record opens with the cursor in its
// first box and its text selected, so what the person types replaces it.
struct NewRecord {
    char menuLetter;
    const char* firstBox;
    const char* typed;
};

class NewRecordOpens : public Keyboard, public ::testing::WithParamInterface<NewRecord> {};

TEST_P(NewRecordOpens, WithTypingInItsFirstBox)
{
    const NewRecord& c = GetParam();
    start();
    club();
    person::menu(appl.get(), 'v', c.menuLetter);
    QApplication::processEvents();
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    person::click(person::find(list, QStringLiteral("cmdNew")));
    QWidget* record = activeChild();
    ASSERT_NE(record, list) << "no record opened";
    auto* box = person::find<QLineEdit>(record, QString::fromLatin1(c.firstBox));
    ASSERT_NE(box, nullptr);
    // The window settles as it opens, before a person's first key.
    EXPECT_TRUE(waitForEvent([box] { return QApplication::focusWidget() == box; })) << focusedName().toStdString();
    typeKeys(QString::fromLatin1(c.typed));
    EXPECT_EQ(box->text(), QString::fromLatin1(c.typed)) << "typed over what the box held";
}

INSTANTIATE_TEST_SUITE_P(List, NewRecordOpens,
                         ::testing::Values(NewRecord{'s', "Kodenr", "7"}, NewRecord{'m', "Text1", "KM"}));

// Alt with a letter that no control of the window carries types nothing: the race window's "Luk"
// has no letter, so Alt+L in its empty release date leaves the date empty, and "Luk" then closes
// the window without a word.
TEST_F(Keyboard, AltWithALetterNoControlCarriesTypesNothing)
{
    start();
    club();
    exec("UPDATE Kapflyvninger SET SlipDato = Null, SlipTid = Null");
    person::menu(appl.get(), 'v', 'k');
    QApplication::processEvents();
    person::click(person::find(activeChild(), QStringLiteral("cmdEdit")));
    QApplication::processEvents();
    QPointer<QWidget> race = activeChild();
    ASSERT_EQ(race->objectName(), QStringLiteral("KapflyvningerDialog"));
    auto* date = person::find<QLineEdit>(race, QStringLiteral("Slipdato"));
    ASSERT_EQ(QApplication::focusWidget(), date);
    ASSERT_EQ(date->text(), QString());
    for (Qt::Key letter : {Qt::Key_L, Qt::Key_Q, Qt::Key_5})
        press(letter, Qt::AltModifier);
    EXPECT_EQ(date->text(), QString());
    person::click(person::find(race, QStringLiteral("Command1")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_TRUE(race.isNull()) << "\"Luk\" closed the race window";
}

// A button pressed by its Alt+letter acts before the next key is read: the race list's "&Slet" asks
// its question at once, so a Space typed right after Alt+S comes after the question (Qt's own
// press came 100 ms later, with the keyboard on the button, where the Space pressed it again: two
// questions), and the question comes once.
TEST_F(Keyboard, AButtonPressedByItsLetterActsBeforeTheNextKey)
{
    start();
    club();
    press(Qt::Key_K, Qt::ControlModifier);
    QWidget* list = activeChild();
    ASSERT_TRUE(list && list->objectName() == QStringLiteral("KapflyvningerList"));
    struct SpaceSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space)
                seen = true;
            return false;
        }
    } space;
    qApp->installEventFilter(&space);
    QList<bool> spaceBeforeQuestion;
    ui->setNextAnswer(Answer::No);
    ui->setShowOnScreen([&space, &spaceBeforeQuestion](const ScriptedInteraction::Call& call) {
        spaceBeforeQuestion << space.seen;
        onScreenQuestion()(call);
    });
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+s"), QStringLiteral("space")}), 0);
    ASSERT_TRUE(waitForEvent([&] { return !spaceBeforeQuestion.isEmpty(); })) << "no question came";
    waitForKeyboard();
    settle();
    qApp->removeEventFilter(&space);
    EXPECT_EQ(spaceBeforeQuestion, QList<bool>{false}) << "the Space came before the button acted";
    EXPECT_EQ(ui->texts(), QStringList{QString::fromUtf8("Ønsker du at slette posten?")});
    EXPECT_EQ(rows("SELECT Count(*) FROM Kapflyvninger"), Rows{{"3"}}) << "\"Nej\" deleted nothing";
}

// The stakes window's "Luk" refused for a supplement that is no amount: the message, and the
// keyboard back in that box with its text selected, so the amount typed next replaces it and "Luk"
// closes.
TEST_F(Keyboard, ARefusedLukInTheStakesWindowHandsTheKeyboardBackToTheBox)
{
    start();
    club();
    person::menu(appl.get(), 'v', 'i');
    QApplication::processEvents();
    QPointer<QWidget> stakes = activeChild();
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    person::showTab(stakes, QString::fromUtf8("Tillæg"));
    auto* supplement = person::find<QLineEdit>(stakes, QStringLiteral("Text5"));
    person::type(supplement, QStringLiteral("abc"));
    ui->setNextAnswer(Answer::Ok);
    person::click(person::find(stakes, QStringLiteral("Command1")));
    settle();
    ASSERT_FALSE(stakes.isNull()) << "the refused Luk closed nothing";
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Fejl ved konvertering af datatype.")});
    waitForKeyboard(); // back from the question, as the person sees it
    EXPECT_EQ(QApplication::focusWidget(), supplement) << focusedName().toStdString();
    EXPECT_EQ(supplement->selectedText(), QStringLiteral("abc"));
    ui->clear();

    typeKeys(QStringLiteral("25"));
    EXPECT_EQ(supplement->text(), QStringLiteral("25"));
    person::click(person::find(stakes, QStringLiteral("Command1")));
    settle();
    EXPECT_EQ(ui->texts(), QStringList());
    EXPECT_TRUE(stakes.isNull());
}

// In a grid Ctrl+End and Ctrl+Home go to the last and the first row, in the column the person is in;
// End alone stays in the row. Each key comes through the X server.
TEST_F(Keyboard, CtrlEndAndCtrlHomeGoToTheLastAndFirstRowOfAGrid)
{
    start();
    club();
    press(Qt::Key_S, Qt::ControlModifier);
    QWidget* list = activeChild();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->objectName(), QStringLiteral("SlagList"));
    auto* grid = person::find<QTableView>(list, QStringLiteral("DBGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    press(Qt::Key_Right);
    const int column = grid->currentIndex().column();
    ASSERT_GT(column, 0);
    const struct {
        const char* keys;
        Qt::Key key;
        int row;
        int column; // -1: the column the person was in
    } steps[] = {{"ctrl+End", Qt::Key_End, 2, -1}, {"ctrl+Home", Qt::Key_Home, 0, -1},
                 {"End", Qt::Key_End, 0, grid->model()->columnCount() - 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(pressOnDesktopAndWait(QString::fromLatin1(step.keys), step.key));
        EXPECT_EQ(grid->currentIndex().row(), step.row);
        EXPECT_EQ(grid->currentIndex().column(), step.column < 0 ? column : step.column);
    }
}

// Ctrl+PgDn and Ctrl+PgUp in the race window go to the next and the previous tab, round the row,
// and the tab's own checks run as for a click: a
// race without a release date keeps its clocks tab shut, saying why, back on the first tab in the
// date box. Each key comes through the X server.
TEST_F(Keyboard, CtrlPgDnAndCtrlPgUpChangeTheTabThroughItsChecks)
{
    QTabWidget* tabs = openFirstRaceByKeys();
    ASSERT_NE(tabs, nullptr);

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    ASSERT_EQ(tabs->currentIndex(), 1);
    ui->setNextAnswer(Answer::Ok);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Der er ikke angivet slipdato.")});
    EXPECT_EQ(tabs->currentIndex(), 0);
    waitForKeyboard();
    EXPECT_EQ(focusedName(), QStringLiteral("Slipdato"));
    ui->clear();

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Prior"), Qt::Key_PageUp));
    EXPECT_EQ(tabs->currentIndex(), tabs->count() - 1);
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(ui->texts(), QStringList());
}

// A tab reached by Ctrl+PgDn or Ctrl+PgUp takes the keyboard where its own opening puts it,
// whatever had it before: from "Luk" too, the loft box of the race's entries has it with its text
// selected, so a loft number typed goes there and no Enter closes the race. The same in the stakes
// window. Each tab key comes through the X server.
TEST_F(Keyboard, ATabKeyTakesTheKeyboardIntoTheTabFromLuk)
{
    QTabWidget* tabs = openFirstRaceByKeys();
    ASSERT_NE(tabs, nullptr);
    QPointer<QWidget> race = activeChild();
    for (int presses = 0; presses < 40 && focusedName() != QStringLiteral("Command1"); ++presses)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusedName(), QStringLiteral("Command1"));

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(focusedName(), QStringLiteral("DBCombo1"));
    auto* loftBox = person::find<QComboBox>(race, QStringLiteral("DBCombo1"));
    ASSERT_FALSE(loftBox->currentText().isEmpty());
    EXPECT_EQ(loftBox->lineEdit()->selectedText(), loftBox->currentText());
    EXPECT_EQ(ui->texts(), QStringList());

    // The stakes window from its "Luk", reached by Shift+Tab, to the prize templates and back.
    press(Qt::Key_I, Qt::ControlModifier);
    QPointer<QWidget> stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    for (int presses = 0; presses < 40 && focusedName() != QStringLiteral("Command1"); ++presses)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focusedName(), QStringLiteral("Command1"));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    EXPECT_EQ(person::find<QTabWidget>(stakes, QStringLiteral("tabs"))->currentIndex(), 1);
    EXPECT_EQ(focusedName(), QStringLiteral("DBGrid2"));
    EXPECT_EQ(ui->texts(), QStringList());
}

// A tab entered again by Ctrl+PgDn or Ctrl+PgUp from outside its page ("Luk") gives the keyboard
// back to the control last used on it, not to its first control: the stakes window's prize
// templates, entered twice, its second grid used in between. Each tab key comes through the X
// server.
TEST_F(Keyboard, ATabEnteredAgainTakesTheKeyboardToTheControlLastUsedThere)
{
    start();
    club();
    press(Qt::Key_I, Qt::ControlModifier);
    QPointer<QWidget> stakes = activeChild();
    ASSERT_NE(stakes, nullptr);
    ASSERT_EQ(stakes->objectName(), QStringLiteral("Indskud"));
    auto* tabs = person::find<QTabWidget>(stakes, QStringLiteral("tabs"));
    const auto toLuk = [&] {
        for (int presses = 0; presses < 40 && focusedName() != QStringLiteral("Command1"); ++presses)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(focusedName(), QStringLiteral("Command1"));
    };

    ASSERT_NO_FATAL_FAILURE(toLuk());
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    ASSERT_EQ(tabs->currentIndex(), 1);
    ASSERT_EQ(focusedName(), QStringLiteral("DBGrid2")) << "first entered, the tab's first control";
    // A click on a cell other than the grid's current one (the current one opens its editor).
    auto* second = person::find<QTableView>(stakes, QStringLiteral("DBGrid1"));
    int column = second->currentIndex().isValid() ? second->currentIndex().column() + 1 : 0;
    while (column < second->model()->columnCount() && second->isColumnHidden(column))
        ++column;
    ASSERT_LT(column, second->model()->columnCount());
    person::clickCell(second, 0, column);
    ASSERT_EQ(focusedName(), QStringLiteral("DBGrid1"));

    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Prior"), Qt::Key_PageUp));
    ASSERT_EQ(tabs->currentIndex(), 0);
    ASSERT_NO_FATAL_FAILURE(toLuk());
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(focusedName(), QStringLiteral("DBGrid1")) << "entered again, the control last used there";
    EXPECT_EQ(ui->texts(), QStringList());
}

}  // namespace
}  // namespace pv::test

namespace pv::test {
namespace {

// The print form's tab "Mesterskaber/Statistik" holds a row of tabs of its own. Its "Statistik"
// page used last, the keyboard taken to the outer row of tabs by Tab, "Diplomer" clicked there
// and the outer tab left and clicked again from a control of another page: the keyboard lands on
// the page shown, not on the control last used on "Statistik", now out of view. Clicks through
// the X server.
TEST_F(Keyboard, AnInnerTabChangedWhileTheKeyboardWasOutsideTakesItOnReturn)
{
    start();
    club();
    person::menu(appl.get(), 'f', 'u');
    QPointer<QWidget> form = activeChild();
    ASSERT_TRUE(form && form->objectName() == QStringLiteral("Udskrift"));
    auto* outer = person::find<QTabWidget>(form, QStringLiteral("MainTab"));
    auto* inner = person::find<QTabWidget>(form, QStringLiteral("AndreTab"));
    ASSERT_TRUE(outer && inner);
    const auto clickTab = [](QTabWidget* tabs, const QString& caption) {
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                index = i;
        ASSERT_GE(index, 0) << caption.toStdString();
        ASSERT_TRUE(clickOnDesktopAndWait(tabs->tabBar(), tabs->tabBar()->tabRect(index).center()));
        ASSERT_EQ(tabs->currentIndex(), index) << caption.toStdString();
    };
    const auto keyboardOnPage = [](QWidget* page) {
        QWidget* focus = QApplication::focusWidget();
        return focus && page->isAncestorOf(focus);
    };

    ASSERT_NO_FATAL_FAILURE(clickTab(outer, QStringLiteral("Mesterskaber/Statistik")));
    ASSERT_NO_FATAL_FAILURE(clickTab(inner, QStringLiteral("Statistik")));
    QWidget* statistics = inner->currentWidget();
    auto* report = person::find(statistics, QStringLiteral("radAntDuer"));
    ASSERT_TRUE(report && clickOnDesktopAndWait(report, report->rect().center()));
    ASSERT_TRUE(keyboardOnPage(statistics)) << focusedName().toStdString();
    for (int presses = 0; presses < 40 && QApplication::focusWidget() != outer->tabBar(); ++presses)
        ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    ASSERT_EQ(QApplication::focusWidget(), outer->tabBar()) << focusedName().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickTab(inner, QStringLiteral("Diplomer")));
    QWidget* diplomas = inner->currentWidget();

    ASSERT_NO_FATAL_FAILURE(clickTab(outer, QStringLiteral("Slag")));
    ASSERT_TRUE(pressOnDesktopAndWait(QStringLiteral("Tab"), Qt::Key_Tab));
    ASSERT_TRUE(keyboardOnPage(outer->currentWidget())) << focusedName().toStdString();
    ASSERT_NO_FATAL_FAILURE(clickTab(outer, QStringLiteral("Mesterskaber/Statistik")));
    EXPECT_FALSE(keyboardOnPage(statistics)) << focusedName().toStdString() << " lies on a page out of view";
    EXPECT_TRUE(keyboardOnPage(diplomas) || QApplication::focusWidget() == inner->tabBar()) << focusedName().toStdString();
    EXPECT_EQ(ui->texts(), QStringList());
}

}  // namespace
}  // namespace pv::test
