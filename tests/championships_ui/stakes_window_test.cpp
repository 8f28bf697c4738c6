/*
 * Drives the stakes window through its widgets, inside a real main window and against a club
 * database, then checks the screen by object name and the stored rows by SQL. The base fixture
 * fills the session, the window registry and a scripted answerer; tests call open() before
 * reaching for any widget, since the lookups go through the window it stores. Answers are queued
 * before the click or close that asks, and are taken in that order. A second fixture adds lofts, a
 * station and long races for the DM tab. Rows a window must read as it opens are inserted before
 * open().
 */
#include "championships/ui/Indskud.h"
#include "championships/ui/install.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "tests/championships/championship_club.h"
#include "tests/championships_ui/main_window.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace pv::champs {
namespace {

// Table, column and caption texts hold Danish letters, so literals are decoded as UTF-8 rather
// than through a Latin-1 constructor, which would turn "præmier" into other characters and miss
// the row or label looked for.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Base fixture: one main window, one database and one script of answers per test. The helpers
// report a missing widget or window as a test failure, but a helper's ASSERT returns from that
// helper alone, so the test body runs on after it.
class StakesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first: the database is put into the session afterwards, and the window code reads
        // it from there.
        resetSession();
        session().Db = club.db;
        // The settings live in one row of Markering, which the tests change with UPDATE. An UPDATE
        // on an empty table would change nothing and still succeed, so a row is made when there is
        // none.
        if (club.count(u("SELECT * FROM Markering")) == 0)
            club.exec(u("INSERT INTO Markering (Id) VALUES (1)"));
        // Two rows are needed, one per registry option. Tests for other contents delete these rows
        // and insert their own before open().
        if (club.count(u("SELECT * FROM Indskud")) == 0)
            for (const char* regi : {"Qvn", "Sektion"})
                club.exec(u("INSERT INTO Indskud (Regi) VALUES (?)"), {Variant(u(regi))});
        // Puts the window openers into this fixture's own registry, through which open() and
        // leaveAndComeBack() show their windows. It has to come before the first showList().
        install(windows);
        test::showQuestionsOnScreen(script);
        appl = test::showMainWindow();
    }
    void TearDown() override
    {
        // Answers a test queued but never used are dropped, or they would be taken before the "No"
        // given below.
        script.clear();
        for (QWidget* w : forms::loadedForms()) {
            // Unsaved marks would ask; leave them unsaved.
            script.setNextAnswer(Answer::No);
            // EXPECT rather than ASSERT, so that a window refusing to go still lets the rest of
            // the teardown run. A "No" is queued for each form even if it asks nothing; the second
            // clear() takes away what is left over.
            EXPECT_TRUE(forms::unloadForm(w));
        }
        QApplication::processEvents();
        // Qt does not run deleteLater() from a plain processEvents() outside an event loop, so
        // those deletions are sent here by hand. They have to run while the main window and the
        // session's database are still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The main window goes before the session loses its database, so nothing in its
        // destruction meets an empty one.
        appl.reset();
        script.clear();
        session().Db = dao::Database();
        resetSession();
    }

    // Opens the stakes window, the active child of the main window with the keyboard in it.
    Indskud* open()
    {
        // The cast gives null when the registry returns nothing or a window of another type.
        // EXPECT is used here because ASSERT needs a function returning void; a test that cannot
        // go on without the window asserts on the returned pointer.
        window = dynamic_cast<Indskud*>(windows.showList(kinds::Indskud));
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(test::waitForActiveChild(*appl, window)) << "the stakes window is the active child, with the keyboard";
        }
        return window;
    }
    // Ctrl+F6, the main window's key to the next child window; it becomes the active child.
    void nextChild(QWidget* expected)
    {
        // The key is sent to the widget with focus, and focusWidget() is null until the
        // application has the keyboard, so the wait comes first.
        test::waitForKeyboard();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
        ASSERT_TRUE(test::waitForActiveChild(*appl, expected)) << "Ctrl+F6 went to the other child window";
    }
    // The person goes to a second child window (the championship list), lets `meanwhile` happen,
    // and comes back to the stakes window by Ctrl+F6: the stakes window is activated again.
    void leaveAndComeBack(const std::function<void()>& meanwhile = {})
    {
        // The stakes window loses its activation when the list opens. With these two child
        // windows, Ctrl+F6 from the list can only lead back to the stakes window.
        auto* other = dynamic_cast<QWidget*>(windows.showList(kinds::MesterskaberList));
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(test::waitForActiveChild(*appl, other)) << "the championship list is the active child";
        // Calling an empty std::function throws, and the default argument is empty. The callback
        // runs while the other window is active, so its changes are there for the stakes window to
        // find on its return.
        if (meanwhile)
            meanwhile();
        nextChild(window);
    }
    // Searches the whole widget tree of the open window by object name and type. A wrong name or a
    // wrong type both give null and a failure carrying the name; callers use the result without
    // checking, so open() must have succeeded. Names such as "MestPoint(93)" are plain strings,
    // parentheses included.
    template <typename W>
    W* child(const QString& name) const
    {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(u(name)); }
    // Types into a box and leaves it with Enter, which moves on as Tab does.
    void typeAndLeave(QLineEdit* b, const QString& text)
    {
        // Selecting the whole text makes the typed keys replace it. keyClicks() with an empty
        // string sends no key at all, so emptying the box takes a Delete on the selection instead.
        // Unlike setText(), this goes through the key events and the leaving of the box.
        b->setFocus();
        b->selectAll();
        if (text.isEmpty())
            QTest::keyClick(b, Qt::Key_Delete);
        else
            QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Return);
    }
    // The colour codes of the races whose Beregn is set, one entry per race, so two marked races
    // with the same code appear twice. The sorting lets a test compare the result with a fixed
    // list.
    QStringList marked()
    {
        QStringList out;
        for (dao::Recordset rs = club.db.openRecordset(u("SELECT Farvekode FROM Kapflyvninger WHERE Beregn ORDER BY Farvekode"),
                                                       dao::RecordsetType::Snapshot, dao::dbReadOnly);
             !rs.eof(); rs.moveNext())
            out << rs.value(0).rawText();
        return out;
    }

    // Declared first, so destroyed last: the database outlives the script, the registry and the
    // main window declared after it.
    test::ChampionshipClub club;
    test::ScriptedInteraction script;
    shell::ScopedRegistry windows;
    // The program's main window, with its menus; every window of a test is its child.
    std::unique_ptr<Appl> appl;
    // Not owned here. After a close that deletes the window this pointer dangles, which is why
    // tests that follow the deletion keep a QPointer beside it. open() sets it anew.
    Indskud* window = nullptr;
};

