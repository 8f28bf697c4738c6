/*
 * Opens the race list, the new race dialog and the race dialog in a main window and checks them
 * under mouse, keys, saving, race switches and closing. Windows are mostly opened by putting a
 * command in the session and calling DoCommand, which works with the list named in AktivListe and
 * its current row. Tests find controls by object name and compare stored rows, focus and recorded
 * messages. Some close or delete the window in the middle of an operation, so they hold it in a
 * QPointer. Qt defers some deletions, so settle() runs before such a test looks at what is left.
 */
#include "core/DoCommand.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/tab_widget.h"
#include "platform/dao/file_state.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"
#include "races/ui/NyKapfl.h"
#include "races/ui/install.h"
#include "tests/races/race_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include <functional>

namespace pv::races {
namespace {

using test::child;

// Holds the main window, the club and the scripted answers for the tests of this file. Members are
// destroyed in reverse order, so the window registry outlives the main window and the club;
// TearDown must have removed the race windows and emptied the session before that starts.
class RaceWindows : public ::testing::Test {
protected:
    // The session gets the club's database before anything is opened, since the windows work on
    // the session. Week 12 becomes the current week, which decides the row the race list opens on.
    void SetUp() override
    {
        resetSession();
        session().Db = club.db;
        session().AktuelUge = Variant(12);
        install(windows);
        frame.resize(1100, 800);
        ASSERT_TRUE(test::showActive(&frame));
    }
    // Pending events run first, then the forms are unloaded and their deferred deletions carried
    // out, and only then are the remaining frames deleted. The session lets go of the database
    // last, because windows that close may still store into it.
    void TearDown() override
    {
        settle();
        test::unloadAllForms();
        settle();
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
            delete sub;
        session().Db = dao::Database();
        resetSession();
    }

    // DoCommand takes no argument: it reads the command from the session, so the two lines belong
    // together.
    void run(const char* kommando)
    {
        session().Kommando = QString::fromLatin1(kommando);
        DoCommand();
    }
    // Asks the program's own register of loaded forms, so a closed race window has to be gone from
    // there as well before this list is empty.
    QList<KapflyvningerDialog*> dialogs() const
    {
        QList<KapflyvningerDialog*> out;
        for (QWidget* w : forms::loadedForms())
            if (auto* d = qobject_cast<KapflyvningerDialog*>(w))
                out << d;
        return out;
    }
    // Opens the race of `key` from the race list, active with the focus in the window.
    KapflyvningerDialog* open(int key)
    {
        // ShowDialog opens the record the active list stands on. The list is therefore opened,
        // named as active and moved to the key before the command is run; leaving out a step would
        // open another race or none.
        run("Show_KapflyvningList");
        KapflyvningerList* list = openRaceList();
        EXPECT_NE(list, nullptr);
        session().AktivListe = QStringLiteral("KapflyvningerList");
        EXPECT_TRUE(list->dataSource()->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(key)}));
        run("ShowDialog");
        // Takes the last loaded dialog as the one just opened. When there is none, the expectation
        // fails and null is returned, so callers check the pointer before using it.
        KapflyvningerDialog* dialog = dialogs().isEmpty() ? nullptr : dialogs().last();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(test::waitForActiveChild(frame, dialog)) << "the race window is the active child, with the keyboard";
        }
        return dialog;
    }
    // A closed child window's frame goes after the close has finished.
    static void settle()
    {
        // processEvents does not carry out deferred deletions, so these are sent explicitly
        // between two rounds: the first lets a close finish and ask for its deletion, the second
        // runs what the deletion itself posted.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static void typeInto(QWidget* box, const QString& text)
    {
        // The box is not emptied first, so the keys are added at the cursor. Callers that want to
        // replace a text clear or select it beforehand.
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // The two boxes whose leave switches the race, and what a switch types into each.
    struct Switch {
        // Both strings are UTF-8 bytes; the typed text needs fromUtf8 because of the letter å in
        // one of them.
        const char *box, *typed;
    };
    // From week 19 with colour code 93, the first entry leads to week 20 with the same colour and
    // the second to colour 95 within week 19.
    static constexpr Switch kSwitches[] = {{"Combo0", "20"}, {"Farvekode", "95 - Blå skema"}};
    // A race of week 19 that both switches leave, with the races they reach; the race shown.
    int switchedRaces()
    {
        // The race shown is 19/93. The race 19/95 is reached through the colour box and 20/93
        // through the week box, so each switch has exactly one race to find.
        const int shown = club.addRace(19, "93 - Hvid skema");
        club.addRace(19, "95 - Blå skema");
        club.addRace(20, "93 - Hvid skema");
        return shown;
    }
    // Opens race `shown` and types the switch's text into its box, which keeps the keyboard.
    QComboBox* typeSwitch(QPointer<KapflyvningerDialog>& dialog, int shown, const Switch& s)
    {
        // The QPointer is filled for the caller, who can then see the window disappear. The text
        // is only typed here; the switch itself starts when the box is left.
        dialog = open(shown);
        if (!dialog)
            return nullptr;
        auto* box = child<QComboBox>(dialog, s.box);
        box->setFocus();
        // With the old text selected, the first key replaces it; otherwise the new text would be
        // added to the old.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(s.typed));
        return box;
    }
    // Opens race `shown`, types the switch's text into its box and leaves the box by Tab with
    // Ctrl+F4 waiting (posted to the focused control, as the program sends keys) and `alsoWaiting`
    // posted after it: the switch lets them run, and the window is expected gone, saying nothing.
    void switchWithACloseWaiting(int shown, const Switch& s,
                                 const std::function<void(KapflyvningerDialog*)>& alsoWaiting = {})
    {
        // The close is queued but not yet delivered when the box is left, so it can run only once
        // the switch, or something after it, lets events through.
        QPointer<KapflyvningerDialog> dialog;
        QComboBox* box = typeSwitch(dialog, shown, s);
        ASSERT_NE(box, nullptr);
        // Drops what was told while the race opened, so the empty list expected at the end speaks
        // of the switch alone.
        ui.clear();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && dialog->isAncestorOf(focus));
        // postEvent takes ownership of the events, which must therefore come from new. They keep
        // their order, so anything `alsoWaiting` posts at normal priority arrives after the key
        // release.
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier));
        QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier));
        if (alsoWaiting)
            alsoWaiting(dialog);
        // keyClick delivers the Tab directly and does not wait behind the posted events, so the
        // box is left while the close is still queued.
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        EXPECT_TRUE(dialog.isNull()) << "the window closed";
        EXPECT_EQ(ui.texts(), QStringList());
    }

    shell::ScopedRegistry windows;
    forms::MdiFrame frame; // the main window, whose children the lists and race windows are
    test::ProgramFolder folder;
    test::RaceClub club;
    test::ScriptedInteraction ui;
};

// ---- New race ---------------------------------------------------------------------------------

class NewRaceDialog : public RaceWindows {
protected:
    // The dialog is a plain member shown without its own loop, so the test can go on typing. It
    // must be the active window first, because the tests read where the keyboard focus is.
    void SetUp() override
    {
        RaceWindows::SetUp();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(test::waitForWindowActive(&dialog));
    }
    NyKapfl dialog;
};

