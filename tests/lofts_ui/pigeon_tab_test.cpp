/*
 * Drives the pigeon tab of the loft dialog with keys, mouse clicks and scripted message boxes,
 * then checks both the grid and the rows stored in Duebestand. A test puts its pigeons in the
 * database first, opens the dialog of loft "Nord" on that tab, and types into the grid or the
 * number-range boxes. Answers are queued in `ui` before the step that raises a message box, since
 * the box is answered while that step is still running. The clock stands at 10 May 2025, so rings
 * of year 25 are this year's young birds.
 */
#include "lofts/ui/PigeonTab.h"
#include "lofts/ui/SlagDialog.h"
#include "tests/lofts_ui/lofts_ui_fixture.h"
#include "tests/support/window_testing.h"

#include "platform/forms/data_control.h"
#include "platform/forms/tab_widget.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "tests/support/system_fakes.h"

#include <sqlite3.h>

namespace pv::lofts::testing {
namespace {

// Supplies what the ring rules depend on: club number 123, a fixed date and two lofts. "Nord" is
// the loft whose dialog is open; "Syd" is the other owner in tests where a ring is already taken.
// Tests that need another club number update Generelt themselves.
class PigeonGrid : public LoftsUiTest {
protected:
    void SetUp() override
    {
        LoftsUiTest::SetUp();
        pv::test::TestClock::setFixed(QDateTime(QDate(2025, 5, 10), QTime(12, 0)));
        club.exec("UPDATE Generelt SET Forening = '123'");
        addLoft(3, "Nord");
        addLoft(7, "Syd");
    }
    void TearDown() override
    {
        // The fixed time is set through a static call and outlives the fixture object, so it has
        // to be put back here or later tests would also run in May 2025.
        pv::test::TestClock::reset();
        LoftsUiTest::TearDown();
    }
    void addPigeon(const char* ring, const char* slag, const char* kon, const Variant& aktiv = Variant::null())
    {
        // Lnr is taken from the ring itself: the last four characters of "123-24-0015" are "0015",
        // stored as 15. Aktiv defaults to Null, which the counters treat as not active; "X" makes
        // the pigeon active.
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) VALUES (?, ?, ?, ?, ?)",
                  {Variant(ring), Variant(slag), Variant(kon), aktiv, Variant(QString::fromUtf8(ring).right(4).toInt())});
    }
    // The loft dialog of "Nord" on its pigeon tab, shown and active.
    forms::DataGrid* openPigeons()
    {
        dialog = showLoftDialog(3, "Nord");
        // Switching to index 1 must by itself put the keyboard in the grid. The tests type right
        // after this call, so the focus check below guards them all.
        child<forms::TabWidget>(dialog, "SSTab1")->setCurrentIndex(1);
        auto* grid = child<forms::DataGrid>(dialog, "DBGrid2");
        EXPECT_TRUE(grid->hasFocus());
        return grid;
    }
    // Keys one by one to whatever has the focus, letting the grid's own moves happen between them.
    static void key(Qt::Key k)
    {
        // The focus is looked up anew for each key, because a key can open or close a cell editor
        // and so change which widget receives the next one.
        QTest::keyClick(QApplication::focusWidget(), k);
        QApplication::processEvents();
    }
    QStringList counters()
    {
        // The order is total, active, young, active young. With 123-24-0001 active, 123-25-0002
        // active and 123-25-0003 not active, the list reads 3, 2, 2, 1.
        QStringList c;
        for (const char* name : {"txtAntalDuer", "txtAntalAktive", "txtAntalUnger", "txtAntalUngerAktive"})
            c << child<QLineEdit>(dialog, name)->text();
        return c;
    }
    long pigeons(const char* where)
    {
        // The condition is not limited to the open loft: "True" counts the pigeons of both, which
        // is how tests show that nothing was added or lost anywhere.
        return club.count(QStringLiteral("SELECT * FROM Duebestand WHERE %1").arg(QString::fromUtf8(where)));
    }
    // Set by openPigeons() and needed by counters() and the button clicks, so the tab must be
    // opened before those are used. Loops that close the dialog get a new pointer from the next
    // openPigeons().
    SlagDialog* dialog = nullptr;
};

