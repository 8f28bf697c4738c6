/*
 * Stands between a data control and Qt's views, turning the control's row signals into the begin
 * and end calls a model owes them. A cell is answered from the pending edits of one row first,
 * then from the preset of a new-record row not yet begun, then from the values the control has
 * read. The new-record row is no row of the control: it is counted on top of the stored ones, so
 * its number is the stored count. `fieldIndex_` runs parallel to `columns_` and has to be resolved
 * again when the columns or the recordset change.
 */
#include "platform/forms/recordset_model.h"

#include "platform/forms/cell_text.h"
#include "platform/forms/data_control.h"

namespace pv::forms {

RecordsetModel::RecordsetModel(DataControl* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source)
{
    connect(source, &DataControl::rowsAboutToBeReset, this, &RecordsetModel::onAboutToReset);
    connect(source, &DataControl::rowsReset, this, &RecordsetModel::onReset);
    connect(source, &DataControl::rowsAboutToBeAppended, this,
            [this](int first, int last) { notify([&] { beginInsertRows(QModelIndex(), first, last); }); });
    connect(source, &DataControl::rowsAppended, this, [this](int, int) {
        notify([this] { endInsertRows(); });
        updateAddRow();
    });
    connect(source, &DataControl::rowAboutToBeInserted, this,
            [this](int row) { notify([&] { beginInsertRows(QModelIndex(), row, row); }); });
    connect(source, &DataControl::rowInserted, this, [this](int row) {
        // The pending edits follow their row before views hear that the insertion ended: edits on
        // row 4 belong to row 5 once a row went in at 2.
        if (pendingRow_ >= row)
            ++pendingRow_;
        notify([this] { endInsertRows(); });
    });
    connect(source, &DataControl::rowAboutToBeRemoved, this,
            [this](int row) { notify([&] { beginRemoveRows(QModelIndex(), row, row); }); });
    connect(source, &DataControl::rowRemoved, this, [this](int row) {
        // Edits on the removed row go with it, and those further down move up: row 5 becomes 4
        // when row 2 goes.
        if (pendingRow_ == row)
            clearPending();
        else if (pendingRow_ > row)
            --pendingRow_;
        notify([this] { endRemoveRows(); });
    });
    connect(source, &DataControl::rowRefreshed, this, [this](int row) {
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    });
    resolveFields();
}

void RecordsetModel::notify(const std::function<void()>& change)
{
    // Views and testers ask for more rows while a change is announced or ends; they are read
    // after it.
    const bool outer = !notifying_;
    notifying_ = true;
    change();
    // Changes can nest, so only the outermost call lowers the flag; an inner one that did would
    // let `canFetchMore` answer true in the middle of the outer change.
    if (outer)
        notifying_ = false;
}

void RecordsetModel::onAboutToReset()
{
    notify([this] { beginResetModel(); });
}

void RecordsetModel::onReset()
{
    // Row numbers mean nothing after a reset, so the edits are dropped. This is done by hand, as
    // `clearPending` would emit `dataChanged` while the model is still resetting.
    pendingRow_ = -1;
    pending_.clear();
    if (autoColumns_) {
        columns_.clear();
        if (source_ && source_->hasRecordset()) {
            const int n = source_->recordset().fieldCount();
            for (int i = 0; i < n; ++i) {
                GridColumn c;
                c.field = source_->recordset().fieldName(i);
                c.caption = c.field;
                columns_.append(c);
            }
        }
    }
    resolveFields();
    // The reset ends with the stored rows alone; `updateAddRow` then brings the new-record row
    // back as an ordinary insertion, if it is due.
    addRowShown_ = false;
    notify([this] { endResetModel(); });
    updateAddRow();
}

void RecordsetModel::setColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    // From here on a reset keeps these columns instead of making one per field.
    autoColumns_ = false;
    columns_ = columns;
    resolveFields();
    endResetModel();
}

// To be called after a change made through `column()`, which hands out the column itself and
// signals nothing. The fields are looked up again because the column's field may be what changed.
void RecordsetModel::columnChanged(int index)
{
    resolveFields();
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (rowCount() > 0)
        emit dataChanged(this->index(0, index), this->index(rowCount() - 1, index));
}

void RecordsetModel::resolveFields()
{
    fieldIndex_.clear();
    // An unbound or unknown field still takes its place as -1, which keeps both lists in step.
    for (const GridColumn& c : columns_)
        fieldIndex_.append(c.field.isEmpty() || !source_ ? -1 : source_->fieldIndex(c.field));
}

int RecordsetModel::fieldIndexOf(int column) const
{
    return column >= 0 && column < fieldIndex_.size() ? fieldIndex_[column] : -1;
}

int RecordsetModel::textSize(int column) const
{
    return source_ && source_->hasRecordset() ? textFieldSize(source_->recordset(), fieldIndexOf(column)) : 0;
}

