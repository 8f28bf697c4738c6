#include "platform/dao/dao_error.h"
#include "tests/forms/demo_dialog.h"
#include "tests/forms/forms_fixture.h"
#include "tests/support/row_text.h"
#include "platform/forms/window_close_policy.h"
#include "platform/forms/window_registry.h"
#include "tests/support/raised.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

#include <functional>

namespace pv::forms {
namespace {

using testing::DemoDialog;
using testing::FormsTest;

class DemoDialogTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addSlag(1, "Falken");
        addSlag(2, "Høgen");
        addDue("111-24-0001", "A", 1);
        addDue("111-24-0002", "U", 2);
        dialog = std::make_unique<DemoDialog>(db);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        dialog->grid->setFocus();
        ASSERT_TRUE(test::waitForWindowActive(dialog.get()));
        dialog->log.clear();
    }
    void TearDown() override
    {
        dialog.reset();
        FormsTest::TearDown();
    }

    DataGrid& grid() { return *dialog->grid; }
    // The fixture's dialog and another beside it as two windows of one main window, `frame`, shown
    // and active; the frame deletes both.
    DemoDialog* besideAnother(QWidget& frame)
    {
        auto* layout = new QHBoxLayout(&frame);
        dialog->setParent(&frame, Qt::Widget);
        auto* other = new DemoDialog(db);
        other->setParent(&frame, Qt::Widget);
        layout->addWidget(dialog.get());
        layout->addWidget(other);
        frame.resize(900, 400);
        frame.show();
        QApplication::setActiveWindow(&frame);
        return other;
    }
    void click(int row, int column)
    {
        const QRect cell = grid().visualRect(grid().model()->index(row, column));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Keys go where the user's keys go: to the focused widget (the grid or its cell editor).
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // A key's press alone: its release would go to a widget the press may have deleted.
    static void press(Qt::Key k) { QTest::keyPress(QApplication::focusWidget(), k); }
    static void type(const QString& text) { test::typeKeys(text); }

    test::ScriptedInteraction ui;
    std::unique_ptr<DemoDialog> dialog;
};

TEST_F(DemoDialogTest, ARefusedCellStaysForCorrectionAndTheRowIsWrittenWhenLeft)
{
    ASSERT_EQ(grid().row(), 0);
    click(0, 1);
    type("q");
    ui.setNextAnswer(Answer::Ok);
    key(Qt::Key_Return);
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    EXPECT_TRUE(grid().editActive()) << "the refused text stays in the cell";
    EXPECT_EQ(grid().text(), "q");
    EXPECT_EQ(grid().col(), 1);

    grid().editor()->selectAll();
    type("u");
    key(Qt::Key_Return); // accepted as "U"; the walk goes on to the locked column
    EXPECT_EQ(grid().col(), 2);
    type("9");
    EXPECT_FALSE(grid().editActive()) << "a locked column takes no typing";
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "A") << "not written yet";

    key(Qt::Key_Return); // the last shown column: the row is written, the cursor goes on
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "U");
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_EQ(dialog->log, (QStringList{"RowColChange 0,0", "BeforeColUpdate 1 A>q", "BeforeColUpdate 1 A>u",
                                        "AfterColUpdate 1", "RowColChange 0,1", "BeforeUpdate", "AfterUpdate",
                                        "RowColChange 0,2"}));
}

TEST_F(DemoDialogTest, BeforeDeleteRefusesWithAMessageAndTheGridReportsNoErrorOfItsOwn)
{
    ui.setNextAnswer(Answer::Ok);
    key(Qt::Key_Delete); // row 0 belongs to loft 1
    EXPECT_EQ(ui.last().text, "Duen kan ikke slettes.");
    EXPECT_EQ(ui.calls().size(), 1) << "the cancel's error report is suppressed by the handler";
    EXPECT_EQ(stored("SELECT Count(*) FROM Duer"), "2");

    click(1, 0);
    key(Qt::Key_Delete);
    EXPECT_EQ(stored("SELECT Count(*) FROM Duer"), "1");
    EXPECT_EQ(stored("SELECT Ring FROM Duer"), "111-24-0001");
    EXPECT_EQ(grid().row(), 0) << "after the last row, the new last row is current";
    EXPECT_EQ(dialog->log, (QStringList{"BeforeDelete", "Error 16389", "RowColChange 0,0", "BeforeDelete",
                                        "RowColChange 1,0", "AfterDelete"}));
}

