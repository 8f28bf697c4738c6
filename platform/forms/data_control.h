#pragma once

// The rules this unit keeps, case by case.
//
// a window read again keeps the person's place. A data control's `refresh` from the same source
// with the same parameters stays on its current record by its key (`dao::rowKey`: the ids of its
// base rows; a snapshot's row by its values as read), not its row number (only rows read through
// another connection are placed by number), the key taken without a read of the row's values
// (after any write of the program's own connection a value read looks at the row again, and a row
// gone by then names no key); where another writer deleted that record meanwhile, on no row: none
// takes its place unasked (see the record left current, below). A source read for the first time
// or changed (another loft, another week) starts on its first row. A bound grid keeps its current
// column, its rows in view (the top row by key) and its horizontal scroll (it hears
// `rowsAboutToBeReadAgain` and `rowsReadAgain`), and a press that brings a window lying behind
// forward (the activation's re-read runs before the press reaches the grid) meets the record that
// was under the pointer, on a cell or the row's selector, also where rows above it went meanwhile.
// Where the record a press (on a cell or a selector) or a key would move a bound grid's cursor
// onto is gone (another program deleted it: the window lay behind and was read again, or was not
// read again after a return from another program), the grid tells "Posten er slettet." once, after
// the press and not beneath another message, also where the window's own grid errors say nothing;
// it opens no cell, stores nothing (the current row's pending edits stay pending, a cell open
// stays open) and leaves the cursor on its record, where the keys typed next go; a row still shown
// for the gone record leaves the grid. A key the program sends itself (`SendKeys`: a typing aid's
// Down or Enter after a complete cell) is no person's choice of a record: its move down passes a
// gone record silently (its row leaves the grid) to the record now after the current one, the row
// left stored as any move stores it. The grid looks at the record in its tables before each move
// onto another row (`DataControl::rowGone`, which reads it again whatever the connection read of
// it before, `dao::Recordset::currentStillStored`). A list a window reads again (a bound list, a
// list the code fills by hand: "Aktive duer", the loft game's two lists, the championship's
// possible races, the stakes window's "DM" rows of marks) is under the same rule through its
// `forms::PressAim` (`platform/forms/press_aim.h`; `forms::keepPressAim(view)` for an item view,
// whose model's reset and row changes tell it a re-read, and a `DataList` is under it as its rows
// are set; rows of widgets give their `forms::AimedRows` and call `readingAgain()` before they
// read): the press that activated the window, and the rest of that click or double-click (its
// release, its second press, which a re-read between the two presses would otherwise lose), meet
// the record by its key that was under the pointer, wherever it now stands, so a double-click acts
// as on a window in front; a gesture ends with its second press (the double-click the rows took,
// in front or behind), and a press after it, however soon and near, is a gesture of its own, as
// the window system makes it, aimed at what is under the pointer then, also where an activation's
// re-read comes before that press: the next double-click on the window brought forward again is
// never aimed at the record the last one was; where that record itself went, the press tells
// "Posten er slettet." once (`forms::tellRecordGone`, after any message above the window) and the
// click acts on no row. `tests/program_install/read_again_views_test.cpp` opens every window,
// shows each page of its tabs and activates it anew, and fails naming any list read again there
// that is under neither rule. The stakes window's "DM" keeps its top race by its key too. A window
// that reads its rows again after a command of its own (the loft window's stamping, the stations'
// "X", the print form's championships) keeps its place by the data control's `refresh`, not by
// hand. A child window's activation callback runs when it is first shown and when its frame
// becomes the active child after another child was: the program coming back from another program,
// the same child active all along, is no activation and reads nothing again, so the cell left is
// current and takes the keys typed next. Windows whose activation reads again: the race window
// (its shown tab), the championship window (its row saved, its races tab), the stakes window (its
// settings shown again, "DM" races), the loft window (its counts), the print form (its
// championships); the race, championship, loft, ring-series lists and the stations window only
// note the active list and give their grid the keyboard

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/forms/current_record.h"
#include "platform/forms/events.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace pv::forms {

class DataControl;

