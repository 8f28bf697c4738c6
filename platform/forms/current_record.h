#pragma once

#include <QString>

class QWidget;

namespace pv {
class RuntimeError;
}

namespace pv::forms {

// What becomes of a value typed for the record a person is on as the person leaves its cell or
// row. Stored: through its checks. Held: a check or the write refused it; it stays where it was
// typed, and the keyboard goes back to it. Dropped: no try could store it (the file cannot be
// written), or the person undid it. Gone: its record went (another writer deleted the current
// record, or the window's own record): told once, naming what was typed, nothing stored.
enum class TypedFate { Stored, Held, Dropped, Gone };

// How a try to store typed values ended.
struct StoreTry {
    const RuntimeError* refusal = nullptr; // the write's refusal
    bool checkRefused = false;             // a cell's or row's check refused (and said why)
    bool adding = false;                   // the values make a new record: none of theirs can go
    bool leaving = false;                  // the person goes on (the grid left, the window closed)
    bool fileCannotBeWritten = false;      // the file the values go to stores nothing
};

// The one decision of a typed value's fate; the callers act on it: a data control's write tells a
// gone one (DataControl::typedMet), a grid's row save holds, drops or goes on (DataGrid::saveRow,
// saveRowOrHold), a window's close asks it before it tells why it stays (refusedLeaveFate).
TypedFate typedFate(const StoreTry& tried);

// The record a person is on in a view that a window reads again (a data control's current row, a
// list filled by hand, a row of widgets such as ticks): its key, whether it went (another program,
// or another window, deleted it), and the one message that tells so. Where it went, no other
// record takes its place unasked; the first command that meets it tells "Posten er slettet." once,
// the rest act on nothing in silence, until the person chooses a record.
class CurrentRecord {
public:
    // The person chose the record of `key` (empty: the view knows its record by its own key) in
    // `row`: a gone record's state ends.
    void chosen(const QString& key = {}, int row = -1);
    // The record went. It lay in `row`, now the row of the record after it.
    void went(int row);
    bool gone() const { return gone_; }
    // The row the gone record lay in (-1 when not gone).
    int goneRow() const { return gone_ ? goneRow_ : -1; }
    const QString& key() const { return key_; }
    int row() const { return row_; }
    // The gate: true while the record is there. A gone one is told once, near `where`, naming
    // `lost`, what was typed for it and is stored nowhere; false.
    bool pass(QWidget* where, const QString& lost = {});

private:
    QString key_;
    int row_ = -1;
    bool gone_ = false;
    bool told_ = false;
    int goneRow_ = -1;
};

} // namespace pv::forms