TEST_F(PigeonGrid, RingTypedDigitByDigit)
{
    forms::DataGrid* grid = openPigeons();
    ASSERT_TRUE(grid->onAddRow());
    // Reads the displayed text of column 1 rather than the stored value, and looks up the current
    // row on each call, so it follows the cursor when the row changes.
    auto shownSex = [grid] { return grid->model()->index(grid->row(), 1).data().toString(); };
    EXPECT_EQ(shownSex(), QStringLiteral("A")) << "the new row shows its preset as it is entered";
    test::typeKeys("12324");
    // The dashes are filled in by the grid: five typed digits give "123-24-", ready for the serial
    // number.
    EXPECT_EQ(grid->text(), QStringLiteral("123-24-"));
    test::typeKeys("001");
    EXPECT_EQ(grid->col(), 0);
    test::typeKeys("5");
    EXPECT_EQ(grid->col(), 1); // the fourth serial digit moves on to Køn
    EXPECT_EQ(grid->columnValue(0).rawText(), QStringLiteral("123-24-0015"));
    test::typeKeys("u");
    // One accepted letter completes the sex and moves the cursor from column 1 straight to column
    // 6.
    EXPECT_EQ(grid->col(), 6);
    EXPECT_EQ(grid->columnValue(1).rawText(), QStringLiteral("U"));
    // The row is still pending at column 6. Five Returns take the cursor past the remaining cells,
    // after which the row is stored and the new-row line is current again.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Return);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0015' AND SlagRef = 'Nord' AND Køn = 'U' AND Lnr = 15"), 1);
    EXPECT_EQ(counters(), (QStringList{"1", "0", "0", "0"}));
    EXPECT_TRUE(grid->onAddRow());
    EXPECT_EQ(shownSex(), QStringLiteral("A"));
    // The preset "A" is display only until something is typed. If it counted as an edit, moving up
    // and down again would try to write a row without a ring.
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(shownSex(), QStringLiteral("A"));
    EXPECT_EQ(pigeons("True"), 1) << "entering and leaving the new row adds nothing";
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(PigeonGrid, RingsOfAnotherLoft)
{
    addPigeon("123-24-0001", "Syd", "A");
    addPigeon("123-24-0002", "Syd", "U");
    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (1, '123-24-0001', 'Syd')");
    forms::DataGrid* grid = openPigeons();

    // Entered in a race: refused without a question.
    ui.setNextAnswer(Answer::Ok);
    test::typeKeys("123240001");
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, QStringLiteral("Ringnummer 123-24-0001 er tilmeldt kapflyvninger hos slag Syd."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Ringnummer er tilmeldt"));
    key(Qt::Key_Escape);

    // Not entered: the move is agreed, and abandoning the row leaves the pigeon where it was.
    ui.clear();
    ui.setNextAnswer(Answer::Yes);
    grid->setFocus();
    test::typeKeys("123240002");
    EXPECT_EQ(ui.last().text,
              QStringLiteral("Ringnummer 123-24-0002 er oprettet hos slag Syd. Ønskes ringnummeret frameldt dette slag?"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    // Yes is only an agreement. The pigeon still belongs to Syd until the row is saved, so undoing
    // the row needs no change in the database.
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0002' AND SlagRef = 'Syd'"), 1);
    QTest::mouseClick(child<QPushButton>(dialog, "btnUndo"), Qt::LeftButton);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0002' AND SlagRef = 'Syd'"), 1);

    // Agreed again and saved: the pigeon moves, with the sex typed here.
    ui.setNextAnswer(Answer::Yes);
    grid->setFocus();
    grid->setCol(0);
    test::typeKeys("123240002a");
    ASSERT_EQ(grid->saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0002' AND SlagRef = 'Nord' AND Køn = 'A'"), 1);
    // The one left at Syd is 123-24-0001, which was refused because of the race. The two calls
    // counted below are the two typings of 0002; saving the row asks nothing more.
    EXPECT_EQ(pigeons("SlagRef = 'Syd'"), 1);
    EXPECT_EQ(ui.calls().size(), 2);
}

TEST_F(PigeonGrid, ChangingOnlyTheSexLooksNothingUpAndSletDeletes)
{
    addPigeon("123-24-0001", "Nord", "A", Variant("X"));
    addPigeon("123-25-0002", "Nord", "X", Variant("X"));
    addPigeon("123-25-0003", "Nord", "X");
    forms::DataGrid* grid = openPigeons();
    EXPECT_EQ(counters(), (QStringList{"3", "2", "2", "1"}));

    // Only column 1 is edited, and leaving the row with Down stores it. The ring already exists in
    // this loft, so looking it up again could raise a message; the empty call list shows that none
    // appears.
    grid->moveTo(0, 1);
    test::typeKeys("u");
    key(Qt::Key_Down);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0001' AND Køn = 'U'"), 1);
    EXPECT_TRUE(ui.calls().isEmpty());

    // "Slet" on a half-typed new row deletes nothing; on a stored pigeon at once, without asking.
    grid->moveTo(grid->rowCount() - 1, 0);
    test::typeKeys("1232");
    EXPECT_TRUE(grid->editActive());
    QTest::mouseClick(child<QPushButton>(dialog, "SletDue"), Qt::LeftButton);
    EXPECT_EQ(pigeons("True"), 3);
    // Row 1 holds 123-25-0002, an active young bird. Deleting it lowers all four counters by one,
    // from 3, 2, 2, 1 to 2, 1, 1, 0.
    grid->setRow(1);
    QTest::mouseClick(child<QPushButton>(dialog, "SletDue"), Qt::LeftButton);
    EXPECT_EQ(pigeons("True"), 2);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-25-0002'"), 0);
    EXPECT_EQ(counters(), (QStringList{"2", "1", "1", "0"}));
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(PigeonGrid, NewPigeonPrefixAndSaveRefusals)
{
    addPigeon("045-24-0015", "Nord", "A");
    forms::DataGrid* grid = openPigeons();
    // The current row matters here: "NyDue" takes club and year from the pigeon it stands on, so
    // the new ring starts as "045-24-" although the club's own number is 123 and the year is 2025.
    grid->setRow(0);
    QTest::mouseClick(child<QPushButton>(dialog, "NyDue"), Qt::LeftButton);
    EXPECT_TRUE(grid->onAddRow());
    EXPECT_EQ(grid->text(), QStringLiteral("045-24-"));
    EXPECT_EQ(grid->columnValue(1).rawText(), QStringLiteral("A"));
    // This year's bird as a cock before September.
    key(Qt::Key_Escape);
    // Escape has dropped the offered prefix, so the full nine digits are typed. Year 25 matches
    // the clock and changes the preset sex from "A" to "X"; the "a" typed next overrides it and is
    // judged only when the row is saved.
    test::typeKeys("123250007");
    EXPECT_EQ(grid->columnValue(1).rawText(), QStringLiteral("X")); // this year's ring
    test::typeKeys("a");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Refused);
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Køn skal være X for unger."));
    EXPECT_EQ(grid->col(), 1);
    EXPECT_EQ(pigeons("True"), 1);
}

TEST_F(PigeonGrid, RingRange)
{
    // A one-digit club number is padded to three digits, so number 2 in the range becomes
    // 005-25-0002, the ring Syd already holds.
    club.exec("UPDATE Generelt SET Forening = '5'");
    addPigeon("005-25-0002", "Syd", "X");
    openPigeons();
    auto* start = child<QLineEdit>(dialog, "Lnummer(0)");
    auto* end = child<QLineEdit>(dialog, "Lnummer(1)");
    auto* opret = child<QPushButton>(dialog, "Command2");
    // One case for each check on the two boxes: a missing number, zero, and a start above the end.
    // All three end in a message titled "Fejl".
    const struct {
        const char* from;
        const char* to;
        const char* message;
    } refusals[] = {{"", "3", "Angiv start- og slutnummer for nummerserie."},
                    {"0", "3", "Løbenummer kan ikke være 0."},
                    {"7", "5", "Start kan ikke overstige slut."}};
    for (const auto& r : refusals) {
        start->setText(r.from);
        end->setText(r.to);
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(opret, Qt::LeftButton);
        EXPECT_EQ(ui.last().text, QString::fromUtf8(r.message));
        EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    }
    ui.clear();
    start->setText("1");
    end->setText("3");
    ui.setNextAnswer(Answer::Ok); // 005-25-0002 belongs to Syd: go on
    QTest::mouseClick(opret, Qt::LeftButton);
    EXPECT_EQ(ui.last().text, QStringLiteral("Ringnummer 005-25-0002 er oprettet hos slag Syd."));
    // The taken ring is passed over and the rest of the range is still made: 1 to 3 gives 0001 and
    // 0003. They are this year's birds, hence sex X, and they count as young but not active.
    EXPECT_EQ(pigeons("SlagRef = 'Nord' AND [Ring nummer] In ('005-25-0001', '005-25-0003') AND Køn = 'X'"), 2);
    EXPECT_EQ(counters(), (QStringList{"2", "0", "2", "0"}));
    EXPECT_TRUE(start->text().isEmpty());
    // Two pigeons and the new-row line.
    EXPECT_EQ(child<forms::DataGrid>(dialog, "DBGrid2")->rowCount(), 3);
}

// Without a club number no ring is made ("000-26-..." would belong to no club), and a range of more
// than 500 rings is asked about first, naming the count.
TEST_F(PigeonGrid, RingRangeNeedsTheClubNumberAndAsksBeforeALargeRange)
{
    openPigeons();
    auto* start = child<QLineEdit>(dialog, "Lnummer(0)");
    auto* end = child<QLineEdit>(dialog, "Lnummer(1)");
    auto* opret = child<QPushButton>(dialog, "Command2");
    start->setText("412");
    end->setText("5100");
    // Null and a number of blanks are both treated as missing. The range is already above the
    // limit here, yet only one message comes, so the missing number stops the work before the size
    // question.
    for (const Variant& forening : {Variant::null(), Variant(QStringLiteral("   "))}) {
        club.exec("UPDATE Generelt SET Forening = ?", {forening});
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(opret, Qt::LeftButton);
        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text, QStringLiteral("Fejl ved oprettelse af duer. Oprettelsen annulleres.\r\n\r\n"
                                                 "Foreningsnummeret mangler i databasen. Indlæs sæsonstart, før ringnumre oprettes."));
        EXPECT_EQ(pigeons("True"), 0);
        EXPECT_EQ(end->text(), QStringLiteral("5100"));
    }

    club.exec("UPDATE Generelt SET Forening = '41'");
    ui.clear();
    ui.setNextAnswer(Answer::No);
    QTest::mouseClick(opret, Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1);
    // Both ends are included: 5100 - 412 + 1 = 4689. The second button, No, is the default, so a
    // hasty Return creates nothing.
    EXPECT_EQ(ui.last().text, QStringLiteral("Der oprettes 4689 duer med løbenumrene 412 til 5100. Ønsker du at fortsætte?"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().defaultButton, 2);
    EXPECT_EQ(pigeons("True"), 0);

    // Five hundred rings are made without a question.
    ui.clear();
    // The start box still holds 412 after the No, and 412 to 911 is exactly 500 rings, the largest
    // range made without asking.
    end->setText("911");
    QTest::mouseClick(opret, Qt::LeftButton);
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(pigeons("[Ring nummer] Like '041-*'"), 500);
}

} // namespace
} // namespace pv::lofts::testing

namespace pv::lofts::testing {
namespace {

TEST_F(PigeonGrid, RefusedRingsSayWhy)
{
    forms::DataGrid* grid = openPigeons();
    // The first ring has too few digits and is checked when Return leaves the cell. The other two
    // are complete, so their ninth digit starts the check: 300 lies between the permitted club
    // ranges, and year 99 is outside the last 20 years counted from 2025.
    const struct {
        const char* typed;
        const char* message;
        const char* title;
    } cases[] = {
        {"12-24-15\r", "Indtast ni-cifret ringnummer.", ""},
        {"300240015", "Ugyldig foreningsnr. Første tre cifre af ringnummer skal ligge mellem 1 og 250 eller 901 og 930.", "Fejl"},
        {"123990015", "Årgang skal ligge inden for de sidste 20 år.", "Fejl"},
    };
    for (const auto& c : cases) {
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        grid->setFocus();
        grid->setCol(0);
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            if (ch == u'\r')
                key(Qt::Key_Return);
            else
                test::typeKeys(QString(ch));
        }
        ASSERT_EQ(ui.calls().size(), 1) << c.typed;
        EXPECT_EQ(ui.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(ui.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(grid->col(), 0); // the cell stays for correction
        // Clears the refused text, so the next case starts from an empty cell.
        key(Qt::Key_Escape);
    }
    EXPECT_EQ(pigeons("True"), 0);
}

TEST_F(PigeonGrid, AFailedMoveLeavesBothLofts)
{
    addPigeon("123-24-0002", "Syd", "U");
    // Makes the insert into Nord fail in the middle of the move. RAISE(ABORT) undoes just the
    // failing statement and leaves an open transaction open, so the level of 0 checked below shows
    // that the save ended its own transaction.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Duebestand WHEN NEW.SlagRef = 'Nord' "
                           "BEGIN SELECT RAISE(ABORT, 'Skrivningen mislykkedes'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    forms::DataGrid* grid = openPigeons();
    ui.setNextAnswer(Answer::Yes);
    test::typeKeys("123240002a");
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Refused);
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_TRUE(grid->dataChanged()); // the row stays for correction
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0002' AND SlagRef = 'Syd' AND Køn = 'U'"), 1);
    EXPECT_EQ(club.db.transactionLevel(), 0);
    grid->cancelRowEdit();
}

} // namespace
} // namespace pv::lofts::testing

namespace pv::lofts::testing {
namespace {

TEST_F(PigeonGrid, KeysWhileARefusedRingWaitsInItsCell)
{
    addPigeon("123-24-0001", "Nord", "A");
    addPigeon("123-24-0002", "Nord", "U");
    forms::DataGrid* grid = openPigeons();
    grid->setRow(grid->rowCount() - 1);
    test::typeKeys("m");
    const QRect other = grid->visualRect(grid->model()->index(0, 0));
    ui.setNextAnswer(Answer::Ok);
    // Clicking another cell makes the grid check the unfinished "m", which raises the one expected
    // message and keeps the cell open.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_EQ(ui.texts(), QStringList{"Indtast ni-cifret ringnummer."});
    // The message box gives the focus back to the grid, while the ring's cell is still open.
    grid->setFocus();
    // Shortcuts that could open a list, select or move away are sent while the cell waits. None
    // may lose the text, take the focus from the editor or bring up the message a second time.
    for (const auto& [k, modifiers] : {std::pair{Qt::Key_C, Qt::AltModifier}, std::pair{Qt::Key_A, Qt::ControlModifier},
                                       std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_End, Qt::ControlModifier}}) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QApplication::processEvents();
    }
    EXPECT_TRUE(grid->onAddRow());
    EXPECT_EQ(grid->text(), "m") << "what was typed is kept";
    EXPECT_EQ(QApplication::focusWidget(), grid->editor());
    EXPECT_EQ(ui.calls().size(), 1);
    key(Qt::Key_Escape);
}

// F4 is "&Ny" whatever state the row is in: a pending new row is written first, and the next
// ring goes into the ring cell.
TEST_F(PigeonGrid, F4StartsTheNextPigeonFromEveryStateOfTheRow)
{
    // The cases stop at successive points of the row: nothing typed, ring complete, sex typed,
    // first code typed. The X in the second case is the preset for a ring of year 25.
    const struct {
        const char* typed;
        const char* stored; // the row written by F4, or none
    } cases[] = {
        {"", nullptr},
        {"123250007", "[Ring nummer] = '123-25-0007' AND Køn = 'X' AND Kode1 Is Null"},
        {"123250007x", "[Ring nummer] = '123-25-0007' AND Køn = 'X' AND Kode1 Is Null"},
        {"123250007x1", "[Ring nummer] = '123-25-0007' AND Køn = 'X' AND Kode1 = '1' AND Kode2 Is Null"},
    };
    for (const auto& c : cases) {
        club.exec("DELETE FROM Duebestand");
        forms::DataGrid* grid = openPigeons();
        test::typeKeys(QString::fromUtf8(c.typed));
        key(Qt::Key_F4);
        if (c.stored) {
            EXPECT_EQ(pigeons(c.stored), 1) << c.typed;
        }
        EXPECT_EQ(pigeons("True"), c.stored ? 1 : 0) << c.typed;
        EXPECT_TRUE(grid->onAddRow()) << c.typed;
        EXPECT_EQ(grid->text(), "123-25-") << c.typed;
        test::typeKeys("0008");
        EXPECT_EQ(grid->columnValue(0).rawText(), "123-25-0008") << c.typed;
        EXPECT_EQ(grid->col(), 1) << c.typed;
        // Drops the pending 0008 before closing, so the next round starts without an unfinished
        // row; the events are then processed to let the close take effect.
        grid->cancelRowEdit();
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(PigeonGrid, DashesTypedWhereTheRingHasThemAreThoseDashes)
{
    // A typed dash must neither be doubled nor use up a digit's place, whether both, the first or
    // the second is typed.
    for (const char* typed : {"123-25-1001", "123-251001", "12325-1001"}) {
        club.exec("DELETE FROM Duebestand");
        forms::DataGrid* grid = openPigeons();
        test::typeKeys(QString::fromUtf8(typed));
        EXPECT_EQ(grid->columnValue(0).rawText(), "123-25-1001") << typed;
        EXPECT_EQ(grid->col(), 1) << typed;
        grid->cancelRowEdit();
        dialog->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(ui.calls().isEmpty());
}

} // namespace
} // namespace pv::lofts::testing
