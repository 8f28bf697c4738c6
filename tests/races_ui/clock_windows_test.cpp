#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/registry.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::races {
namespace {

// A race of week 20 with its release, lofts Hansen and Jensen, and Hansen's entry timed on clock 01.
class ClocksTab : public test::RaceDialogTest {
protected:
    void SetUp() override
    {
        RaceDialogTest::SetUp();
        club.addStation("123", "Padborg");
        club.addLoft(1, "Hansen");
        club.addLoft(2, "Jensen");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '123', 300)");
        race = club.addRace(20, "81 - Privat", Variant("123"));
        club.exec("UPDATE Kapflyvninger SET SlipDato = #2025-05-17#, Sliptid = #07:00#");
        test::addRow(club.db, "Deltagere",
                     {{"Ring nummer", "123-21-0456"}, {"KapflyvningREF", race}, {"Uge", 20}, {"SlagRef", "Hansen"},
                      {"Ur nr", "01"}, {"Døgn", 1}, {"Hjemkomst", Variant::date(12.0 / 24)}});
        open(race, 20, "81 - Privat");
        tab(2);
        grid = child<forms::DataGrid>("DBGrid2");
        list = child<forms::DataList>("DBList2");
    }
    void doubleClickLoft(int row)
    {
        list->setSelectedRow(row);
        const QRect r = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    long clocks(const QString& where = QStringLiteral("True"))
    {
        return club.count("SELECT * FROM Uroplysninger WHERE " + where);
    }
    void addClock(const char* slag, const char* ur)
    {
        club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
                  "[Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) VALUES (?, ?, 20, #2025-05-16#, #08:00#, "
                  "#2025-05-18#, #20:00#, #20:00#, True, 0)",
                  {Variant(slag), Variant(ur)});
        child<forms::DataControl>("R_Uroplysninger")->refresh();
    }

    int race = 0;
    forms::DataGrid* grid = nullptr;
    forms::DataList* list = nullptr;
};

TEST_F(ClocksTab, ADoubleClickRegistersTheLoftsNextClock)
{
    ASSERT_EQ(list->count(), 2);
    doubleClickLoft(1);
    EXPECT_EQ(clocks("Slag = 'Jensen' AND [Ur nr] = '01' AND UgeRef = 20 AND [Start dato] Is Null"), 1)
        << "empty default boxes give a row of loft, number and week only";
    EXPECT_EQ(test::focusedName(), "DBGrid2");
    EXPECT_EQ(CStr(grid->columnValue(2)), "01");
    EXPECT_EQ(grid->col(), 3) << "the cursor waits in the first empty shown column";
    EXPECT_TRUE(grid->dataChanged()) << "the new row stays edited for its row check";
    grid->cancelRowEdit();

    addClock("Hansen", "01");
    addClock("Hansen", "03");
    ui.setNextAnswer(Answer::Yes);
    doubleClickLoft(0);
    EXPECT_EQ(ui.last().text, "Ur 01 er allerede oprettet. Vil du oprette ur 02?");
    EXPECT_EQ(clocks("Slag = 'Hansen' AND [Ur nr] = '02'"), 1);
    grid->cancelRowEdit();
    ui.setNextAnswer(Answer::Ok);
    doubleClickLoft(0);
    EXPECT_EQ(ui.last().text, "Ur 01, 02 og 03 er allerede oprettet");
    EXPECT_EQ(clocks(), 4);
}