// A control bound to a data control's current row (a grid, a bound box, a bound combo). The
// data control asks its bound controls for their pending changes whenever it writes the row.
class BoundControl {
public:
    virtual ~BoundControl();
    // True while the control holds changes not yet written into the row.
    virtual bool dataChanged() const = 0;
    // True when the pending changes make a new row rather than change the current one.
    virtual bool adding() const { return false; }
    // True while the control holds a value typed that its own check has not taken yet (a grid
    // cell's open editor): no write of the row may pass it by, no re-read drop it.
    virtual bool holdsTyping() const { return false; }
    // Takes the typed value through its check into the pending changes; false when the check
    // refused, the value staying where it was typed.
    virtual bool takeTyping() { return true; }
    // Runs the control's own check before the row is written (a grid's BeforeUpdate); false
    // refuses the write.
    virtual bool beforeRowWrite() { return true; }
    // Puts the pending values into the row that is being edited or added.
    virtual void writeInto(dao::Recordset& recordset) = 0;
    // Where the person mends a value of the control that its write into the row was refused
    // (writeInto raised), and that place's name, held for mending once the refusal is told;
    // nullptr: the control names no place.
    virtual QWidget* refusedPlace(QString& /*name*/) { return nullptr; }
    // The same for a row the file refused as a duplicate of another row's key: where the control
    // changed a field of a unique index of its table (the rename of a clock to the number of the
    // loft's other clock), and the value typed there.
    virtual QWidget* duplicatePlace(const dao::Recordset& /*recordset*/, QString& /*name*/, QString& /*value*/)
    {
        return nullptr;
    }
    // Where the refused place is the control itself (a grid), its own hold of it once the
    // refusal is told; the others hold their box as any refused box is held.
    virtual void holdRefusal() {}
    // The pending changes named for the person (a column's or box's caption, else a field, and the
    // value), for a message that they are lost; empty when none.
    virtual QString pendingText() const { return {}; }
    // The row was written; the control forgets its pending changes.
    virtual void afterRowWrite(bool added) = 0;
    // Shows the current row again, dropping pending changes.
    virtual void showRow() = 0;
};

// A box or check box bound to one field of the current row. It shows the field on every
// reposition, notes a change made by the user, and gives the change to the row when the data
// control writes it.
class FieldBinding : public BoundControl {
public:
    FieldBinding(DataControl& control, QWidget* widget, const QString& field);
    ~FieldBinding() override;

    QWidget* widget() const { return widget_; }
    const QString& field() const { return field_; }
    bool dataChanged() const override { return changed_; }
    void setDataChanged(bool changed) { changed_ = changed; }

    void writeInto(dao::Recordset& recordset) override;
    QString pendingText() const override;
    QWidget* refusedPlace(QString& name) override;
    QWidget* duplicatePlace(const dao::Recordset& recordset, QString& name, QString& value) override;
    void afterRowWrite(bool added) override;
    void showRow() override;

private:
    // A person's edit: pending now, and told at once where nothing can be stored.
    void edited();

    DataControl& control_;
    QWidget* widget_;
    QString field_;
    bool changed_ = false;
    bool showing_ = false;
};

// The data control: a record source (a table or saved query name, or a SELECT text in the Jet
// dialect, with optional bound parameters), the recordset of the database layer that it opens on
// refresh(), the current row, and the bound controls that show and edit that row.
//
// Events (see events.h): validate (before the current row is left, written, refreshed or
// closed; the handler may clear the save flag or cancel the action) and reposition (after a row
// became current, also after a refresh and when the recordset is empty). A validate handler, or a
// bound control's check, may show a message or open a dialog whose events close and delete the
// window: the control holds itself across each and stops when it went, as a cancel (false, or
// kCancelledByBoundControl from a write).
//
// For bound grids and lists it also keeps the rows read so far (bookmark and values), read in
// batches on demand so that a large record source opens at once.
class DataControl : public QObject {
    Q_OBJECT
public:
    // What a move past the last (first) row does: stay on that row, or stand at EOF (BOF).
    enum class EofAction { MoveLast, StayEof };
    enum class BofAction { MoveFirst, StayBof };

    explicit DataControl(QObject* parent = nullptr, const QString& name = QString());
    ~DataControl() override;

    void setDatabase(const dao::Database& database);
    const dao::Database& database() const { return database_; }
    void setRecordSource(const QString& source, const dao::Parameters& parameters = {});
    const QString& recordSource() const { return source_; }
    void setRecordsetType(dao::RecordsetType type) { type_ = type; }
    dao::RecordsetType recordsetType() const { return type_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }
    void setEofAction(EofAction action) { eofAction_ = action; }
    void setBofAction(BofAction action) { bofAction_ = action; }

