/*
 * Shows the rows of a data control in a list or a combo box, with one field as the text and, if
 * set, another as the key. The shared binding builds the model and turns a row into its key and a
 * key back into its row, fetching further rows as a search needs them. The list adds selection by
 * row or key and guards presses against rows that moved or changed. The combo also ties itself to
 * a second data control: it shows the key held in that control's current record and writes the
 * chosen key back.
 */
#include "platform/forms/data_list.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/cell_text.h"
#include "platform/forms/press_aim.h"

#include <QKeyEvent>

namespace pv::forms {

// ---- ListBinding ----------------------------------------------------------------------------

void ListBinding::setListField(const QString& field)
{
    listField_ = field;
    // Before a model exists the name is only kept; makeModel applies it once there is one.
    if (model_) {
        GridColumn c;
        c.field = field;
        c.caption = field;
        model_->setColumns({c});
    }
}

RecordsetModel* ListBinding::makeModel(DataControl* source, QObject* parent)
{
    auto* model = new RecordsetModel(source, parent);
    model->setAllowUpdate(false);
    // The former pointer is overwritten here, so a caller that must delete the old model takes it
    // first.
    model_ = model;
    if (!listField_.isEmpty())
        setListField(listField_);
    return model;
}

QString ListBinding::shownText(int row) const
{
    DataControl* source = model_ ? model_->source() : nullptr;
    if (!source || row < 0 || row >= source->fetchedRows())
        return {};
    const int index = listField_.isEmpty() ? 0 : source->fieldIndex(listField_);
    const QList<Variant>& values = source->rowValues(row);
    return index >= 0 && index < values.size() ? cellText(values[index]) : QString();
}

Variant ListBinding::keyOf(int row) const
{
    DataControl* source = model_ ? model_->source() : nullptr;
    if (!source || row < 0 || row >= source->fetchedRows())
        return Variant::null();
    // The bound column gives the key, else the list field, else the record's first field.
    const QString& field = !boundColumn_.isEmpty() ? boundColumn_ : listField_;
    const int index = field.isEmpty() ? 0 : source->fieldIndex(field);
    const QList<Variant>& values = source->rowValues(row);
    return index >= 0 && index < values.size() ? values[index] : Variant::null();
}

int ListBinding::rowOfKey(const Variant& key) const
{
    DataControl* source = model_ ? model_->source() : nullptr;
    if (!source || key.isNull() || key.isEmpty())
        return -1;
    // Keys are compared by their cell text, so values of different types match when they read the
    // same.
    const QString wanted = cellText(key);
    for (int row = 0;; ++row) {
        // Rows are fetched only until a match: a key near the top costs little, a missing one
        // reads the source to its end. Of duplicate keys the first row wins.
        while (row >= source->fetchedRows() && model_->canFetchMore(QModelIndex()))
            model_->fetchMore(QModelIndex());
        if (row >= source->fetchedRows())
            return -1;
        const Variant k = keyOf(row);
        if (!k.isNull() && cellText(k) == wanted)
            return row;
    }
}

// ---- DataList -------------------------------------------------------------------------------

DataList::DataList(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}

void DataList::setRowSource(DataControl* source)
{
    auto* old = model_;
    setModel(makeModel(source, this));
    // Deleted only after the view has taken the new model, so it never shows one already gone.
    delete old;
    if (!source)
        return;
    // Its rows read again as its window is activated, a press meets the record it was aimed at
    // as the list showed it: its rows' ids, and its text (a loft whose name another writer gave
    // to another, or changed, is no longer the loft the person saw).
    static const QChar shown(0x1f);
    keepPressAim(
        this,
        [this, source = QPointer<DataControl>(source)](int row) {
            // The source may be destroyed before the list, hence the guarded pointer in both
            // functions.
            if (!source)
                return QString();
            if (row < 0 || row >= source->fetchedRows())
                return QString();
            QStringList ids;
            for (std::int64_t id : source->rowKey(row))
                ids << QString::number(id);
            // Ids 12 and 7 with the text Blue give "12,7", the separator, then "Blue".
            return ids.join(QLatin1Char(',')) + shown + shownText(row);
        },
        [this, source = QPointer<DataControl>(source)](const QString& key) {
            if (!source)
                return -1;
            // The ids are written as numbers and commas, so the first separator ends them even if
            // the text contains another.
            const qsizetype at = key.indexOf(shown);
            QList<std::int64_t> ids;
            for (const QString& id : key.left(at).split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids << id.toLongLong();
            const int row = source->rowOfKey(ids);
            return row >= 0 && shownText(row) == key.mid(at + 1) ? row : -1;
        });
}

void DataList::setListField(const QString& field)
{
    ListBinding::setListField(field);
}

Variant DataList::boundText() const
{
    return keyOf(selectedRow());
}

bool DataList::setBoundText(const Variant& key)
{
    const int row = rowOfKey(key);
    // An unknown key arrives as -1, which clears the selection.
    setSelectedRow(row);
    return row >= 0;
}

QString DataList::text() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : model_->index(row, 0).data().toString();
}

int DataList::selectedRow() const
{
    const QModelIndex index = currentIndex();
    // An index can be current without being selected, so both are checked.
    return index.isValid() && selectionModel()->isSelected(index) ? index.row() : -1;
}

void DataList::setSelectedRow(int row)
{
    if (!model_)
        return;
    // With 100 rows loaded, asking for row 250 fetches until that row exists or nothing more
    // comes.
    while (row >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

int DataList::count() const
{
    return model_ ? model_->rowCount() : 0;
}

void DataList::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0] >= QLatin1Char(' ')) {
        KeyPressEvent press;
        press.character = typed[0];
        emit keyPress(press);
        // A handler uses the key up by nulling the character; otherwise the list gets the event as
        // it came.
        if (press.character.isNull())
            return;
    }
    QListView::keyPressEvent(event);
}