TEST_F(NewRaceDialog, TwoWeekDigitsAndTwoColourDigitsMoveOn)
{
    auto* uge = child<QComboBox>(&dialog, "Uge");
    auto* farvekode = child<QComboBox>(&dialog, "Farvekode");
    typeInto(uge, "5");
    EXPECT_EQ(test::focusedName(), "Uge") << "one digit waits for the user's Tab";
    // The 5 is removed first, since typing 12 after it would give 512 and not the two digits
    // meant.
    uge->setEditText(QString());
    typeInto(uge, "12");
    EXPECT_EQ(test::focusedName(), "Farvekode");

    // The focus has already moved here by itself. The two digits are completed to the whole colour
    // text, the registry follows from it, and the focus goes on to the create button.
    QTest::keyClicks(farvekode, "81");
    EXPECT_EQ(farvekode->currentText(), "81 - Privat");
    EXPECT_EQ(child<QLineEdit>(&dialog, "regi")->text(), "Privat");
    EXPECT_EQ(test::focusedName(), "cmdOpret");

    // "86" matches nothing: the registry stays and the focus too.
    farvekode->setEditText(QString());
    typeInto(farvekode, "86");
    EXPECT_EQ(farvekode->currentText(), "86");
    EXPECT_EQ(child<QLineEdit>(&dialog, "regi")->text(), "Privat");
    EXPECT_EQ(test::focusedName(), "Farvekode");
    // The unknown code is accepted while typing and refused only when the race is to be created,
    // after which the focus is put back into the box at fault.
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>(&dialog, "cmdOpret"), Qt::LeftButton);
    EXPECT_EQ(ui.last().text, "Ugyldig farvekode.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(test::focusedName(), "Farvekode");
}

TEST_F(NewRaceDialog, RefusalsPutTheFocusInTheNamedBoxAndADuplicateStoresNothing)
{
    ui.setNextAnswer(Answer::Ok);
    // The focus starts away from the week box, so finding it there afterwards shows that the
    // refusal moved it.
    child<QPushButton>(&dialog, "cmdAnnuller")->setFocus();
    QTest::mouseClick(child<QPushButton>(&dialog, "cmdOpret"), Qt::LeftButton);
    EXPECT_EQ(ui.last().text, "Der er ikke angivet nogen uge.");
    EXPECT_EQ(test::focusedName(), "Uge");

    // The same week and colour as the ones typed next, so the creation must be refused as a
    // duplicate.
    club.addRace(12, "81 - Privat");
    typeInto(child<QComboBox>(&dialog, "Uge"), "12");
    QTest::keyClicks(child<QComboBox>(&dialog, "Farvekode"), "81");
    ui.setNextAnswer(Answer::Ok);
    // After the two digits of the colour code the focus is on the create button, so Enter presses
    // it. The count of one afterwards is the race added above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ui.last().text, "Der er allerede oprettet kapflyvning af farvekode 81 i uge 12.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 1);
    EXPECT_EQ(child<QComboBox>(&dialog, "Farvekode")->currentText(), "81 - Privat") << "the entries stay";
}

TEST_F(NewRaceDialog, AFailedCreationSaysWhyStoresNothingAndStaysOpen)
{
    // Without this table the creation fails although the three boxes are filled correctly, so the
    // refusal comes from storing and not from checking the input.
    club.db.deleteTableDef("SlagpræmieInit");
    // The boxes are set directly, without the key handling that would complete the colour text, so
    // the registry box is filled by hand as well.
    child<QComboBox>(&dialog, "Uge")->setEditText("12");
    child<QComboBox>(&dialog, "Farvekode")->setEditText("81 - Privat");
    child<QLineEdit>(&dialog, "regi")->setText("Privat");
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>(&dialog, "cmdOpret"), Qt::LeftButton);
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    EXPECT_TRUE(dialog.isVisible());
    // Nothing may be left of the failed attempt: the race table is still empty.
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 0);
    EXPECT_EQ(child<QComboBox>(&dialog, "Uge")->currentText(), "12");
}

TEST_F(RaceWindows, CreatingARaceKeepsTheListOnItsRowAndOpensTheNewRace)
{
    const int first = club.addRace(12, "81 - Privat");
    run("Show_KapflyvningList");
    KapflyvningerList* list = openRaceList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->currentKey(), first);

    // The modal dialog is answered from inside its own event loop.
    QTimer::singleShot(0, [] {
        // This runs inside the dialog's modal loop and has to be scheduled before the NewDialog
        // command, which does not return until the dialog is closed. Clicking the create button
        // ends that loop.
        auto* d = qobject_cast<NyKapfl*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QComboBox*>("Uge")->setEditText("3");
        d->findChild<QComboBox*>("Farvekode")->setEditText("95 - Blå skema");
        d->findChild<QLineEdit*>("regi")->setText("Sektion");
        d->findChild<QPushButton*>("cmdOpret")->click();
    });
    session().AktivListe = QStringLiteral("KapflyvningerList");
    run("NewDialog");

    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 2);
    // The new race is of week 3 and the list stood on week 12. The new race opens in its own
    // dialog while the list keeps its row.
    EXPECT_EQ(list->currentKey(), first) << "the list stays on the row it stood on";
    EXPECT_EQ(list->dataSource()->recordset().recordCount(), 2);
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs().first()->CurrentFarvekode, "95 - Blå skema");
    EXPECT_EQ(CStr(dialogs().first()->CurrentWeek), "3");
}

TEST_F(RaceWindows, TheCounterBoxSwitchesTheCountsAndStandsOnTheCurrentWeekAgain)
{
    club.addRace(10, "81 - Privat");
    const int week12 = club.addRace(12, "81 - Privat");
    const int week20 = club.addRace(20, "81 - Privat");
    // One entry in the race of week 12 gives the counter column something other than zero to show.
    club.addEntry(week12, "123-21-0001", "A");
    run("Show_KapflyvningList");
    KapflyvningerList* list = openRaceList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentKey(), week12);
    auto* box = list->findChild<QCheckBox*>("VisTællere");
    EXPECT_FALSE(box->isChecked());
    // Moves off the current week, so that being back on week 12 after the click can only come from
    // the click.
    ASSERT_TRUE(list->goToKey(week20));
    // A point 5 pixels from the left edge hits the check mark itself, even if the box is wider
    // than its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // The setting is compared as bytes: \xE6 is the letter æ in the single-byte Windows encoding.
    // The string is split in two so that no following letter is taken as part of the hexadecimal
    // escape.
    EXPECT_TRUE(folder.read("QVN.INI").contains("Vis t\xE6llere=True"));
    EXPECT_EQ(list->currentKey(), week12) << "back on the current week";
    ASSERT_TRUE(list->goToKey(week12));
    EXPECT_EQ(CLng(list->dataSource()->recordset().value("Antal duer")), 1);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(folder.read("QVN.INI").contains("Vis t\xE6llere=False"));
    // With the counters off the column holds null, not 0, so a race without entries can be told
    // from counts that were not asked for.
    EXPECT_TRUE(list->dataSource()->recordset().value("Antal duer").isNull());
}

// ---- Race dialog --------------------------------------------------------------------------------

TEST_F(RaceWindows, ASecondEditOnlyBringsTheOpenDialogForward)
{
    const int race = club.addRace(12, "81 - Privat");
    open(race);
    // The list still stands on the same row, so the command names the race that is already open.
    // The title ends in a dash because the station, which would follow it, is empty.
    run("ShowDialog");
    EXPECT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialogs().first()->windowTitle(), "Uge 12 - 81 - Privat - ");
}

