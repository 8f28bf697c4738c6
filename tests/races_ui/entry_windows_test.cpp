/*
 * Drives the entries tab of the race dialog by mouse and keyboard and compares what the user sees
 * with the rows stored in Deltagere. The fixture builds a club, opens a race and keeps pointers to
 * the pigeon list and the grid. A test then enters pigeons or types in boxes and cells, and reads
 * back the database, the focus and the recorded messages. Answers to messages are queued before
 * the action that raises them, because the message comes up inside that action. List and grid
 * belong to the open dialog, so a test that reopens the race must fetch them again.
 */
#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/ring_chooser.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/tab_widget.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "printing/print_form_request.h"
#include "races/entries.h"
#include "races/ui/KapflyvningerDialog.h"
#include "tests/races/race_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/fake_windows.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"
#include "tests/races_ui/race_dialog_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace pv::races {
namespace {

// A private race of week 20 and loft 5 Hansen with four active pigeons.
class EntriesTab : public test::RaceDialogTest {
protected:
    // The rows go in before the race is opened, so the dialog finds them when it reads the club.
    // Both window registrations must be in place before a test clicks, because the loft button and
    // the serial box reach their windows through them.
    void SetUp() override
    {
        RaceDialogTest::SetUp();
        club.exec("DELETE FROM Markering");
        club.exec("DELETE FROM Indskud");
        // One section row with 5 in each listed stake replaces whatever the table held, so the
        // classes ticked below have a stake behind them.
        club.exec("INSERT INTO Indskud (Regi, A_Klasse1, B_Klasse1, KL_P, KL_E, KL_Z) VALUES ('Sektion', 5, 5, 5, 5, 5)");
        club.addLoft(5, "Hansen");
        // Odd numbers get sex A and even ones U: 0001 and 0003 are A, 0002 and 0004 are U. Lnr
        // equals the last digit, which lets a test predict the next pigeon by serial.
        for (int n = 1; n <= 4; ++n)
            club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) VALUES (?, 'Hansen', ?, 'X', ?)",
                      {Variant(QStringLiteral("123-21-000%1").arg(n)), Variant(n % 2 ? "A" : "U"), Variant(n)});
        race = club.addRace(20, "81 - Privat");
        // Without a WHERE this reaches the one race added so far. MaxAntSport = 2 is the quota
        // that a third sport pigeon runs into later.
        club.exec("UPDATE Kapflyvninger SET LMU = 'O', MaxAntSport = 2, MaxAntMark = 2, MaxAntDM = 2, Kl_P = True, "
                  "Kl_E = True, Kl_Z = True");
        // The vector keeps ownership and the caller gets a raw pointer, so the window can still be
        // inspected after the click that opened it. Its key comes from the request and shows which
        // loft was asked for.
        windows.addRecordWindow(kinds::SlagDialog, [this](const shell::RecordRequest& request) {
            loftDialogs.push_back(std::make_unique<test::FakeRecordWindow>(kinds::SlagDialog, *request.key));
            return loftDialogs.back().get();
        });
        // Notes the rings it was given and answers at once with `chosen`; a null there counts as a
        // cancelled choice.
        windows.addHost(lofts::RingNumberChooser{[this](const QStringList& rings) {
            offered = rings;
            return chosen;
        }});
        open(race, 20, "81 - Privat");
        tab(1);
        list = child<QListWidget>("DBList1");
        grid = child<forms::DataGrid>("DBGrid1");
    }
    // Marks the fee box as typed by the user, as the bound box's own edit does.
    void typeIntoFeeBox()
    {
        // Space followed by Backspace leaves the text as it was, "250" staying "250", but the keys
        // count as user input, which setText alone does not.
        auto* box = child<QLineEdit>("Text3");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    // Sends a click and then the double click, in the order a mouse produces them. The row is
    // looked up in the list as it stands now, so double-clicking row 0 four times enters four
    // different pigeons, each leaving the list once entered. The row must exist, since item()
    // gives null otherwise.
    void doubleClick(int row)
    {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // The condition is joined into the SQL as it stands; the default True counts the whole table.
    long entries(const QString& where = QStringLiteral("True"))
    {
        return club.count("SELECT * FROM Deltagere WHERE " + where);
    }

    shell::ScopedRegistry windows;
    std::vector<std::unique_ptr<test::FakeRecordWindow>> loftDialogs;
    QStringList offered;
    Variant chosen = Variant::null();
    int race = 0;
    QListWidget* list = nullptr;
    forms::DataGrid* grid = nullptr;
};

// Row 1 is 123-21-0002, an even number, hence sex U and Lnr 2. The test types nothing else, so
// Døgn 2, [Ur nr] 01 and the week must be filled in by the dialog.
TEST_F(EntriesTab, ADoubleClickEntersThePigeonWithItsDefaults)
{
    ASSERT_EQ(list->count(), 4);
    doubleClick(1);
    EXPECT_EQ(entries("[Ring nummer] = '123-21-0002' AND Døgn = 2 AND [Ur nr] = '01' AND RgnManÆndret AND Lnr = 2 "
                      "AND [Køn] = 'U' AND Uge = 20"),
              1);
    // Left are 0001, 0003 and 0004. The pigeon after the entered one becomes current, not the
    // first of the list.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), "123-21-0003") << "the next pigeon by serial";
    EXPECT_EQ(child<QLineEdit>("txtAntalForSlagU")->text(), "1");
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(EntriesTab, TheLimitPerLoftRefusesWhatPassesIt)
{
    const struct {
        const char* max;
        bool refused;
    } cases[] = {{"0", true}, {"", false}};
    // The refused case has to come first, as it expects an empty table: a limit of 0 blocks the
    // first pigeon, while an empty box sets no limit and lets one in.
    for (const auto& c : cases) {
        auto* max = child<QLineEdit>("MaxAntDuer");
        max->setText(c.max);
        if (c.refused)
            ui.setNextAnswer(Answer::Ok);
        doubleClick(0);
        if (c.refused) {
            EXPECT_EQ(ui.last().text, QStringLiteral("Der kan kun anmeldes %1 duer på den valgte flyvning.").arg(c.max));
            EXPECT_EQ(entries(), 0);
        } else {
            EXPECT_EQ(entries(), 1);
        }
    }
    // "Anmeld" with more selected than the limit leaves enters none.
    child<QLineEdit>("MaxAntDuer")->setText("2");
    // Three pigeons are left and one is entered already, so this selection would make four against
    // a limit of 2. The refusal covers the whole selection: the count stays 1 instead of being
    // filled up to 2.
    list->selectAll();
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>("btnTilmeld"), Qt::LeftButton);
    EXPECT_EQ(ui.last().text, "Der kan kun anmeldes 2 duer på den valgte flyvning.");
    EXPECT_EQ(entries(), 1);
    // One entered plus one selected is exactly 2, which the limit still allows, so no answer is
    // queued.
    list->clearSelection();
    list->item(0)->setSelected(true);
    QTest::mouseClick(child<QPushButton>("btnTilmeld"), Qt::LeftButton);
    EXPECT_EQ(entries(), 2);
}

// A message's own loop may close and delete the race window: after the refusal of a pigeon the
// list still offered (entered meanwhile from elsewhere), nothing of the window is read.
TEST_F(EntriesTab, ARefusalWhoseMessageTookTheWindowReadsNothingMoreOfIt)
{
    // Enters 0002 past the dialog, whose list therefore still shows it at row 1 and lets it be
    // selected.
    ASSERT_FALSE(enterPigeons(club.db, {race, 20, "O"}, "Hansen", {"123-21-0002"}));
    list->clearSelection();
    list->item(1)->setSelected(true);
    QPointer<KapflyvningerDialog> window = dialog;
    ui.setShowOnScreen([&](const test::ScriptedInteraction::Call&) {
        if (window)
            delete window->parentWidget(); // its frame, and the window with it
    });
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>("btnTilmeld"), Qt::LeftButton);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ui.texts(), QStringList{"Ring nummer 123-21-0002 er allerede afsendt!"});
}