void RecordsetModel::setAllowAddNew(bool allow)
{
    allowAddNew_ = allow;
    updateAddRow();
}

void RecordsetModel::updateAddRow()
{
    const bool wanted = allowAddNew_ && source_ && source_->hasRecordset() && !source_->canFetchMore();
    if (wanted == addRowShown_)
        return;
    const int at = storedRows();
    if (wanted) {
        notify([&] { beginInsertRows(QModelIndex(), at, at); });
        // The flag turns between begin and end, since `rowCount` reads it and Qt expects the count
        // to change just there.
        addRowShown_ = true;
        notify([this] { endInsertRows(); });
    } else {
        // Edits begun on the new-record row are dropped while it still counts as a row; kept, they
        // would lie over whatever stored row later took that number.
        if (pendingRow_ == at)
            clearPending();
        notify([&] { beginRemoveRows(QModelIndex(), at, at); });
        addRowShown_ = false;
        notify([this] { endRemoveRows(); });
    }
}

int RecordsetModel::storedRows() const
{
    return source_ ? source_->fetchedRows() : 0;
}

int RecordsetModel::addRow() const
{
    return addRowShown_ ? storedRows() : -1;
}

Variant RecordsetModel::storedValue(int row, int column) const
{
    const int field = fieldIndexOf(column);
    if (field < 0 || row < 0 || row >= storedRows())
        return Variant::null();
    const QList<Variant>& values = source_->rowValues(row);
    return field < values.size() ? values[field] : Variant::null();
}

Variant RecordsetModel::value(int row, int column) const
{
    if (row == pendingRow_) {
        auto it = pending_.constFind(column);
        if (it != pending_.constEnd())
            return *it;
    }
    // Once the new row is begun, `pendOn` has put its presets among the pending edits, so the
    // preset is asked only before that.
    if (row == addRow() && row != pendingRow_ && column >= 0 && column < columns_.size()
        && !columns_[column].preset.isEmpty())
        return columns_[column].preset;
    return storedValue(row, column);
}

bool RecordsetModel::cellEditable(int row, int column) const
{
    // The first test must stay first: it assures a source and a field index of 0 or more before
    // `columnInfo` is asked.
    return cellEditableInAWritableFile(row, column) && source_->recordset().columnInfo(fieldIndexOf(column)).updatable;
}

bool RecordsetModel::cellEditableInAWritableFile(int row, int column) const
{
    if (column < 0 || column >= columns_.size() || columns_[column].locked || fieldIndexOf(column) < 0)
        return false;
    if (!source_ || source_->readOnly())
        return false;
    return row == addRow() ? allowAddNew_ : allowUpdate_;
}

// Only one row can have edits pending: moving to another discards the former row's, so a caller
// settles those first.
void RecordsetModel::pendOn(int row)
{
    if (pendingRow_ == row)
        return;
    pending_.clear();
    pendingRow_ = row;
    // A new row starts with its columns' presets.
    if (row == addRow()) {
        for (int c = 0; c < columns_.size(); ++c)
            if (!columns_[c].preset.isEmpty())
                pending_.insert(c, columns_[c].preset);
    }
}

void RecordsetModel::setPending(int row, int column, const Variant& value)
{
    pendOn(row);
    pending_.insert(column, value);
    // The whole row: a column shown from this one changes with it.
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::beginPending(int row)
{
    pendOn(row);
    emit headerDataChanged(Qt::Vertical, row, row);
}

void RecordsetModel::clearPending()
{
    // The edits are gone before the signals go out, so a view that reads the row at once gets
    // stored values. The range test covers a row the model no longer has.
    const int row = pendingRow_;
    pendingRow_ = -1;
    pending_.clear();
    if (row >= 0 && row < rowCount()) {
        emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return storedRows() + (addRowShown_ ? 1 : 0);
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const GridColumn& c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        if (c.shownFrom && c.from >= 0)
            return cellText(c.shownFrom(value(index.row(), c.from)), c.format);
        return cellText(value(index.row(), index.column()), c.format);
    case Qt::EditRole:
        // An editor starts from the column's own value, without the Format picture or `shownFrom`.
        return cellText(value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.alignment);
    default:
        return QVariant();
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? QVariant(columns_[section].caption) : QVariant();
    // Asked before the pending row, so a new row keeps its star while it is being typed in.
    if (section == addRow())
        return QStringLiteral("*");
    if (section == pendingRow_)
        return QStringLiteral("\u270E");
    return QString();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (cellEditable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordsetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !notifying_ && source_ && source_->canFetchMore();
}

void RecordsetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    source_->fetchMore(kBatch);
    // The batch may have been the last, and then the new-record row is due.
    updateAddRow();
}

} // namespace pv::forms