TEST_F(RaceWindows, EveryWayOutClosesTheRaceWindowAndItsFrameAndReopeningMakesOneWindow)
{
    const int race = club.addRace(12, "81 - Privat");
    // Goes through the list each time, because one of the ways out closes the list as well and the
    // next round must bring it back.
    auto showRace = [&] {
        run("Show_KapflyvningList");
        session().AktivListe = QStringLiteral("KapflyvningerList");
        ASSERT_TRUE(openRaceList()->dataSource()->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(race)}));
        run("ShowDialog");
        QApplication::processEvents();
    };
    // Frames other than the race list's: race windows and empty frames.
    auto raceFrames = [&] {
        // A frame whose inner widget is gone counts too, since the cast of a null widget gives
        // null. An empty frame left behind thus raises the number.
        int n = 0;
        for (QMdiSubWindow* sub : frame.mdiArea()->subWindowList())
            n += qobject_cast<KapflyvningerList*>(sub->widget()) ? 0 : 1;
        return n;
    };
    // The first two ways close only the race window; the third closes all children of the main
    // window, as happens when the program ends.
    const struct {
        const char* way;
        std::function<void(KapflyvningerDialog*)> leave;
    } ways[] = {
        {"Luk", [](KapflyvningerDialog* d) { QTest::mouseClick(child<QPushButton>(d, "Command1"), Qt::LeftButton); }},
        {"the frame's close button", [](KapflyvningerDialog* d) { d->parentWidget()->close(); }},
        {"the program's end", [&](KapflyvningerDialog*) { frame.mdiArea()->closeAllSubWindows(); }},
    };
    for (const auto& w : ways) {
        showRace();
        ASSERT_EQ(dialogs().size(), 1) << w.way;
        w.leave(dialogs().first());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(dialogs().isEmpty()) << w.way;
        // The race must also be released in the shell's register of open records, which is asked
        // by race key and not by window.
        EXPECT_FALSE(shell::isRecordWindowOpen(kinds::KapflyvningerDialog, race)) << w.way;
        EXPECT_EQ(raceFrames(), 0) << w.way << ": no empty frame stays";
    }
    // Shown twice without closing in between, the second call must reuse the window.
    showRace();
    showRace();
    EXPECT_EQ(dialogs().size(), 1);
    EXPECT_EQ(raceFrames(), 1) << "one window per race";
    test::unloadAllForms();
    frame.mdiArea()->closeAllSubWindows();
}

TEST_F(RaceWindows, ATabThatMayNotOpenYetSendsTheUserBackToTheBoxToFill)
{
    // A federation race without race kind: its other header boxes are locked, but the race-kind box
    // stays open until it is filled, so the entries can be reached.
    const int qvn = club.addRace(12, "91 - Orange skema", Variant::null(), "Qvn");
    const int race = club.addRace(12, "81 - Privat");
    KapflyvningerDialog* federation = open(qvn);
    ASSERT_NE(federation, nullptr);
    auto* qvnTabs = child<forms::TabWidget>(federation, "SSTab1");
    // The refused tab change raises the message inside the click, so the answer is queued first.
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(qvnTabs->tabBar(), Qt::LeftButton, {}, qvnTabs->tabBar()->tabRect(1).center());
    EXPECT_EQ(ui.last().text, "Angiv Lang, Mellem eller Land.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(qvnTabs->currentIndex(), 0);
    auto* lmu = child<QLineEdit>(federation, "LMU");
    EXPECT_TRUE(lmu->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(federation, "MaxAntDuer")->isEnabled());
    EXPECT_EQ(test::focusedName(), "LMU");
    // One letter is enough: it is accepted as the race kind and the tab then opens. The lock on
    // the box is checked only after the tab has changed.
    QTest::keyClicks(lmu, "l");
    QTest::mouseClick(qvnTabs->tabBar(), Qt::LeftButton, {}, qvnTabs->tabBar()->tabRect(1).center());
    EXPECT_EQ(qvnTabs->currentIndex(), 1) << ui.last().text.toStdString();
    EXPECT_FALSE(lmu->isEnabled()) << "filled, the federation's race kind is locked again";
    federation->close();
    QApplication::processEvents();

    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    auto* tabs = child<forms::TabWidget>(dialog, "SSTab1");
    auto* bar = tabs->tabBar();
    // Tabs 2 and 3 depend on the release date and tab 4 on the Slagspil box; each refusal names
    // the missing value and leads to its box.
    const struct {
        int tab;
        const char *message, *focus;
    } cases[] = {
        {2, "Der er ikke angivet slipdato.", "Slipdato"},
        {3, "Der er ikke angivet slipdato.", "Slipdato"},
        {4, "Der er ikke angivet slagspil for denne kapflyvning.", "Slagspil"},
    };
    for (const auto& c : cases) {
        // Puts the focus in the fee box before each try, so the box named in the case can only
        // have got it from the refusal.
        child<QLineEdit>(dialog, "Text3")->setFocus();
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.tab).center());
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        EXPECT_EQ(tabs->currentIndex(), 0) << c.tab;
        EXPECT_EQ(test::focusedName(), c.focus) << c.tab;
    }
    // With a date but no time the time is asked for.
    child<QLineEdit>(dialog, "Slipdato")->setText("19-03-25");
    // 19 March 2025 is a Wednesday in week 12, the week of this race, so the date is accepted and
    // the check gets as far as the time.
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(ui.last().text, "Der er ikke angivet sliptid.");
    EXPECT_EQ(test::focusedName(), "SlipTid");

    // A private race opens its entries without a race kind; the prizes open always.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(5).center());
    EXPECT_EQ(tabs->currentIndex(), 5);
    // No queued answer is left over, so each expected message did come and the last two tab
    // changes asked nothing.
    EXPECT_EQ(ui.pending(), 0);
}

TEST_F(RaceWindows, EmptiedBoxesAreStoredAsNull)
{
    const int race = club.addRace(12, "81 - Privat");
    // Written straight into the table before the dialog opens, so the boxes start out filled and
    // can be emptied by hand.
    club.exec("UPDATE Kapflyvninger SET MaxAntDuer = 10, MaxAntSport = 2, LMU = 'L', SlipDato = #2025-03-19#");
    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QLineEdit>(dialog, "Slipdato")->text(), "19-03-25");
    for (const char* name : {"MaxAntDuer", "LMU"}) {
        auto* box = child<QLineEdit>(dialog, name);
        box->setFocus();
        box->selectAll();
        // Deleting the selected text by key counts as an edit by the user, which is what gets the
        // empty box saved.
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialogs().isEmpty());
    // Read from the database after the window is gone, so this shows what was stored. The emptied
    // number is null and not 0, while the two values nobody touched keep theirs.
    dao::Recordset rs = club.db.openRecordset("SELECT * FROM Kapflyvninger", dao::RecordsetType::Snapshot);
    EXPECT_TRUE(rs.value("MaxAntDuer").isNull());
    EXPECT_TRUE(rs.value("LMU").isNull());
    EXPECT_EQ(CLng(rs.value("MaxAntSport")), 2);
    EXPECT_EQ(FormatS(rs.value("SlipDato"), "dd-mm-yyyy"), "19-03-2025") << "the release date stays";
}