void DataList::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    emit gotFocus();
}

// ---- DataCombo ------------------------------------------------------------------------------

DataCombo::DataCombo(QWidget* parent) : QComboBox(parent)
{
    // Qt emits activated only for a person's choice, not for setCurrentIndex, so showing a record
    // does not count as a change.
    connect(this, &QComboBox::activated, this, [this] { changed_ = true; });
}

DataCombo::~DataCombo()
{
    if (dataSource_)
        dataSource_->detach(this);
}

void DataCombo::setRowSource(DataControl* source)
{
    auto* old = model_;
    setModel(makeModel(source, this));
    setModelColumn(0);
    delete old;
    // The list may be read after the bound row was shown: show the row's key again then.
    connect(source, &DataControl::rowsReset, this, [this] {
        // A choice not yet written is kept, since showRow would replace it with the record's
        // value.
        if (!changed_)
            showRow();
    });
}

void DataCombo::setListField(const QString& field)
{
    ListBinding::setListField(field);
}

void DataCombo::setDataSource(DataControl* source, const QString& field)
{
    if (dataSource_)
        dataSource_->detach(this);
    dataSource_ = source;
    dataField_ = field;
    source->attach(this);
    showRow();
}

Variant DataCombo::boundText() const
{
    return keyOf(currentIndex());
}

bool DataCombo::setBoundText(const Variant& key)
{
    const int row = rowOfKey(key);
    setCurrentIndex(row);
    return row >= 0;
}

void DataCombo::writeInto(dao::Recordset& recordset)
{
    const int index = recordset.fieldIndex(dataField_);
    if (index < 0)
        throw dao::DaoError::of(dao::jet::ItemNotFound, {dataField_});
    // With nothing chosen the key is null, and null is what the field gets.
    recordset.setValue(index, boundText());
}

void DataCombo::afterRowWrite(bool)
{
    changed_ = false;
}

void DataCombo::showRow()
{
    changed_ = false;
    if (!dataSource_)
        return;
    // Without a current row or a matching field the value stays null, which no row matches, so the
    // combo shows no choice.
    const int index = dataSource_->hasCurrentRow() ? dataSource_->fieldIndex(dataField_) : -1;
    const Variant value = index >= 0 ? dataSource_->recordset().value(index) : Variant::null();
    if (!setBoundText(value))
        setCurrentIndex(-1);
}

} // namespace pv::forms