TEST_F(StakesWindow, RegistrySwitchShowsEachRowUnderItsOptionAndStoresTheSectionRow)
{
    // Stored with the section row first.
    club.exec(u("DELETE FROM Indskud"));
    // With "Sektion" stored first, a window that took the rows by position would show 3 under
    // Option1. The 7 expected there proves the row is found by its Regi.
    club.exec(u("INSERT INTO Indskud (Regi, A_Klasse1, KL_Z, KL_R) VALUES ('Sektion', 3, 4, 0)"));
    club.exec(u("INSERT INTO Indskud (Regi, A_Klasse1, KL_Z, KL_R) VALUES ('Qvn', 7, 8, 12)"));
    open();
    EXPECT_EQ(window->windowTitle(), u("Indskud, præmier og markeringer"));
    EXPECT_TRUE(child<QRadioButton>(u("Option1"))->isChecked());
    EXPECT_EQ(box("A_Klasse1")->text(), u("7"));
    EXPECT_EQ(box("KL_R")->text(), u("12"));
    // Under Option1 the stakes can be read but not changed; the same A_Klasse1 box is enabled once
    // Option2 is chosen, and KL_R is then hidden.
    for (const char* name : {"A_Klasse1", "B_Klasse6", "P_Klasse", "E_Klasse", "Slagspil", "KL_Z", "KL_R"})
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    EXPECT_FALSE(child<QWidget>(u("A_frame"))->isEnabled());
    EXPECT_FALSE(box("KL_R")->isHidden());

    child<QRadioButton>(u("Option2"))->click();
    EXPECT_EQ(box("A_Klasse1")->text(), u("3"));
    EXPECT_TRUE(box("A_Klasse1")->isEnabled());
    EXPECT_TRUE(box("KL_R")->isHidden());
    box("A_Klasse1")->setText(u("9"));
    // Choosing "Sektion" again moves nothing: the edit stays.
    child<QRadioButton>(u("Option2"))->click();
    EXPECT_EQ(box("A_Klasse1")->text(), u("9"));
    // Leaving the section row stores it: the 9 set above is found in the "Sektion" row after this
    // click, while the box goes back to 7 and the "Qvn" row keeps its 7. The edit must not land in
    // the row being switched to.
    child<QRadioButton>(u("Option1"))->click();
    EXPECT_EQ(box("A_Klasse1")->text(), u("7"));
    EXPECT_EQ(readStakes(club.db, u("Sektion"))->value(u("A_Klasse1")), u("9"));
    EXPECT_EQ(readStakes(club.db, u("Qvn"))->value(u("A_Klasse1")), u("7"));

    // Showing it again brings the same window forward.
    EXPECT_EQ(windows.showList(kinds::Indskud), window);
}