TEST_F(RaceWindows, EnterMovesThroughBoxesButReachesButtonsTheSerialBoxAndGrids)
{
    const int race = club.addRace(12, "81 - Privat");
    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    child<QLineEdit>(dialog, "Text3")->setFocus();
    // In an ordinary box Enter acts like Tab and goes on to the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(test::focusedName(), "GebyrSlag");

    dialog->findChild<forms::TabWidget*>("SSTab1")->setCurrentIndex(1);
    // Two characters are too few for a serial, so Enter starts no search; it leaves the text
    // standing and moves the focus on.
    typeInto(child<QLineEdit>(dialog, "TastLnr"), "12");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_NE(test::focusedName(), "TastLnr") << "the serial box's own Enter: not four characters, so it moves on";
    EXPECT_EQ(child<QLineEdit>(dialog, "TastLnr")->text(), "12");
    child<forms::DataGrid>(dialog, "DBGrid1")->setFocus();
    // Enter belongs to the grid while the grid has the focus, so the dialog must not carry the
    // focus away.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(test::focusedName(), "DBGrid1");

    child<QPushButton>(dialog, "Command1")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(dialogs().isEmpty()) << "Enter on \"Luk\" closes the dialog";
}

TEST_F(RaceWindows, ClosingWithTheListClosedOpensItOnTheRace)
{
    club.addRace(10, "81 - Privat");
    // The race is the middle one of three and not of the current week, so neither the first row,
    // the last row nor week 12 would pass for it.
    const int race = club.addRace(20, "81 - Privat");
    club.addRace(30, "81 - Privat");
    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    // Only the list is unloaded and its absence checked, so the list found after the close must
    // have been opened by the dialog.
    forms::unloadForm(openRaceList());
    QApplication::processEvents();
    ASSERT_EQ(openRaceList(), nullptr);
    dialog->close();
    QApplication::processEvents();
    ASSERT_NE(openRaceList(), nullptr);
    EXPECT_EQ(openRaceList()->currentKey(), race);
}

TEST_F(RaceWindows, AnOpenedRaceTakesItsReleaseDateFirst)
{
    const int race = club.addRace(20, "81 - Privat");
    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(test::focusedName(), "Slipdato");
}

TEST_F(RaceWindows, LeavingTheWeekBoxSwitchesToAnUnopenedRaceOfThatWeek)
{
    const int shown = club.addRace(19, "93 - Hvid skema");
    club.addRace(20, "91 - Orange skema");
    // Week 20 has two races. The one with the colour code of the race being left is expected,
    // although the other was added before it.
    const int hvid = club.addRace(20, "93 - Hvid skema");
    KapflyvningerDialog* dialog = open(shown);
    ASSERT_NE(dialog, nullptr);
    auto* week = child<QComboBox>(dialog, "Combo0");

    // A week that is no number, and a week without races, keep the race shown.
    for (const char* typed : {"x1", "21"}) {
        // "x1" cannot be read as a week and "21" has no race. Both end the same way: the old week
        // is written back, the box keeps the focus and the dialog stays on its race, which also
        // readies it for the next text.
        week->setFocus();
        week->lineEdit()->selectAll();
        QTest::keyClicks(week, typed);
        ui.setNextAnswer(Answer::Ok);
        QTest::keyClick(week, Qt::Key_Tab);
        EXPECT_EQ(week->currentText(), "19");
        EXPECT_EQ(test::focusedName(), "Combo0");
        EXPECT_EQ(dialog->CurrentRecord, QString::number(shown));
    }
    EXPECT_EQ(ui.calls().at(0).text, "Fejl ved søgning efter ny kapflyvning.");
    EXPECT_EQ(ui.calls().at(1).text, "Der er ingen uåbnede kapflyvning for uge 21.");

    // Clears the mark everywhere first, so a race found marked afterwards got it from the switch.
    club.exec("UPDATE Kapflyvninger SET Beregn = False");
    week->lineEdit()->selectAll();
    QTest::keyClicks(week, "20");
    QTest::keyClick(week, Qt::Key_Tab);
    EXPECT_EQ(dialog->CurrentRecord, QString::number(hvid));
    EXPECT_EQ(CStr(session().AktuelUge), "20");
    EXPECT_EQ(dialog->windowTitle(), "Uge 20 - 93 - Hvid skema - ");
    // The colour box now offers the two races of week 20; before the switch week 19 had one.
    EXPECT_EQ(child<QComboBox>(dialog, "Farvekode")->count(), 2);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn AND RecordCounter = ?", {Variant(hvid)}), 1)
        << "the race reached by the switch is marked for recalculation";

    // The dispatcher now finds the dialog under its new race.
    KapflyvningerList* list = openRaceList();
    // The command must find the window under the race it shows now. If it were still known by the
    // race it was opened with, a second window would appear here.
    session().AktivListe = QStringLiteral("KapflyvningerList");
    ASSERT_TRUE(list->dataSource()->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(hvid)}));
    run("ShowDialog");
    EXPECT_EQ(dialogs().size(), 1);
}

// Ctrl+PgDn leaves the week box as the tab changes: its switch reads the race reached and shows
// the tab chosen anew, which that race refuses. The tab named and the page shown stay together,
// on the general page, and the refusal is told once.
TEST_F(RaceWindows, ATabChangeThatSwitchesTheWeekToARaceRefusingTheTabKeepsTabAndPageTogether)
{
    const int shown = club.addRace(19, "93 - Hvid skema");
    // A federation race without a race kind, which refuses the entries tab until that box is
    // filled.
    const int reached = club.addRace(20, "93 - Hvid skema", Variant::null(), "Qvn");
    QPointer<KapflyvningerDialog> dialog = open(shown);
    ASSERT_FALSE(dialog.isNull());
    settle();
    auto* tabs = child<forms::TabWidget>(dialog, "SSTab1");
    auto* week = child<QComboBox>(dialog, "Combo0");
    week->setFocus();
    week->lineEdit()->selectAll();
    QTest::keyClicks(week, "20");
    ui.clear();
    // One answer for one message: the tab is tried during the switch and by the key itself, but
    // the refusal may be told only once.
    ui.setNextAnswer(Answer::Ok);
    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("ctrl+Next"), Qt::Key_PageDown));
    settle();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->CurrentRecord, QString::number(reached));
    EXPECT_EQ(ui.texts(), QStringList{"Angiv Lang, Mellem eller Land."});
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Index and page are checked separately, because the tab marked as current and the widget on
    // display could come apart.
    EXPECT_EQ(tabs->currentWidget(), tabs->widget(0)) << "the page shown is the general page";
    EXPECT_TRUE(tabs->widget(0)->isVisible());
    EXPECT_EQ(test::focusedName(), "LMU");
}

} // namespace
} // namespace pv::races

namespace pv::races {
namespace {

using test::child;

// ---- Race header --------------------------------------------------------------------------------

// A race switch lets the waiting events run. When they close the window (Ctrl+F4 as the program
// sends keys) and ask it to read its race again, the switch ends with the window: nothing of it is
// read once it has gone, and nothing is said.
TEST_F(RaceWindows, ASwitchWhoseEventsCloseTheWindowEndsWithIt)
{
    const int shown = switchedRaces();
    for (const Switch& c : kSwitches) {
        SCOPED_TRACE(c.box);
        // The refresh is queued behind Ctrl+F4. It has the dialog as its context object, so Qt
        // drops the call if the dialog is deleted before its turn.
        switchWithACloseWaiting(shown, c, [](KapflyvningerDialog* dialog) {
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->refresh(); }, Qt::QueuedConnection);
        });
    }
}