TEST_F(DemoDialogTest, ANewRowRunsInsertAndUpdateEventsInOrder)
{
    const int addRow = grid().rowCount() - 1;
    ASSERT_TRUE(grid().isAddRow(addRow));
    click(addRow, 0);
    type("111-24-0003");
    key(Qt::Key_Return);
    type("x");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    EXPECT_EQ(stored("SELECT Koen & '/' & Lnr FROM Duer WHERE Ring = '111-24-0003'"), "X/0003")
        << "the program's value of the locked column is written too";
    EXPECT_EQ(grid().rowCount(), 4);
    EXPECT_TRUE(grid().onAddRow()) << "after a new row, the cursor is on the new-record row again";
    EXPECT_EQ(dialog->log,
              (QStringList{"RowColChange 0,0", "BeforeInsert", "BeforeColUpdate 0 Null>111-24-0003", "AfterColUpdate 0",
                           "RowColChange 2,0", "BeforeColUpdate 1 Null>x", "AfterColUpdate 1", "RowColChange 2,1",
                           "BeforeUpdate", "AfterUpdate", "AfterInsert", "RowColChange 3,2"}));
}

TEST_F(DemoDialogTest, AWriteRefusedByTheDatabaseIsReportedAndEscAbandonsTheRow)
{
    click(grid().rowCount() - 1, 0);
    type("111-24-0002");
    key(Qt::Key_Return);
    type("A");
    key(Qt::Key_Return);
    ui.setNextAnswer(Answer::Ok);
    key(Qt::Key_Return);
    EXPECT_EQ(dialog->log.filter("Error"), QStringList{"Error 3022"});
    EXPECT_EQ(ui.last().text, QStringLiteral("Der findes allerede en post med Ring nummer 111-24-0002.\r\n\r\nFelt: Ring nummer"))
        << "the grid's own message, in plain words naming the key's column";
    EXPECT_TRUE(grid().dataChanged()) << "the row stays for correction";
    EXPECT_EQ(grid().columnValue(0).rawText(), "111-24-0002");

    key(Qt::Key_Escape);
    EXPECT_FALSE(grid().dataChanged());
    EXPECT_EQ(grid().columnValue(0).isNull(), true);
    EXPECT_EQ(stored("SELECT Count(*) FROM Duer"), "2");
}

TEST_F(DemoDialogTest, TheComboShowsTheRowsLoftAndWritesTheChosenKey)
{
    EXPECT_EQ(dialog->combo->currentText(), "Falken");
    click(1, 0);
    EXPECT_EQ(dialog->combo->currentText(), "Høgen");
    EXPECT_EQ(dialog->combo->boundText().numberValue(), 2);

    dialog->combo->setFocus();
    QTest::keyClick(dialog->combo, Qt::Key_Up); // "Falken" comes first by name
    EXPECT_EQ(dialog->combo->currentText(), "Falken");
    EXPECT_TRUE(dialog->combo->dataChanged());
    click(0, 0); // leaving the row writes it
    EXPECT_EQ(stored("SELECT SlagNr FROM Duer WHERE Ring = '111-24-0002'"), "1");
    EXPECT_EQ(dialog->combo->currentText(), "Falken");
}

TEST_F(DemoDialogTest, KeyDownCanConsumeKeysAndKeyPressCanChangeThem)
{
    QObject::connect(&grid(), &DataGrid::keyDown, [](KeyDownEvent& e) {
        if (e.key == Qt::Key_F8)
            e.key = 0;
    });
    QObject::connect(&grid(), &DataGrid::keyPress, [](KeyPressEvent& e) { e.character = e.character.toUpper(); });
    click(0, 0);
    type("x");
    EXPECT_EQ(grid().text(), "X");
    type("y");
    EXPECT_EQ(grid().text(), "XY") << "changed characters reach the open editor too";
    key(Qt::Key_F8);
    EXPECT_TRUE(grid().editActive());
    key(Qt::Key_Escape);
    EXPECT_EQ(grid().text(), "111-24-0001");
    // "Køn" holds one character: a second one typed is not taken.
    click(0, 1);
    type("xy");
    EXPECT_EQ(grid().text(), "X");
    key(Qt::Key_Escape);
    EXPECT_EQ(grid().text(), "A");
}

// Counts the presses of one key (not of its modifiers) that reach a widget.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWidget* widget) { widget->installEventFilter(this); }
    int key = 0;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key)
            ++count;
        return false;
    }
};