TEST_F(ClocksTab, SixDigitsInADefaultBoxMoveOnOnceAndOpretUreUsesThem)
{
    auto* start = child<QLineEdit>("Startdato");
    start->setFocus();
    QTest::keyClicks(start, "160525");
    EXPECT_EQ(start->text(), "16-05-25");
    EXPECT_EQ(test::focusedName(), "Starttid");
    QTest::keyClicks(QApplication::focusWidget(), "080000");
    EXPECT_EQ(test::focusedName(), "Kontroldato");

    // A date outside the week's window keeps the focus.
    QTest::keyClicks(QApplication::focusWidget(), "23");
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClicks(QApplication::focusWidget(), "0525");
    EXPECT_EQ(ui.last().text, "Dato skal ligge indenfor uge 20 eller senest torsdag næste uge.");
    EXPECT_EQ(test::focusedName(), "Kontroldato");

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>("cmdOpretUre"), Qt::LeftButton);
    EXPECT_EQ(ui.last().text, "Dato skal ligge indenfor uge 20 eller senest torsdag næste uge.")
        << "the box is checked again before the button acts";
    auto* kontrol = child<QLineEdit>("Kontroldato");
    kontrol->clear();
    QTest::keyClicks(kontrol, "180525");
    QTest::keyClicks(QApplication::focusWidget(), "200000");
    QTest::mouseClick(child<QPushButton>("cmdOpretUre"), Qt::LeftButton);
    EXPECT_EQ(clocks("[Ur nr] = '01' AND Fejlgang_OK AND Udvisen = #20:00:00# AND [Start dato] = #2025-05-16#"), 2);
    EXPECT_EQ(grid->rowCount(), 2);
    // The clocks' readings are typed next: the keyboard waits in the grid's "Udviser".
    EXPECT_EQ(test::focusedName(), "DBGrid2");
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(grid->col(), 7);
    test::typeKeys("1959");
    EXPECT_TRUE(grid->editActive());
    EXPECT_EQ(grid->text(), "1959");
    grid->cancelRowEdit();
}

// The README's keys for the clocks' readings: after "Opret ure" the keyboard waits in the first
// clock's "Udviser"; the sixth digit stores the reading and goes down to the next clock's "Slag",
// where End goes on to its "Udviser" for the next reading. After the deviation's question (shown
// on the screen) the cursor is where the README says: "Ja" goes on down as any reading does, "Nej"
// twice keeps it on the reading, which waits unstored.
TEST_F(ClocksTab, TheReadmesKeysStoreEveryClocksReading)
{
    test::showQuestionsOnScreen(ui);
    child<QLineEdit>("Startdato")->setFocus();
    for (const char* box : {"160525", "080000", "180525", "200000"})
        test::typeKeys(box);
    QTest::mouseClick(child<QPushButton>("cmdOpretUre"), Qt::LeftButton);
    ASSERT_EQ(test::focusedName(), "DBGrid2");
    test::typeKeys("200005");
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 1) << "the next clock's \"Slag\"";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    test::typeKeys("200010");
    EXPECT_EQ(clocks("Slag = 'Hansen' AND Udvisen = #20:00:05#"), 1);
    EXPECT_EQ(clocks("Slag = 'Jensen' AND Udvisen = #20:00:10#"), 1);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();

    // Minutes off in 60 hours ask. "Ja", or "Nej" and then "Ja" to the uncomputed result (whose
    // recomputation then tells of Hansen's arrival), stores the reading and leaves the cursor on
    // that clock's "Slag" (no step down after a question): Down and End go on to the next "Udviser".
    const struct {
        const char* reading;
        QList<Answer> answers;
        const char* stored;
    } asked[] = {{"201000", {Answer::Yes}, "Udvisen = #20:10:00# AND Fejlgang_OK"},
                 {"201500", {Answer::No, Answer::Yes, Answer::No}, "Udvisen = #20:15:00# AND NOT Fejlgang_OK"}};
    for (const auto& c : asked) {
        grid->moveTo(0, 7);
        for (const Answer a : c.answers)
            ui.setNextAnswer(a);
        test::typeKeys(c.reading);
        EXPECT_EQ(ui.pending(), 0) << c.reading;
        EXPECT_EQ(clocks(QStringLiteral("Slag = 'Hansen' AND ") + c.stored), 1) << c.reading;
        EXPECT_EQ(test::focusedName(), "DBGrid2") << c.reading;
        EXPECT_EQ(grid->row(), 0) << c.reading;
        EXPECT_EQ(grid->col(), 1) << c.reading;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        EXPECT_EQ(grid->row(), 1) << c.reading;
        EXPECT_EQ(grid->col(), 7) << c.reading;
    }
    // "Nej" twice stores nothing and keeps the cursor on the reading, which Esc undoes.
    grid->moveTo(0, 7);
    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::No);
    test::typeKeys("202000");
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(clocks("Slag = 'Hansen' AND Udvisen = #20:15:00#"), 1);
    EXPECT_EQ(test::focusedName(), "DBGrid2");
    EXPECT_EQ(grid->row(), 0);
    EXPECT_EQ(grid->col(), 7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(grid->dataChanged()) << "Esc undoes the reading that waits";
}