// A switch whose read of the race reached fails tells why. Should that message's events delete the
// window (its frame with it), nothing of the window is read after the message. The switch here is
// the one a close of the window runs as it leaves the box.
TEST_F(RaceWindows, ASwitchWhoseErrorMessageDeletesTheWindowReadsItNoMore)
{
    const int shown = switchedRaces();
    for (const Switch& c : kSwitches) {
        SCOPED_TRACE(c.box);
        QPointer<KapflyvningerDialog> dialog;
        ASSERT_NE(typeSwitch(dialog, shown, c), nullptr);
        club.db.renameTableDef("Indskud", "IndskudVæk"); // the read of the race reached fails
        ui.clear();
        // Deleting the frame deletes the dialog inside it. The QPointer makes a second call
        // harmless, as it is null by then and deleting null does nothing.
        QPointer<QWidget> sub = dialog->parentWidget();
        ui.setShowOnScreen([&](const test::ScriptedInteraction::Call&) { delete sub.data(); });
        ui.setNextAnswer(Answer::Ok);
        // No Tab is sent: closing the window takes the focus out of the box, and that starts the
        // switch whose read fails.
        dialog->close();
        // The callback refers to `sub`, which ends with this round, so it is taken out first. The
        // table then gets its name back, as the next round has to open a race again.
        ui.setShowOnScreen({});
        club.db.renameTableDef("IndskudVæk", "Indskud");
        EXPECT_TRUE(dialog.isNull()) << "the message came";
        EXPECT_EQ(ui.texts().size(), 1) << ui.texts().join(" | ").toStdString();
        settle();
    }
}

TEST_F(RaceWindows, LeavingTheColourCodeBoxSwitchesWithinTheWeek)
{
    const int shown = club.addRace(22, "81 - Privat");
    const int blaa = club.addRace(22, "95 - Blå skema");
    const int gul = club.addRace(22, "96 - Gul skema");
    // This race stays open in its own window, which is what makes the third refusal below say that
    // it is already open.
    KapflyvningerDialog* other = open(gul);
    ASSERT_NE(other, nullptr);
    KapflyvningerDialog* dialog = open(shown);
    ASSERT_NE(dialog, nullptr);
    auto* farvekode = child<QComboBox>(dialog, "Farvekode");
    auto leaveWith = [&](const QString& text) {
        farvekode->setFocus();
        farvekode->lineEdit()->selectAll();
        QTest::keyClicks(farvekode, text);
        QTest::keyClick(farvekode, Qt::Key_Tab);
    };

    // The whole text counts here: a bare 95 is not completed to the race 95 - Blå skema, which
    // does exist in week 22, and is refused like an unknown code.
    const struct {
        const char *typed, *message;
    } refusals[] = {
        {"97 - Privat", "Der er ingen kapflyvning i uge 22 med farvekode 97 - Privat."},
        {"95", "Der er ingen kapflyvning i uge 22 med farvekode 95."},
        {"96 - Gul skema", "Kapflyvning 96 - Gul skema i uge 22 er allerede åben."},
    };
    for (const auto& r : refusals) {
        ui.setNextAnswer(Answer::Ok);
        leaveWith(QString::fromUtf8(r.typed));
        EXPECT_EQ(ui.last().text, QString::fromUtf8(r.message));
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(farvekode->currentText(), "81 - Privat");
        EXPECT_EQ(test::focusedName(), "Farvekode");
        EXPECT_EQ(dialog->CurrentRecord, QString::number(shown));
    }

    // A switch saves the race left.
    auto* gebyr = child<QLineEdit>(dialog, "Text3");
    // The edit is still unsaved when the box is left for the other race. The fee must end up on
    // the race shown before, which the query asks for by its key.
    typeInto(gebyr, "250");
    leaveWith("95 - Blå skema");
    EXPECT_EQ(dialog->CurrentRecord, QString::number(blaa));
    EXPECT_EQ(dialog->CurrentFarvekode, "95 - Blå skema");
    EXPECT_EQ(dialog->windowTitle(), "Uge 22 - 95 - Blå skema - ");
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE RecordCounter = ? AND Gebyr = 250", {Variant(shown)}), 1);

    // The dispatcher finds the dialog under its new race and opens the old one anew.
    KapflyvningerList* list = openRaceList();
    // Asking for the race reached finds the window that now shows it, so there are still two.
    // Asking for the race left opens a third, because no window shows it any more.
    session().AktivListe = QStringLiteral("KapflyvningerList");
    ASSERT_TRUE(list->dataSource()->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(blaa)}));
    run("ShowDialog");
    EXPECT_EQ(dialogs().size(), 2);
    ASSERT_TRUE(list->dataSource()->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(shown)}));
    run("ShowDialog");
    EXPECT_EQ(dialogs().size(), 3);
}

TEST_F(RaceWindows, ATickedClassNeedsAStakeInTheSectionRow)
{
    club.exec("DELETE FROM Indskud");
    // The P stake is 5 and the E stake 0, so one click of each kind shows both outcomes on the
    // same race.
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 5, 0, 0)");
    const int sektion = club.addRace(12, "95 - Blå skema", Variant::null(), "Sektion");
    KapflyvningerDialog* dialog = open(sektion);
    ASSERT_NE(dialog, nullptr);
    auto* kle = child<QCheckBox>(dialog, "KLE");
    auto* klp = child<QCheckBox>(dialog, "KLP");

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(kle, Qt::LeftButton, {}, QPoint(5, kle->height() / 2));
    EXPECT_EQ(ui.last().text, "Indtast først en værdi i E-spil, under 'Indskud, præmier og markeringer'");
    EXPECT_EQ(ui.last().title, "Manglende værdi");
    EXPECT_EQ(ui.last().icon, Icon::None);
    // Compared with not checked instead of unchecked, so a third, undecided state passes as well.
    EXPECT_NE(kle->checkState(), Qt::Checked);

    QTest::mouseClick(klp, Qt::LeftButton, {}, QPoint(5, klp->height() / 2));
    EXPECT_EQ(klp->checkState(), Qt::Checked) << "the P stake is there";
    // Still one message in all: the refusal of E. Ticking P added none.
    EXPECT_EQ(ui.calls().size(), 1);
    dialog->close();
    QApplication::processEvents();
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Kl_P AND NOT Kl_E"), 1);
}

