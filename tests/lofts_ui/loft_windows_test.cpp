/*
 * Tests the loft list, the loft window and the station list as a user meets them, from menu and
 * button clicks to the rows left in the database. The first group opens the windows itself, mostly
 * through the menu or showLoftDialog; the DialogKeys group starts each test with a loft window
 * already open on a loft with two distances. Answers to messages are queued before the action that
 * asks, and the recorded calls then show whether a message came. Several tests run a table of
 * cases or steps, and in some of them each row starts from the state the row before left behind.
 */
#include "lofts/ui/SlagDialog.h"
#include "lofts/ui/SlagList.h"
#include "lofts/ui/Stationer.h"
#include "tests/lofts_ui/lofts_ui_fixture.h"
#include "tests/support/window_testing.h"

#include "platform/forms/data_control.h"
#include "platform/shell/busy.h"
#include "platform/forms/window_registry.h"
#include "platform/forms/tab_widget.h"
#include "platform/value/conversions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <functional>

#include <sqlite3.h>

namespace pv::lofts::testing {
namespace {

using Windows = LoftsUiTest;

QString text(QWidget* w, const char* box)
{
    return LoftsUiTest::child<QLineEdit>(w, box)->text();
}

// Creates a loft with "Ny" and follows its number and name through the title, the list and the
// table. Lofts 5 and 9 are taken, so the new one gets 1, the lowest free number, and is called
// "Slag 1" until it is renamed.
TEST_F(Windows, NewLoftIsTypedRenumberedRenamedAndClosed)
{
    addLoft(5, "Fra forbundet", Variant(false));
    addLoft(9, "Også fra forbundet", Variant(false));
    menu("Slag");
    auto* list = window<SlagList>("SlagList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(session().AktivListe, QStringLiteral("SlagList"));
    click(list, "cmdNew");
    ASSERT_EQ(dialogs().size(), 1);
    QWidget* dialog = dialogs().first();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Slag 1 (Slag 1)"));

    typeAndLeave(dialog, "Adresse", "Duevej 3");
    // Leaving the box pads the number to three digits there, while the title shows it unpadded.
    typeAndLeave(dialog, "Kodenr", "12");
    EXPECT_EQ(text(dialog, "Kodenr"), QStringLiteral("012"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Slag 12 (Slag 1)"));
    typeAndLeave(dialog, "Navn", "Nordlys");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Slag 12 (Nordlys)"));
    click(dialog, "Command1");
    EXPECT_TRUE(dialogs().isEmpty());

    // The address column is spelled Adreese in the table, unlike the box named Adresse. The total
    // of three is the two lofts added at the start and the new one.
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 12 AND Navn = 'Nordlys' AND Adreese = 'Duevej 3'"), 1);
    EXPECT_EQ(club.count("SELECT * FROM Slag"), 3);
    // The list has to follow the loft from 1 to its new number 12 and stay on it.
    EXPECT_EQ(list->currentKey().value_or(-1), 12);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// After 7 is deleted from 5, 7 and 9 the list stands on 9, the next loft, and not on the first.
TEST_F(Windows, DeletingALoftLeavesTheListOnTheNextOne)
{
    for (int n : {5, 7, 9})
        addLoft(n, QStringLiteral("Slag %1").arg(n));
    menu("Slag");
    auto* list = window<SlagList>("SlagList");
    ASSERT_TRUE(list->goToKey(7));
    ui.setNextAnswer(Answer::Yes);
    click(list, "cmdDelete");
    EXPECT_EQ(list->currentKey().value_or(-1), 9);
    EXPECT_EQ(club.count("SELECT * FROM Slag"), 2);
    // As every list's "Delete", the busy pointer shows over the whole command, the question too.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(ui.last().busy);
    // The busy count must be back at zero, or the pointer would stay busy after the command.
    EXPECT_EQ(shell::busyCount(), 0);
}

// Only an explicit True in the third argument of addLoft enables the button; a null mark counts
// like False.
TEST_F(Windows, DeleteButtonOnlyForLoftsMadeHere)
{
    menu("Slag");
    auto* list = window<SlagList>("SlagList");
    auto* cmdDelete = child<QPushButton>(list, "cmdDelete");
    EXPECT_FALSE(cmdDelete->isEnabled()); // empty list

    addLoft(1, "Forbundet", Variant(false));
    addLoft(2, "Ukendt", Variant::null());
    addLoft(3, "Her", Variant(true));
    // The lofts were added behind the open list, which must read them before goToKey can find
    // them.
    list->refresh();
    const struct {
        int kodenr;
        bool enabled;
    } cases[] = {{1, false}, {2, false}, {3, true}, {1, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(list->goToKey(c.kodenr));
        EXPECT_EQ(cmdDelete->isEnabled(), c.enabled) << c.kodenr;
    }
}

// Both conditions are needed: loft 3 is made here, yet its boxes are closed when the window is not
// opened from the list, and loft 4 is closed even from the list. Each case has a window of its
// own, so nothing carries over from the one before.
TEST_F(Windows, NumberAndNameBoxesOpenOnlyForALoftMadeHereFromTheList)
{
    addLoft(3, "Her", Variant(true));
    addLoft(4, "Forbundet", Variant(false));
    const struct {
        int kodenr;
        const char* navn;
        bool fromList;
        bool temp;
        bool enabled;
    } cases[] = {{3, "Her", true, true, true}, {4, "Forbundet", true, false, false}, {3, "Her", false, true, false}};
    for (const auto& c : cases) {
        SlagDialog dialog;
        dialog.open({Variant(c.kodenr), QString::fromUtf8(c.navn), c.fromList, c.temp});
        for (const char* name : {"lblKodenr", "Kodenr", "lblNavn", "Navn"})
            EXPECT_EQ(child<QWidget>(&dialog, name)->isEnabled(), c.enabled) << name << " " << c.kodenr;
        // The title names the loft in all the cases, even in the last one, where the number box
        // stays empty.
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Slag %1 (%2)").arg(c.kodenr).arg(QString::fromUtf8(c.navn)));
        // "Vis slag" leaves the boxes empty.
        EXPECT_EQ(text(&dialog, "Kodenr").isEmpty(), !c.fromList);
    }
}

// Clears one code, adds another and leaves the rest alone, so the save must write the changes
// without disturbing Kode1 or Markering.
TEST_F(Windows, GeneralTabStoresCodesAndKeepsEditsOnAFailedSave)
{
    addLoft(3, "Her");
    club.exec("UPDATE Slag SET Kode1 = 'A', Kode2 = 'B', Markering = 'J' WHERE Kodenr = 3");
    club.exec("UPDATE Generelt SET Forening = '5'");
    {
        SlagDialog dialog;
        dialog.open({Variant(3), "Her", true, true});
        EXPECT_EQ(text(&dialog, "Kode2"), QStringLiteral("B"));
        EXPECT_EQ(text(&dialog, "Text1"), QStringLiteral("J"));
        // The club number '5' is padded to three digits, the length of the first part of a ring
        // number.
        EXPECT_EQ(dialog.clubNumber(), QStringLiteral("005"));
        child<QLineEdit>(&dialog, "Kode2")->clear();
        child<QLineEdit>(&dialog, "Kode3")->setText("C");
        dialog.savePendingEdits();
    }
    // The cleared Kode2 must be stored as Null; an empty text would not match this condition.
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kode1 = 'A' AND Kode2 Is Null AND Kode3 = 'C' AND Markering = 'J'"), 1);
}

// A refused number holds its box against every way out, as any box's check does: the click on
// "Luk" is dropped and a close by the keys stays, each after the one message, the box's text
// selected for correction.
TEST_F(Windows, ARefusedNumberHoldsItsBoxAgainstEveryWayOut)
{
    addLoft(5, "Nordlys");
    menu("Slag");
    auto* list = window<SlagList>("SlagList");
    ASSERT_TRUE(list->goToKey(5));
    click(list, "cmdEdit");
    ASSERT_EQ(dialogs().size(), 1);
    // QPointer turns null if the window is deleted, so a wrongly closed window fails the assertion
    // below instead of being read after its end.
    QPointer<QWidget> dialog = dialogs().first();
    auto* box = child<QLineEdit>(dialog, "Kodenr");
    const struct {
        const char* how;
        std::function<void()> leave;
    } ways[] = {
        {"click on Luk", [&] { QTest::mouseClick(child<QWidget>(dialog, "Command1"), Qt::LeftButton); }},
        {"Ctrl+F4", [&] { dialog->close(); }},
    };
    // Each way starts anew with the focus in an emptied box and no recorded calls, so the one
    // expected text belongs to this attempt alone.
    for (const auto& way : ways) {
        box->setFocus(Qt::OtherFocusReason);
        box->clear();
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        // The answer is queued just before this, since either way out raises the message at once.
        way.leave();
        ASSERT_FALSE(dialog.isNull()) << way.how;
        EXPECT_TRUE(dialog->isVisible()) << way.how;
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Kodenr skal angives.")}) << way.how;
        EXPECT_TRUE(box->hasFocus()) << way.how;
    }
    box->setText("005"); // the window closes at the end as it was
}

// "Ny" numbers a loft past three digits once the numbers below are taken. Its window shows the
// number whole: leaving the box changes nothing, where a number cut to three digits would be
// carried to the loft, or refused as another loft's at every way out.
TEST_F(Windows, ANumberPastThreeDigitsIsShownWholeAndLeftAsItIs)
{
    // 1000 cut to three digits would read 100. With that number taken by another loft, a cut would
    // show up as a refusal or as a changed loft.
    addLoft(100, "Hundrede");
    addLoft(1000, "Slag 1000");
    QPointer<SlagDialog> dialog = showLoftDialog(1000, "Slag 1000");
    auto* box = child<QLineEdit>(dialog, "Kodenr");
    EXPECT_EQ(box->text(), QStringLiteral("1000"));
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.texts().join(" | ").toStdString();
    // Tab has moved the focus on, so the key goes to whichever widget holds it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    // The window is deleted from the event loop after the close, so its end has to be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); })) << "the window stays";
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 1000 AND Navn = 'Slag 1000'"), 1);
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 100 AND Navn = 'Hundrede'"), 1);
}

// A cleared fax number is "no number": the window closes by Ctrl+F4 and the loft keeps no fax,
// where the empty text was refused by the field and held every way out.
TEST_F(Windows, AClearedFaxNumberIsStoredAsNoneAndTheWindowCloses)
{
    addLoft(4, "Sydlys");
    club.exec("UPDATE Slag SET Fax = '12345678' WHERE Kodenr = 4");
    QPointer<SlagDialog> dialog = showLoftDialog(4, "Sydlys");
    auto* fax = child<QLineEdit>(dialog, "Fax");
    // The fax is cleared by keys in a focused box, as a user would do it, so the edit takes the
    // normal way into the pending changes.
    fax->setFocus(Qt::OtherFocusReason);
    fax->selectAll();
    QTest::keyClick(fax, Qt::Key_Delete);
    ui.setNextAnswer(Answer::Ok); // a message, were one shown, is answered and seen below
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(" | ").toStdString();
    ui.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); })) << "the window stays";
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 4 AND Fax Is Null"), 1);
}

// Works through changes of number and name on one open window, with the list open behind it. Loft
// 7 "Syd" is there to be collided with, and the distance row shows whether data tied to the number
// follows it.
TEST_F(Windows, NumberAndNameChanges)
{
    addLoft(5, "Nordlys");
    addLoft(7, "Syd");
    club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (5, '001', 120)");
    menu("Slag");
    auto* list = window<SlagList>("SlagList");
    ASSERT_TRUE(list->goToKey(5));
    click(list, "cmdEdit");
    ASSERT_EQ(dialogs().size(), 1);
    QWidget* dialog = dialogs().first();

    struct Case {
        const char* box;
        const char* typed;
        const char* message;   // "" for none
        const char* caption;   // after the attempt
        const char* boxAfter;  // the box's text after the attempt
        int listedOn;          // the list's loft afterwards (-1: not checked)
    };
    // The order matters, since each case builds on the loft as the last one left it. 5 becomes 12,
    // then 7 is refused because Syd has it. "012" is the loft's own number and passes; a later
    // "12" changes nothing and so stays unpadded. "SYD" collides although the case differs, but
    // "nordlys" is only a new spelling of the loft's own name. The names with quotes, and the one
    // that equals a column name, must be stored literally.
    const Case cases[] = {
        {"Kodenr", "12", "", "Slag 12 (Nordlys)", "012", 12},
        {"Kodenr", "7", "De ønskede ændringer i tabellen blev ikke gennemført", "Slag 12 (Nordlys)", "7", 12},
        {"Kodenr", "012", "", "Slag 12 (Nordlys)", "012", 12},
        {"Kodenr", "", "Kodenr skal angives.", "Slag 12 (Nordlys)", "", -1},
        {"Kodenr", "12", "", "Slag 12 (Nordlys)", "12", 12},
        {"Navn", "", "Slagnavn skal angives.", "Slag 12 (Nordlys)", "", -1},
        {"Navn", "SYD", "De ønskede ændringer i tabellen blev ikke gennemført", "Slag 12 (Nordlys)", "SYD", 12},
        {"Navn", "nordlys", "", "Slag 12 (nordlys)", "nordlys", 12},
        {"Navn", "Slag 'Nord'", "", "Slag 12 (Slag 'Nord')", "Slag 'Nord'", 12},
        {"Navn", "Nordlys \"A\"", "", "Slag 12 (Nordlys \"A\")", "Nordlys \"A\"", 12},
        {"Navn", "Navn", "", "Slag 12 (Navn)", "Navn", 12},
        {"Kodenr", "0", "", "Slag 0 (Navn)", "000", -1},
    };
    for (const Case& c : cases) {
        // Calls from the case before are dropped, so that none or exactly one can be expected
        // here.
        ui.clear();
        const QString message = QString::fromUtf8(c.message);
        if (!message.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        // Leaving the box is what checks and stores the value. After a refusal the box keeps the
        // typed text and the focus, while the title still shows the last value that was stored.
        typeAndLeave(dialog, c.box, QString::fromUtf8(c.typed));
        auto* box = child<QLineEdit>(dialog, c.box);
        if (message.isEmpty()) {
            EXPECT_TRUE(ui.calls().isEmpty()) << c.typed;
        } else {
            ASSERT_EQ(ui.calls().size(), 1) << c.box << " " << c.typed;
            EXPECT_TRUE(ui.last().text.startsWith(message)) << ui.last().text.toStdString();
            EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
            EXPECT_TRUE(box->hasFocus()) << c.typed;
        }
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption)) << c.typed;
        EXPECT_EQ(box->text(), QString::fromUtf8(c.boxAfter)) << c.typed;
        if (c.listedOn >= 0) {
            EXPECT_EQ(list->currentKey().value_or(-1), c.listedOn) << c.typed;
        }
    }
    // The distance was entered for loft 5 and has gone along through 12 to 0.
    EXPECT_EQ(club.count("SELECT * FROM Afstandsliste WHERE SlagRef = 0"), 1);
    // StrComp with 0 compares exactly, so the spelling of the name counts here.
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 0 AND StrComp(Navn, 'Navn', 0) = 0"), 1);
    // Numbers from 1 are listed: the renumbered loft no longer is, and no other loft becomes
    // current in its place.
    list->refresh();
    EXPECT_FALSE(list->currentKey().has_value());
}

// The selection means that an accepted paste would replace the whole number. "1a2" must be refused
// as a whole and not reduced to 12, so the box keeps its padded "005".
TEST_F(Windows, NumberBoxRefusesAPasteWithOtherThanDigits)
{
    addLoft(5, "Nordlys");
    SlagDialog dialog;
    dialog.open({Variant(5), "Nordlys", true, true});
    auto* box = child<QLineEdit>(&dialog, "Kodenr");
    QGuiApplication::clipboard()->setText("1a2");
    box->selectAll();
    box->paste();
    EXPECT_EQ(box->text(), QStringLiteral("005"));
    QTest::keyClicks(box, "x");
    EXPECT_EQ(box->text(), QStringLiteral("005"));
}

} // namespace
} // namespace pv::lofts::testing