TEST_F(StakesWindow, CaptionsStandOnTheirBlocksAtAnyWindowSize)
{
    open();
    window->resize(900, 700);
    auto* tabs = window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Looks at the page now shown and skips hidden labels, so the tab must be changed before the
    // call. Two blocks can carry the same caption, hence a list.
    auto captions = [&](const QString& text) {
        QList<QLabel*> out;
        for (QLabel* l : tabs->currentWidget()->findChildren<QLabel*>())
            if (l->text() == text && l->isVisible())
                out << l;
        return out;
    };
    // Positions are compared in window coordinates because the labels and boxes may have different
    // parents, whose own y values cannot be compared.
    auto top = [&](QWidget* w) { return w->mapTo(window, QPoint(0, 0)).y(); };

    tabs->setCurrentIndex(5); // "Max.point"
    // Lets the layout of the page just shown run; positions read before that could be stale.
    QApplication::processEvents();
    const QList<QLabel*> maxPoint = captions(u("Max. point"));
    ASSERT_EQ(maxPoint.size(), 2);
    EXPECT_EQ(top(maxPoint[0]), top(maxPoint[1])) << "both blocks' captions on one line";
    // The limit follows the font: with a caption 16 pixels high, the first row must start less
    // than 48 pixels below the caption's top.
    EXPECT_LT(top(box("MestPoint(88)")) - top(maxPoint[0]), 3 * maxPoint[0]->height()) << "just above the first row";
    EXPECT_EQ(top(box("MestPoint(88)")), top(box("MestPoint(81)"))) << "the rows of both blocks side by side";

    tabs->setCurrentIndex(2); // "Markeringer"
    QApplication::processEvents();
    const QList<QLabel*> sport = captions(u("Antal sportsduer for:"));
    ASSERT_EQ(sport.size(), 1);
    EXPECT_LT(top(box("Text16")) - top(sport[0]), 3 * sport[0]->height()) << "the caption sits on its fields";
}

TEST_F(StakesWindow, BlankStakesBecomeZero)
{
    open();
    child<QRadioButton>(u("Option2"))->click();
    // A value is set first so that emptying the box is a real change; QLineEdit sends no
    // textChanged when the text stays the same.
    box("KL_Z")->setText(u("5"));
    box("KL_Z")->setText(QString());
    EXPECT_EQ(box("KL_Z")->text(), u("0")) << "at once";
    // A single typed space counts as blank and becomes 0, while the two spaces typed below stay as
    // they are. A_Klasse3 is given a number again at the end, before the teardown unloads the
    // window.
    typeAndLeave(box("A_Klasse2"), u(" "));
    EXPECT_EQ(box("A_Klasse2")->text(), u("0"));
    typeAndLeave(box("A_Klasse3"), u("  "));
    EXPECT_EQ(box("A_Klasse3")->text(), u("  "));
    box("A_Klasse3")->setText(u("4"));
}

TEST_F(StakesWindow, MissingSectionRowShowsEmptyDisabledBoxes)
{
    // SetUp fills the table only when it is empty, so "Qvn" stays and "Sektion" alone is missing.
    // The window must also close without a row to store into.
    club.exec(u("DELETE FROM Indskud WHERE Regi = 'Sektion'"));
    open();
    child<QRadioButton>(u("Option2"))->click();
    EXPECT_FALSE(box("A_Klasse1")->isEnabled());
    EXPECT_EQ(box("A_Klasse1")->text(), QString());
    EXPECT_TRUE(window->close());
}

TEST_F(StakesWindow, TemplateGridsWalkWithEnterAndSwitchPayment)
{
    // Inserted out of order on purpose. The grid shows key 2 first (value 100), then key 0 and key
    // 1, both worth 50, so the Antal column reads 1, 4, 2 from the top.
    club.exec(u("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (1, 2, 50, False)"));
    club.exec(u("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (2, 1, 100, False)"));
    club.exec(u("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (0, 4, 50, False)"));
    open();
    child<forms::TabWidget>(u("tabs"))->setCurrentIndex(1);
    auto* grid = child<forms::DataGrid>(u("DBGrid2"));
    // Highest value first, ties by row key.
    EXPECT_EQ(grid->cellValue(0, 1).numberValue(), 100);
    EXPECT_EQ(grid->cellValue(1, 0).numberValue(), 4);
    EXPECT_EQ(grid->cellValue(2, 0).numberValue(), 2);

    grid->setFocus();
    grid->moveTo(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->col(), 1);
    grid->beginEdit();
    grid->setText(u("75"));
    // Sent to the widget holding the keyboard, since an editor may have taken it from the grid.
    // Enter stores the 75 and goes from column 1 to column 0 of the next row, passing over the
    // payment column. At 75 the row still sorts above the two at 50.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(club.count(u("SELECT * FROM KontantPræmieInit WHERE Række = 2 AND Værdi = 75")), 1);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 0);

    // Column 2 is the payment switch. Space turns it on and X turns it off again, each stored
    // without leaving the row, so the count goes from 1 back to 0.
    grid->moveTo(1, 2);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(club.count(u("SELECT * FROM KontantPræmieInit WHERE UdbetalesIkke")), 1) << "stored at once";
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(club.count(u("SELECT * FROM KontantPræmieInit WHERE UdbetalesIkke")), 0);
}