// Where nothing can be stored, a click that ticks a class without a stake meets two messages: the
// file's, as the first edit of the window, and the stake's. Each on the screen as the program
// shows it, the second only once the first is answered, never beneath it; each told once.
TEST_F(RaceWindows, WhereNothingCanBeStoredATickWithoutAStakeIsToldAfterTheFilesMessage)
{
    club.exec("DELETE FROM Indskud");
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 5, 0, 0)");
    const int race = club.addRace(12, "95 - Blå skema", Variant::null(), "Sektion");
    const QString refused = QStringLiteral("Kan ikke skrives.");
    const QString stake = QStringLiteral("Indtast først en værdi i E-spil, under 'Indskud, præmier og markeringer'");
    QStringList askedWhileUp;
    const auto show = test::onScreenQuestion();
    // Looks for a question already on the screen before showing the new one. If there is one, the
    // new message was raised beneath it, and its text is noted for the check at the end of the
    // round.
    ui.setShowOnScreen([&](const test::ScriptedInteraction::Call& call) {
        if (QWidget* up = QApplication::activeModalWidget(); up && up->objectName() == "OnScreenQuestion")
            askedWhileUp << call.text;
        show(call);
    });
    // The club file as start opens a damaged or write-protected one.
    club.db.close();
    // The reason is registered under the file's path before the file is opened again, and its text
    // is the first message expected below.
    dao::setReadOnlyReason(club.path(), refused);
    club.db = dao::Workspace::defaultWorkspace().openDatabase(club.path(), dao::OpenOptions{false, true, {}});
    // The session still holds the closed database, so it is given the new one before a window is
    // opened on it.
    session().Db = club.db;
    // The reason is kept per path outside this test. The destructor clears it also when an ASSERT
    // leaves the test early, so it does not reach the tests that follow.
    struct Writable {
        QString path;
        ~Writable() { dao::setReadOnlyReason(path, {}); }
    } writable{club.path()};

    // A click on the box and one on its caption, each in a window of its own (the file's
    // message is told once for a window).
    for (const char* where : {"box", "caption"}) {
        SCOPED_TRACE(where);
        ui.clear();
        askedWhileUp.clear();
        QPointer<KapflyvningerDialog> dialog = open(race);
        ASSERT_FALSE(dialog.isNull());
        settle();
        auto* kle = child<QCheckBox>(dialog, "KLE");
        QWidget* target = kle;
        // The comparison needs a std::string on one side; two plain character pointers would be
        // compared by address.
        if (where == std::string("caption")) {
            // The caption is a label of its own, found as the one that has the box for its buddy.
            // If none is found, the target remains the box and the assertion stops the round.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->buddy() == kle)
                    target = label;
            ASSERT_NE(target, kle);
        }
        ui.setNextAnswer(Answer::Ok);
        ui.setNextAnswer(Answer::Ok);
        ASSERT_TRUE(test::clickOnDesktopAndWait(target, QPoint(4, target->height() / 2)));
        // Waits for both: the answers are used up and no modal window is left. The queue alone
        // could be empty while the last message is still closing.
        ASSERT_TRUE(test::waitForEvent([&] { return ui.pending() == 0 && !QApplication::activeModalWidget(); }));
        settle();
        EXPECT_EQ(ui.texts(), (QStringList{refused, stake}));
        EXPECT_EQ(askedWhileUp, QStringList()) << "asked while the file's message was up";
        EXPECT_NE(kle->checkState(), Qt::Checked);
        dialog->close();
        settle();
    }
}

// The refusal of a ticked class comes after the waiting events ran; when those closed the window
// (Ctrl+F4 as the program sends keys), nothing is told for it.
TEST_F(RaceWindows, ATickedClassWithoutAStakeTellsNothingOnceTheEventsClosedTheWindow)
{
    club.exec("DELETE FROM Indskud");
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 5, 0, 0)");
    QPointer<KapflyvningerDialog> dialog = open(club.addRace(12, "95 - Blå skema", Variant::null(), "Sektion"));
    ASSERT_FALSE(dialog.isNull());
    auto* kle = child<QCheckBox>(dialog, "KLE");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && dialog->isAncestorOf(focus));
    // The close is posted before the click. The click is delivered directly and ticks the box,
    // while its refusal is put off until the posted events have run, by which time the window is
    // closed.
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier));
    QApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F4, Qt::ControlModifier));
    QTest::mouseClick(kle, Qt::LeftButton, {}, QPoint(5, kle->height() / 2));
    settle();
    EXPECT_TRUE(dialog.isNull()) << "the window closed";
    EXPECT_EQ(ui.texts(), QStringList());
}

// A section race's stored ticks of "Kl. P" and "Kl. E" without their stakes are taken back as the
// race is shown, and said once the window shows it: at opening, and at a switch of week or colour
// code.
TEST_F(RaceWindows, AStoredTickWithoutAStakeIsTakenBackAndToldOnceTheRaceIsShown)
{
    club.exec("DELETE FROM Indskud");
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 0, 0, 0)");
    const int opened = club.addRace(19, "93 - Hvid skema", Variant::null(), "Sektion");
    const int byWeek = club.addRace(20, "93 - Hvid skema", Variant::null(), "Sektion");
    const int byColour = club.addRace(20, "95 - Blå skema", Variant::null(), "Sektion");
    // Sets the ticks in the table, where nothing checks them against the stakes; a click in the
    // dialog would have been refused.
    club.exec("UPDATE Kapflyvninger SET Kl_P = True, Kl_E = True");
    const QStringList refusals = {"Indtast først en værdi i P-spil, under 'Indskud, præmier og markeringer'",
                                  "Indtast først en værdi i E-spil, under 'Indskud, præmier og markeringer'"};

    // Two answers, one for P and one for E, queued before opening because the messages already
    // come while the race is being shown.
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    QPointer<KapflyvningerDialog> dialog = open(opened);
    ASSERT_FALSE(dialog.isNull());
    settle();
    EXPECT_EQ(ui.texts(), refusals) << "told at opening";
    EXPECT_EQ(ui.last().title, "Manglende værdi");
    EXPECT_EQ(ui.last().icon, Icon::None);
    auto* klp = child<QCheckBox>(dialog, "KLP");
    auto* kle = child<QCheckBox>(dialog, "KLE");
    EXPECT_NE(klp->checkState(), Qt::Checked);
    EXPECT_NE(kle->checkState(), Qt::Checked);

    // The order matters: the first switch goes from 19/93 to 20/93, and the second stays within
    // week 20 to reach 20/95.
    const struct {
        const char *box, *typed;
        int race;
    } switches[] = {{"Combo0", "20", byWeek}, {"Farvekode", "95 - Blå skema", byColour}};
    for (const auto& c : switches) {
        SCOPED_TRACE(c.box);
        ui.clear();
        auto* box = child<QComboBox>(dialog, c.box);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        ui.setNextAnswer(Answer::Ok);
        ui.setNextAnswer(Answer::Ok);
        QTest::keyClick(box, Qt::Key_Tab);
        settle();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->CurrentRecord, QString::number(c.race));
        EXPECT_EQ(ui.texts(), refusals) << "told at the switch";
        EXPECT_NE(klp->checkState(), Qt::Checked);
        EXPECT_NE(kle->checkState(), Qt::Checked);
    }
    dialog->close();
    settle();
    // All three races were shown once, two left by a switch and one by the close, and each was
    // saved without its ticks.
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Kl_P OR Kl_E"), 0) << "each race stored its boxes unticked";
}