    // Validates the current row (action MoveFirst), then opens the record source anew and
    // repositions. Read again from the same source with the same parameters, it keeps its place:
    // the current record by its key (rowKey); where that record is gone, no row is current and none
    // takes its place (currentGone). A source read for the first time or changed, or a control with
    // no current row, opens on its first row. An empty record source leaves the control without a
    // recordset.
    // Raises dao::DaoError when the source cannot be opened or a pending row cannot be written.
    // While a bound control holds typing (holdsTyping) nothing is read, written or dropped: the
    // rows stay as shown until the typing is stored through its check or undone.
    void refresh();
    // Validates (action Close, or Unload when the window goes) and closes the recordset; a
    // validate handler that cancels keeps it open.
    void close(DataAction action = DataAction::Close);
    // Closes the recordset without validate, dropping the pending changes (a window that closes
    // on a read-only file, whose writes are all refused).
    void discard();

    bool hasRecordset() const { return recordset_.isOpen(); }
    // The record left current is gone: a re-read no longer found it, or a command found the file
    // no longer holds it (another program deleted it). No row is current then and none takes its
    // place, so that no key, button or command meets a record the person never chose; the person's
    // next choice of a row (a move) ends it.
    bool currentGone() const { return record_.gone(); }
    // The row the gone record lay in, now the row of the record after it (-1 when not gone).
    int goneRow() const { return record_.goneRow(); }
    // The record the person is on: its gate tells a gone one once (currentRecordStored).
    CurrentRecord& currentRecord() { return record_; }
    // The gate of a command that acts on the current record: false when that record is gone. The
    // current row is looked up in the file, and where it went the control becomes gone. A control
    // without a current row that is not gone passes (the command finds nothing to act on itself).
    // Raises the file's error when the look fails.
    bool currentStored();
    // The current record went: it leaves the rows and the control stands on no row (currentGone).
    void currentWent();
    // A write of what is typed for the current record met `refusal`: its fate (typedFate), acted
    // on here where it is gone (dropped, the control on no row where the current record went, and
    // told once near `where`, naming what was typed); the other fates are the caller's. `leaving`:
    // the person goes on from it.
    TypedFate typedMet(const RuntimeError& refusal, QWidget* where = nullptr, bool leaving = false);
    // The recordset for the dialog's own reading and writing. After changing rows through it
    // directly, call refresh() (or rowChangedExternally()) so that bound controls follow.
    dao::Recordset& recordset() { return recordset_; }
    bool hasCurrentRow() const;

    // 0: no pending change; 1: the current row is being changed; 2: a new row is being added.
    int editMode() const;
    // Writes the bound controls' pending changes into the current row without running validate;
    // typing a control holds goes through its check first (takeTyping). In a window that stands
    // for a record (own_record.h) the write asks it, before the row's checks and again in the
    // write's own transaction; where it went, every edit of the window is dropped and
    // dao::DaoError::ownRecordGone raised, naming them. Raises dao::DaoError: the
    // database's error (naming the box or column whose value it refused, write_refusal.h), or kCancelledByBoundControl when a bound control (a cell's check, a
    // grid's BeforeUpdate) refused, or when the events of a message its handlers showed deleted
    // this control with its window.
    void updateRecord();
    // The bound controls show the current row again; their pending changes are dropped.
    void updateControls();

    // Moves with validate; false when validate cancelled. Raise dao::DaoError when the pending row
    // cannot be written (the row stays current).
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool gotoBookmark(dao::Bookmark bookmark);
    // FindFirst on the recordset with validate (action Find); false when nothing matched or
    // validate cancelled.
    bool findFirst(const QString& criteria, const dao::Parameters& parameters = {});

    // Runs validate for `action` and writes or drops the pending changes as the handler decided;
    // false when the handler cancelled. Pending changes of a record another program deleted
    // meanwhile, or of a window whose own record went, are dropped and told lost once, with what
    // was typed, and the action goes on.
    bool runValidate(DataAction action);

