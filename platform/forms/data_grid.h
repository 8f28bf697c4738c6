#pragma once

#include "platform/forms/data_control.h"
#include "platform/forms/events.h"
#include "platform/forms/recordset_model.h"

#include <QPointer>
#include <QSet>
#include <QTableView>

#include <optional>

#include <QLineEdit>

namespace pv::forms {

class CellDelegate;

// Widest a column grows to show the texts of its cells.
inline constexpr int kWidestFittedColumn = 320;

// Widens each shown column of `grid` that cuts its caption, or the text of a cell (up to
// kWidestFittedColumn), on whatever tab page the grid lies; never narrows a column. The columns
// in `kept` stay as they are.
void widenColumns(QTableView* grid, const QSet<int>& kept = {});

// What a row's save came to, for its caller to go on from (the typed values' own fate is the
// current-record unit's, forms::typedFate). Stored: written, or dropped or gone after its one
// message, so nothing holds the person for it. Refused: held, a check or the write refused, and
// the row's edits stay. Gone: the events of a message deleted the grid with its window, and
// nothing of it may be touched.
enum class RowSave { Stored, Refused, Gone };

// The bound grid: a QTableView over a data control's rows, edited in place.
//
// Columns are numbered as the dialog defines them (hidden and unbound columns keep their
// numbers). A cell is edited by typing (the key replaces the text), F2 or a click on the current
// cell; it is committed when the cursor leaves it (Enter, Tab, arrows, a click elsewhere, or the
// focus leaving the grid), running beforeColUpdate. Committed cells wait in the row until the row
// is written: when the cursor leaves the row, saveRow(), or the data control's updateRecord()
// or validate; writing runs beforeUpdate (and for a new row beforeInsert when typing began and
// afterInsert after the write). Esc abandons the cell edit, and outside an edit the row's edits.
// Delete deletes the current row (beforeDelete, afterDelete) when deletes are allowed.
//
// Events (Qt signals, see events.h for the model): beforeColUpdate, afterColUpdate, beforeUpdate,
// afterUpdate, beforeInsert, afterInsert, beforeDelete, afterDelete, rowColChange(lastRow,
// lastCol), keyDown, keyPress, change (the text of the cell being edited changed by typing or
// setText, never as the editor opens on the stored text, so typing aids act on what is typed),
// error and lostFocus, mouseUp; clicked and doubleClicked come from QAbstractItemView. A refusal
// by a Before... handler is also reported through error with kCancelledByHandler; a failed write
// through error with the database layer's number. The grid shows the error's text through the
// interaction service unless the handler clears showMessage. A handler may show a message or open
// a dialog, whose events may close and delete the window: the grid holds itself across every
// signal it goes on after, and stops when it went, touching nothing of itself (its function
// returns false: moved, committed, stored or deleted nothing its caller may go on from).
//
// A click with Ctrl held (and neither Shift nor Alt) leaves the cursor where it is: the dialog's
// mouseUp handler decides what a Ctrl-click does, and may first write the current row itself.
// A click on the column header never moves the cursor; a click on a row's selector (the row
// header) makes that row current in the current column, as a click on one of its cells does.
// A click or key that would move the cursor onto a record another program deleted since the rows
// were read is told "Posten er slettet." once, after its event, and moves, opens and stores
// nothing; the gone row leaves the grid.
//
// A column with `button` set shows a drop-down button on its current cell; a click on it, or
// Alt+Down while the column is current, emits buttonClick with the column.
//
// Tab and Shift+Tab walk the cells row by row; past the last cell (before the first) they leave
// the grid for the window's next (previous) control, committing the cell as any leave does. A grid
// entered by Tab (Shift+Tab) from another control starts on its current row at the first (last)
// column a person can type in; a cell held open there keeps its place.
// Home and End go to the first and last column of the row; with Ctrl, to the first and last row
// (not the new-record row) in the same column. Ctrl+PgDn and Ctrl+PgUp are the window's (its tabs).
//
// Every key is handled once. While a cell is edited its keys are the editor's, also when the grid
// itself has the focus (the editor takes it back); a key neither the grid nor the editor uses, and
// Alt with a letter, goes on to the window. Ctrl with a character is a shortcut's (the main
// window's Ctrl+K) unless it is one of the editor's own edits (copy, paste, undo).
//
// Columns open at their set widths, widened where they would cut a caption or a cell's text: when
// the grid is first shown, when its rows are read again and when its first rows arrive. A column
// a person has sized by its header keeps that width.
//
// Enter (when keyDown did not consume it) walks the row: to the next shown column up to the
// walk's last column; from there the row is written and the cursor goes to the walk's first
// column of the next row (after a new row, the new-record row again).
class DataGrid : public QTableView, public BoundControl {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataControl* source);
    DataControl* dataSource() const { return source_; }
    RecordsetModel* recordsetModel() const { return model_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const;
    const GridColumn& column(int index) const { return columns()[index]; }
    int columnCount() const { return static_cast<int>(columns().size()); }
    // A lock holds from the next edit on: a cell open in the column keeps its typing.
    void setColumnLocked(int index, bool locked);
    bool columnLocked(int index) const { return column(index).locked; }
    void setColumnVisible(int index, bool visible);
    bool columnVisible(int index) const { return column(index).visible; }
    void setColumnCaption(int index, const QString& caption);

    void setAllowAddNew(bool allow);
    void setAllowDelete(bool allow) { allowDelete_ = allow; }
    void setAllowUpdate(bool allow);
    bool allowAddNew() const { return allowAddNew_; }
    bool allowDelete() const { return allowDelete_; }
    bool allowUpdate() const { return allowUpdate_; }

    // The Enter walk's first and last column (-1: the first and last shown column).
    void setEnterWalk(int firstColumn, int lastColumn);

    // Current cell. row() counts from 0 over every row read (the new-record row last); setRow()
    // and setCol() move the cursor as the user would (the cell and row are committed first) and
    // return false when the move was refused or the row does not exist.
    int row() const;
    int col() const;
    bool setRow(int row);
    bool setCol(int column);
    bool moveTo(int row, int column);
    // The current row's position among the rows on screen (0 = the top row shown).
    int visibleRow() const;
    int rowCount() const;
    bool isAddRow(int row) const;
    bool onAddRow() const { return isAddRow(row()); }

    // The current row's value of a column, with its pending edit.
    Variant columnValue(int column) const;
    // Sets a column of the current row as a committed edit (no beforeColUpdate).
    void setColumnValue(int column, const Variant& value);
    // A cell's stored value.
    Variant cellValue(int row, int column) const;
    // The current cell's text: the editor's text while editing.
    QString text() const;
    void setText(const QString& text);
    bool editActive() const;
    QLineEdit* editor() const { return editor_.data(); }

    // Opens the editor on the current cell (false when it cannot be edited).
    bool beginEdit();
    // Commits the cell being edited; false when beforeColUpdate refused.
    bool commitCell();
    // Abandons the cell edit; the cell shows its value again.
    void cancelCellEdit();
    // Abandons the pending edits of the current row (a new row is dropped).
    void cancelRowEdit();
    // Commits the cell and writes the row through the data control: Refused when refused or
    // failed (reported through error) and the row's edits stay. A read-only file's refusal,
    // told once per window, drops them: Stored, unless its message's events deleted the grid.
    [[nodiscard]] RowSave saveRow();
    // The one rule for a row that must be stored before the person goes on (the grid left, its
    // window closed, a command that reads the rows): saveRow(), and a refused row held for
    // mending (holdRefusedRow), Refused. On a file that cannot be written no mend could store it:
    // after its one message the row is dropped, Stored, and the person goes on.
    [[nodiscard]] RowSave saveRowOrHold();
    // The fate of the row's typed values where a check refuses them as the person goes on (the
    // grid left, its window closed): held for mending, or dropped where no mend could store them.
    TypedFate refusedLeaveFate() const;
    // The keyboard back to a row whose store was refused: into the open cell's editor when a cell
    // is open (so that leaving it checks the cell again), else to the grid.
    void holdRefusedRow();
    // Whether the grid's rows lie in a file that cannot be written (read-only or damaged).
    bool onFileThatCannotBeWritten() const;
    // The grid's delete of the current row; false when refused or failed.
    bool deleteRow();

    // BoundControl
    bool dataChanged() const override;
    bool adding() const override { return adding_; }
    // A cell's open editor holding typing; taken by committing the cell.
    bool holdsTyping() const override;
    bool takeTyping() override { return commitCell(); }
    bool beforeRowWrite() override;
    void writeInto(dao::Recordset& recordset) override;
    // The current row's pending values, named by their columns' captions.
    QString pendingText() const override;
    // The grid, on the column whose value its write was refused, named by its caption.
    QWidget* refusedPlace(QString& name) override;
    QWidget* duplicatePlace(const dao::Recordset& recordset, QString& name, QString& value) override;
    // The refused column made current, and the row held for mending.
    void holdRefusal() override;
    void afterRowWrite(bool added) override;
    void showRow() override;
    // The current cell to the column whose value the last write was refused, when it is on the
    // current row still.
    void goToRefusedColumn();

signals:
    void beforeColUpdate(pv::forms::ColUpdateEvent& event);
    void afterColUpdate(int column);
    void beforeUpdate(pv::forms::CancelEvent& event);
    void afterUpdate();
    void beforeInsert(pv::forms::CancelEvent& event);
    void afterInsert();
    void beforeDelete(pv::forms::CancelEvent& event);
    void afterDelete();
    void rowColChange(int lastRow, int lastCol);
    void keyDown(pv::forms::KeyDownEvent& event);
    void keyPress(pv::forms::KeyPressEvent& event);
    void change();
    void error(pv::forms::GridErrorEvent& event);
    void lostFocus();
    void mouseUp(const pv::forms::MouseUpEvent& event);
    void buttonClick(int column);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CellDelegate;
    // The column whose value the last row write was refused, on the row it was written from.
    int refusedColumn_ = -1;
    int refusedRow_ = -1;
    // Key handling shared by the grid and its editor (data_grid_keys.cpp); true when the key was
    // used. The dialog's keyDown and keyPress handlers see it first.
    bool handleKey(QKeyEvent* event, bool inEditor);
    // keyDown, and keyPress for a character, which may change `typed`; false when one consumed the key.
    bool offerKeyToHandlers(const QKeyEvent* event, bool printable, QString& typed);
    // The grid's own keys, one function each; true when the key was used.
    bool dropDownKey();
    bool enterKey(const QKeyEvent* event, bool inEditor);
    bool tabKey(const QKeyEvent* event, bool inEditor);
    bool upDownKey(const QKeyEvent* event, bool inEditor);
    bool pageKey(const QKeyEvent* event, bool inEditor);
    bool acrossKey(const QKeyEvent* event, bool inEditor);
    bool escapeKey(const QKeyEvent* event, bool inEditor);
    bool deleteKey(const QKeyEvent* event, bool inEditor);
    bool f2Key(const QKeyEvent* event, bool inEditor);
    // A key none of those took: a character typed into the cell, or Backspace emptying it.
    bool typingKey(QKeyEvent* event, bool printable, const QString& typed, bool inEditor);
    bool editorEvent(QObject* editor, QEvent* event);
    // The editor's own key handling; true when it used the key.
    bool editorOwnKey(QObject* editor, QKeyEvent* event);
    void passKeyUp(QKeyEvent* event);
    void editorCreated(QLineEdit* editor);
    bool beginEditWith(const QString* replacement);
    bool startAdding();
    void enterWalk();
    int nextShownColumn(int from, int step) const;
    int firstShownColumn() const;
    int lastShownColumn() const;
    // The first (step 1) or last (step -1) shown column of `row` a person can type in, or -1.
    int typableColumn(int row, int step) const;
    void reportError(int number, const QString& text);
    // A refusal met by a write or a look of the grid: the fate of what is typed (the data
    // control's typedMet tells a record gone), a refusal no retry could store told once, any other
    // reported (a check's own refusal has said why).
    TypedFate metRefusal(const RuntimeError& e, bool leaving = false);
    // saveRow(), and with `leaving` saveRowOrHold(): the row's typed values to their fate.
    RowSave storeRow(bool leaving);
    void syncToSource();
    // No row current in the view, as the data control stands on none.
    void showNoCurrentRow();
    // The current cell scrolled into view, also where columns changed width since the last scroll.
    void scrollToCurrent();
    void applyColumnLayout();
    // The columns widened to their captions and cells, except those a person has sized.
    void fitColumns();
    // lostFocus, unless another grid's handler is taking the focus back.
    void emitLostFocus();
    // The keyboard left the grid (from its cell's editor or the grid itself): the open cell is
    // committed through its check, and when it was taken lostFocus tells the row's leave.
    void leftGrid();
    bool leavingGrid(const QFocusEvent* event) const;
    void emitMouseUp(const QMouseEvent* event, QWidget* from, bool overHeader);
    // Whether a press that reached this grid found the keyboard taken back by another grid's
    // refused cell: the press then does nothing.
    bool keyboardKeptByRefusal() const;
    // A press on a row's selector: the row becomes current, as by a click on one of its cells.
    void selectorPressed(const QMouseEvent* event);
    // The row a press on row `under` meets: that row, or the record the press that brought the
    // window forward was aimed at; -1 (told) when that record is gone.
    int aimedRow(int under);
    // Whether the record of row `r` is gone (another program deleted it): told, and the row leaves
    // the grid; also true when the look failed (reported). Nothing moves then.
    bool recordGone(int r);
    // For a move down by a key the program sent: the first row from `r` on (the new-record row
    // included) whose record is stored, the gone ones on the way leaving the grid unannounced;
    // false when none is left, or the look failed (reported).
    bool passGoneRows(int& r);
    // The gate of every key and command of the grid that acts on the current record: false (the
    // gone record told once) when it went.
    bool currentRecordStillThere();
    // A key met while the record left current is gone; true when it was used.
    bool goneRecordKey(const QKeyEvent* event, bool printable);
    // Its source's rows read again: the grid notes where the person was (the current column,
    // the rows in view, the record under a pressed pointer), and puts the view back there.
    void notePlace();
    void returnToPlace();
    // The columns put where the horizontal scroll bar says.
    void placeColumnsAsScrollBarSays();
    // The drop-down button's place in a cell of a button column (empty for other columns).
    QRect buttonRect(const QModelIndex& index) const;

    GridColumn& columnRef(int index);

    QPointer<DataControl> source_;
    RecordsetModel* model_ = nullptr;
    QList<GridColumn> columns_; // until a data source is set
    bool allowAddNew_ = false;
    bool allowUpdate_ = true;
    CellDelegate* delegate_ = nullptr;
    QPointer<QLineEdit> editor_;
    bool editorDirty_ = false;
    bool fillingEditor_ = false; // the editor is being given the cell's stored text
    bool adding_ = false;
    bool allowDelete_ = false;
    int walkFirst_ = -1;
    int walkLast_ = -1;
    bool moving_ = false;
    bool committing_ = false;
    bool editorStays_ = false; // rows are being removed, the open cell's not among them
    bool keySent_ = false; // the key handled is one the program sent (SendKeys), not a person's
    bool shown_ = false;
    bool rowsFitted_ = false;     // a fit has seen rows since the rows were last read
    bool headerPressed_ = false;  // a mouse button is down on the header: sizing is the person's
    QSet<int> personSized_;
    // Where the person was as the rows were read again (notePlace).
    struct Place {
        int column = -1;
        int topRow = -1;
        QList<std::int64_t> topKey;
        int hScroll = 0;
        int pressedRow = -1; // a press under way, that brought the window forward
        QList<std::int64_t> pressedKey;
    };
    std::optional<Place> place_;
    // The record a press that brought the window forward was aimed at, as it lies in the rows read
    // again: its row, or -1 when it went meanwhile.
    std::optional<int> aimedPress_;
    // The column the person was in when the record left current went.
    int goneColumn_ = -1;
};

} // namespace pv::forms