TEST_F(StakesWindow, SettingsBoxesAndTheirSave)
{
    // Two races beginning with 93 and one each with 91 and 81, so that the marking at the close
    // can be seen to choose among them.
    for (const char* cc : {"9301", "9302", "9101", "8101"})
        club.addRace(20, u(cc));
    // The row is changed before open(), so the ticked box comes from reading it. Filling the box
    // must not act as a person's click would and mark the races.
    club.exec(u("UPDATE Markering SET Anvend_Plac_Point = True, MestPoint93 = 500"));
    open();
    EXPECT_TRUE(marked().isEmpty()) << "placing points read from the row mark nothing";
    EXPECT_TRUE(child<QCheckBox>(u("chkPlacPoint"))->isChecked());
    EXPECT_FALSE(child<QCheckBox>(u("Check1"))->isChecked());

    QLineEdit* maxPoint = box("MestPoint(93)");
    maxPoint->setText(QString());
    EXPECT_EQ(maxPoint->text(), u("1000")) << "at once";
    maxPoint->setText(u("500"));

    child<forms::TabWidget>(u("tabs"))->setCurrentIndex(5);
    // The two boxes of a group complete each other: 3 in the first gives a step of 1, and a step
    // of 5 gives 2 in the first. Emptying the step empties its partner as well.
    typeAndLeave(box("SE_PointPrSlag(91)"), u("3"));
    EXPECT_EQ(box("SE_PointStep(91)")->text(), u("1"));
    typeAndLeave(box("SE_PointStep(93)"), u("5"));
    EXPECT_EQ(box("SE_PointPrSlag(93)")->text(), u("2"));
    typeAndLeave(box("SE_PointStep(91)"), QString());
    EXPECT_EQ(box("SE_PointPrSlag(91)")->text(), QString());

    // An emptied supplement comes back as 0 at the next activation.
    box("Text6")->setText(QString());
    leaveAndComeBack();
    EXPECT_EQ(box("Text6")->text(), u("0"));

    // The close stores the settings and marks the races. Of the four, the two beginning with 93
    // are marked; the 91 group had its pair of boxes emptied again.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(marked(), (QStringList{"9301", "9302"}));
    // The emptied 91 pair is stored as Null, not as 0, while the emptied supplement is stored as
    // 0.
    EXPECT_EQ(club.count(u("SELECT * FROM Markering WHERE SE_PointStep93 = 5 AND SE_PointPrSlag93 = 2 AND "
                           "SE_PointPrSlag91 IS NULL AND Fast_tillæg = 0")),
              1);
}

TEST_F(StakesWindow, PlacingPointsMarkEveryRaceAtEachChange)
{
    club.addRace(20, u("9301"));
    club.addRace(20, u("8101"));
    open();
    child<forms::TabWidget>(u("tabs"))->setCurrentIndex(2);
    auto* chk = child<QCheckBox>(u("chkPlacPoint"));
    // Focus is moved on and off before any key is pressed, to show that it is the change of the
    // tick that marks races, not the visit to the box.
    chk->setFocus();
    box("Text17")->setFocus();
    EXPECT_TRUE(marked().isEmpty()) << "focus on and off";
    chk->setFocus();
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_EQ(marked().size(), 2);
    // The marks are wiped in between; otherwise the second count of 2 could be left over from the
    // first tick.
    club.exec(u("UPDATE Kapflyvninger SET Beregn = False"));
    QTest::keyClick(chk, Qt::Key_Space);
    EXPECT_EQ(marked().size(), 2) << "unticking marks again";
}

