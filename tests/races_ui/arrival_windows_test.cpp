/*
 * Drives the race dialog with simulated keys and clicks, then checks both what its controls show
 * and what the club's tables hold. RaceTabs seeds one race with its release, distance and clock
 * before the dialog opens, because the expected results are worked out from those rows. The
 * derived fixtures pick the number of lofts or go to a tab, and the tests act on controls looked
 * up by name. Messages go to the scripted `ui`, whose answers are queued before the step that
 * raises them. The clock dialog is modal, so timers answer it from inside its own event loop.
 */
#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_registry.h"
#include "platform/value/conversions.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/Uroplysn.h"
#include "tests/races/race_fixture.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/program_folder.h"
#include "tests/support/race_tables.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"
#include "tests/races_ui/race_dialog_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pv::races {
namespace {

// A race of week 22 with its release, loft Hansen's clock 01 and two entries of Hansen.
class RaceTabs : public test::RaceDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the dialog last: the rows below have to be in the
        // tables when open() runs, since the tests expect the first page to show them.
        RaceDialogTest::SetUp();
        club.addStation("12", "Kort");
        // Loft 1 is named Hansen because the clock and the entries below refer to the loft by that
        // name. The others get their number as name, so "Slag 5" is loft 5 in the expected texts.
        for (int nr = 1; nr <= lofts(); ++nr)
            club.addLoft(nr, nr == 1 ? QStringLiteral("Hansen") : QStringLiteral("Slag %1").arg(nr));
        // Only loft 1 gets a distance. The 300 is kilometres: an arrival five hours after the
        // release gives 300000 m / 300 min = 1000 m/min, the speed the tests expect.
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '12', 300)");
        // The clock is checked at 20:00 and also shows 20:00, so its deviation is zero and
        // arrivals timed on it need no correction. That keeps the expected times round.
        // Fejlgang_OK is True, so results are computed; one test clears it to see them withheld.
        club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                  "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES ('Hansen', '01', 22, #2025-05-30#, "
                  "#06:00#, #2025-06-01#, #20:00#, #20:00#, True, 0)");
        race = club.addRace(22, "81 - Privat", Variant("12"));
        club.exec("UPDATE Kapflyvninger SET SlipDato = #2025-05-31#, Sliptid = #07:00#, Slagspil_S = True");
        // Both entries start without arrival, day or clock, so a value found in those fields later
        // was put there by the test. Lnr is the last four characters of the ring as a number:
        // "123-21-0456" gives 456.
        for (const char* ring : {"123-21-0456", "123-21-0457"})
            test::addRow(club.db, "Deltagere",
                         {{"Ring nummer", ring}, {"KapflyvningREF", race}, {"Uge", 22}, {"SlagRef", "Hansen"},
                          {"Lnr", QString::fromUtf8(ring).right(4).toInt()}});
        open(race, 22, "81 - Privat");
    }
    // SetUp calls this while seeding, so a derived fixture changes the size of the club by
    // overriding it. The value has to be ready before RaceTabs::SetUp runs.
    virtual int lofts() const { return 2; }
    // Another race of the week in a dialog of its own; `dialog` stays the first.
    KapflyvningerDialog* openAnother(int key)
    {
        // Kept and put back around open(), so that lookups without an explicit dialog still go to
        // the first one.
        KapflyvningerDialog* first = dialog;
        KapflyvningerDialog* another = open(key, 22, "81 - Privat");
        dialog = first;
        return another;
    }
    // Reads the stored row afresh from the table, not from the grid, so a test sees what was
    // really saved. A Null comes back as the text "<Null>", which keeps it apart from an empty
    // text and from a stored 0. The ring must exist, as the first record is read without a check.
    QString entry(const char* ring, const char* field)
    {
        dao::Recordset rs = club.db.openRecordset("SELECT * FROM Deltagere WHERE [Ring nummer] = ?",
                                                  dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(ring)});
        const Variant v = rs.value(QString::fromUtf8(field));
        return v.isNull() ? QStringLiteral("<Null>") : CStr(v);
    }

    int race = 0;
};

// ---- Arrivals -------------------------------------------------------------------------------------

class Arrivals : public RaceTabs {
protected:
    void SetUp() override
    {
        RaceTabs::SetUp();
        tab(3);
        grid = child<forms::DataGrid>("DBGrid3");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test types into a
        // grid that lacks the two seeded rows.
        ASSERT_EQ(grid->rowCount(), 2);
        grid->setFocus();
    }
    forms::DataGrid* grid = nullptr;
};

