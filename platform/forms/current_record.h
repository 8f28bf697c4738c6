#pragma once

#include <QString>

class QWidget;

namespace pv::forms {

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