TEST_F(ClocksTab, EnterAtUdviserWritesTheRowAndRecomputesTheWeek)
{
    addClock("Hansen", "01");
    club.exec("UPDATE Kapflyvninger SET Beregn = False");
    grid->setFocus();
    grid->moveTo(0, 7);
    // Six digits complete the time and send Enter, which at "Udviser" writes the row.
    ui.setNextAnswer(Answer::Yes);
    test::typeKeys("195800");
    EXPECT_EQ(ui.last().text, "Fejlgangen er for stor - er det OK i foreningen?");
    EXPECT_EQ(clocks("Udvisen = #19:58:00# AND Fejlgang_OK AND [Fejlgang/sek] > 0"), 1);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn"), 1);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Tid Is Not Null"), 1);
}

// Another program moves the clock's control time between two keys of its "Udviser": the deviation
// stored is the one of the row as stored.
TEST_F(ClocksTab, ARowAnotherWriterChangedWhileTypedIsComputedAsStored)
{
    addClock("Hansen", "01");
    grid->setFocus();
    grid->moveTo(0, 7);
    test::typeKeys("20000");
    club.execByAnotherWriter("UPDATE Uroplysninger SET [Kontrol tid] = #20:10:00# WHERE [Ur nr] = '01'");
    ui.setNextAnswer(Answer::Yes);
    test::typeKeys("0");
    EXPECT_EQ(ui.last().text, "Fejlgangen er for stor - er det OK i foreningen?");
    EXPECT_EQ(clocks("[Kontrol tid] = #20:10:00# AND Udvisen = #20:00:00# AND Fejlgang_OK AND [Fejlgang/sek] > 0"), 1);
}

TEST_F(ClocksTab, AClockWithArrivalsCannotBeDeletedAnyWay)
{
    addClock("Hansen", "01");
    grid->setFocus();
    grid->moveTo(0, 1);
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(child<QPushButton>("cmdSletUr"), Qt::LeftButton);
    ui.setNextAnswer(Answer::Ok);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F8);
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(grid, Qt::Key_Delete);
    const QStringList expected(3, QStringLiteral("Der er registreret hjemkomster på dette ur. Uret kan ikke slettes."));
    EXPECT_EQ(ui.texts().mid(0, 3), expected);
    EXPECT_EQ(clocks(), 1);

    club.exec("UPDATE Deltagere SET Hjemkomst = Null");
    QTest::keyClick(grid, Qt::Key_F8);
    EXPECT_EQ(clocks(), 0);
}

// "Ur nr" typed over the number of a clock that arrivals use is refused, as its delete is, by
// every way along the row: the typed number stays in its cell with the keyboard until Esc puts
// the stored one back. Another loft's clock takes a new number.
TEST_F(ClocksTab, AClockWithArrivalsKeepsItsNumberTheTypedOneStaysUntilEsc)
{
    addClock("Hansen", "01");
    addClock("Jensen", "01");
    const QString refusal = QString::fromUtf8("Der er registreret hjemkomster på dette ur. Uret kan ikke omdøbes.");
    grid->setFocus();
    grid->moveTo(0, 2);
    test::typeKeys("05");
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Down}) {
        ui.setNextAnswer(Answer::Ok);
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(ui.texts(), QStringList{refusal}) << key;
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        EXPECT_TRUE(grid->editActive()) << key;
        EXPECT_EQ(grid->row(), 0);
        EXPECT_EQ(grid->col(), 2);
        EXPECT_EQ(grid->text(), "05") << key << ": the typed number stays";
        EXPECT_EQ(QApplication::focusWidget(), grid->editor()) << key << ": the keyboard stays in the cell";
        ui.clear();
    }
    EXPECT_EQ(clocks("Slag = 'Hansen' AND [Ur nr] = '01'"), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(CStr(grid->columnValue(2)), "01");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->col(), 3) << "Esc undid the number: the row goes on";
    EXPECT_TRUE(ui.texts().isEmpty());

    grid->moveTo(1, 2);
    test::typeKeys("02");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Stored);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(clocks("Slag = 'Jensen' AND [Ur nr] = '02'"), 1) << "a clock no arrival uses is renamed";
}