TEST_F(Arrivals, SixDigitsMoveDownAndSaveTheRowWithItsResults)
{
    // Day (column 10) and clock (column 11) are typed before the arrival (column 9), because the
    // sixth digit of the arrival completes the row and saves it. Day 1 at 12:00 against the
    // release at 07:00 the same day gives 05:00:00.
    grid->moveTo(0, 10);
    test::typeKeys("1");
    EXPECT_EQ(grid->col(), 11) << "one day digit moves on";
    test::typeKeys("01");
    EXPECT_EQ(grid->col(), 12) << "two clock digits move on";
    grid->moveTo(0, 9);
    test::typeKeys("120000");
    EXPECT_EQ(grid->row(), 1) << "a complete arrival moves down";
    EXPECT_EQ(entry("123-21-0456", "Tid"), "05:00:00");
    EXPECT_EQ(entry("123-21-0456", "Meter / min"), "1000");
    EXPECT_NE(entry("123-21-0456", "Korrigeret hjemkomst"), "<Null>");
    // One of the two entries carries the mark: the row typed in, not the one the cursor moved down
    // to.
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE ResManÆndret"), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// Another program sets the row's day and clock between two keys of its arrival: the row is stored
// with results computed from exactly what it stores, and shows what it stores.
TEST_F(Arrivals, ARowAnotherWriterChangedWhileTypedIsComputedAsStored)
{
    // The grid took up this row while day and clock were still empty. Results computed from that
    // copy would lack both, so the save has to work from the row as it now stands in the table.
    // Typed 11:00 less the release at 07:00 is 4 hours, and 300000 m / 240 min = 1250 m/min. The
    // clock has no deviation, so the corrected arrival stays 11:00:00.
    grid->moveTo(0, 9);
    test::typeKeys("11000");
    club.execByAnotherWriter("UPDATE Deltagere SET Døgn = 1, [Ur nr] = '01' WHERE [Ring nummer] = '123-21-0456'");
    test::typeKeys("0");
    ASSERT_EQ(grid->row(), 1) << "a complete arrival moves down";
    EXPECT_EQ(entry("123-21-0456", "Døgn"), "1");
    EXPECT_EQ(entry("123-21-0456", "Ur nr"), "01");
    EXPECT_EQ(entry("123-21-0456", "Tid"), "04:00:00");
    EXPECT_EQ(entry("123-21-0456", "Meter / min"), "1250");
    EXPECT_EQ(entry("123-21-0456", "Korrigeret hjemkomst"), "11:00:00");
    EXPECT_EQ(CStr(grid->cellValue(0, 10)), "1") << "the row shows the day it stores";
    EXPECT_EQ(CStr(grid->cellValue(0, 11)), "01");
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(Arrivals, EnterWalksTheShownColumnsAndSavesAtTheEnd)
{
    // A day is typed first so that the row has a change to save; without it, the count at the end
    // could not tell whether Enter on the last column stores the row.
    grid->moveTo(0, 10);
    test::typeKeys("2");
    grid->moveTo(0, 0);
    QList<int> walk{grid->col()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        walk << grid->col();
    }
    // Five presses after the start give six stops. The jumps from 0 to 9 and from 12 to 18 show
    // that Enter passes over the columns between, and the sixth press wraps to column 0 of the
    // next row.
    EXPECT_EQ(walk, QList<int>({0, 9, 10, 11, 12, 18}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 0);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE ResManÆndret"), 1) << "the row was saved";
}

TEST_F(Arrivals, RefusedCellsKeepTheirTextAndDeleteDoesNothing)
{
    test::showQuestionsOnScreen(ui); // each message takes the activation while its cell waits
    // Each case is refused for a different reason: an hour past 23, dots where colons belong, and
    // a day below 1. The message depends on the column, so both time cases share one text.
    const struct {
        int column;
        const char *typed, *message;
    } cases[] = {{9, "24:00:00", "Indtast udvist tid på formen TTMMSS"}, {9, "14.35.12", "Indtast udvist tid på formen TTMMSS"},
                 {10, "0", "Døgnangivelse forkert."}};
    for (const auto& c : cases) {
        grid->moveTo(0, c.column);
        grid->beginEdit();
        grid->setText(c.typed);
        ui.setNextAnswer(Answer::Ok);
        EXPECT_FALSE(grid->commitCell()) << c.typed;
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(grid->text(), c.typed) << "kept for correction";
        // Drops the refused text before the next case; the cell would otherwise still be in edit
        // when the cursor is sent to another column.
        grid->cancelCellEdit();
    }
    grid->moveTo(0, 0);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 2);
}

TEST_F(Arrivals, AClockWithoutInformationOpensTheClockDialog)
{
    auto answerClockDialog = [](bool save) {
        // The timer is started before commitCell(), which does not return while the modal dialog
        // is open; the zero timeout then fires inside the dialog's event loop. `save` is captured
        // by value because answerClockDialog has returned by that time. A failed ASSERT in here
        // leaves only this lambda, not the test.
        QTimer::singleShot(0, [save] {
            auto* d = qobject_cast<Uroplysn*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->findChild<QLabel*>("Slag")->text(), "Hansen");
            EXPECT_EQ(d->findChild<QLabel*>("Urnr")->text(), "04");
            if (!save) {
                d->findChild<QPushButton*>("cmdAnnuller")->click();
                return;
            }
            const char* values[][2] = {{"Startdato", "30-05-25"}, {"Starttid", "06:00:00"}, {"Kontroldato", "01-06-25"},
                                       {"Kontroltid", "20:00:00"}, {"Udviser", "20:00:00"}};
            for (const auto& v : values)
                d->findChild<QLineEdit*>(v[0])->setText(v[1]);
            d->findChild<QPushButton*>("cmdOK")->click();
        });
    };
    grid->moveTo(0, 11);
    grid->beginEdit();
    grid->setText("04");
    answerClockDialog(false);
    EXPECT_FALSE(grid->commitCell()) << "cancelling the clock dialog refuses the clock";
    grid->cancelCellEdit();
    EXPECT_EQ(club.count("SELECT * FROM Uroplysninger WHERE [Ur nr] = '04'"), 0);

    grid->setText("04");
    grid->beginEdit();
    grid->setText("04");
    answerClockDialog(true);
    EXPECT_TRUE(grid->commitCell());
    EXPECT_EQ(club.count("SELECT * FROM Uroplysninger WHERE [Ur nr] = '04' AND UgeRef = 22"), 1);
    // The new clock is in the table, but the grid of the clocks tab stays empty: storing a clock
    // from the arrivals tab must not fill a page nobody has opened.
    EXPECT_EQ(child<forms::DataGrid>("DBGrid2")->rowCount(), 0) << "the clocks tab was never opened";
}

// A close while the clock typed for an arrival has no clock information asks for it; the clock
// dialog closed without them keeps the race window, which says each time what lets it go: the
// information, or Esc, which drops the typed clock so that "Luk" closes.
TEST_F(Arrivals, ACloseTheClockDialogLeavesUnfilledSaysWhatLetsTheWindowGo)
{
    forms::loadForm(dialog); // its close stores its pending rows, as the program's windows do
    int asked = 0;
    QTimer person; // closes the clock dialog without its information whenever it comes up
    QObject::connect(&person, &QTimer::timeout, [&] {
        // The timer repeats, so the dialog is dismissed however often a close brings it up. The
        // visibility test keeps a dialog that is not on the screen from being counted and clicked.
        if (auto* d = qobject_cast<Uroplysn*>(QApplication::activeModalWidget()); d && d->isVisible()) {
            ++asked;
            d->findChild<QPushButton*>("cmdAnnuller")->click();
        }
    });
    person.start(5);
    const QString refusal = QString::fromUtf8("Vinduet kan ikke lukkes: ur 04 for Hansen mangler sine uroplysninger.\r\n\r\n"
                                              "Udfyld uroplysningerne, eller fortryd ændringen af rækken med Esc.");
    // The clock is typed but not committed: the cell is still in edit when the window is told to
    // close, so it is the close itself that has to commit it and meet the missing information.
    grid->moveTo(0, 11);
    grid->beginEdit();
    grid->setText("04");
    auto* luk = child<QPushButton>("Command1");
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {{"Luk", [&] { QTest::mouseClick(luk, Qt::LeftButton); }}, {"the close box", [&] { dialog->close(); }}};
    int refused = 0;
    for (const auto& w : ways) {
        // This answer is for the refusal message only; the clock dialog is dismissed by the timer
        // and takes nothing from the queue.
        ui.setNextAnswer(Answer::Ok);
        w.leave();
        test::waitForKeyboard(); // the person looks once the race window has the keyboard again
        EXPECT_TRUE(dialog->isVisible()) << w.way;
        // The count has to grow by exactly one for each way out: 1 after "Luk", 2 after the close
        // box. A refusal told twice, or left out the second time, fails here.
        EXPECT_EQ(ui.texts().count(refusal), ++refused) << w.way << ": " << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(ui.last().title, "Fejl");
    }
    // A lower bound, because the test fixes only that the two closes asked at least twice in all,
    // not how often a single close may ask.
    EXPECT_GE(asked, 2);
    // Esc where the keyboard is: the grid kept it for the refused row.
    QWidget* keyboard = QApplication::focusWidget();
    ASSERT_TRUE(keyboard == grid || grid->isAncestorOf(keyboard)) << test::focusedName().toStdString();
    QTest::keyClick(keyboard, Qt::Key_Escape);
    // Remembered so that the last close can be shown to ask nothing more: with the typed clock
    // dropped, neither the clock dialog nor the refusal may come up again.
    const int askedBefore = asked;
    QTest::mouseClick(luk, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible()) << "Esc dropped the clock";
    EXPECT_EQ(asked, askedBefore);
    EXPECT_EQ(ui.texts().count(refusal), refused);
    EXPECT_EQ(club.count("SELECT * FROM Uroplysninger WHERE [Ur nr] = '04'"), 0);
    EXPECT_EQ(entry("123-21-0456", "Ur nr"), "<Null>");
}

TEST_F(Arrivals, ADeviationNotAcceptedGivesItsReasonAndEmptyResults)
{
    // Only the acceptance flag is cleared; the clock's readings still agree. The flag alone is
    // enough to withhold the results: Tid becomes Null and the speed 0, while the arrival typed is
    // kept.
    club.exec("UPDATE Uroplysninger SET Fejlgang_OK = False");
    grid->moveTo(0, 10);
    test::typeKeys("1");
    test::typeKeys("01");
    grid->moveTo(0, 9);
    ui.setNextAnswer(Answer::Ok);
    test::typeKeys("120000");
    EXPECT_EQ(ui.last().text, "Fejlgang er for stor.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(entry("123-21-0456", "Tid"), "<Null>");
    EXPECT_EQ(entry("123-21-0456", "Meter / min"), "0");
    EXPECT_EQ(entry("123-21-0456", "Hjemkomst"), "12:00:00") << "the row is saved all the same";
}

TEST_F(Arrivals, AnArrivalBeforeTheReleaseSaysSoAndTheRowIsSavedWithoutResults)
{
    // The message is a window of its own that takes the activation while the row is saved.
    test::showQuestionsOnScreen(ui);
    grid->moveTo(0, 10);
    test::typeKeys("1");
    test::typeKeys("01");
    grid->moveTo(0, 9);
    ui.setNextAnswer(Answer::Ok);
    // Day 1 is the day of the release, so 06:30 lies half an hour before 07:00 and there is no
    // flying time to compute.
    test::typeKeys("063000");
    // Compares the whole list of messages, so a second telling, for example one from the commit
    // and one from the save, would fail.
    EXPECT_EQ(ui.texts(), QStringList{"Hjemkomst ligger før sliptid. Check sliptid og -dato."}) << "told once";
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(entry("123-21-0456", "Tid"), "<Null>");
    EXPECT_EQ(entry("123-21-0456", "Meter / min"), "0");
    EXPECT_EQ(entry("123-21-0456", "Hjemkomst"), "06:30:00");
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(test::focusedName(), "DBGrid3");

    // The next row is typed on as usual.
    grid->moveTo(1, 10);
    test::typeKeys("1");
    test::typeKeys("01");
    grid->moveTo(1, 9);
    test::typeKeys("120000");
    (void)grid->saveRow();
    EXPECT_EQ(entry("123-21-0457", "Tid"), "05:00:00");
    EXPECT_EQ(ui.texts().size(), 1);
}

TEST_F(Arrivals, ClockDetailsGivenAsTheRowIsSavedAreComputedWith)
{
    // A row whose clock has no details in the week: the arrival's commit computes no results, the
    // save asks for the details and computes the row with them.
    club.exec("UPDATE Deltagere SET [Ur nr] = '04', Døgn = 1 WHERE [Ring nummer] = '123-21-0456'");
    // The row was changed by SQL and not through the grid, so the test leaves the arrivals tab and
    // comes back to it before typing.
    tab(0);
    tab(3);
    grid->setFocus();
    grid->moveTo(0, 9);
    // The clock dialog opens after the keys: it is answered once it is there.
    QTimer answer;
    // Polls instead of firing once: the dialog opens some time during the typing, and a single
    // early shot would find nothing to answer.
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        // Answered as a person answers it: once it is on the screen with the keyboard.
        auto* d = qobject_cast<Uroplysn*>(QApplication::activeModalWidget());
        if (!d || QApplication::activeWindow() != d)
            return;
        answer.stop();
        // The same times as clock 01, so the deviation is again zero and 12:00 gives 05:00:00 and
        // 1000 m/min.
        const char* values[][2] = {{"Startdato", "30-05-25"}, {"Starttid", "06:00:00"}, {"Kontroldato", "01-06-25"},
                                   {"Kontroltid", "20:00:00"}, {"Udviser", "20:00:00"}};
        for (const auto& v : values)
            d->findChild<QLineEdit*>(v[0])->setText(v[1]);
        d->findChild<QPushButton*>("cmdOK")->click();
    });
    answer.start();
    test::typeKeys("120000");
    // Up to here only the slot stops the timer, and only once it has found the dialog, so a
    // stopped timer proves that the dialog came up.
    EXPECT_FALSE(answer.isActive()) << "the clock dialog was asked for";
    answer.stop();
    EXPECT_EQ(club.count("SELECT * FROM Uroplysninger WHERE [Ur nr] = '04' AND UgeRef = 22"), 1);
    EXPECT_EQ(entry("123-21-0456", "Hjemkomst"), "12:00:00") << "the arrival typed is kept";
    EXPECT_EQ(entry("123-21-0456", "Tid"), "05:00:00");
    EXPECT_EQ(entry("123-21-0456", "Meter / min"), "1000");
    EXPECT_FALSE(ui.texts().contains("Der mangler uroplysninger for slag.")) << ui.texts().join(" | ").toStdString();
}

