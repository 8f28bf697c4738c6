#pragma once

#include "platform/value/variant.h"

#include <QPoint>
#include <QString>
#include <Qt>

namespace pv::forms {

// The event model of the windows layer.
//
// Every event of a data control, bound grid, bound list or combo and of the refusable tab widget
// is a Qt signal, emitted synchronously on the user-interface thread while the control waits for
// the outcome. An event that the handler can refuse or change passes one of the structs below by
// (non-const) reference: the handler sets `cancel` (or changes the value, the action or the
// response) and the control acts on it when the signal returns. Connect these signals with the
// default (direct) connection only: a queued connection could not hand back the outcome.
// Notifications without an outcome (AfterUpdate, Reposition, ...) are plain signals.
//
// Messages that a control shows itself (the grid's report of a data error) go through the
// interaction service (platform/interaction), never through a QMessageBox of its own.

// The operation a data control is about to carry out.
enum class DataAction {
    Cancel = 0, // set by a handler: the operation does not take place
    MoveFirst = 1,
    MovePrevious = 2,
    MoveNext = 3,
    MoveLast = 4,
    AddNew = 5,
    Update = 6,
    Delete = 7,
    Find = 8,
    Bookmark = 9,
    Close = 10,
    Unload = 11,
};

// Validate of a data control: the current row is about to be left, written, refreshed or closed.
// `save` is true when a bound control holds changes; a handler that clears it drops them, and a
// handler that sets `action` to Cancel stops the operation (the row stays current).
struct ValidateEvent {
    DataAction action = DataAction::Cancel;
    bool save = false;
};

// BeforeUpdate, BeforeInsert, BeforeDelete: set `cancel` to refuse.
struct CancelEvent {
    bool cancel = false;
};

// BeforeColUpdate of a bound grid: the cell of column `column` in the current row is about to
// take `value` (the text typed, which the handler may replace, for instance by a normalised
// form). `oldValue` is the cell's value before the edit (Null for a new row). A handler that
// sets `cancel` refuses the edit: the cell stays in edit mode with `value` for correction.
struct ColUpdateEvent {
    int column = -1;
    Variant oldValue;
    Variant value;
    bool cancel = false;
};

// KeyDown of a grid or list: `key` is the Qt key (Qt::Key_Return, Qt::Key_F8, ...). A handler
// that sets `key` to 0 consumes the key.
struct KeyDownEvent {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
};

// KeyPress: the character typed. A handler may replace it (upper case, ...) or set it to the
// null character to swallow it.
struct KeyPressEvent {
    QChar character;
};

// Error of a bound grid: a write, delete or insert failed or was refused. `dataError` is the
// database layer's error number (3022, 3314, ...) or kCancelledByHandler when one of the grid's
// own Before... handlers refused the operation. The grid shows `text` through the interaction
// service unless the handler clears `showMessage`.
struct GridErrorEvent {
    int dataError = 0;
    QString text;
    bool showMessage = true;
};

// MouseUp of a bound grid, over a cell, below the rows or over the column header: the button
// released, the keyboard state, the pointer in the grid's own coordinates, and the column and row
// under it (`column` as the dialog numbers its columns, `row` counted as DataGrid::row() counts;
// -1 where there is none, so `row` is -1 over the header).
struct MouseUpEvent {
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    QPoint position;
    int column = -1;
    int row = -1;
};

// The grid's report that an operation was refused by one of its Before... handlers.
inline constexpr int kCancelledByHandler = 16389;
// The data control's error when a bound control refused the write of the row.
inline constexpr int kCancelledByBoundControl = 3426;

// The tab widget's change of tab, from `from` to `to`; set `cancel` to stay on `from`.
struct TabChangeEvent {
    int from = -1;
    int to = -1;
    bool cancel = false;
};

} // namespace pv::forms