namespace pv::lofts::testing {
namespace {

// Opens the window on loft 3 with distances to two stations, stored before the window is shown.
// After a test has closed the window it asks for it by name with IsFormLoaded, because the pointer
// does not tell whether the window still exists.
class DialogKeys : public LoftsUiTest {
protected:
    void SetUp() override
    {
        LoftsUiTest::SetUp();
        addLoft(3, "Her");
        club.exec("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('001', 'Hamburg', False)");
        club.exec("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES ('002', 'Hannover', False)");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (3, '001', 310)");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (3, '002', 420)");
        dialog = showLoftDialog(3, "Her");
    }
    SlagDialog* dialog = nullptr;
};

// Enter means something different in each place: in a box it moves to the next one, in the grid it
// walks the cells, and on "Luk" it closes the window.
TEST_F(DialogKeys, EnterMovesOnInABoxClosesOnLukAndWalksTheDistanceGrid)
{
    auto* adresse = child<QLineEdit>(dialog, "Adresse");
    adresse->setFocus();
    QTest::keyClick(adresse, Qt::Key_Return);
    EXPECT_TRUE(child<QLineEdit>(dialog, "Postnr")->hasFocus());

    child<forms::TabWidget>(dialog, "SSTab1")->setCurrentIndex(4);
    auto* grid = child<forms::DataGrid>(dialog, "DBGrid1");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cellValue(0, 2).rawText(), QStringLiteral("Hamburg"));
    grid->setFocus();
    grid->moveTo(0, 1);
    // Starting from row 0, column 1, Enter goes through columns 2 and 3 and then to column 1 of
    // the next row, so column 0 is never entered.
    const QList<QPair<int, int>> walk = {{0, 2}, {0, 3}, {1, 1}, {1, 2}};
    for (const auto& [row, col] : walk) {
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_EQ(grid->row(), row);
        EXPECT_EQ(grid->col(), col);
    }
    // Enter in the grid must not reach the "Luk" button, which would have closed the window.
    EXPECT_TRUE(forms::IsFormLoaded("SlagDialog"));