TEST_F(Arrivals, TypingALoftNumberShowsThatLoftsEntries)
{
    auto* loft = child<QComboBox>("DB_Slag");
    loft->setFocus();
    // Selected so that the digits replace the loft shown instead of being added to its text.
    loft->lineEdit()->selectAll();
    QTest::keyClicks(loft, "2");
    // A single digit could still be the start of a longer number, so Tab ends the entry and "2"
    // becomes loft 002. Three digits, as below, need no Tab. Both entries belong to Hansen, hence
    // no rows for loft 2.
    QTest::keyClick(loft, Qt::Key_Tab);
    EXPECT_EQ(loft->currentText(), "002 - Slag 2");
    EXPECT_EQ(grid->rowCount(), 0);
    loft->setFocus();
    loft->lineEdit()->selectAll();
    QTest::keyClicks(loft, "001");
    EXPECT_EQ(loft->currentText(), "001 - Hansen") << "three digits complete at once";
    EXPECT_EQ(grid->rowCount(), 2);
}

// ---- Loft game and prizes ------------------------------------------------------------------------

class LoftGameTabs : public RaceTabs {
protected:
    // Twelve lofts give a two-digit number that begins with another loft's number, which the
    // search for 1 and then 12 needs.
    int lofts() const override { return 12; }
};