// The loft's other clock of the week holds the number: the file refuses the row as a duplicate,
// the message says so in plain words and where ("Ur nr"), and the keyboard is back in that cell
// with the typed number.
TEST_F(ClocksTab, AClockRenamedToTheLoftsOtherClockIsToldInItsCell)
{
    addClock("Jensen", "01");
    addClock("Jensen", "02");
    grid->setFocus();
    grid->moveTo(1, 2);
    test::typeKeys("01");
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join('\n').toStdString();
    EXPECT_EQ(ui.last().text, QStringLiteral("Der findes allerede en post med Ur nr 01.\r\n\r\nFelt: Ur nr"));
    EXPECT_TRUE(test::waitForEvent([&] { return grid->hasFocus() || QApplication::focusWidget() == grid->editor(); }))
        << "the keyboard is on " << test::focusedName().toStdString();
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->col(), 2);
    EXPECT_EQ(grid->text(), "01") << "the typed number stays until Esc";
    EXPECT_EQ(clocks("Slag = 'Jensen' AND [Ur nr] = '02'"), 1);
    grid->cancelRowEdit();
}

TEST_F(ClocksTab, ARefusedRowShowsOneMessageAndStays)
{
    addClock("Hansen", "01");
    grid->setFocus();
    grid->moveTo(0, 5);
    test::typeKeys("150525");
    EXPECT_EQ(grid->col(), 6) << "a complete date moves on once";
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Refused);
    EXPECT_EQ(ui.texts().last(), "FEJL - Kontrol dato skal være senere end Start dato.");
    EXPECT_EQ(ui.pending(), 0);
    EXPECT_EQ(clocks("[Kontrol dato] = #2025-05-18#"), 1) << "the refused row is not written";
    grid->cancelRowEdit();
}

// ---- The clock-information dialog ------------------------------------------------------------------

class ClockDialog : public ClocksTab {
protected:
    void open()
    {
        uro = new Uroplysn("Hansen", "04", Variant(20));
        uro->show();
        QApplication::setActiveWindow(uro);
        ASSERT_TRUE(test::waitForWindowActive(uro));
    }
    QLineEdit* box(const char* name) { return uro->findChild<QLineEdit*>(QString::fromUtf8(name)); }
    void TearDown() override
    {
        delete uro;
        ClocksTab::TearDown();
    }
    Uroplysn* uro = nullptr;
};

TEST_F(ClockDialog, EveryBoxIsAskedForInOrderAndEnterPressesOk)
{
    open();
    EXPECT_FALSE(session().UroplysnGemt);
    const char* messages[] = {"Startdato skal udfyldes.", "Starttid skal udfyldes.", "Kontroldato skal udfyldes.",
                              "Kontroltid skal udfyldes.", "Udviser skal udfyldes."};
    const char* boxes[] = {"Startdato", "Starttid", "Kontroldato", "Kontroltid", "Udviser"};
    const char* values[] = {"160525", "080000", "180525", "200000", "195958"};
    for (int i = 0; i < 5; ++i) {
        ui.setNextAnswer(Answer::Ok);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(ui.last().text, messages[i]);
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(test::focusedName(), boxes[i]);
        box(boxes[i])->setText(values[i]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(uro->result(), QDialog::Accepted);
    EXPECT_TRUE(session().UroplysnGemt);
    EXPECT_EQ(clocks("Slag = 'Hansen' AND [Ur nr] = '04' AND UgeRef = 20 AND Fejlgang_OK AND Udvisen = #19:59:58#"), 1)
        << "the dialog keeps a shown time 2 s off";
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Tid Is Not Null"), 0) << "the dialog recomputes nothing";
}

TEST_F(ClockDialog, EscStoresNothingAndAnExistingRowIsUpdated)
{
    open();
    box("Startdato")->setText("16-05-25");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(uro->result(), QDialog::Rejected);
    EXPECT_FALSE(session().UroplysnGemt);
    EXPECT_EQ(clocks(), 0);
    delete uro;

    addClock("Hansen", "04");
    open();
    const char* values[][2] = {{"Startdato", "16-05-25"}, {"Starttid", "09:00:00"}, {"Kontroldato", "18-05-25"},
                               {"Kontroltid", "20:00:00"}, {"Udviser", "19:00:00"}};
    for (const auto& v : values)
        box(v[0])->setText(v[1]);
    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::Yes);
    uro->findChild<QPushButton*>("cmdOK")->click();
    EXPECT_TRUE(session().UroplysnGemt);
    EXPECT_EQ(clocks(), 1);
    EXPECT_EQ(clocks("NOT Fejlgang_OK AND [Start tid] = #09:00:00#"), 1);
}

} // namespace
} // namespace pv::races