    auto* luk = child<QPushButton>(dialog, "Command1");
    luk->setFocus();
    QTest::keyClick(luk, Qt::Key_Return);
    EXPECT_FALSE(forms::IsFormLoaded("SlagDialog"));
}

// Boxes that cannot change are skipped by Tab in both directions and have another background than
// Navn, which does take input.
TEST_F(DialogKeys, BoxesThatCannotChangeAreNoTabStopsAndDistancesShowToTheMetre)
{
    auto* navn = child<QLineEdit>(dialog, "Navn");
    navn->setFocus();
    QTest::keyClick(navn, Qt::Key_Tab);
    EXPECT_EQ(test::focusedName(), "Adresse") << "CHR, Junior/Pensionist and Begynder are passed over";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(test::focusedName(), "Navn");
    for (const char* name : {"CHR", "Text1", "Text2"}) {
        auto* box = child<QLineEdit>(dialog, name);
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_NE(box->palette().color(QPalette::Base), navn->palette().color(QPalette::Base))
            << name << " looks unlike a box that takes input";
    }

    // The distance is changed before its tab is opened, so the grid reads the new value when it is
    // first shown.
    club.exec("UPDATE Afstandsliste SET Afstand = 210.12 WHERE Stationsnr = '002'");
    child<forms::TabWidget>(dialog, "SSTab1")->setCurrentIndex(4);
    auto* grid = child<forms::DataGrid>(dialog, "DBGrid1");
    ASSERT_EQ(grid->rowCount(), 2);
    // Distances have three decimals and a decimal comma, and missing places are filled with zeros:
    // 310 shows as 310,000 and 210.12 as 210,120.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("310,000"));
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), QStringLiteral("210,120"));
}