TEST_F(LoftGameTabs, ADoubleClickJoinsALoftOnceAndTypedDigitsFindALoft)
{
    tab(4);
    auto* list = child<forms::DataList>("DBList4");
    list->setFocus();
    // The digits are typed once the list has the keyboard, each found as it comes.
    ASSERT_TRUE(test::waitForEvent([list] { return QApplication::focusWidget() == list; }));
    test::typeKeys("1");
    EXPECT_EQ(list->text(), "1 - Hansen");
    test::typeKeys("2");
    EXPECT_EQ(list->text(), "12 - Slag 12");
    // Esc ends the number typed so far. The next digit then starts a new search and finds loft 5,
    // where it would otherwise be added to the 12.
    QTest::keyClick(list, Qt::Key_Escape);
    test::typeKeys("5");
    ASSERT_EQ(list->text(), "5 - Slag 5");
    const QRect r = list->visualRect(list->currentIndex());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(club.count("SELECT * FROM Slagspil WHERE KapRef = ? AND SlagRef = 5 AND Slagspil_S", {Variant(race)}), 1);
    EXPECT_EQ(child<forms::DataList>("DBList5")->count(), 1);
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(ui.last().text, "Slag 5 - Slag 5 er allerede tilmeldt slagspillet.");
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 1);
}

