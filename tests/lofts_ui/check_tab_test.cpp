/*
 * Drives the vaccination tab and the owner-check tab of the loft window with simulated clicks and
 * keys, then checks the grid, the messages and the stored pigeons. The fixture stores three
 * pigeons of loft "Nord" and stops the clock. openTab shows the window, fills the date and
 * controller boxes and hands back the grid that the clicks go to. Answers to messages are queued
 * before the action that raises them, and a test that changes pigeons by SQL under an open grid
 * refreshes the grid's data source before it goes on.
 */
#include "lofts/ui/CheckTab.h"
#include "lofts/ui/SlagDialog.h"
#include "tests/lofts_ui/lofts_ui_fixture.h"

#include "platform/forms/data_control.h"
#include "platform/forms/tab_widget.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "tests/support/event_wait.h"
#include "tests/support/system_fakes.h"

#include <QCheckBox>
#include <QHeaderView>

namespace pv::lofts::testing {
namespace {

// The three pigeons differ in what the grids tell apart: 0001 has no dates, 0002 has two
// vaccinations and the active mark, and 0003 is the one the young filter keeps. Row numbers in the
// tests rest on this data, with 0001 in row 0, so another ring number added here can shift them.
class CheckGrids : public LoftsUiTest {
protected:
    void SetUp() override
    {
        LoftsUiTest::SetUp();
        // The date box adds the year to a typed day and month, so the expected years hold only
        // while today is fixed. The base fixture is set up before this and torn down after the
        // clock is released.
        pv::test::TestClock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(12, 0)));
        addLoft(3, "Nord");
        add("123-24-0001", "A", Variant::null(), Variant::null(), Variant::null());
        add("123-24-0002", "U", dateVariant(QDate(2025, 1, 5)), dateVariant(QDate(2025, 3, 1)), Variant("X"));
        add("123-25-0003", "X", Variant::null(), Variant::null(), Variant::null());
    }
    void TearDown() override
    {
        pv::test::TestClock::reset();
        LoftsUiTest::TearDown();
    }
    // Each date is passed twice: once as the value and once to the IIf that writes 'Ole' as
    // controller only where there is a date. A null date therefore leaves its controller null too,
    // and the pair stays consistent.
    void add(const char* ring, const char* kon, const Variant& d1, const Variant& d2, const Variant& aktiv)
    {
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, VaccDato1, VaccKontrollant1, VaccDato2, "
                  "VaccKontrollant2, Aktiv) VALUES (?, 'Nord', ?, ?, IIf(IsNull(?), Null, 'Ole'), ?, IIf(IsNull(?), Null, 'Ole'), ?)",
                  {Variant(ring), Variant(kon), d1, d1, d2, d2, aktiv});
    }
    // The vaccination tab of loft "Nord" with the boxes filled.
    forms::DataGrid* openTab(int tab = 2, const char* date = "01-03-25", const char* controller = "Jens")
    {
        dialog = showLoftDialog(3, "Nord");
        child<forms::TabWidget>(dialog, "SSTab1")->setCurrentIndex(tab);
        const char* prefix = tab == 2 ? "vac" : "ejer";
        child<QLineEdit>(dialog, QStringLiteral("%1Dato").arg(prefix).toUtf8().constData())->setText(date);
        child<QLineEdit>(dialog, QStringLiteral("%1Kontrollant").arg(prefix).toUtf8().constData())->setText(controller);
        return child<forms::DataGrid>(dialog, tab == 2 ? "dbgVac" : "dbgEjer");
    }
    // Ctrl is the default modifier because a Ctrl-click is what stamps a cell. visualRect gives
    // viewport coordinates, so the click has to go to the viewport and not to the grid itself.
    static void click(forms::DataGrid* grid, int row, int column, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, cell.center());
    }
    // Aims at the middle of the section. Its position is taken relative to the viewport, so the
    // point stays right when the columns are scrolled.
    static void clickHeader(forms::DataGrid* grid, int column, Qt::KeyboardModifiers mods = Qt::ControlModifier)
    {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
    }
    // The condition is pasted into the SQL as it stands, so "True" counts all the pigeons.
    long pigeons(const char* where)
    {
        return club.count(QStringLiteral("SELECT * FROM Duebestand WHERE %1").arg(QString::fromUtf8(where)));
    }
    // Every stored vaccination field, to see that nothing changed.
    QString snapshot()
    {
        QStringList rows;
        dao::Recordset rs = club.db.openRecordset("SELECT * FROM Duebestand ORDER BY [Ring nummer]",
                                                  dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList f;
            for (const char* name : {"VaccDato1", "VaccKontrollant1", "VaccDato2", "Aktiv", "EjerKontrolDato"})
                f << rs.value(QString::fromUtf8(name)).debugString();
            rows << f.join(u',');
        }
        return rows.join(u'\n');
    }
    // Null until openTab has run; tests reach the boxes and buttons through it.
    SlagDialog* dialog = nullptr;
};