TEST_F(EntriesTab, TheSerialFindsThePigeonAndAskTheChooserAmongSeveral)
{
    // A second pigeon ending in 0001 makes the serial ambiguous, so Enter has to ask the chooser
    // instead of entering one directly.
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) VALUES ('123-20-0001', 'Hansen', 'A', "
              "'X', 1)");
    auto* serial = child<QLineEdit>("TastLnr");
    serial->setFocus();
    QTest::keyClicks(serial, "0001");
    chosen = Variant::null();
    QTest::keyClick(serial, Qt::Key_Return);
    EXPECT_EQ(offered, QStringList({"123-20-0001", "123-21-0001"}));
    EXPECT_EQ(entries(), 0) << "a cancelled choice enters nothing";
    EXPECT_EQ(serial->text(), "0001");
    // The cancelled attempt left the serial in the box, so Enter alone repeats the search. Once a
    // pigeon is entered the box is emptied, ready for the next serial.
    chosen = Variant("123-20-0001");
    QTest::keyClick(serial, Qt::Key_Return);
    EXPECT_EQ(entries("[Ring nummer] = '123-20-0001'"), 1);
    EXPECT_EQ(serial->text(), "");

    // No pigeon has this serial. The refused text stays in the box, unlike the one that led to an
    // entry.
    QTest::keyClicks(serial, "0009");
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(serial, Qt::Key_Return);
    EXPECT_EQ(ui.last().text, "Løbenummer 0009 er allerede afsendt eller er ikke oprettet");
    EXPECT_EQ(ui.last().title, "Ringnummer ikke oprettet");
    EXPECT_EQ(serial->text(), "0009");
}