TEST_F(LoftGameTabs, PrizeMarksAreStoredAtOnce)
{
    for (int r = 1; r <= 2; ++r)
        club.exec("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) VALUES (?, ?, 1, ?, False)",
                  {Variant(race), Variant(r), Variant(100.0 / r)});
    tab(5);
    auto* grid = child<forms::DataGrid>("KPramieGrid");
    ASSERT_EQ(grid->rowCount(), 2);
    auto notPaid = [&] {
        return club.count("SELECT * FROM KontantPræmier WHERE Række = 1 AND UdbetalesIkke");
    };
    // The cursor stays in this cell during the key presses below, so the counts show that a mark
    // is stored without leaving the row.
    grid->setFocus();
    grid->moveTo(0, 2);
    // The mark starts as False and each press flips it, whichever of these keys is used: 1, 0, 1,
    // 0, 1. Backspace and Delete are no exception; they set the mark when it is off instead of
    // clearing it.
    const struct {
        Qt::Key key;
        long notPaid;
    } keys[] = {{Qt::Key_Space, 1}, {Qt::Key_Space, 0}, {Qt::Key_Backspace, 1}, {Qt::Key_X, 0}, {Qt::Key_Delete, 1}};
    for (const auto& k : keys) {
        QTest::keyClick(grid, k.key);
        EXPECT_EQ(notPaid(), k.notPaid) << k.key;
    }

    grid->moveTo(0, 0);
    grid->beginEdit();
    grid->setText("");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid->col(), 1);
    // Enter on column 1 ends the row, since the mark in column 2 is not a stop: the row is saved
    // and the cursor goes to column 0 of the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier WHERE Række = 1 AND Antal = 0"), 1) << "an emptied cell stores 0";
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 0);
}