    // Bound controls.
    void attach(BoundControl* control);
    void detach(BoundControl* control);
    // Binds a box or check box to a field (the binding lives as long as this control or the
    // widget).
    FieldBinding* bind(QLineEdit* box, const QString& field);
    FieldBinding* bind(QCheckBox* box, const QString& field);
    FieldBinding* bindingOf(const QWidget* widget) const;

    // Rows read so far, for bound grids and lists.
    int fetchedRows() const { return static_cast<int>(rows_.size()); }
    bool canFetchMore() const;
    // Reads up to `count` more rows; returns how many were added.
    int fetchMore(int count);
    // Reads every row.
    void fetchAll();
    const QList<Variant>& rowValues(int row) const { return rows_[row].values; }
    dao::Bookmark rowBookmark(int row) const { return rows_[row].bookmark; }
    // The row of a bookmark among those read, or -1.
    int rowOf(dao::Bookmark bookmark) const { return index_.value(bookmark, -1); }
    // A row's identity that outlives a reading: its base rows' ids (dao::rowKey), for a
    // snapshot's row its values.
    const QList<std::int64_t>& rowKey(int row) const { return rows_[row].key; }
    // The row of the record with `key`, reading rows as needed; -1 when it is gone (or the key
    // is empty).
    int rowOfKey(const QList<std::int64_t>& key);
    // The current row among those read, or -1.
    int currentRow() const;
    // Whether the record of `row` (not the current one) is gone: read again from its tables, as
    // another program writing the file may have deleted it since the rows were read. A gone row
    // leaves the rows read, as a delete's does; the current row stays current.
    bool rowGone(int row);
    // Reads the current row's values again into the rows read (after the dialog changed it).
    void rowChangedExternally();
    // The field's index in the recordset, or -1.
    int fieldIndex(const QString& name) const;

    // Deletes the current row (with validate action Delete beforehand) and moves to the next
    // row, or the last when none follows; in a window that stands for a record, only while it is
    // stored, asked in the delete's transaction. A record gone (currentStored) is told once near
    // `where` (by default the first bound grid) and nothing is deleted: false. Raises dao::DaoError.
    bool deleteCurrent(QWidget* where = nullptr);
    // Writes the pending changes of `control` as a new row (used by a grid's new-record row).
    void writeNewRow(BoundControl* control);

signals:
    void validate(pv::forms::ValidateEvent& event);
    void reposition();

    // Notifications for the models of bound grids and lists.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowRefreshed(int row);
    // A refresh's reading brackets: before its rows go (for a view to note its place), and after
    // the new rows were read and the current row shown.
    void rowsAboutToBeReadAgain();
    void rowsReadAgain();

private:
    friend QString dropWindowEdits(QWidget* window);

    struct Row {
        dao::Bookmark bookmark = 0;
        QList<Variant> values;
        QList<std::int64_t> key;
    };
    // Where a refresh puts the control again: the current record's key and row, or the place of
    // a record that went before.
    struct Place {
        bool kept = false;
        bool gone = false;
        // Known by its row number only: the rows were read through another connection, whose
        // keys are not this one's.
        bool byRow = false;
        QList<std::int64_t> key;
        long row = -1;
    };
    Place placeToKeep() const;
    // False when the record kept is gone: the control then stands on no row.
    bool returnTo(const Place& place);
    // The recordset stands before its first row: no row is current.
    void standOnNoRow();
    // The first bound control that is a widget (a grid), near which a gone record is told.
    QWidget* firstBoundWidget() const;
    // The current row's pending changes could not be written: its record went. They are dropped and
    // told lost once near `where` (by default the first bound grid), and the control stands on no row.
    void pendingLostWithRecord(QWidget* where = nullptr);
    // A move's end: a row chosen ends the gone state.
    void moved();
    // The current record, in `row` of the rows read (-1: none of them), went.
    void wentAt(int row);
    // Where the recordset stands (a row, or past its last), for a look at other rows to go back to.
    struct Standing {
        bool onRow = false;
        bool pastEnd = false;
        dao::Bookmark bookmark = 0;
    };
    Standing standing() const;
    void standAgain(const Standing& at);
    // A row whose record went leaves the rows read.
    void dropRow(int row);