TEST_F(EntriesTab, GridCellsFollowTheirRulesAndQuotas)
{
    // Each pass takes the pigeon then at the top, so the grid ends up with four rows, 0001 in row
    // 0.
    for (int n = 0; n < 4; ++n)
        doubleClick(0);
    ASSERT_EQ(grid->rowCount(), 4);
    dialog->CheckRegi();
    grid->setFocus();
    grid->moveTo(0, 3);
    // 0 and 7 lie just outside the allowed 1 to 6.
    for (const char* bad : {"0", "7"}) {
        ui.setNextAnswer(Answer::Ok);
        test::typeKeys(bad);
        EXPECT_EQ(ui.last().text, "Den indtastede værdi skal være i intervallet (1-6) eller være tom.");
        EXPECT_EQ(ui.last().title, "Fejl i indtastning");
        // Throws the refused text away and returns to the same cell, so the next value starts a
        // fresh edit.
        grid->cancelCellEdit();
        grid->moveTo(0, 3);
    }
    // The key is translated: j is stored as X, without Enter, and the current row moves from 0 to
    // 1.
    grid->moveTo(0, 7);
    test::typeKeys("j");
    EXPECT_EQ(grid->row(), 1) << "one keystroke stores and moves down";
    EXPECT_EQ(entries("[Ring nummer] = '123-21-0001' AND Pulje = 'X'"), 1);
    // S and X both use up the quota of two: rows 0 and 1 fill it, so the x on row 2 is refused and
    // the stored count stays 2.
    grid->moveTo(0, 2);
    test::typeKeys("s");
    grid->moveTo(1, 2);
    test::typeKeys("X");
    EXPECT_EQ(entries("Sportsdue = 'S' OR Sportsdue = 'X'"), 2);
    grid->moveTo(2, 2);
    ui.setNextAnswer(Answer::Ok);
    test::typeKeys("x");
    EXPECT_EQ(ui.last().text, "Der er registreret for mange sportsduer");
    EXPECT_EQ(entries("Sportsdue = 'S' OR Sportsdue = 'X'"), 2);
}

TEST_F(EntriesTab, EnterWalksToForeningAndSavesAndF8DeletesTheLastRow)
{
    for (int n = 0; n < 2; ++n)
        doubleClick(0);
    grid->setFocus();
    grid->moveTo(0, 11);
    // The key goes to whatever holds the focus, which may be a cell editor and not the grid
    // itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->col(), 12);
    test::typeKeys("ab");
    // From column 12 Enter no longer walks right: it saves the row and goes on to column 0 of the
    // next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(entries("Forening = 'AB'"), 1);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 0);
    // Row 1 is the last of two, so after the deletion the current row falls back to 0, and the
    // list grows from 2 pigeons to 3.
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(grid->row(), 0) << "the new last row";
    EXPECT_EQ(list->count(), 3) << "the pigeon returned to the list";
}

TEST_F(EntriesTab, LeavingTheEntriesRunsTheSportCheckAndCancelKeepsTheUserThere)
{
    // Two entered pigeons without a sport mark, against a quota of two, give the check something
    // to ask about.
    doubleClick(0);
    doubleClick(0);
    auto* tabs = child<forms::TabWidget>("SSTab1");
    ui.setNextAnswer(Answer::Cancel);
    tabs->setCurrentIndex(5);
    EXPECT_EQ(ui.last().title, "Sportsduer");
    EXPECT_EQ(ui.last().buttons, Buttons::YesNoCancel);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(test::focusedName(), "DBGrid1");

    ui.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(dialog->close()) << "closing asks too, and Cancel keeps the dialog";
    // Yes marks both pigeons with X and lets the tab change go through. The close that follows
    // then has no question left and needs no queued answer.
    ui.setNextAnswer(Answer::Yes);
    tabs->setCurrentIndex(5);
    EXPECT_EQ(tabs->currentIndex(), 5);
    EXPECT_EQ(entries("Sportsdue = 'X'"), 2);
    EXPECT_TRUE(dialog->close()) << "without changes nothing more is asked";
}