// ---- Forfald ----------------------------------------------------------------------------------------

class ForfaldPage : public RaceTabs {
protected:
    int lofts() const override { return loftCount; }
    // Left empty on purpose: the seeding needs the loft count, which each test gives to start(). A
    // test here must call start() before it touches the dialog.
    void SetUp() override {}
    void start(int count)
    {
        loftCount = count;
        RaceTabs::SetUp();
    }
    QCheckBox* box(int k, KapflyvningerDialog* in = nullptr)
    {
        // The bytes made by toUtf8() live until the end of this full expression, which is long
        // enough for the lookup by name.
        return child<QCheckBox>(QStringLiteral("forfaldMark(%1)").arg(k).toUtf8().constData(), in);
    }
    int loftCount = 0;
};

TEST_F(ForfaldPage, FifteenLoftsScrollOverElevenBoxes)
{
    start(15);
    auto* scroll = child<QScrollBar>("vscrlForfald");
    // 15 lofts less 11 boxes leave 4 steps. Box k shows loft value + k + 1, so at value 4 box 0
    // has loft 5 and box 10 has loft 15.
    EXPECT_EQ(scroll->maximum(), 4);
    EXPECT_EQ(box(0)->text(), "001 - Hansen");
    EXPECT_EQ(box(10)->text(), "011 - Slag 11");
    scroll->setValue(4);
    EXPECT_EQ(box(0)->text(), "005 - Slag 5");
    EXPECT_EQ(box(10)->text(), "015 - Slag 15");
}