// Ctrl with Shift, a plain click, and Ctrl-clicks in columns 0 and 1 or on their headers must all
// leave the pigeons alone. Both boxes are filled, so a stamp would have had something to write.
TEST_F(CheckGrids, ClicksThatStampNothing)
{
    forms::DataGrid* grid = openTab();
    const QString before = snapshot();
    click(grid, 0, 2, Qt::ControlModifier | Qt::ShiftModifier);
    click(grid, 0, 2, Qt::NoModifier);
    click(grid, 1, 0);
    click(grid, 1, 1);
    clickHeader(grid, 0);
    clickHeader(grid, 1);
    // A stamp could also wait in the row's edit buffer. The grid must report no change, and the
    // explicit save would bring a hidden one into the snapshot.
    EXPECT_FALSE(grid->dataChanged());
    EXPECT_EQ(grid->saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(CheckGrids, HeaderStampingOfTheDateColumn)
{
    forms::DataGrid* grid = openTab(2, "01-03-25", "");
    const QString before = snapshot();
    ui.setNextAnswer(Answer::Ok);
    // A date without a controller is refused as a whole: one message, and no pigeon is touched.
    clickHeader(grid, 2);
    EXPECT_EQ(ui.last().text, QStringLiteral("Vaccinationsdato og kontrollant skal begge angives eller være tomme."));
    EXPECT_EQ(snapshot(), before);

    // Both boxes filled: every shown pigeon but the one vaccinated a second time that day.
    child<QLineEdit>(dialog, "vacKontrollant")->setText("Jens");
    // The controller's header stamps the date along with the name, just as the date's header does.
    // 0001 and 0003 get 1 March; 0002 had its second vaccination on that day and keeps 5 January
    // as its first, hence the counts 2 and 1.
    clickHeader(grid, 3);
    EXPECT_EQ(pigeons("VaccDato1 = #2025-03-01# AND VaccKontrollant1 = 'Jens'"), 2);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0002' AND VaccDato1 = #2025-01-05#"), 1);

    // Both boxes empty: the first vaccinations go, and the active mark where no date is left.
    child<QLineEdit>(dialog, "vacDato")->clear();
    child<QLineEdit>(dialog, "vacKontrollant")->clear();
    clickHeader(grid, 2);
    EXPECT_EQ(pigeons("VaccDato1 Is Null"), 3);
    EXPECT_EQ(pigeons("Aktiv = 'X'"), 1); // 0002 keeps its second vaccination
    // The grid has to show the cleared date as well, without a refresh by the test.
    EXPECT_EQ(grid->cellValue(0, 2).isNull(), true);

    // "Aktiv" with empty boxes: only those with a date become active, without a message.
    clickHeader(grid, 6);
    EXPECT_EQ(pigeons("Aktiv = 'X'"), 1);
    // The one call is still the refusal from the start of the test; the header clicks after it
    // were silent.
    EXPECT_EQ(ui.calls().size(), 1);
}

// Follows one row through a refused save, a cancelled move and a successful save. The "X" typed at
// the start stays in the edit buffer all the way and is stored only at the end.
TEST_F(CheckGrids, RowChecksOnLeavingARowAndQuietCtrlClicks)
{
    // Empty boxes make sure that nothing but the typed mark changes the row at first.
    forms::DataGrid* grid = openTab(2, "", "");
    grid->setFocus();
    grid->moveTo(0, 6);
    QTest::keyClicks(grid, "x");
    // The small "x" is turned into the capital that is stored as the mark.
    EXPECT_EQ(grid->columnValue(6).rawText(), QStringLiteral("X"));
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(ui.last().text, QStringLiteral("Due kan ikke gøres aktiv uden vaccination."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(grid->row(), 0); // the row stays
    ASSERT_EQ(ui.calls().size(), 1); // the grid's own message is silenced

    // A Ctrl-click on another row cancels the save of the broken row without a word.
    click(grid, 2, 2);
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(grid->row(), 0);
    // The one active pigeon is 0002 from the fixture; the mark typed for 0001 has not reached the
    // table.
    EXPECT_EQ(pigeons("Aktiv = 'X'"), 1);

    // Space in the date column stamps the row once the boxes hold a date and a controller.
    child<QLineEdit>(dialog, "vacDato")->setText("10-03-25");
    child<QLineEdit>(dialog, "vacKontrollant")->setText("Jens");
    grid->setCol(2);
    // Focus is still on row 0, so the stamp supplies the vaccination that the waiting "X" lacked,
    // and the same row can now be saved.
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(grid->model()->index(grid->row(), 2).data().toString(), QStringLiteral("10-03-2025"))
        << "a stamped date reads as the stored dates of the column do";
    ASSERT_EQ(grid->saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(pigeons("[Ring nummer] = '123-24-0001' AND VaccDato1 = #2025-03-10# AND Aktiv = 'X'"), 1);
}

// The two filter boxes exclude each other. Of the four pigeons the old filter shows two and the
// young filter one, while 0004 appears under neither.
TEST_F(CheckGrids, FilterBoxesAndARenameKeepTheYoungBirds)
{
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES ('123-24-0004', 'Nord')"); // no Køn: unfiltered only
    forms::DataGrid* grid = openTab();
    auto* old = child<QCheckBox>(dialog, "chkVaccKunGamle");
    auto* young = child<QCheckBox>(dialog, "chkVaccKunUnger");
    EXPECT_EQ(grid->rowCount(), 4);
    QTest::mouseClick(old, Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), 2);
    int reads = 0;
    // Unchecking the old box as a side effect must not read the rows a second time; a refresh of
    // its own would raise the count above 2. The counter is disconnected before the rename, which
    // may read again, and because the lambda refers to a local variable.
    const QMetaObject::Connection counting = QObject::connect(
        child<forms::DataControl>(dialog, "dataVac"), &forms::DataControl::rowsReset, dialog, [&reads] { ++reads; });
    QTest::mouseClick(young, Qt::LeftButton);
    QObject::disconnect(counting);
    EXPECT_FALSE(old->isChecked());
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(reads, 2); // one refresh: cleared, then read

    // Pigeons are tied to the loft by its name in SlagRef, so a rename touches the very value that
    // finds them. The checked filter and its single row must come through it.
    typeAndLeave(dialog, "Navn", "Nordvest");
    EXPECT_TRUE(young->isChecked());
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->cellValue(0, 0).rawText(), QStringLiteral("123-25-0003"));
}

TEST_F(CheckGrids, DateBoxTypingAndItsCheck)
{
    openTab(2, "", "Jens");
    auto* box = child<QLineEdit>(dialog, "vacDato");
    QTest::mouseClick(box, Qt::LeftButton);
    // The fourth digit completes the date and moves the focus on. 1 November is still ahead of the
    // fixed 15 March 2025, so the year becomes 2024.
    test::typeKeys("0111");
    EXPECT_EQ(box->text(), QStringLiteral("01-11-24"));
    EXPECT_TRUE(child<QLineEdit>(dialog, "vacKontrollant")->hasFocus());

    // A full date moves on as Enter does: the leave that checks it, refused once.
    QTest::mouseClick(box, Qt::LeftButton);
    // With everything selected, the new digits replace the old date instead of being added to it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    ui.setNextAnswer(Answer::Ok);
    // February already lies behind the fixed day, so the year is 2025, although 31 February does
    // not exist. The check runs when the box is left and its message may come later from the event
    // loop, hence the wait. Comparing the whole list of texts also proves that there was only one
    // message.
    test::typeKeys("3102");
    EXPECT_TRUE(test::waitForEvent([this] { return !ui.calls().isEmpty(); }));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc.")});
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text(), QStringLiteral("31-02-25"));
    box->clear(); // the window closes at the end without a word
}

TEST_F(CheckGrids, DeletingPigeonsWithoutAVaccination)
{
    forms::DataGrid* grid = openTab();
    auto* del = child<QPushButton>(dialog, "cmdSletEjVacc");
    // Every shown pigeon vaccinated: nothing to delete, and no question.
    club.exec("UPDATE Duebestand SET VaccDato1 = #2025-01-05#, VaccKontrollant1 = 'Ole'");
    // The update went past the grid, so its rows are read anew before the button is used.
    grid->dataSource()->refresh();
    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, QStringLiteral("Der er ikke fundet nogen data at slette."));

    // Two entered and three other pigeons without a first vaccination.
    club.exec("DELETE FROM Duebestand");
    for (int i = 1; i <= 5; ++i)
        add(QStringLiteral("123-24-000%1").arg(i).toUtf8().constData(), "A", Variant::null(), Variant::null(), Variant::null());
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Beregn) VALUES (20, '91', False)");
    // The database numbers the race itself; the highest RecordCounter is the one just inserted,
    // and the entries need it as their reference.
    const int race = static_cast<int>(club.db.openRecordset("SELECT Max(RecordCounter) FROM Kapflyvninger").value(0).numberValue());
    for (const char* ring : {"123-24-0001", "123-24-0002"})
        club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (?, ?, 'Nord')",
                  {Variant(race), Variant(ring)});
    grid->dataSource()->refresh();

    ui.clear();
    // "No" to the first question spares the two entered pigeons, and "Yes" to the second deletes
    // the rest: 5 - 2 = 3. The answers are used in the order they are queued.
    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 2);
    EXPECT_TRUE(ui.calls()[0].text.endsWith("Tilmeldte duer: 123-24-0001, 123-24-0002"));
    EXPECT_EQ(ui.calls()[0].title, QStringLiteral("Slet tilmeldinger"));
    EXPECT_EQ(ui.calls()[1].text, QStringLiteral("3 duer vil blive slettet. Ønsker du at fortsætte?"));
    EXPECT_EQ(pigeons("True"), 2);
    EXPECT_EQ(grid->rowCount(), 2);

    ui.clear();
    // With "Yes" to both, the two entered pigeons go together with their entries, and the race
    // that lost them is marked with Beregn = True.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Yes);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(ui.calls()[1].text, QStringLiteral("2 duer vil blive slettet. Ønsker du at fortsætte?"));
    EXPECT_EQ(pigeons("True"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn = True"), 1);
}

// Without a row in Generelt the club number reads as "000". Three of the four pigeons are shown:
// the ring that begins with 000 counts as the club's own and not as foreign.
TEST_F(CheckGrids, ForeignPigeonsWithoutAClubNumber)
{
    club.exec("DELETE FROM Generelt");
    add("000-24-0009", "A", Variant::null(), Variant::null(), Variant::null());
    forms::DataGrid* grid = openTab(3, "02-03-25", "Jens");
    EXPECT_EQ(dialog->clubNumber(), QStringLiteral("000"));
    EXPECT_EQ(grid->rowCount(), 3);
    clickHeader(grid, 2);
    EXPECT_EQ(pigeons("EjerKontrolDato = #2025-03-02# AND EjerKontrollant = 'Jens'"), 3);
    // The date stays while the controller goes, so the pair is incomplete. This tab refuses it
    // with its own wording, which does not mention vaccination.
    child<QLineEdit>(dialog, "ejerKontrollant")->clear();
    ui.setNextAnswer(Answer::Ok);
    clickHeader(grid, 3);
    EXPECT_EQ(ui.last().text, QStringLiteral("Dato og kontrollant skal begge angives eller være tomme."));
}

} // namespace
} // namespace pv::lofts::testing