TEST_F(EntriesTab, TypingALoftNumberShowsThatLoftsPigeons)
{
    dialog->close(); // lofts are read when the dialog opens
    delete dialog;
    club.addLoft(7, "Jensen");
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) VALUES ('123-22-0700', 'Jensen', 'A', "
              "'X', 700)");
    open(race, 20, "81 - Privat");
    tab(1);
    list = child<QListWidget>("DBList1");
    auto* loft = child<QComboBox>("DBCombo1");
    loft->setFocus();
    // Selecting the old text lets the typed 7 replace it. Leaving by Tab turns the 7 into the full
    // loft text and reloads the list, here with Jensen's one pigeon.
    loft->lineEdit()->selectAll();
    QTest::keyClicks(loft, "7");
    QTest::keyClick(loft, Qt::Key_Tab);
    EXPECT_EQ(loft->currentText(), "007 - Jensen");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "123-22-0700");

    loft->setFocus();
    loft->lineEdit()->selectAll();
    QTest::keyClicks(loft, "Ukendt");
    QTest::keyClick(loft, Qt::Key_Tab);
    EXPECT_EQ(loft->currentText(), "005 - Hansen") << "a text that is no loft becomes the first loft";
    EXPECT_EQ(list->count(), 4);
}

// A loft typed whose record another writer deleted is refused, and the box falls back to the loft
// it showed: the counts are that loft's, not those of the digits typed on the way ("0", "00").
TEST_F(EntriesTab, AGoneLoftTypedLeavesTheCountsOfTheLoftTheBoxShows)
{
    dialog->close(); // lofts are read when the dialog opens
    delete dialog;
    club.addLoft(7, "Jensen");
    // Two entries of sex X are counted under Hansen, so the expected counts include a number other
    // than zero and a lost count would show.
    club.addEntry(race, "123-21-0008", "X");
    club.addEntry(race, "123-21-0009", "X");
    open(race, 20, "81 - Privat");
    tab(1);
    auto* loft = child<QComboBox>("DBCombo1");
    const auto counts = [this] {
        QStringList shown;
        for (const char* box : {"txtAntalForSlagA", "txtAntalForSlagU", "txtAntalForSlagX"})
            shown << child<QLineEdit>(box)->text();
        return shown;
    };
    ASSERT_EQ(loft->currentText(), "005 - Hansen");
    ASSERT_EQ(counts(), QStringList({"0", "0", "2"}));
    // Deleted after the dialog read its lofts, so loft 7 is still known to the box while its
    // record is gone.
    club.exec("DELETE FROM Slag WHERE Kodenr = 7");

    ASSERT_TRUE(test::clickOnDesktopAndWait(loft->lineEdit(), loft->lineEdit()->rect().center()));
    ASSERT_TRUE(test::pressOnDesktopAndWait(QStringLiteral("ctrl+a"), Qt::Key_A));
    // The message comes up during the typing, without a Tab, so its answer must be waiting before
    // the first digit.
    ui.setNextAnswer(Answer::Ok);
    ASSERT_TRUE(test::typeOnDesktop(QStringLiteral("007")));
    ASSERT_TRUE(test::waitForEvent([this] { return !ui.texts().isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Posten er slettet.")});
    EXPECT_EQ(loft->currentText(), "005 - Hansen");
    EXPECT_EQ(counts(), QStringList({"0", "0", "2"})) << "the counts of the loft the box shows";
}

TEST_F(EntriesTab, ThePrintButtonsOpenThePrintFormOnTheirTab)
{
    QList<printing::PrintFormRequest> requests;
    printing::addPrintFormOpener(windows, [&](const printing::PrintFormRequest& r) { requests << r; });
    // setText puts 250 in the box but does not make it a user's edit; the keys sent next do, and
    // the fee is then stored by the time the print form is asked for.
    child<QLineEdit>("Text3")->setText("250");
    typeIntoFeeBox();
    child<QPushButton>("cmdPrintAnmeld")->click();
    child<QPushButton>("cmdPrintRes")->click();
    child<QPushButton>("cmdPrintUropl")->click();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].mainTab, 1);
    EXPECT_EQ(requests[0].innerTab, 1);
    // The request carries the loft number without the leading zeros that the loft box shows in
    // "005 - Hansen".
    EXPECT_EQ(requests[0].loftText, QStringLiteral("5 - Hansen"));
    EXPECT_EQ(requests[0].raceKey, race);
    EXPECT_EQ(requests[1].innerTab, 0);
    EXPECT_EQ(requests[1].raceKey, race);
    EXPECT_EQ(requests[2].innerTab, 3);
    EXPECT_EQ(requests[2].week, QStringLiteral("20"));
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Gebyr = 250"), 1) << "the race's edits are saved first";
}

TEST_F(EntriesTab, VisSlagOpensTheLoftOnce)
{
    QTest::mouseClick(child<QPushButton>("btnSlag"), Qt::LeftButton);
    // The second click must find the loft's window open and bring it forward, so one window
    // exists, with loft number 5 as its key.
    QTest::mouseClick(child<QPushButton>("btnSlag"), Qt::LeftButton);
    ASSERT_EQ(loftDialogs.size(), 1u);
    EXPECT_EQ(loftDialogs.front()->key(), 5);
    EXPECT_EQ(loftDialogs.front()->broughtToFront, 1);
}

} // namespace
} // namespace pv::races