    // Writes the pending changes of every bound control into the current row (or a new row).
    void writePending(BoundControl* only = nullptr);
    FieldBinding* addBinding(QWidget* widget, const QString& field);
    void dropPending();
    bool anyPending() const;
    bool anyTyping() const;
    QList<Variant> readCurrent() const;
    void resetRows();
    void afterMove();
    void reindex(int from);

    dao::Database database_;
    QString source_;
    dao::Parameters parameters_;
    dao::RecordsetType type_ = dao::RecordsetType::Dynaset;
    bool readOnly_ = false;
    EofAction eofAction_ = EofAction::MoveLast;
    BofAction bofAction_ = BofAction::MoveFirst;
    dao::Recordset recordset_;

    QList<BoundControl*> bound_;
    QList<FieldBinding*> bindings_;

    QList<Row> rows_;
    QHash<dao::Bookmark, int> index_;
    bool atEnd_ = true;
    bool writing_ = false;
    bool fetching_ = false;
    CurrentRecord record_;
    bool otherConnection_ = false; // the database changed since the rows were read
    dao::Bookmark shownBookmark_ = 0; // the current row as the bound controls last showed it
    // The source and parameters are those the open recordset was read with.
    bool sameSource_ = false;
};

// `box` is stored through `control`: its row, or the code writing it (a box shown apart from the
// field it is written to). Its file is the control's (stored_into.h). A box bound to a field of a
// data control (DataControl::bind) is so already.
void storesThrough(QWidget* box, const DataControl* control);

// The writes of a window that stands for a record (own_record.h). Where that record went, what
// every data control of the window holds typed and not stored is dropped, and the refusal raised
// names it (dao::DaoError::ownRecordGone, with `lost` first: what the caller itself held typed);
// tellReadOnlyRefusal tells it once for the window, and nothing holds the window for it.
[[noreturn]] void refuseForGoneRecord(const QObject* inside, const QString& lost = {});
// Drops what every data control of `window` holds typed and not stored; what was dropped, named.
QString dropWindowEdits(QWidget* window);
// A write of the window holding `inside` that is no data control's (a button's, a logic call's):
// runs `body` in one transaction of `db` that first asks the window's own record, when the window
// has one; where that record went, nothing runs and the refusal is raised (refuseForGoneRecord).
// `lost` names what the caller held typed for the write.
void writeForWindow(const QObject* inside, dao::Database& db, const std::function<void()>& body, const QString& lost = {});
// The same through the connection the window's own record was set with.
void writeForWindow(const QObject* inside, const std::function<void()>& body, const QString& lost = {});
// A write of `window` refused with `e`: true when no retry could store it, told once for the window
// with its edits dropped, so that nothing holds the window for them: the file stores nothing, or
// the window's own record is gone (asked of the file here, as a write of its row may have met it
// in another way, a row no longer there). False, and nothing told, otherwise.
bool tellRefusedForGood(QWidget* window, const RuntimeError& e);

// Points every data control of `window` (its children, in their order) at `database` and
// refreshes it, with the busy pointer on. Errors of one control are passed over: it shows no rows
// (a read that met a damaged file is told, once in the window).
void BindDataControls(QWidget* window, const dao::Database& database);

// Closes every data control of `window` as the window unloads: each validates with action
// Unload (so pending edits are written) and closes its recordset. Raises the first control's
// dao::DaoError when a pending row cannot be written; that control stays open. False when the
// events of a message deleted the window: the controls after it are not tried.
[[nodiscard]] bool CloseDataControls(QWidget* window);
// Stores what closing the data controls of `window` stores, closing none: each validates with
// action Unload and writes its pending row. Raises and answers as CloseDataControls does.
[[nodiscard]] bool StoreDataControls(QWidget* window);
// Discards every data control of `window`: nothing pending is written, nothing validated.
void DiscardDataControls(QWidget* window);
// The close of a window that edits through data controls: runs `store` (the window's own pending
// edits, when it has any) and closes the window's data controls, which writes theirs. Where the
// file refuses them because nothing can be stored, the refusal is told once (tellReadOnlyRefusal)
// and the controls' edits are discarded, so the window may close. Any other error is raised with
// the edits kept, for the window to show and stay open. False when the events of a message
// deleted the window: nothing more is tried, told or raised.
[[nodiscard]] bool CloseDataControlsOrDiscard(QWidget* window, const std::function<void()>& store = {});

} // namespace pv::forms