TEST_F(StakesWindow, FailedSettingsSaveKeepsTheWindowAndItsEdits)
{
    open();
    box("Text5")->setText(u("250"));
    // The trigger makes any UPDATE that reaches a row of Markering fail with an SQLite error, a
    // real refusal from the database. It is asserted because without it the close would simply
    // succeed.
    ASSERT_EQ(sqlite3_exec(club.db.handle(), "CREATE TRIGGER refuse BEFORE UPDATE ON Markering BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    script.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(script.last().title, u("Fejl"));
    EXPECT_EQ(box("Text5")->text(), u("250"));
    // Taken away so that the teardown's unload, which must succeed, can store the 250 still in the
    // box.
    sqlite3_exec(club.db.handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
}

// Adds what the DM tab needs. Both loft names end in "sen" and both numbers contain a 5, so a
// typed text can match one loft or two.
class DmTab : public StakesWindow {
protected:
    void SetUp() override
    {
        StakesWindow::SetUp();
        club.addLoft(5, u("Hansen"));
        club.addLoft(15, u("Jensen"));
        club.addStation(u("100"), u("Hamburg"));
    }
    // Makes n races of kind "L" from one station, in weeks 10, 11, 12 and so on, so that
    // unscrolled row r shows week 10 + r. Only loft 5 gets a distance, 1600 per race, and the
    // station must already exist.
    void addRaces(int n)
    {
        for (int i = 0; i < n; ++i) {
            const int key = club.addRace(10 + i, u("9101"), Variant(u("100")), u("Qvn"));
            club.setRaceKind(key, u("L"));
        }
        club.exec(u("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (5, '100', 1600)"));
    }
    QComboBox* combo() const { return child<QComboBox>(u("dbcboDMSlag")); }
    QPushButton* button(const char* name) const { return child<QPushButton>(u(name)); }
    // The number is the row on screen, not the race: after scrolling, or after a race is deleted,
    // the same box stands for another race.
    QCheckBox* markBox(int r) const { return child<QCheckBox>(QStringLiteral("DMmark(%1)").arg(r)); }
    // The tab is shown first because a widget on a hidden page does not get the keyboard. Tab then
    // leaves the box; a text naming no single loft brings a message, so its answer must be queued
    // before this call.
    void chooseLoft(const QString& text)
    {
        child<forms::TabWidget>(u("tabs"))->setCurrentIndex(6);
        combo()->setFocus();
        combo()->lineEdit()->selectAll();
        QTest::keyClicks(combo(), text);
        QTest::keyClick(combo(), Qt::Key_Tab);
    }
};

// The DM tab's loft list is made as the window opens: its first loft, shown for a moment, leaves
// the keyboard on the first tab, not in the DM page's loft box that is not shown.
TEST_F(DmTab, TheWindowOpensWithTheKeyboardOnTheTabShown)
{
    ASSERT_NE(open(), nullptr);
    auto* tabs = child<forms::TabWidget>(u("tabs"));
    test::waitForKeyboard();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Two places are right: a widget on the page shown, or one outside the tab widget altogether,
    // such as a button below it. Focus on a hidden page fails both.
    EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(focused) || !tabs->isAncestorOf(focused))
        << "the keyboard is in " << focused->objectName().toStdString() << " while \""
        << tabs->tabText(tabs->currentIndex()).toStdString() << "\" is shown";
}

// The loft list is the window's own filling, no loft typed: a club of one loft opens with no loft
// chosen, as any club does, though an empty text the person types names that loft.
TEST_F(StakesWindow, TheDmPageOfAClubOfOneLoftOpensWithNoLoftChosen)
{
    club.addLoft(5, u("Hansen"));
    club.addStation(u("100"), u("Hamburg"));
    club.addRace(10, u("9101"), Variant(u("100")), u("Qvn"));
    open();
    auto* combo = child<QComboBox>(u("dbcboDMSlag"));
    EXPECT_EQ(combo->currentText(), QString());
    EXPECT_FALSE(child<QCheckBox>(u("DMmark(0)"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(u("cmdDMslet"))->isEnabled());

    child<forms::TabWidget>(u("tabs"))->setCurrentIndex(6);
    combo->setFocus();
    // The box is already empty, so a letter is typed and removed to make the empty text a change
    // by the person.
    QTest::keyClick(combo, Qt::Key_X); // names no loft
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentText(), u("05 - Hansen"));
    EXPECT_TRUE(child<QCheckBox>(u("DMmark(0)"))->isEnabled());
}

TEST_F(DmTab, ScrollRangeAndEmptyRows)
{
    // Seven races fill rows 0 to 6 and leave the rest of the rows empty, so no scroll bar is
    // needed. Row 6 shows week 10 + 6 = 16.
    addRaces(7);
    open();
    EXPECT_TRUE(child<QScrollBar>(u("vscrlDM"))->isHidden());
    EXPECT_FALSE(markBox(6)->isHidden());
    EXPECT_TRUE(markBox(7)->isHidden());
    EXPECT_EQ(child<QLabel>(u("DMuge(8)"))->text(), QString());
    EXPECT_EQ(child<QLabel>(u("DMuge(6)"))->text(), u("16"));
}

TEST_F(DmTab, TwentyRacesScrollFromZeroToEleven)
{
    addRaces(20);
    open();
    auto* bar = child<QScrollBar>(u("vscrlDM"));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->minimum(), 0);
    // Nine rows, 0 to 8, are on screen, so the last start is 20 - 9 = 11. Scrolled there, row 8
    // shows race 11 + 8 = 19, counted from 0, which is week 29.
    EXPECT_EQ(bar->maximum(), 11);
    bar->setValue(11);
    EXPECT_EQ(child<QLabel>(u("DMuge(8)"))->text(), u("29"));
}

TEST_F(DmTab, StatesAndTheSavedChoice)
{
    addRaces(3);
    open();
    // Browsing without a loft.
    EXPECT_FALSE(markBox(0)->isEnabled());
    EXPECT_FALSE(button("cmdDMslet")->isEnabled());
    EXPECT_FALSE(button("cmdDMgem")->isEnabled());
    EXPECT_TRUE(button("cmdUdskrivDM")->isEnabled());

    // "5" must give loft 5, although "15" contains the digit too.
    chooseLoft(u("5"));
    EXPECT_EQ(combo()->currentText(), u("05 - Hansen"));
    EXPECT_TRUE(markBox(0)->isEnabled());
    EXPECT_FALSE(button("cmdDMgem")->isEnabled());

    markBox(0)->click();
    markBox(1)->click();
    // Editing.
    EXPECT_FALSE(combo()->isEnabled());
    EXPECT_TRUE(button("cmdDMgem")->isEnabled());
    EXPECT_FALSE(button("cmdUdskrivDM")->isEnabled());
    EXPECT_EQ(child<QLabel>(u("lblDMnLang"))->text(), u("2"));
    EXPECT_EQ(child<QLabel>(u("lblDMnLang"))->palette().color(QPalette::WindowText), QColor(Qt::red));

    // Two long races, 3200 km: both questions; Cancel on the first stores nothing and stays editing.
    script.setNextAnswer(Answer::Cancel);
    button("cmdDMgem")->click();
    EXPECT_TRUE(button("cmdDMgem")->isEnabled());
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag")), 0);
    // Two answers, for two messages in a fixed order: 2 races against a minimum of 3, then 2 ×
    // 1600 = 3200 km against 4500. Both are warnings, so OK stores the two marks all the same.
    script.setNextAnswer(Answer::Ok);
    script.setNextAnswer(Answer::Ok);
    button("cmdDMgem")->click();
    // The first text belongs to the attempt that was cancelled above; the script keeps the texts
    // of both attempts.
    EXPECT_EQ(script.texts().mid(1),
              (QStringList{u("Mindst tre langflyvninger skal vælges."), u("Samlet afstand skal mindst være 4500 km.")}));
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5")), 2);
    EXPECT_FALSE(button("cmdDMgem")->isEnabled());
    EXPECT_TRUE(combo()->isEnabled());

    // "Nulstil" then "Annuller" brings the stored choice back.
    button("cmdDMslet")->click();
    EXPECT_FALSE(markBox(0)->isChecked());
    button("cmdDMannuller")->click();
    EXPECT_TRUE(markBox(0)->isChecked());
    EXPECT_FALSE(button("cmdDMgem")->isEnabled());
}

// A race deleted while the window stood behind another is gone from the list when the window is
// active again; the marks being edited stay on the races kept.
TEST_F(DmTab, ActivationReadsTheRacesAgain)
{
    addRaces(3);
    open();
    chooseLoft(u("5"));
    markBox(0)->click();
    markBox(1)->click();
    EXPECT_EQ(child<QLabel>(u("DMuge(1)"))->text(), u("11"));

    // Rows 0, 1 and 2 showed weeks 10, 11 and 12 with the first two marked. Afterwards row 1 shows
    // week 12, which was never marked: the marks follow the race, not the row, and the count falls
    // from 2 to 1.
    leaveAndComeBack([&] { club.exec(u("DELETE FROM Kapflyvninger WHERE Uge = 11")); });

    EXPECT_EQ(child<QLabel>(u("DMuge(1)"))->text(), u("12"));
    EXPECT_TRUE(child<QLabel>(u("DMuge(2)"))->text().isEmpty());
    EXPECT_TRUE(markBox(0)->isChecked());
    EXPECT_FALSE(markBox(1)->isChecked());
    EXPECT_EQ(child<QLabel>(u("lblDMnLang"))->text(), u("1"));
    script.setNextAnswer(Answer::Ok);
    script.setNextAnswer(Answer::Ok);
    button("cmdDMgem")->click();
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5")), 1);
}

TEST_F(DmTab, LoftTextThatNamesNoSingleLoftIsRefused)
{
    addRaces(1);
    open();
    script.setNextAnswer(Answer::Ok);
    // "sen" is found in both Hansen and Jensen, so it names no single loft. The "J" typed later
    // fits Jensen alone.
    chooseLoft(u("sen"));
    EXPECT_EQ(script.last().text, u("Slag er ikke defineret."));
    EXPECT_EQ(script.last().title, u("Fejl"));
    // Once the keyboard is back from the message, it is in the loft box.
    ASSERT_TRUE(test::waitForActiveChild(*appl, window));
    EXPECT_TRUE(combo()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == combo());
    // A name part of one entry fills it in at once.
    combo()->lineEdit()->selectAll();
    QTest::keyClicks(combo(), u("J"));
    EXPECT_EQ(combo()->currentText(), u("15 - Jensen"));
}

TEST_F(DmTab, ClosingCheckYesNoAndCancel)
{
    addRaces(3);
    open();
    chooseLoft(u("5"));
    markBox(0)->click();

    script.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(script.last().text, u("DM-markeringer for slag 05 - Hansen er ikke gemt. Ønsker du at gemme markeringerne?"));
    EXPECT_EQ(script.last().title, u("Gem"));
    EXPECT_EQ(script.last().buttons, Buttons::YesNoCancel);

    // Yes, then Cancel at the first minimum: the DM tab stays open.
    child<forms::TabWidget>(u("tabs"))->setCurrentIndex(0);
    // The tab was moved to the first page just before, so finding index 6 afterwards shows that
    // the halted close brought the DM page forward. The "Cancel" belongs to the minimum check that
    // follows the "Yes".
    script.setNextAnswer(Answer::Yes);
    script.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(child<forms::TabWidget>(u("tabs"))->currentIndex(), 6);

    // Yes with OK to both: stored and closed.
    script.setNextAnswer(Answer::Yes);
    script.setNextAnswer(Answer::Ok);
    script.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5")), 1);
}

// Every way a person leaves the window asks once about the unsaved marks; "Annuller" keeps the
// window, the marks and the DM tab, and the next way asks again.
TEST_F(DmTab, EveryWayOutAsksOnceAboutUnsavedMarks)
{
    addRaces(3);
    open();
    chooseLoft(u("5"));
    markBox(0)->click();
    const QString question = u("DM-markeringer for slag 05 - Hansen er ikke gemt. Ønsker du at gemme markeringerne?");
    for (const test::person::WayOut way : test::kEveryWayOut) {
        SCOPED_TRACE(test::person::wayOutName(way));
        // Cleared for each way out, so that the comparison with a one-entry list proves a single
        // question for this way and not a sum over earlier ones.
        script.clear();
        script.setNextAnswer(Answer::Cancel);
        test::person::leave(appl.get(), window, way, button("Command1"));
        EXPECT_EQ(script.texts(), QStringList{question});
        // Asserted because the next way out uses the same window; going on without it would touch
        // a deleted object.
        ASSERT_TRUE(forms::loadedForms().contains(window)) << "the window stays";
        ASSERT_TRUE(test::waitForActiveChild(*appl, window)) << "and keeps the keyboard";
        EXPECT_TRUE(markBox(0)->isChecked());
        EXPECT_TRUE(button("cmdDMgem")->isEnabled()) << "still editing";
        EXPECT_EQ(child<forms::TabWidget>(u("tabs"))->currentIndex(), 6);
    }
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag")), 0);

    // Ctrl+W: "Nej" closes it without storing the marks.
    script.clear();
    script.setNextAnswer(Answer::No);
    QPointer<QWidget> closing = window;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    // The deletion may be deferred; sending it here lets the QPointer be null and the list of
    // child windows empty when they are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(script.texts(), QStringList{question});
    EXPECT_TRUE(closing.isNull());
    EXPECT_TRUE(appl->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag")), 0);
}

// A message of the window's close whose events delete the window (a close the program queued, run
// by the message's loop): the close reads nothing more of it and passes, told once. The program's
// end asks the same checks; there a template row no close stored before is refused.
TEST_F(DmTab, AMessageWhoseEventsDeleteTheWindowEndsItsClose)
{
    addRaces(1);
    club.exec(u("INSERT INTO KontantPræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (1, 2, 50, False)"));
    // Each case leaves something unsaved that brings up one message, and names the answer and the
    // close to run. The closures read the window member when called, so they work on the window
    // opened for their own round.
    const struct {
        const char* name;
        std::function<void()> prepare;
        Answer answer;
        std::function<bool()> close;
    } cases[] = {
        {"the question about the DM marks",
         [this] {
             chooseLoft(u("5"));
             markBox(0)->click();
         },
         Answer::No, [this] { return window->close(); }},
        {"a template row refused in the checks of the program's end",
         [this] {
             sqlite3_exec(club.db.handle(), "CREATE TRIGGER refuse BEFORE UPDATE ON KontantPræmieInit BEGIN SELECT RAISE(ABORT, 'nej'); END",
                          nullptr, nullptr, nullptr);
             auto* tabs = child<forms::TabWidget>(u("tabs"));
             tabs->setCurrentIndex(1);
             // A message box up holds the keyboard; the frame deleted beneath this script's message
             // must not find it in the grid, whose leave would store the row a second time.
             tabs->tabBar()->setFocus();
             auto* grid = child<forms::DataGrid>(u("DBGrid2"));
             // The new value is left pending in the row, not stored by moving on, so the first
             // attempt to store it is the one made by the close checks. An ASSERT in here ends
             // just this closure; HasFatalFailure() in the loop stops the test.
             ASSERT_TRUE(grid->moveTo(0, 1));
             grid->setColumnValue(1, Variant(75));
         },
         Answer::Ok, [this] { return window->passCloseChecks(); }},
        {"the settings' store refused",
         [this] {
             sqlite3_exec(club.db.handle(), "CREATE TRIGGER refuse BEFORE UPDATE ON Markering BEGIN SELECT RAISE(ABORT, 'nej'); END",
                          nullptr, nullptr, nullptr);
             box("Text5")->setText(u("250"));
         },
         Answer::Ok, [this] { return window->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(), nullptr);
        c.prepare();
        ASSERT_FALSE(HasFatalFailure());
        const QPointer<Indskud> closing = window;
        script.clear();
        script.setNextAnswer(c.answer);
        // Stands in for the normal display of the message: as it comes up, the frame around the
        // stakes window is deleted, and the window with it, while its close is still running.
        script.setShowOnScreen([this](const test::ScriptedInteraction::Call&) { delete window->parentWidget(); });
        EXPECT_TRUE(c.close()) << "nothing is left to keep";
        // Puts the normal display back before the next round, and before the teardown, whose
        // windows must not be deleted by a message.
        test::showQuestionsOnScreen(script);
        EXPECT_TRUE(closing.isNull());
        EXPECT_EQ(script.calls().size(), 1) << script.texts().join(u(" | ")).toStdString();
        // IF EXISTS because the first case makes no trigger. The other two use the same name, so
        // it has to be gone before the next round creates it.
        sqlite3_exec(club.db.handle(), "DROP TRIGGER IF EXISTS refuse", nullptr, nullptr, nullptr);
    }
}

TEST_F(DmTab, PrintOpensThePrintFormOnTheChoiceOfTheLoftShown)
{
    addRaces(1);
    std::optional<printing::PrintFormRequest> asked;
    bool fail = true;
    // Registered before the window opens. The first call throws, which must reach the person as a
    // message and not escape from the click; the second keeps the request for the checks below.
    printing::addPrintFormOpener(windows, [&](const printing::PrintFormRequest& request) {
        if (fail)
            throw RuntimeError(3044, u("Udskriften kan ikke åbnes"));
        asked = request;
    });
    open();
    chooseLoft(u("5"));
    script.setNextAnswer(Answer::Ok);
    button("cmdUdskrivDM")->click();
    EXPECT_EQ(script.last().text, u("Udskriften kan ikke åbnes"));
    EXPECT_EQ(script.last().title, u("Fejl"));
    EXPECT_EQ(child<forms::TabWidget>(u("tabs"))->currentIndex(), 6) << "the tab stays";

    fail = false;
    button("cmdUdskrivDM")->click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->mainTab, 2);
    EXPECT_EQ(asked->innerTab, 0);
    EXPECT_TRUE(asked->dmChoice);
    EXPECT_EQ(asked->dmLoftText, u("05 - Hansen"));
}

TEST_F(DmTab, ClosingCheckWhenTheProgramEnds)
{
    addRaces(3);
    open();
    chooseLoft(u("5"));
    markBox(0)->click();

    script.setNextAnswer(Answer::Cancel);
    // Closing the main window asks the child's question too, and "Cancel" there keeps both
    // windows. With "No" the program may end, and the mark is not stored.
    EXPECT_FALSE(appl->close());
    EXPECT_EQ(appl->mdiArea()->subWindowList().size(), 1);

    script.setNextAnswer(Answer::No);
    EXPECT_TRUE(appl->close());
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag")), 0);
}

} // namespace
} // namespace pv::champs