// The switch's read ticks the box of the race reached, whose refusal waits until the row is shown:
// a close queued before the switch (Ctrl+F4 as the program sends keys) runs after the read, the
// window goes with its change stored, and nothing is said for it.
TEST_F(RaceWindows, AStakeRefusalAtASwitchWhoseEventsCloseTheWindowTellsNothing)
{
    club.exec("DELETE FROM Indskud");
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 5, 0, 0)");
    const int shown = club.addRace(19, "93 - Hvid skema", Variant::null(), "Sektion");
    club.addRace(19, "95 - Blå skema", Variant::null(), "Sektion");
    club.addRace(20, "93 - Hvid skema", Variant::null(), "Sektion");
    // Ticks the two races that the switches reach but not the one shown, so opening it raises no
    // message that would need an answer.
    club.exec("UPDATE Kapflyvninger SET Kl_E = (RecordCounter <> ?)", {Variant(shown)});
    for (const Switch& c : kSwitches) {
        SCOPED_TRACE(c.box);
        switchWithACloseWaiting(shown, c);
    }
    // Both reached races were ticked at the start, so a count of 0 shows that the window stored
    // its change although it closed without a word.
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Kl_E"), 0) << "the races reached stored their box unticked";
}

TEST_F(RaceWindows, APrivateRaceTicksWithoutAStake)
{
    // There is no stake row at all, so a race that looked for one would have to refuse this click.
    club.exec("DELETE FROM Indskud");
    const int privat = club.addRace(12, "81 - Privat");
    KapflyvningerDialog* dialog = open(privat);
    ASSERT_NE(dialog, nullptr);
    auto* kle = child<QCheckBox>(dialog, "KLE");
    QTest::mouseClick(kle, Qt::LeftButton, {}, QPoint(5, kle->height() / 2));
    EXPECT_EQ(kle->checkState(), Qt::Checked);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(RaceWindows, TheRaceKindTakesOneOfItsLettersInUpperCaseAndMovesOn)
{
    const int race = club.addRace(12, "81 - Privat");
    KapflyvningerDialog* dialog = open(race);
    ASSERT_NE(dialog, nullptr);
    auto* lmu = child<QLineEdit>(dialog, "LMU");
    // A letter that is no race kind is swallowed: the box stays empty and keeps the focus, so the
    // m typed next is its first character.
    typeInto(lmu, "x");
    EXPECT_EQ(lmu->text(), "");
    EXPECT_EQ(test::focusedName(), "LMU");
    QTest::keyClicks(lmu, "m");
    EXPECT_EQ(lmu->text(), "M");
    EXPECT_NE(test::focusedName(), "LMU");

    auto* sport = child<QLineEdit>(dialog, "MaxAntSport");
    // Two characters could still become a longer number, so the focus waits; the third makes it
    // 120 and fills the box.
    typeInto(sport, "12");
    EXPECT_EQ(test::focusedName(), "MaxAntSport");
    QTest::keyClicks(sport, "0");
    EXPECT_NE(test::focusedName(), "MaxAntSport") << "three characters move on";

    auto* gebyr = child<QLineEdit>(dialog, "Text3");
    gebyr->setFocus();
    gebyr->clear();
    QTest::keyClick(gebyr, Qt::Key_Tab);
    EXPECT_EQ(gebyr->text(), "0") << "an empty fee becomes 0";
}

// ---- Release date and time ----------------------------------------------------------------------

class ReleaseBoxes : public RaceWindows {
protected:
    // Race 22 is released on 31 May 2025 at 07:00 and its one entry arrives at 12:00 on day 1.
    // Station 123 lies 300 from the loft and 456 lies 150, and the clock readings of 30 May and 1
    // June enclose the arrival. Tid is left out of the inserted row, so it is null until the
    // dialog computes it.
    void SetUp() override
    {
        RaceWindows::SetUp();
        club.addStation("123", "Padborg");
        club.addStation("456", "Rødby");
        club.addLoft(1, "Hansen");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '123', 300)");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '456', 150)");
        club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                  "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES ('Hansen', '01', 22, #2025-05-30#, #08:00#, "
                  "#2025-06-01#, #20:00#, True, 0)");
        race = club.addRace(22, "81 - Privat", Variant("123"));
        club.exec("UPDATE Kapflyvninger SET SlipDato = #2025-05-31#, Sliptid = #07:00#");
        club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Ur nr], Døgn, Hjemkomst) "
                  "VALUES ('123-21-0456', ?, 22, 'Hansen', '01', 1, #12:00#)",
                  {Variant(race)});
        dialog = open(race);
        ASSERT_NE(dialog, nullptr);
        slipdato = child<QLineEdit>(dialog, "Slipdato");
        sliptid = child<QLineEdit>(dialog, "SlipTid");
    }
    // Reads from the table and not from the grid. A null becomes "<Null>", so a value never
    // computed differs visibly from an empty or zero time.
    QString tid()
    {
        dao::Recordset rs = club.db.openRecordset("SELECT Tid FROM Deltagere", dao::RecordsetType::Snapshot);
        return rs.value(0).isNull() ? QStringLiteral("<Null>") : CStr(rs.value(0));
    }
    // Leaves by Tab, since the boxes check and store their text when they lose the focus.
    void leave(QLineEdit* box) { QTest::keyClick(box, Qt::Key_Tab); }

    int race = 0;
    KapflyvningerDialog* dialog = nullptr;
    QLineEdit* slipdato = nullptr;
    QLineEdit* sliptid = nullptr;
};

TEST_F(ReleaseBoxes, SixDigitsMoveOnOnceAndAChangedDateRecomputesTheEntries)
{
    EXPECT_EQ(slipdato->text(), "31-05-25");
    EXPECT_EQ(sliptid->text(), "07:00");
    slipdato->setFocus();
    slipdato->selectAll();
    // The digits are put into the form DD-MM-YY and the box is left with the sixth one. The focus
    // must be on the very next box; a further Tab from within would carry it past.
    QTest::keyClicks(slipdato, "300525");
    EXPECT_EQ(slipdato->text(), "30-05-25");
    EXPECT_EQ(test::focusedName(), "SlipTid") << "one move on";
    // Arrival at 12:00 less release at 07:00 gives five hours. The date does not change that
    // figure, as the arrival is kept as a day number; that Tid was null before shows the
    // computation ran.
    EXPECT_EQ(tid(), "05:00:00") << "the entry was computed from the new release";
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE SlipDato = #2025-05-30#"), 1);

    // Leaving unchanged recomputes nothing.
    club.exec("UPDATE Deltagere SET Tid = Null");
    // Tid was set back to null, so a recomputation on leaving the unchanged box would show as a
    // time.
    slipdato->setFocus();
    leave(slipdato);
    EXPECT_EQ(tid(), "<Null>");
}