TEST_F(DialogKeys, AFailedSaveOnClosingKeepsTheDialogAndItsEdits)
{
    // The trigger makes SQLite abort any update of a loft, which gives a failing save on demand.
    // Its text 'Låst' must turn up in the message, to show that the database's own reason reaches
    // the user.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE UPDATE ON Slag BEGIN SELECT RAISE(ABORT, 'Låst'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    typeAndLeave(dialog, "Adresse", "Duevej 3");
    ui.setNextAnswer(Answer::Ok);
    click(dialog, "Command1");
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Låst")));
    EXPECT_TRUE(forms::IsFormLoaded("SlagDialog"));
    EXPECT_EQ(child<QLineEdit>(dialog, "Adresse")->text(), QStringLiteral("Duevej 3"));
    // With the trigger gone, the same button saves the same text without it being typed again,
    // which proves that the edit was still pending after the failure.
    ASSERT_EQ(sqlite3_exec(club.db.handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    click(dialog, "Command1");
    EXPECT_FALSE(forms::IsFormLoaded("SlagDialog"));
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Adreese = 'Duevej 3'"), 1);
}

// Starting on tab 2 and not on the first tells a return to the previous tab from a fall back to
// index 0.
TEST_F(DialogKeys, ATabThatCannotBeReadGivesThePreviousTabBack)
{
    auto* tabs = child<forms::TabWidget>(dialog, "SSTab1");
    tabs->setCurrentIndex(2);
    // Tab 4 reads its distances through this query, so removing it makes the tab fail when it is
    // opened.
    club.db.deleteQueryDef("Q_Afstandsliste");
    tabs->setCurrentIndex(4);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// Marks station 001 as hidden by keys in the station list and then opens the distance tab, which
// must leave that station out. The loft window stays open behind the list throughout.
TEST_F(DialogKeys, HiddenStationLeavesTheDistanceGridAndStaysMarkedInTheList)
{
    auto* stations = showChild(new Stationer);
    forms::DataGrid* grid = stations->grid();
    grid->setFocus();
    // Counts in the table and not in the grid, so it gives 1 or 0 for what is really stored.
    auto flag = [&] { return club.count("SELECT * FROM Stationer WHERE Stationsnr = '001' AND Skjul = True"); };

    struct Step {
        int column;
        int key;          // Qt key, or 0 for a character
        const char* typed;
        long hidden;      // station 001 hidden afterwards
    };
    // The steps build on each other, and only column 2 holds the mark. Space switches it on and
    // off, "x" or "X" sets it, and Backspace or Delete clears it. In columns 0 and 1 the same keys
    // must leave it as it was, tried with the mark off (" " and "x") and with it on (Backspace and
    // Delete). The last step leaves the station hidden for the checks that follow.
    const Step steps[] = {
        {2, 0, " ", 1},  {2, 0, " ", 0},  {2, 0, "x", 1}, {2, Qt::Key_Backspace, "", 0}, {2, 0, "X", 1},
        {2, Qt::Key_Delete, "", 0}, {0, 0, " ", 0}, {1, 0, "x", 0}, {2, 0, "x", 1},
        {1, Qt::Key_Backspace, "", 1}, {0, Qt::Key_Delete, "", 1},
    };
    for (const Step& s : steps) {
        // The steps stay in row 0, so no change of row can store the mark: the key itself has to
        // do it.
        grid->moveTo(0, s.column);
        if (s.key)
            QTest::keyClick(grid, Qt::Key(s.key));
        else
            QTest::keyClicks(grid, QString::fromUtf8(s.typed));
        // In the other columns a key may open the cell for editing. The edit is dropped, so that
        // its text is not stored and the next step starts from a closed cell.
        if (grid->editActive())
            grid->cancelCellEdit();
        EXPECT_EQ(flag(), s.hidden) << s.column << " " << s.key << " " << s.typed;
    }
    EXPECT_EQ(grid->cellValue(0, 2).rawText(), QStringLiteral("X"));
    // Hiding removes nothing: both stations are still stored, and the list shows the first with
    // its "X".
    EXPECT_EQ(club.count("SELECT * FROM Stationer"), 2);

    child<forms::TabWidget>(dialog, "SSTab1")->setCurrentIndex(4);
    auto* distances = child<forms::DataGrid>(dialog, "DBGrid1");
    // Of the two distances only the one to station 002 is left to see.
    ASSERT_EQ(distances->rowCount(), 1);
    EXPECT_EQ(distances->cellValue(0, 1).rawText(), QStringLiteral("002"));
}

} // namespace
} // namespace pv::lofts::testing
