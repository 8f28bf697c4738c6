#pragma once

#include "platform/value/variant.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

namespace pv::forms {

class DataControl;

// A column of a bound grid or list: the field it shows (empty for an unbound column), its
// caption, width in pixels (-1: the view's default), alignment, Format picture, and whether it
// can be edited (locked) and is shown.
struct GridColumn {
    QString caption;
    QString field;
    int width = -1;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;
    bool locked = false;
    bool visible = true;
    // A drop-down button on the column's current cell (a bound grid's ButtonClick).
    bool button = false;
    // The value a new row starts with: shown in the new-record row as soon as it is there, and
    // written with the row unless typed over. Empty: none.
    Variant preset;
    // A column whose cells show what `shownFrom` makes of the row's value in column `from` (its
    // pending edit included), where the column's own value would lag: a query's computed column
    // keeps the value it was read with until the rows are read again.
    int from = -1;
    std::function<Variant(const Variant&)> shownFrom;
};

// The item model of a data control's rows for bound grids, lists and combos. Rows are read from
// the data control in batches as the view asks for them (canFetchMore/fetchMore), so a large
// record source shows its first page at once. A grid's pending edits of one row lie over the
// stored values until the row is written; with add-new allowed, an empty new-record row follows
// the last row once every row has been read.
class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Rows read per fetch.
    static constexpr int kBatch = 256;

    explicit RecordsetModel(DataControl* source, QObject* parent = nullptr);

    DataControl* source() const { return source_; }

    // Columns; without any set, one column per field of the recordset.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    GridColumn& column(int index) { return columns_[index]; }
    void columnChanged(int index);
    // The recordset's index of a column's field, or -1.
    int fieldIndexOf(int column) const;
    // The most characters a column's cell stores (its text field's size), or 0 for no limit.
    int textSize(int column) const;

    void setAllowAddNew(bool allow);
    void setAllowUpdate(bool allow) { allowUpdate_ = allow; }
    bool allowAddNew() const { return allowAddNew_; }
    bool allowUpdate() const { return allowUpdate_; }
    // The new-record row, or -1 while it is not shown.
    int addRow() const;
    int storedRows() const;

    // A cell's value with the pending edits laid over it (Null in the new-record row).
    Variant value(int row, int column) const;
    // A cell's stored value (Null in the new-record row).
    Variant storedValue(int row, int column) const;
    bool cellEditable(int row, int column) const;
    // Whether the cell would take typing if its file could be written: a file opened read-only
    // makes every field of its rows unchangeable.
    bool cellEditableInAWritableFile(int row, int column) const;

    // Pending edits of one row.
    int pendingRow() const { return pendingRow_; }
    bool hasPending() const { return pendingRow_ >= 0; }
    const QHash<int, Variant>& pending() const { return pending_; }
    void setPending(int row, int column, const Variant& value);
    // Marks `row` as having edits pending without a value yet (a new row just begun).
    void beginPending(int row);
    void clearPending();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    // Makes `row` the row of the pending edits (a new row with its presets).
    void pendOn(int row);
    void onAboutToReset();
    void onReset();
    void resolveFields();
    void updateAddRow();
    void notify(const std::function<void()>& change);

    QPointer<DataControl> source_;
    QList<GridColumn> columns_;
    QList<int> fieldIndex_;
    bool autoColumns_ = true;
    bool allowAddNew_ = false;
    bool allowUpdate_ = true;
    bool addRowShown_ = false;
    bool notifying_ = false;

    int pendingRow_ = -1;
    QHash<int, Variant> pending_;
};

} // namespace pv::forms