TEST_F(ReleaseBoxes, ARefusedTextIsRestoredAndKeepsTheFocus)
{
    // Week 22 of 2025 runs from 26 May to 1 June, and the Wednesday after it is 4 June, so 5 June
    // is one day too late. 31 February does not exist, and 5-6-25 lacks the leading zeros.
    const struct {
        const char *typed, *message;
    } cases[] = {
        {"05-06-25", "Dato skal ligge indenfor uge 22 eller senest onsdag i efterfølgende uge."},
        {"31-02-25", "Indtast slipdato på formen DDMMÅÅ"},
        {"5-6-25", "Indtast slipdato på formen DDMMÅÅ"},
    };
    for (const auto& c : cases) {
        slipdato->setFocus();
        slipdato->setText(QString::fromUtf8(c.typed));
        ui.setNextAnswer(Answer::Ok);
        leave(slipdato);
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.last().title, "");
        // The old date is written back each time, so the next case starts from the same accepted
        // value.
        EXPECT_EQ(slipdato->text(), "31-05-25");
        EXPECT_EQ(test::focusedName(), "Slipdato");
    }
    sliptid->setFocus();
    // 24:00 is the first value beyond the clock, whose last minute is 23:59.
    sliptid->setText("24:00");
    ui.setNextAnswer(Answer::Ok);
    leave(sliptid);
    EXPECT_EQ(ui.last().text, "Indtast sliptid på formen TTMM");
    EXPECT_EQ(sliptid->text(), "07:00");
    EXPECT_EQ(test::focusedName(), "SlipTid");
    EXPECT_EQ(tid(), "<Null>") << "nothing was recomputed";

    QTest::keyClicks(sliptid, "");
    sliptid->selectAll();
    // Four digits complete the time and move on. The arrival at 12:00 less 08:00 now gives four
    // hours.
    QTest::keyClicks(sliptid, "0800");
    EXPECT_EQ(sliptid->text(), "08:00");
    EXPECT_NE(test::focusedName(), "SlipTid");
    EXPECT_EQ(tid(), "04:00:00");
}

TEST_F(ReleaseBoxes, ABoxLeftForAnotherWindowIsCheckedWhenLeftAfterTheReturn)
{
    // A week typed, another window used and the race window taken again: the typed week is still
    // checked when the box is left, and the release date is checked against the race's week.
    auto* week = child<QComboBox>(dialog, "Combo0");
    week->setFocus();
    week->lineEdit()->selectAll();
    QTest::keyClicks(week, "l");
    QWidget other;
    other.show();
    // The focus leaves the box here only because another window becomes active. No answer is
    // queued, as the unfinished week must not be checked at this point.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(dialog);
    ASSERT_EQ(test::focusedName(), "Combo0");
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(slipdato, Qt::LeftButton);
    // The list holds this one message, so nothing was told at the change of window. The click that
    // left the box raised it.
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("Fejl ved søgning efter ny kapflyvning.")});
    EXPECT_EQ(week->currentText(), "22");

    // The refused week kept the focus from reaching the date box, so it has to be clicked a second
    // time.
    QTest::mouseClick(slipdato, Qt::LeftButton);
    ASSERT_EQ(test::focusedName(), "Slipdato");
    slipdato->setText(QStringLiteral("05-06-25"));
    ui.setNextAnswer(Answer::Ok);
    leave(slipdato);
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Dato skal ligge indenfor uge 22 eller senest onsdag i efterfølgende uge."));
}

TEST_F(ReleaseBoxes, AChangedStationRecomputesTheRace)
{
    auto* station = child<QComboBox>(dialog, "DBCombo2");
    EXPECT_EQ(station->currentText(), "123 Padborg");
    station->setFocus();
    // Choosing from the list updates the number box and the caption at once; the stored race is
    // looked at only after the box is left.
    station->setCurrentIndex(station->findText("456 Rødby"));
    EXPECT_EQ(child<QLineEdit>(dialog, "txtStation")->text(), "456");
    EXPECT_EQ(dialog->windowTitle(), "Uge 22 - 81 - Privat - 456 Rødby");
    QTest::keyClick(station, Qt::Key_Tab);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Station = '456'"), 1);
    EXPECT_EQ(tid(), "05:00:00");
    dao::Recordset rs = club.db.openRecordset("SELECT [Meter / min] FROM Deltagere", dao::RecordsetType::Snapshot);
    // The distance of 150 kilometres is 150000 metres, and five hours are 300 minutes: 150000 /
    // 300 = 500. With the old station's 300 it would have been 1000.
    EXPECT_EQ(CLng(rs.value(0)), 500);
}

// The station's number takes no more than the three characters its field holds, typed or pasted
// (a longer paste is cut): the box, the caption and the race stored show the same station.
TEST_F(ReleaseBoxes, TheStationsNumberTakesAtMostItsFieldsSize)
{
    auto* station = child<QComboBox>(dialog, "DBCombo2");
    QLineEdit* line = station->lineEdit();
    // Typing 1605 stops after the third digit, so 160 is stored although no such station was
    // added. In the pasted text only the number is cut, from 4567 to 456, and the name behind it
    // stays.
    const struct {
        const char* name;
        std::function<void()> enter;
        const char* shown;
        const char* stored;
    } cases[] = {
        {"typed", [&] { QTest::keyClicks(line, "1605"); }, "160", "160"},
        {"pasted",
         [&] {
             QApplication::clipboard()->setText(QString::fromUtf8("4567 Rødby"));
             line->paste();
         },
         "456 Rødby", "456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        station->setFocus();
        // The earlier station text is selected, so both typing and pasting replace it.
        line->selectAll();
        c.enter();
        EXPECT_EQ(station->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Uge 22 - 81 - Privat - ") + QString::fromUtf8(c.shown));
        QTest::keyClick(line, Qt::Key_Tab);
        EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM Kapflyvninger WHERE Station = '%1'").arg(QLatin1String(c.stored))), 1);
    }
}

TEST_F(ReleaseBoxes, TheArrivalsAreComputedFromTheReleaseAsAccepted)
{
    auto* tabs = child<forms::TabWidget>(dialog, "SSTab1");
    auto* grid = child<forms::DataGrid>(dialog, "DBGrid3");
    // Types an arrival into the grid of tab 3 and saves the row. An ASSERT inside a lambda only
    // leaves the lambda, so after a failure here the test goes on to its next check.
    const auto typeArrival = [&](const char* digits) {
        tabs->setCurrentIndex(3);
        ASSERT_EQ(grid->rowCount(), 1);
        grid->setFocus();
        grid->moveTo(0, 9);
        test::typeKeys(digits);
        ASSERT_EQ(grid->saveRow(), forms::RowSave::Stored);
    };
    // The speed is rounded to a whole number by CLng, so a small fraction does not matter to the
    // comparison.
    const auto speed = [&] {
        dao::Recordset rs = club.db.openRecordset("SELECT [Meter / min] FROM Deltagere", dao::RecordsetType::Snapshot);
        return CLng(rs.value(0));
    };

    auto* station = child<QComboBox>(dialog, "DBCombo2");
    station->setFocus();
    station->setCurrentIndex(station->findText("456 Rødby"));
    QTest::keyClick(station, Qt::Key_Tab);
    typeArrival("120000");
    EXPECT_EQ(tid(), "05:00:00");
    // Uses the 150 kilometres of station 456: 150000 metres in 300 minutes. Station 123 would have
    // given 1000.
    EXPECT_EQ(speed(), 500) << "the station as stored";

    tabs->setCurrentIndex(0);
    sliptid->setFocus();
    sliptid->selectAll();
    QTest::keyClicks(sliptid, "0800");
    ASSERT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Station = '456' AND Sliptid = #08:00#"), 1);
    // The arrival typed before is 12:00, so the later release at 08:00 shortens the flight to four
    // hours without the grid being touched.
    ASSERT_EQ(tid(), "04:00:00") << "the stored arrival recomputed";
    // One hour later on both ends gives five hours and 500 again. Had the grid still used 07:00,
    // the flight would be six hours and the speed about 417.
    typeArrival("130000");
    EXPECT_EQ(tid(), "05:00:00") << "the release time as accepted";
    EXPECT_EQ(speed(), 500);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
}

} // namespace
} // namespace pv::races