// The thumb shows where the list is: at the top while lofts 001-011 show, at the bottom after the one
// step down that twelve lofts have, and the smaller part of the bar, so the groove left beside it
// is never taken for it.
TEST_F(ForfaldPage, TheThumbShowsWhereTheListIs)
{
    start(12);
    tab(6);
    auto* scroll = child<QScrollBar>("vscrlForfald");
    ASSERT_TRUE(scroll->isVisible());
    ASSERT_EQ(scroll->maximum(), 1);
    // The bar's own look, as it paints it.
    struct Look : QScrollBar {
        using QScrollBar::initStyleOption;
    };
    // initStyleOption is protected in QScrollBar. The using-declaration in Look makes its name
    // accessible, and since the member pointer still has QScrollBar's type it can be called on the
    // real bar without a cast. The style then gives the rectangles for the bar's current value, so
    // `part` has to be called again after a scroll.
    const auto part = [scroll](QStyle::SubControl which) {
        QStyleOptionSlider option;
        (scroll->*&Look::initStyleOption)(&option);
        return scroll->style()->subControlRect(QStyle::CC_ScrollBar, &option, which, scroll);
    };
    const QRect groove = part(QStyle::SC_ScrollBarGroove);
    EXPECT_EQ(box(0)->text(), "001 - Hansen");
    EXPECT_EQ(part(QStyle::SC_ScrollBarSlider).top(), groove.top());
    EXPECT_LT(part(QStyle::SC_ScrollBarSlider).height(), groove.height() / 2);
    scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(box(0)->text(), "002 - Slag 2");
    EXPECT_EQ(part(QStyle::SC_ScrollBarSlider).bottom(), groove.bottom());
}

TEST_F(ForfaldPage, SevenLoftsHideTheRestAndAClickStoresOneMark)
{
    start(7);
    tab(6);
    // The boxes count from 0, so seven lofts fill 0 to 6 and leave 7 to 10 over. isHidden() looks
    // at the box's own state, not at whether its page is showing.
    for (int k = 7; k <= 10; ++k)
        EXPECT_TRUE(box(k)->isHidden()) << k;
    EXPECT_TRUE(child<QScrollBar>("vscrlForfald")->isHidden());
    // Added behind the open page, whose box for loft 3 is still unticked. The click therefore asks
    // to store a mark that exists already, and must leave one row, not two.
    club.exec("INSERT INTO Forfald (Uge, Slag) VALUES (22, 3)");
    // Clicks near the left edge, where the tick square is; a check box ignores clicks beyond its
    // square and label, and the middle of a wide box may lie there.
    QTest::mouseClick(box(2), Qt::LeftButton, {}, QPoint(5, box(2)->height() / 2));
    EXPECT_EQ(club.count("SELECT * FROM Forfald WHERE Uge = 22 AND Slag = 3"), 1) << "no second row";
    QTest::mouseClick(box(1), Qt::LeftButton, {}, QPoint(5, box(1)->height() / 2));
    EXPECT_EQ(club.count("SELECT * FROM Forfald WHERE Uge = 22 AND Slag = 2"), 1);
    QTest::mouseClick(box(1), Qt::LeftButton, {}, QPoint(5, box(1)->height() / 2));
    EXPECT_EQ(club.count("SELECT * FROM Forfald WHERE Uge = 22 AND Slag = 2"), 0);
}

TEST_F(ForfaldPage, AStalePageWritesNothingWhenScrolled)
{
    start(15);
    club.exec("INSERT INTO Forfald (Uge, Slag) VALUES (22, 2)");
    // A second race of the same week, because the marks are stored by week and loft: both dialogs
    // show the same Forfald rows.
    const int other = club.addRace(22, "95 - Blå skema", Variant("12"));
    KapflyvningerDialog* second = openAnother(other);
    EXPECT_TRUE(box(1, second)->isChecked());
    // Unticked in the first dialog, the mark is gone; the second dialog still shows it.
    QTest::mouseClick(box(1), Qt::LeftButton, {}, QPoint(5, box(1)->height() / 2));
    // Two clicks are needed. The first dialog was opened before the mark was inserted, so its box
    // is unticked: the first click ticks it, the second unticks it and removes the row.
    QTest::mouseClick(box(1), Qt::LeftButton, {}, QPoint(5, box(1)->height() / 2));
    EXPECT_EQ(club.count("SELECT * FROM Forfald"), 0);
    // At value 3 box 1 stands for loft 5, and back at 0 for loft 2 again. If scrolling stored the
    // boxes it leaves, the outdated tick of loft 2 would bring the deleted row back.
    child<QScrollBar>("vscrlForfald", second)->setValue(3);
    child<QScrollBar>("vscrlForfald", second)->setValue(0);
    EXPECT_EQ(club.count("SELECT * FROM Forfald"), 0) << "scrolling never writes";
}

} // namespace
} // namespace pv::races