TEST_F(DemoDialogTest, EveryKeyIsHandledOnceWhileTheGridHasTheFocusOfAnEditedCell)
{
    KeyCounter atDialog(dialog.get());
    int keyDowns = 0;
    QObject::connect(&grid(), &DataGrid::keyDown, [&](KeyDownEvent& e) { keyDowns += e.key == atDialog.key; });
    click(0, 1);
    type("q"); // a refused value: the cell stays open
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int atDialog; // the window gets the keys neither the grid nor the editor uses
    } keys[] = {
        {Qt::Key_C, Qt::AltModifier, 1},   {Qt::Key_Down, Qt::AltModifier, 0}, {Qt::Key_F4, {}, 1},
        {Qt::Key_End, Qt::ControlModifier, 1}, {Qt::Key_A, Qt::ControlModifier, 0}, {Qt::Key_C, Qt::ControlModifier, 0},
        {Qt::Key_V, Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        keyDowns = 0;
        atDialog.count = 0;
        atDialog.key = k.key;
        // As a refused value's message box or a click on another cell leaves it.
        grid().setFocus();
        ASSERT_TRUE(grid().editActive());
        QTest::keyClick(&grid(), k.key, k.modifiers);
        EXPECT_EQ(keyDowns, 1) << QKeySequence(k.key | k.modifiers).toString().toStdString();
        EXPECT_EQ(atDialog.count, k.atDialog) << QKeySequence(k.key | k.modifiers).toString().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), grid().editor()) << "the focus goes back to the editor";
        EXPECT_EQ(grid().text(), "q") << "the typed text is kept";
    }

    // Keys the grid walks with still run its checks once, and the row's edits wait.
    grid().setFocus();
    ui.setNextAnswer(Answer::Ok);
    QTest::keyClick(&grid(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    grid().editor()->selectAll();
    type("u");
    grid().setFocus();
    QTest::keyClick(&grid(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_EQ(grid().columnValue(1).rawText(), "U");
    EXPECT_TRUE(grid().dataChanged());
}

TEST_F(DemoDialogTest, ADialogClosedWithAnOpenCellEditorLosesItQuietly)
{
    int changes = 0;
    QObject::connect(&grid(), &DataGrid::change, dialog.get(), [&] { ++changes; });
    QObject::connect(&grid(), &DataGrid::lostFocus, dialog.get(), [&] { ++changes; });
    click(1, 1);
    type("x");
    ASSERT_EQ(QApplication::focusWidget(), grid().editor());
    changes = 0;
    dialog.reset(); // the editor's last events find no grid (the sanitizer build checks the types)
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0002'"), "U");
}

// A typing aid acts on `change`: it is what the person typed, never the stored text the cell's
// editor shows as it opens, however it opens.
TEST_F(DemoDialogTest, ChangeIsWhatIsTypedNotTheCellOpening)
{
    QStringList seen;
    QObject::connect(&grid(), &DataGrid::change, dialog.get(), [&] { seen << grid().text(); });
    const struct {
        const char* name;
        std::function<void()> open;
        QStringList seen;
    } cases[] = {
        {"a click on the current cell", [&] { click(1, 1); }, {}},
        {"F2", [&] { key(Qt::Key_F2); }, {}},
        {"Backspace", [&] { key(Qt::Key_Backspace); }, {""}},
        {"a key", [&] { type("x"); }, {"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(1, 0);
        click(1, 1);
        ASSERT_FALSE(grid().editActive());
        seen.clear();
        c.open();
        ASSERT_TRUE(grid().editActive());
        EXPECT_EQ(seen, c.seen);
        key(Qt::Key_Escape);
    }
}

// What is typed in an open cell stays there until it is committed or undone: a change the grid
// announces over the cell (its column locked again as it was, its caption, its row read again, a
// column locked, its own among them) never writes the stored value into the editor nor closes it.
TEST_F(DemoDialogTest, NothingAnnouncedOverAnOpenCellWritesIntoIt)
{
    const struct {
        const char* name;
        std::function<void()> announce;
    } cases[] = {
        {"the column locked again as it was", [&] { grid().setColumnLocked(1, false); }},
        {"the column's caption", [&] { grid().setColumnCaption(1, QString::fromUtf8("Køn ")); }},
        {"the row read again", [&] { dialog->duer->rowChangedExternally(); }},
        {"another column locked", [&] { grid().setColumnLocked(0, true); }},
        {"its own column locked", [&] { grid().setColumnLocked(1, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(0, 0);
        click(0, 1);
        type("q");
        ASSERT_TRUE(grid().editActive());
        c.announce();
        ASSERT_TRUE(grid().editActive());
        EXPECT_EQ(grid().editor()->text(), "q");
        EXPECT_TRUE(grid().holdsTyping());
        key(Qt::Key_Escape);
        grid().setColumnLocked(0, false);
        grid().setColumnLocked(1, false);
    }
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "A");
}

// A grid entered by Tab (Shift+Tab) from another control starts on its current row at the first
// (last) column a person can type in, wherever its cursor was left: never on the locked "Lnr" nor
// the hidden "SlagNr".
TEST_F(DemoDialogTest, TabFromAnotherControlEntersTheGridAtItsFirstTypableColumn)
{
    const struct {
        const char* name;
        int leftAt;
        Qt::KeyboardModifiers modifiers;
        int entered;
    } cases[] = {
        {"Tab", 2, Qt::NoModifier, 0},
        {"Shift+Tab", 0, Qt::ShiftModifier, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(1, c.leftAt);
        dialog->combo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), &grid());
        EXPECT_EQ(grid().row(), 1);
        EXPECT_EQ(grid().col(), c.entered);
    }
}

TEST_F(DemoDialogTest, LeavingTheGridCommitsTheCellButNotTheRow)
{
    int lost = 0;
    QObject::connect(&grid(), &DataGrid::lostFocus, [&] { ++lost; });
    click(1, 1);
    type("x");
    QTest::mouseClick(dialog->combo, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // close the combo's list
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(grid().editActive());
    EXPECT_EQ(grid().columnValue(1).rawText(), "X");
    EXPECT_TRUE(grid().dataChanged());
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0002'"), "U");
    EXPECT_EQ(dialog->duer->editMode(), 1);
}

// What has the keyboard, as a failure names it.
std::string keyboardIn()
{
    const QWidget* w = QApplication::focusWidget();
    return w ? std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString() + "\"" : "nothing";
}

// A close refused by a cell's check leaves the keyboard in that cell's open editor, as every
// refused leave of the cell does: what the person types next mends the cell, and leaving the
// window asks again. On the grid beside the editor, keys would go to the grid.
TEST_F(DemoDialogTest, ACloseRefusedByACellLeavesTheKeyboardInItsEditor)
{
    loadForm(dialog.get());
    click(0, 1);
    type("q");
    ASSERT_TRUE(grid().editActive());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(dialog->close());
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    ASSERT_TRUE(grid().editActive()) << "the refused text stays in its cell";
    EXPECT_EQ(grid().text(), "q");
    EXPECT_EQ(QApplication::focusWidget(), grid().editor()) << "the keyboard is in " << keyboardIn();

    grid().editor()->selectAll();
    type("u");
    EXPECT_TRUE(dialog->close()) << "the mended cell lets the window go";
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "U");
    unloadForm(dialog.get());
}

// The window's own write of the row (a save, a move of its data control) takes the typing of a
// cell still open through the cell's check first: refused, nothing is written and the typing
// stays in its cell; taken, it is written with the row. Never is the row written past it.
TEST_F(DemoDialogTest, ARowWriteTakesAnOpenCellsTypingThroughItsCheck)
{
    click(0, 1);
    type("q");
    ASSERT_TRUE(grid().editActive());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(test::errorOf([&] { dialog->duer->updateRecord(); }), kCancelledByBoundControl);
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    ASSERT_TRUE(grid().editActive());
    EXPECT_EQ(grid().text(), "q");
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "A");

    grid().editor()->selectAll();
    type("u");
    EXPECT_EQ(test::errorOf([&] { dialog->duer->updateRecord(); }), 0);
    EXPECT_FALSE(grid().editActive());
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0001'"), "U");
}

TEST_F(DemoDialogTest, TwoRefusedCellsDoNotHandTheFocusBackAndForth)
{
    // Two windows of one main window, each with a cell edited to a value its check refuses: the
    // focus the first takes back is no move of the user's, so the second is not checked then.
    QWidget frame;
    DemoDialog* other = besideAnother(frame);
    ASSERT_TRUE(test::waitForWindowActive(&frame));
    const auto editCell = [](DataGrid& g) {
        const QRect cell = g.visualRect(g.model()->index(1, 1));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q);
    };
    editCell(*other->grid);
    ASSERT_TRUE(other->grid->editActive());
    // Another window made active takes the focus without a check.
    grid().setFocus(Qt::ActiveWindowFocusReason);
    editCell(grid());
    ASSERT_TRUE(grid().editActive());
    ASSERT_TRUE(other->grid->editActive());

    ui.setNextAnswer(Answer::Ok);
    QTest::mouseClick(other->grid->editor(), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    EXPECT_EQ(QApplication::focusWidget(), grid().editor());
    dialog.release(); // the frame deletes both
}

TEST_F(DemoDialogTest, AClickOnAnotherGridThatARefusedCellKeepsFromAsksOnce)
{
    // The press gives the other window's grid the keyboard, the refused cell takes it back, and
    // the press then reaches that grid: it takes the keyboard no second time (which would leave
    // the cell and ask once more), nor moves its cursor.
    QWidget frame;
    DemoDialog* other = besideAnother(frame);
    ASSERT_TRUE(test::waitForWindowActive(&frame));
    grid().setFocus(Qt::ActiveWindowFocusReason);
    click(1, 1);
    click(1, 1);
    type("q");
    ASSERT_TRUE(grid().editActive());
    ASSERT_TRUE(other->grid->setRow(0));
    ui.setNextAnswer(Answer::Ok);
    const QRect cell = other->grid->visualRect(other->grid->model()->index(1, 1));
    QTest::mouseClick(other->grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(ui.texts(), QStringList{"Indtast A for han, U for hun, eller X for unge."});
    EXPECT_EQ(QApplication::focusWidget(), grid().editor());
    EXPECT_EQ(other->grid->row(), 0);
    dialog.release(); // the frame deletes both
}

TEST_F(DemoDialogTest, TwoRefusedRowsDoNotHandTheFocusBackAndForth)
{
    // Two windows of one main window, each with a changed row its check refuses and the usual
    // handler: a grid left writes its row and, refused, takes the focus back. That focus is no move
    // of the user's, so the other grid's row is not written then.
    QWidget frame;
    DemoDialog* other = besideAnother(frame);
    ASSERT_TRUE(test::waitForWindowActive(&frame));
    for (DataGrid* g : {other->grid, dialog->grid}) {
        QObject::connect(g, &DataGrid::beforeUpdate, g, [](CancelEvent& e) {
            msgBox("Rækken kan ikke gemmes.");
            e.cancel = true;
        });
        QObject::connect(g, &DataGrid::error, g, [](GridErrorEvent& e) { e.showMessage = false; });
        QObject::connect(g, &DataGrid::lostFocus, g, [g] {
            if (g->dataChanged() && g->saveRow() != RowSave::Stored)
                g->setFocus();
        });
        g->setFocus(Qt::ActiveWindowFocusReason); // another window made active: no check
        ASSERT_TRUE(g->setRow(1));
        g->setColumnValue(1, Variant("X"));
    }

    ui.setNextAnswer(Answer::Ok);
    other->grid->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ui.texts(), QStringList{"Rækken kan ikke gemmes."});
    EXPECT_EQ(QApplication::focusWidget(), &grid());
    EXPECT_TRUE(other->grid->dataChanged());
    dialog.release(); // the frame deletes both
}

TEST_F(DemoDialogTest, AWindowDestroyedWhileACellIsEditedRunsNoHandlerOfIt)
{
    // An MDI child is deleted later, inside the still visible main window: its grid's editor then
    // loses the focus while the window's handlers are already gone.
    QWidget frame;
    frame.resize(500, 400);
    dialog->setParent(&frame, Qt::Widget);
    frame.show();
    dialog->show();
    ASSERT_TRUE(test::waitForWindowExposed(&frame));
    int columnUpdates = 0;
    QObject::connect(&grid(), &DataGrid::beforeColUpdate, &frame, [&](ColUpdateEvent&) { ++columnUpdates; });
    click(1, 1);
    type("a");
    ASSERT_TRUE(grid().editActive());
    dialog.reset();
    EXPECT_EQ(columnUpdates, 0);
    EXPECT_EQ(stored("SELECT Koen FROM Duer WHERE Ring = '111-24-0002'"), "U");
}

// A handler's message lets events run, and one of them may close and delete the window (a close
// the program queued before): the grid and its data control, whose signal the handler is in, then
// touch nothing of themselves, and nothing is stored; a save or close that went through such a
// message says the window is gone, and goes no further. (The sanitizer build sees every touch.)
TEST_F(DemoDialogTest, AWindowDeletedInsideAHandlersMessageIsTouchedNoMore)
{
    const auto tell = [] { msgBox("Besked."); };
    dao::Database readOnly;
    const struct {
        const char* name;
        std::function<void(DemoDialog&)> handle; // a handler that tells something, beside the dialog's own
        std::function<void()> act;               // the person's keys, or the window's code, that bring the message
    } cases[] = {
        {"a cell's check", [](DemoDialog&) {}, [] { type("q"); press(Qt::Key_Return); }},
        {"a cell's after-event",
         [&](DemoDialog& d) { QObject::connect(d.grid, &DataGrid::afterColUpdate, &d, tell); },
         [] { type("u"); press(Qt::Key_Return); }},
        {"a row's check",
         [&](DemoDialog& d) { QObject::connect(d.grid, &DataGrid::beforeUpdate, &d, tell); },
         [] { type("u"); press(Qt::Key_Down); }},
        {"the data control's validate",
         [&](DemoDialog& d) { QObject::connect(d.duer, &DataControl::validate, &d, tell); },
         [] { type("u"); press(Qt::Key_Down); }},
        {"a key's handler",
         [&](DemoDialog& d) { QObject::connect(d.grid, &DataGrid::keyDown, &d, tell); },
         [] { press(Qt::Key_Down); }},
        {"a delete's check", [](DemoDialog&) {}, [this] { click(0, 0); press(Qt::Key_Delete); }},
        {"a new row's check",
         [&](DemoDialog& d) { QObject::connect(d.grid, &DataGrid::beforeInsert, &d, tell); },
         [this] { click(grid().rowCount() - 1, 0); press(Qt::Key_1); }},
        {"the read-only tell at a row write",
         [&](DemoDialog& d) {
             readOnly = dao::Workspace::defaultWorkspace().openDatabase(db.name(), false, true, QString());
             BindDataControls(&d, readOnly);
         },
         [this] {
             DataGrid* g = &grid();
             g->setColumnValue(1, Variant("U"));
             EXPECT_EQ(g->saveRow(), RowSave::Gone);
         }},
        {"a close that stores pending rows",
         [&](DemoDialog& d) { QObject::connect(d.grid, &DataGrid::beforeUpdate, &d, tell); },
         [this] {
             type("u");
             EXPECT_EQ(storePendingRows(dialog.get()), RowSave::Gone);
         }},
        {"a close of the data controls",
         [&](DemoDialog& d) { QObject::connect(d.duer, &DataControl::validate, &d, tell); },
         [this] { EXPECT_FALSE(CloseDataControls(dialog.get())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!dialog) {
            dialog = std::make_unique<DemoDialog>(db);
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(test::waitForWindowActive(dialog.get()));
        }
        click(0, 1);
        c.handle(*dialog);
        ui.setShowOnScreen([this](const test::ScriptedInteraction::Call&) { dialog.reset(); });
        ui.setNextAnswer(Answer::Ok);
        c.act();
        ui.setShowOnScreen({});
        EXPECT_FALSE(dialog) << "the message came";
        EXPECT_EQ(test::rowsAsText(db, "SELECT Ring, Koen FROM Duer ORDER BY Ring"),
                  (test::Rows{{"111-24-0001", "A"}, {"111-24-0002", "U"}}));
        ui.clear();
    }
    readOnly.close();
}

TEST_F(DemoDialogTest, WithoutAllowUpdateStoredRowsTakeNoTyping)
{
    grid().setAllowUpdate(false);
    click(0, 1);
    type("u");
    EXPECT_FALSE(grid().editActive());
    click(grid().rowCount() - 1, 1);
    type("u");
    EXPECT_TRUE(grid().editActive()) << "the new-record row still takes typing";
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid().dataChanged());
}

TEST_F(DemoDialogTest, MouseUpTellsTheCellOrHeaderUnderThePointerAndACtrlClickMovesNothingItself)
{
    QList<MouseUpEvent> ups;
    QObject::connect(&grid(), &DataGrid::mouseUp, [&](const MouseUpEvent& e) {
        ups << e;
        if (e.modifiers == Qt::ControlModifier && e.row >= 0)
            grid().setRow(e.row); // the dialog moves the cursor itself, after its own save
    });
    ASSERT_TRUE(grid().moveTo(0, 0));
    dialog->log.clear();

    // Ctrl-click on another row: the press does not leave the row, the handler does.
    const QRect cell = grid().visualRect(grid().model()->index(1, 1));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    ASSERT_EQ(ups.size(), 1);
    EXPECT_EQ(ups[0].button, Qt::LeftButton);
    EXPECT_EQ(ups[0].modifiers, Qt::ControlModifier);
    EXPECT_EQ(ups[0].row, 1);
    EXPECT_EQ(ups[0].column, 1);
    EXPECT_EQ(ups[0].position, grid().viewport()->mapTo(&grid(), cell.center()));
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().col(), 0) << "the press did not move to the clicked cell";
    EXPECT_EQ(dialog->log, QStringList{"RowColChange 0,0"});

    // Over the header there is no row, and a header click (with or without Ctrl) moves nothing.
    QHeaderView* header = grid().horizontalHeader();
    const QPoint koen(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::RightButton, Qt::ControlModifier, koen);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, koen);
    ASSERT_EQ(ups.size(), 3);
    EXPECT_EQ(ups[1].button, Qt::RightButton);
    EXPECT_EQ(ups[1].row, -1);
    EXPECT_EQ(ups[1].column, 1);
    EXPECT_EQ(ups[2].modifiers, Qt::NoModifier);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().col(), 0);
    EXPECT_EQ(dialog->duer->recordset().value("Ring").rawText(), "111-24-0002");
}

TEST_F(DemoDialogTest, CurrentRowAndColumnCanBeSetByTheDialog)
{
    EXPECT_TRUE(grid().setRow(1));
    EXPECT_EQ(dialog->duer->recordset().value("Ring").rawText(), "111-24-0002");
    EXPECT_TRUE(grid().setCol(1));
    EXPECT_FALSE(grid().setRow(7)) << "a row that does not exist";
    EXPECT_EQ(grid().row(), 1);

    dialog->duer->findFirst("Ring = '111-24-0001'"); // the grid follows its data control
    EXPECT_EQ(grid().row(), 0);
    EXPECT_EQ(grid().col(), 1);
}

// In a grid that takes new rows Ctrl+End goes to the last stored row, not to the new-record row
// after it (where a key typed would start a new row), and stays in the person's column.
TEST_F(DemoDialogTest, CtrlEndGoesToTheLastStoredRowNotTheNewRecordRow)
{
    ASSERT_TRUE(grid().isAddRow(2));
    click(0, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().col(), 1);
    EXPECT_FALSE(grid().onAddRow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid().row(), 0);
    EXPECT_EQ(grid().col(), 1);
}

TEST_F(FormsTest, TheFirstRowOfAnEmptyTableIsAddedThroughTheNewRecordRow)
{
    DataControl ds(nullptr, "R_Duer");
    ds.setDatabase(db);
    ds.setRecordSource("Duer");
    DataGrid grid;
    grid.setAllowAddNew(true);
    grid.setDataSource(&ds);
    ds.refresh();
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_TRUE(grid.onAddRow());
    grid.show();
    grid.setFocus();
    QTest::keyClicks(&grid, "222-24-0001");
    QTest::keyClick(grid.editor(), Qt::Key_Tab);
    EXPECT_EQ(grid.saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(stored("SELECT Ring FROM Duer"), "222-24-0001");
    EXPECT_EQ(grid.rowCount(), 2);
}

// A cell a person empties stores no value where its field takes no empty text, and "" where it
// does: the row is written either way.
TEST_F(FormsTest, AnEmptiedCellStoresNullWhereItsFieldTakesNoZeroLengthText)
{
    test::ScriptedInteraction ui; // a refused row would be reported
    db.tableDef("Duer").field("Lnr").setAllowZeroLength(true);
    addDue("222-24-0001", "A", 1);
    DataControl ds(nullptr, "R_Duer");
    ds.setDatabase(db);
    ds.setRecordSource("Duer");
    DataGrid grid;
    grid.setDataSource(&ds);
    ds.refresh();
    grid.show();
    grid.setFocus();
    for (const char* field : {"Koen", "Lnr"}) {
        grid.moveTo(0, ds.fieldIndex(QString::fromUtf8(field)));
        QTest::keyClicks(&grid, "x");
        ASSERT_NE(grid.editor(), nullptr) << field;
        grid.editor()->selectAll();
        QTest::keyClick(grid.editor(), Qt::Key_Backspace);
        QTest::keyClick(grid.editor(), Qt::Key_Tab);
    }
    EXPECT_EQ(grid.saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(stored("SELECT Koen FROM Duer"), "Null");
    EXPECT_EQ(stored("SELECT Lnr FROM Duer"), "");
}

// Columns widen to show the texts of their cells as the rows arrive and as they are read again,
// up to the widest fitted width, never narrower than set; a column a person sized by dragging its
// header's edge keeps that width.
TEST_F(FormsTest, ColumnsWidenToTheirCellsAndKeepTheWidthAPersonGivesThem)
{
    addSlag(1, "Hanne og Per Lund");
    DataControl ds(nullptr, "R_Slag");
    ds.setDatabase(db);
    ds.setRecordSource("SELECT * FROM Slag ORDER BY Kodenr");
    DataGrid grid;
    grid.setAllowUpdate(false);
    grid.setDataSource(&ds);
    auto column = [](const char* field, int width) {
        GridColumn c;
        c.caption = c.field = QString::fromLatin1(field);
        c.width = width;
        return c;
    };
    grid.setColumns({column("Kodenr", 200), column("Navn", 40)});
    grid.resize(700, 200);
    grid.show();
    QHeaderView* header = grid.horizontalHeader();
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
    auto whole = [&](const QString& text) { return grid.fontMetrics().horizontalAdvance(text) + margins; };
    ASSERT_EQ(header->sectionSize(1), 40) << "no rows yet";

    ds.refresh();
    EXPECT_EQ(header->sectionSize(0), 200) << "a column is never narrower than set";
    EXPECT_GE(header->sectionSize(1), whole("Hanne og Per Lund")) << "the first rows arrived";
    addSlag(2, QString::fromUtf8("Søren Østergaard Christensen"));
    ds.refresh();
    EXPECT_GE(header->sectionSize(1), whole(QString::fromUtf8("Søren Østergaard Christensen")));
    addSlag(3, QString(30, QLatin1Char('W')));
    ds.refresh();
    EXPECT_EQ(header->sectionSize(1), kWidestFittedColumn);

    // The person drags the edge of "Navn" 150 pixels to the left; reading the rows again keeps it.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 150, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 150, y));
    ASSERT_EQ(header->sectionSize(1), kWidestFittedColumn - 150);
    ds.refresh();
    EXPECT_EQ(header->sectionSize(1), kWidestFittedColumn - 150);
    EXPECT_EQ(header->sectionSize(0), 200);
}

TEST_F(FormsTest, GridModelPassesTheModelTesterWhileRowsAreFetchedAddedAndRemoved)
{
    addManyDuer(600);
    DataControl ds(nullptr, "R_Duer");
    ds.setDatabase(db);
    ds.setRecordSource("SELECT * FROM Duer ORDER BY Ring");
    DataGrid grid;
    grid.setAllowAddNew(true);
    grid.setAllowDelete(true);
    grid.setDataSource(&ds);
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ds.refresh();
    EXPECT_EQ(grid.rowCount(), RecordsetModel::kBatch) << "only the first batch is read";
    EXPECT_EQ(grid.column(0).caption, "Ring") << "without columns, one per field";

    grid.resize(300, 200);
    grid.show();
    EXPECT_TRUE(grid.setRow(599));
    EXPECT_TRUE(grid.isAddRow(600));
    EXPECT_TRUE(grid.setRow(600));
    grid.setColumnValue(0, Variant("99999999999"));
    ASSERT_EQ(grid.saveRow(), forms::RowSave::Stored);
    EXPECT_EQ(grid.rowCount(), 602);
    EXPECT_TRUE(grid.setRow(0));
    EXPECT_TRUE(grid.deleteRow());
    EXPECT_EQ(grid.rowCount(), 601);
    ds.refresh();
    EXPECT_EQ(grid.rowCount(), RecordsetModel::kBatch);
}

} // namespace
} // namespace pv::forms

namespace pv::forms {
namespace {

TEST_F(DemoDialogTest, DropDownButtonOfAColumnByMouseAndAltDown)
{
    QList<GridColumn> columns = grid().columns();
    columns[1].button = true;
    grid().setColumns(columns);
    QList<int> clicks;
    QObject::connect(&grid(), &DataGrid::buttonClick, &grid(), [&](int column) { clicks << column; });

    grid().moveTo(0, 0);
    QTest::keyClick(&grid(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_EQ(grid().row(), 0); // Alt+Down does not move

    grid().moveTo(0, 1);
    QTest::keyClick(&grid(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(clicks, QList<int>{1});

    // While the cell is being typed into the button stays beside the editor.
    grid().beginEdit();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    const QRect cell = grid().visualRect(grid().model()->index(0, 1));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 2, cell.center().y()));
    EXPECT_EQ(clicks, (QList<int>{1, 1, 1}));

    // The button shows on the current cell only: a click on another row's cell moves there.
    const QRect other = grid().visualRect(grid().model()->index(1, 1));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, QPoint(other.right() - 2, other.center().y()));
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(grid().row(), 1);
}

} // namespace
} // namespace pv::forms
