#include "platform/forms/data_grid.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/cell_text.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/press_aim.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_focus.h"
#include "platform/interaction/interaction.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QPainter>
#include <QStyleOptionButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace pv::forms {

namespace {
const QString kCancelledText = QStringLiteral("Handlingen blev annulleret.");
// Set while a refused cell takes the focus back: that is no move of the user's, so the cell it
// leaves (another grid's, refused too) is not checked then, or the two would hand the focus back
// and forth for ever.
bool takingFocusBack = false;
// Set while a grid's lostFocus handler runs: a handler that writes the row and, refused, takes the
// focus back leaves the control it moved to without the user. Another grid's pending row is not
// written then (two refused rows would otherwise hand the focus back and forth for ever).
bool handlingLeave = false;
} // namespace

// Makes the line editor of a cell and hands every event of it to the grid: the grid, not the
// delegate, decides when a cell is committed.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A cell takes no more than its field holds, typed or pasted.
        if (const int most = grid_->recordsetModel() ? grid_->recordsetModel()->textSize(index.column()) : 0; most > 0)
            editor->setMaxLength(most);
        grid_->editorCreated(editor);
        // The stored text shown in the editor is nobody's typing: no change, so no typing aid
        // acts on it.
        const QScopedValueRollback<bool> filling(grid_->fillingEditor_, true);
        editor->setText(index.data(Qt::EditRole).toString());
        return editor;
    }
    // An open cell holds what is typed there until it is committed or undone: it gets the stored
    // text only as it opens, and no change announced over its cell later (a column locked again,
    // a row read again) writes into it.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // The drop-down button stays clickable beside the editor.
        const QRect button = grid_->buttonRect(index);
        if (!button.isEmpty())
            editor->setGeometry(editor->geometry().adjusted(0, 0, -button.width(), 0));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (index != grid_->currentIndex())
            return;
        const QRect button = grid_->buttonRect(index);
        if (button.isEmpty())
            return;
        QStyleOptionButton panel;
        panel.rect = button;
        panel.state = QStyle::State_Enabled | QStyle::State_Raised;
        grid_->style()->drawControl(QStyle::CE_PushButtonBevel, &panel, painter, grid_);
        QStyleOption arrow;
        arrow.rect = button.adjusted(3, 3, -3, -3);
        arrow.state = QStyle::State_Enabled;
        grid_->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, grid_);
    }

    // The grid is going away: its editor's last events are no longer the grid's.
    void detach() { grid_ = nullptr; }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override
    {
        return grid_ && grid_->editorEvent(editor, event);
    }

private:
    DataGrid* grid_;
};

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), delegate_(new CellDelegate(this))
{
    setItemDelegate(delegate_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) + 6);
    // A header click would select the column and move the cursor past the row's events.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->viewport()->installEventFilter(this);
    // A click on a row's selector makes the row current (the header's own selection does not).
    verticalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (headerPressed_)
            personSized_.insert(column);
    });
}

DataGrid::~DataGrid()
{
    // The cell editor dies after this destructor, among the base's children; nothing it sends
    // then may reach this object.
    delegate_->detach();
    if (editor_)
        editor_->disconnect(this);
    if (source_)
        source_->detach(this);
}

void DataGrid::setDataSource(DataControl* source)
{
    if (source_) {
        source_->detach(this);
        disconnect(source_, nullptr, this, nullptr);
    }
    source_ = source;
    auto* old = model_;
    model_ = new RecordsetModel(source, this);
    model_->setAllowAddNew(allowAddNew_);
    model_->setAllowUpdate(allowUpdate_);
    if (!columns_.isEmpty())
        model_->setColumns(columns_);
    setModel(model_);
    delete old;
    // Rows read again keep the widths the columns have (a person's own among them).
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const QList<GridColumn>& cols = columns();
        for (int i = 0; i < cols.size(); ++i)
            setColumnHidden(i, !cols[i].visible);
        rowsFitted_ = false;
        fitColumns();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!rowsFitted_)
            fitColumns();
    });
    // The view leaves its editing state at any row's removal (a gone record's row leaving), but a
    // cell open on another row stays open with its typing: the grid still edits it.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        const int r = currentIndex().row();
        editorStays_ = editor_ && (r < first || r > last);
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (std::exchange(editorStays_, false) && editor_ && state() != QAbstractItemView::EditingState)
            setState(QAbstractItemView::EditingState);
    });
    connect(source, &DataControl::rowsAboutToBeReadAgain, this, &DataGrid::notePlace);
    connect(source, &DataControl::rowsReadAgain, this, &DataGrid::returnToPlace);
    source->attach(this);
    applyColumnLayout();
    syncToSource();
}

void DataGrid::notePlace()
{
    place_.reset();
    aimedPress_.reset();
    if (!model_ || !source_)
        return;
    Place place;
    place.column = col();
    place.hScroll = horizontalScrollBar()->value();
    const int stored = source_->fetchedRows();
    // The top row as the scroll bar holds it (the view's own reckoning may lag a scroll).
    if (const int top = verticalScrollMode() == ScrollPerItem ? verticalScrollBar()->value() : rowAt(0);
        top >= 0 && top < stored) {
        place.topRow = top;
        place.topKey = source_->rowKey(top);
    }
    // A press on a window lying behind brings it forward, and its re-read runs, before the press
    // reaches the grid: the record under the pointer (on a cell or the row's selector) is the one
    // the person aimed at.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
        const QWidget* selectors = verticalHeader()->viewport();
        const bool onRows = viewport()->rect().contains(at)
                            || (selectors->isVisible() && selectors->rect().contains(selectors->mapFromGlobal(QCursor::pos())));
        if (const int r = onRows ? rowAt(at.y()) : -1; r >= 0 && r < stored) {
            place.pressedRow = r;
            place.pressedKey = source_->rowKey(r);
        }
    }
    place_ = place;
}

void DataGrid::returnToPlace()
{
    const std::optional<Place> place = std::exchange(place_, std::nullopt);
    if (!place || !model_ || !source_)
        return;
    const int last = model_->rowCount() - 1;
    // A record's row now, -1 when it went; rows without a key are known by their place.
    auto rowNow = [&](const QList<std::int64_t>& key, int was) {
        return key.isEmpty() ? std::min(was, last) : source_->rowOfKey(key);
    };
    executeDelayedItemsLayout();
    // The rows in view: the same top row, or the row now in its place where it went.
    if (place->topRow >= 0 && last >= 0) {
        int top = rowNow(place->topKey, place->topRow);
        if (top < 0)
            top = std::min(place->topRow, last);
        verticalScrollBar()->setValue(verticalScrollMode() == ScrollPerItem ? top : rowViewportPosition(top)
                                                                                  + verticalOffset());
    }
    horizontalScrollBar()->setValue(place->hScroll);
    placeColumnsAsScrollBarSays();
    if (place->pressedRow >= 0 && last >= 0) {
        aimedPress_ = rowNow(place->pressedKey, place->pressedRow);
        // Meant for the press under way only.
        QTimer::singleShot(0, this, [this] { aimedPress_.reset(); });
    }
}

const QList<GridColumn>& DataGrid::columns() const
{
    return model_ ? model_->columns() : columns_;
}

GridColumn& DataGrid::columnRef(int index)
{
    return model_ ? model_->column(index) : columns_[index];
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    columns_ = columns;
    if (model_)
        model_->setColumns(columns);
    applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    const QList<GridColumn>& cols = columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols[i].visible);
        if (cols[i].width >= 0)
            setColumnWidth(i, cols[i].width);
    }
    personSized_.clear();
    fitColumns();
}

void DataGrid::fitColumns()
{
    if (!model_)
        return;
    widenColumns(this, personSized_);
    if (model_->storedRows() > 0)
        rowsFitted_ = true;
}

void widenColumns(QTableView* grid, const QSet<int>& kept)
{
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || kept.contains(c))
            continue;
        const int cells = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
        const int wanted = std::max(header->sectionSizeHint(c), std::min(kWidestFittedColumn, cells));
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

void DataGrid::setColumnLocked(int index, bool locked)
{
    if (columnRef(index).locked == locked)
        return;
    // A cell open in the column keeps its typing, to be taken through its check or undone: the
    // lock holds from the next edit on.
    columnRef(index).locked = locked;
    if (model_)
        model_->columnChanged(index);
}

void DataGrid::setColumnVisible(int index, bool visible)
{
    columnRef(index).visible = visible;
    setColumnHidden(index, !visible);
}

void DataGrid::setColumnCaption(int index, const QString& caption)
{
    columnRef(index).caption = caption;
    if (model_)
        model_->columnChanged(index);
}

void DataGrid::setAllowAddNew(bool allow)
{
    allowAddNew_ = allow;
    if (model_)
        model_->setAllowAddNew(allow);
}

void DataGrid::setAllowUpdate(bool allow)
{
    allowUpdate_ = allow;
    if (model_)
        model_->setAllowUpdate(allow);
}

void DataGrid::setEnterWalk(int firstColumn, int lastColumn)
{
    walkFirst_ = firstColumn;
    walkLast_ = lastColumn;
}

// ---- position ---------------------------------------------------------------------------

int DataGrid::row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

int DataGrid::col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int DataGrid::rowCount() const
{
    return model_ ? model_->rowCount() : 0;
}

bool DataGrid::isAddRow(int r) const
{
    return model_ && r >= 0 && r == model_->addRow();
}

int DataGrid::visibleRow() const
{
    const int r = row();
    if (r < 0)
        return -1;
    const int top = rowAt(0);
    return top < 0 ? r : r - top;
}

bool DataGrid::setRow(int r)
{
    return moveTo(r, col() < 0 ? firstShownColumn() : col());
}

bool DataGrid::setCol(int column)
{
    // No row to move along: the record left current went, and no other is chosen in its place.
    if (row() < 0 && source_ && source_->currentGone()) {
        currentRecordStillThere();
        return false;
    }
    return moveTo(row() < 0 ? 0 : row(), column);
}

bool DataGrid::moveTo(int r, int column)
{
    if (!model_ || !source_)
        return false;
    while (r >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
        model_->fetchMore(QModelIndex());
    if (r < 0 || r >= model_->rowCount() || column < 0 || column >= model_->columnCount())
        return false;
    const int lastRow = row();
    const int lastCol = col();
    if (r == lastRow && column == lastCol)
        return true;
    // A typing aid's move on to the next row (a key the program sent) is no person's choice of a
    // record: it goes past a gone one to the record now after the current one, whose cell typed
    // is stored as the row is left. A person's move onto a gone record is told and moves nothing.
    if (keySent_ && r > lastRow) {
        if (!passGoneRows(r))
            return false;
    } else if (r != lastRow && !isAddRow(r) && recordGone(r)) {
        return false;
    }
    // The handlers of the cell's and the row's checks may show a message, whose events may close
    // and delete the window: nothing of the grid is touched then.
    const QPointer<DataGrid> alive(this);
    if (!commitCell())
        return false;

    if (r != lastRow) {
        const bool toAddRow = isAddRow(r);
        moving_ = true;
        try {
            bool moved = true;
            if (toAddRow)
                moved = source_->runValidate(DataAction::AddNew);
            else
                moved = source_->gotoBookmark(source_->rowBookmark(r));
            if (!alive)
                return false;
            moving_ = false;
            if (!moved)
                return false;
            // The row left may have gone as it was written (its record deleted meanwhile): the
            // record chosen is where its row now is.
            if (!toAddRow && source_->currentRow() >= 0)
                r = source_->currentRow();
        } catch (const RuntimeError& e) {
            if (!alive)
                return false;
            moving_ = false;
            (void)metRefusal(e);
            return false;
        }
        // Writing a new row puts it before the new-record row, which moves down by one.
        if (toAddRow)
            r = model_->addRow();
        if (r < 0)
            return false;
    }
    moving_ = true;
    setCurrentIndex(model_->index(r, column));
    moving_ = false;
    scrollToCurrent();
    emit rowColChange(lastRow, lastCol);
    return !alive.isNull();
}

bool DataGrid::recordGone(int r)
{
    bool gone = false;
    try {
        gone = source_->rowGone(r);
    } catch (const RuntimeError& e) {
        (void)metRefusal(e);
        return true;
    }
    if (gone)
        tellCurrentRecordGone(this);
    return gone;
}

bool DataGrid::passGoneRows(int& r)
{
    for (;;) {
        while (r >= model_->rowCount() && model_->canFetchMore(QModelIndex()))
            model_->fetchMore(QModelIndex());
        if (r >= model_->rowCount())
            return false;
        if (isAddRow(r))
            return true;
        try {
            if (!source_->rowGone(r))
                return true;
        } catch (const RuntimeError& e) {
            (void)metRefusal(e);
            return false;
        }
    }
}

bool DataGrid::currentRecordStillThere()
{
    if (!source_)
        return true;
    const QPointer<DataGrid> alive(this);
    try {
        return currentRecordStored(source_, this) && alive;
    } catch (const RuntimeError& e) {
        if (alive)
            (void)metRefusal(e);
        return false;
    }
}

QString DataGrid::pendingText() const
{
    QStringList parts;
    if (!model_ || !model_->hasPending())
        return {};
    QList<int> columns = model_->pending().keys();
    std::sort(columns.begin(), columns.end());
    for (int c : columns) {
        if (c < 0 || c >= columnCount())
            continue;
        const QString caption = column(c).caption.isEmpty() ? column(c).field : column(c).caption;
        parts << QStringLiteral("%1 \"%2\"").arg(caption, cellText(model_->pending().value(c)));
    }
    return parts.join(QStringLiteral(", "));
}

void DataGrid::scrollToCurrent()
{
    scrollTo(currentIndex());
    // The view scrolls by whole columns and moves its columns only when the scroll bar's value
    // changes. A column widened (by the person, or fitted to its cells) while the grid stood
    // scrolled to its end pushes the last columns past the right edge with the value unchanged:
    // the scroll to one of them finds the value it wants already set, and the cell stays out of
    // view. The columns are put where the scroll bar says, as a change of its value puts them.
    placeColumnsAsScrollBarSays();
}

void DataGrid::placeColumnsAsScrollBarSays()
{
    if (horizontalScrollMode() != QAbstractItemView::ScrollPerItem)
        return;
    const QScrollBar* bar = horizontalScrollBar();
    QHeaderView* header = horizontalHeader();
    const int before = header->offset();
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        header->setOffsetToLastSection();
    else
        header->setOffsetToSectionPosition(bar->value());
    if (header->offset() != before) {
        viewport()->update();
        updateEditorGeometries();
    }
}

void DataGrid::syncToSource()
{
    if (moving_ || !model_ || !source_)
        return;
    if (source_->currentGone()) {
        // The record left current went: the grid shows no current row in its place, and keeps
        // the column for the person's next choice of a row.
        if (col() >= 0)
            goneColumn_ = col();
        else if (place_)
            goneColumn_ = place_->column;
        showNoCurrentRow();
        return;
    }
    int r = -1;
    if (source_->hasCurrentRow()) {
        const dao::Bookmark b = source_->recordset().bookmark();
        r = source_->rowOf(b);
        while (r < 0 && model_->canFetchMore(QModelIndex())) {
            model_->fetchMore(QModelIndex());
            r = source_->rowOf(b);
        }
    } else if (model_->addRow() >= 0) {
        r = model_->addRow();
    }
    if (r < 0)
        return;
    // Rows read again keep the column the person was in.
    const int was = col() >= 0 ? col() : place_ ? place_->column : -1;
    const int c = was >= 0 && was < model_->columnCount() && !isColumnHidden(was) ? was : firstShownColumn();
    if (c < 0)
        return;
    const int lastRow = row();
    const int lastCol = col();
    if (r == lastRow && c == lastCol)
        return;
    moving_ = true;
    setCurrentIndex(model_->index(r, c));
    moving_ = false;
    emit rowColChange(lastRow, lastCol);
}

void DataGrid::showNoCurrentRow()
{
    if (!currentIndex().isValid())
        return;
    moving_ = true;
    selectionModel()->clearCurrentIndex();
    clearSelection();
    moving_ = false;
}

int DataGrid::nextShownColumn(int from, int step) const
{
    for (int c = from + step; c >= 0 && c < columnCount(); c += step) {
        if (!isColumnHidden(c))
            return c;
    }
    return -1;
}

int DataGrid::typableColumn(int r, int step) const
{
    if (!model_ || r < 0)
        return -1;
    // On a file that cannot be written, the column a person would type in were it writable: the
    // first key there tells why nothing is stored.
    for (int c = step > 0 ? 0 : columnCount() - 1; c >= 0 && c < columnCount(); c += step) {
        if (!isColumnHidden(c) && model_->cellEditableInAWritableFile(r, c)
            && (model_->cellEditable(r, c) || onFileThatCannotBeWritten()))
            return c;
    }
    return -1;
}

int DataGrid::firstShownColumn() const
{
    return nextShownColumn(-1, 1);
}

int DataGrid::lastShownColumn() const
{
    return nextShownColumn(columnCount(), -1);
}

// ---- values -------------------------------------------------------------------------------

Variant DataGrid::columnValue(int column) const
{
    return model_ ? model_->value(row(), column) : Variant::null();
}

Variant DataGrid::cellValue(int r, int column) const
{
    return model_ ? model_->storedValue(r, column) : Variant::null();
}

void DataGrid::setColumnValue(int column, const Variant& value)
{
    const int r = row();
    if (!model_ || r < 0)
        return;
    if (isAddRow(r) && !adding_ && !startAdding())
        return;
    if (editActive() && col() == column) {
        editor_->setText(cellText(value));
        editorDirty_ = true;
        return;
    }
    model_->setPending(r, column, value);
}

QString DataGrid::text() const
{
    if (editActive())
        return editor_->text();
    const int c = col();
    return c < 0 ? QString() : cellText(columnValue(c), column(c).format);
}

void DataGrid::setText(const QString& text)
{
    if (editActive()) {
        editor_->setText(text);
        editorDirty_ = true;
    } else if (col() >= 0) {
        setColumnValue(col(), Variant(text));
    }
}

bool DataGrid::editActive() const
{
    return !editor_.isNull() && state() == QAbstractItemView::EditingState;
}

bool DataGrid::holdsTyping() const
{
    return editActive() && editorDirty_;
}

bool DataGrid::dataChanged() const
{
    return adding_ || (model_ && model_->hasPending() && !model_->pending().isEmpty());
}

// ---- editing ------------------------------------------------------------------------------

void DataGrid::editorCreated(QLineEdit* editor)
{
    editor_ = editor;
    editorDirty_ = false;
    connect(editor, &QLineEdit::textEdited, this, [this] { editorDirty_ = true; });
    connect(editor, &QLineEdit::textChanged, this, [this] {
        if (!fillingEditor_)
            emit change();
    });
}

bool DataGrid::startAdding()
{
    const QPointer<DataGrid> alive(this);
    CancelEvent e;
    emit beforeInsert(e);
    if (!alive)
        return false;
    if (e.cancel) {
        reportError(kCancelledByHandler, kCancelledText);
        return false;
    }
    adding_ = true;
    model_->beginPending(row());
    return true;
}

bool DataGrid::beginEdit()
{
    return beginEditWith(nullptr);
}

bool DataGrid::beginEditWith(const QString* replacement)
{
    if (editActive())
        return true;
    if (!currentRecordStillThere())
        return false;
    const QModelIndex index = currentIndex();
    if (!model_ || !index.isValid())
        return false;
    if (!model_->cellEditable(index.row(), index.column())) {
        // A cell that cannot be stored only for its file: the person hears why at the first key.
        if (onFileThatCannotBeWritten() && model_->cellEditableInAWritableFile(index.row(), index.column()))
            tellNothingCanBeStored(this, source_->database());
        return false;
    }
    if (isAddRow(index.row()) && !adding_ && !startAdding())
        return false;
    edit(index);
    if (!editActive())
        return false;
    editor_->setFocus();
    if (replacement) {
        // The typed text's change handlers may take the cell through its check at once.
        const QPointer<DataGrid> alive(this);
        editor_->setText(*replacement);
        if (!alive)
            return false;
        editorDirty_ = true;
    } else {
        editor_->selectAll();
    }
    return true;
}

bool DataGrid::commitCell()
{
    if (!editActive())
        return true;
    if (committing_)
        return false;
    const int r = row();
    const int c = col();
    if (!editorDirty_) {
        cancelCellEdit();
        return true;
    }
    // A check's message, or a dialog it opens, lets events run that may close and delete the
    // window: the grid then stops, touching nothing of itself.
    const QPointer<DataGrid> alive(this);
    committing_ = true;
    ColUpdateEvent e;
    e.column = c;
    e.oldValue = model_->value(r, c);
    e.value = Variant(editor_->text());
    emit beforeColUpdate(e);
    if (!alive)
        return false;
    committing_ = false;
    if (!editActive())
        return false; // the handler moved or closed the grid's editor itself
    if (e.cancel) {
        const QString shown = cellText(e.value);
        if (editor_->text() != shown)
            editor_->setText(shown);
        if (!alive || !editActive())
            return false;
        const QScopedValueRollback<bool> back(takingFocusBack, true);
        editor_->setFocus();
        return false;
    }
    QLineEdit* editor = editor_;
    editor_.clear();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    model_->setPending(r, c, e.value);
    emit afterColUpdate(c);
    return !alive.isNull();
}

void DataGrid::cancelCellEdit()
{
    if (!editActive())
        return;
    QLineEdit* editor = editor_;
    editor_.clear();
    const bool hadFocus = editor->hasFocus();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus)
        setFocus();
}

void DataGrid::cancelRowEdit()
{
    cancelCellEdit();
    adding_ = false;
    if (model_)
        model_->clearPending();
}

void DataGrid::holdRefusedRow()
{
    // A close's refusal may find the row on a tab page no longer shown: the keyboard can reach
    // it, and Esc undo it, only there.
    showPagesHolding(this);
    if (!editActive())
        return setFocus();
    const QScopedValueRollback<bool> back(takingFocusBack, true);
    editor_->setFocus();
}

bool DataGrid::deleteRow()
{
    const int r = row();
    if (!allowDelete_ || !source_)
        return false;
    if (r < 0 || !isAddRow(r)) {
        if (!currentRecordStillThere())
            return false;
    }
    if (r < 0)
        return false;
    if (isAddRow(r)) {
        cancelRowEdit();
        return false;
    }
    // The check's message, or the data control's, may let events close and delete the window.
    const QPointer<DataGrid> alive(this);
    CancelEvent e;
    emit beforeDelete(e);
    if (!alive)
        return false;
    if (e.cancel) {
        reportError(kCancelledByHandler, kCancelledText);
        return false;
    }
    cancelRowEdit();
    try {
        if (source_->currentRow() != r && !source_->gotoBookmark(source_->rowBookmark(r)))
            return false;
        if (!source_->deleteCurrent())
            return false;
    } catch (const RuntimeError& ex) {
        // A record that went is told once, whatever deletes meet it; a read-only file's refusal
        // is the grid's error.
        if (alive && dao::isReadOnlyRefusal(ex))
            reportError(ex.number(), ex.text());
        else if (alive)
            (void)metRefusal(ex);
        return false;
    }
    if (!alive)
        return false;
    emit afterDelete();
    return !alive.isNull();
}

// ---- BoundControl ---------------------------------------------------------------------------

bool DataGrid::beforeRowWrite()
{
    const QPointer<DataGrid> alive(this);
    CancelEvent e;
    emit beforeUpdate(e);
    if (!alive)
        return false;
    if (e.cancel) {
        reportError(kCancelledByHandler, kCancelledText);
        return false;
    }
    return true;
}

void DataGrid::writeInto(dao::Recordset& recordset)
{
    const QHash<int, Variant>& pending = model_->pending();
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        const int field = model_->fieldIndexOf(it.key());
        if (field < 0)
            continue;
        Variant v = it.value();
        refusedColumn_ = it.key();
        refusedRow_ = row();
        if (v.isText())
            v = typedValue(v.rawText(), recordset, field);
        recordset.setValue(field, v);
    }
    refusedColumn_ = -1;
}

QWidget* DataGrid::refusedPlace(QString& name)
{
    if (refusedColumn_ < 0 || refusedColumn_ >= columnCount())
        return nullptr;
    name = column(refusedColumn_).caption;
    if (name.isEmpty())
        name = column(refusedColumn_).field;
    return this;
}

QWidget* DataGrid::duplicatePlace(const dao::Recordset& recordset, QString& name, QString& value)
{
    QList<int> changed = model_->pending().keys();
    std::sort(changed.begin(), changed.end()); // the first such column as the grid shows them
    for (const int column : changed) {
        if (inUniqueIndex(recordset, model_->fieldIndexOf(column))) {
            refusedColumn_ = column;
            refusedRow_ = row();
            value = cellText(model_->pending().value(column));
            return refusedPlace(name);
        }
    }
    return nullptr;
}

void DataGrid::holdRefusal()
{
    const QPointer<DataGrid> alive(this);
    goToRefusedColumn();
    if (alive)
        holdRefusedRow();
}

void DataGrid::goToRefusedColumn()
{
    const int at = std::exchange(refusedColumn_, -1);
    if (at >= 0 && at < columnCount() && refusedRow_ == row() && col() != at && columnVisible(at))
        setCol(at);
}

void DataGrid::afterRowWrite(bool added)
{
    adding_ = false;
    model_->clearPending();
    const QPointer<DataGrid> alive(this);
    emit afterUpdate();
    if (added && alive)
        emit afterInsert();
}

void DataGrid::showRow()
{
    cancelCellEdit();
    adding_ = false;
    if (model_)
        model_->clearPending();
    syncToSource();
}

void DataGrid::reportError(int number, const QString& text)
{
    GridErrorEvent e;
    e.dataError = number;
    e.text = text;
    emit error(e);
    if (e.showMessage)
        msgBox(e.text, Buttons::OkOnly, Icon::Exclamation);
}

// ---- the editor, mouse, focus (the keys are in data_grid_keys.cpp) ------------------------

bool DataGrid::editorEvent(QObject* editor, QEvent* event)
{
    if (editor != editor_.data())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys the grid uses must reach it, not a shortcut of the window; the window's Alt+letter
        // (a button's mnemonic) stays the window's, as it is outside an edit. Ctrl with a
        // character is the editor's only for the edits it keeps (copy, paste, undo), which it
        // claims itself: the program's own keys (Ctrl+K for the race list) open their window from
        // a cell as from a box, rather than the key scheme's line edits (Ctrl+K deleting to the
        // line's end).
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key->key() < Qt::Key_Escape)
            return false;
        if (!(mods & Qt::AltModifier) || key->key() == Qt::Key_Down)
            event->accept();
        return false;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt with a letter is the window's (a mnemonic), never text of the cell.
        const bool windowsKey = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
        if (!handleKey(key, true) && (windowsKey || !editorOwnKey(editor, key)))
            passKeyUp(key);
        // Handled here, to the end: Qt must not hand an unused key back to the grid.
        key->accept();
        return true;
    }
    case QEvent::FocusOut: {
        if (!leavingGrid(static_cast<QFocusEvent*>(event)))
            return false;
        const QPointer<QWidget> cell(static_cast<QWidget*>(editor));
        leftGrid();
        // A refused cell took the keyboard back within the focus-out of its leave (its window
        // gets the activation back once the message is answered): the editor's own handling of
        // that leave (dropping its selection, stopping its cursor) is stale by then.
        return cell && cell->window()->focusWidget() == cell;
    }
    default:
        return false;
    }
}

bool DataGrid::leavingGrid(const QFocusEvent* event) const
{
    // A message box, a popup or a look into a menu takes the focus only for a while.
    if (!keyboardMoves(event->reason()))
        return false;
    const QWidget* next = QApplication::focusWidget();
    if (!next)
        return true;
    if (next == this || isAncestorOf(next))
        return false;
    // A click on a control that takes no focus ("Slet", "Fortryd") hands the focus to the child
    // window's frame, which gives it straight back: the person never left the grid.
    for (const QWidget* p = parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(p))
            return next != p;
    }
    return true;
}

bool DataGrid::keyboardKeptByRefusal() const
{
    // The press gave this grid the keyboard before it reached it; another grid whose refused
    // cell or row took it back still holds it: the press takes it no second time, or the refused
    // cell would be left, and asked, once more for one click.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == this || isAncestorOf(focus))
        return false;
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* other = qobject_cast<DataGrid*>(w))
            return other->editActive() || other->dataChanged();
    return false;
}

void DataGrid::mousePressEvent(QMouseEvent* event)
{
    QModelIndex index = indexAt(event->position().toPoint());
    if (keyboardKeptByRefusal())
        return;
    setFocus(Qt::MouseFocusReason);
    if (!index.isValid() || event->button() != Qt::LeftButton || event->modifiers() == Qt::ControlModifier)
        return;
    if (const int aimed = aimedRow(index.row()); aimed >= 0)
        index = model_->index(aimed, index.column());
    else
        return;
    if (index == currentIndex() && buttonRect(index).contains(event->position().toPoint())) {
        emit buttonClick(index.column());
        return;
    }
    if (index == currentIndex()) {
        if (!editActive())
            beginEdit();
        return;
    }
    moveTo(index.row(), index.column());
}

void DataGrid::mouseMoveEvent(QMouseEvent* event)
{
    // With the button down the view would make the cell under the pointer current (a drag
    // selection): past the cell's and row's checks and the window's column rules, and where the
    // press had scrolled the grid, onto a cell the person never clicked. Only the press moves.
    if (event->buttons() & Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void DataGrid::selectorPressed(const QMouseEvent* event)
{
    if (keyboardKeptByRefusal())
        return;
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || event->modifiers() == Qt::ControlModifier)
        return;
    const int r = aimedRow(verticalHeader()->logicalIndexAt(event->position().toPoint()));
    if (r < 0)
        return;
    const int c = col();
    moveTo(r, c >= 0 && !isColumnHidden(c) ? c : firstShownColumn());
}

int DataGrid::aimedRow(int under)
{
    // A press that brought the window forward meets the record it was aimed at, wherever the
    // rows read again put it; where another program deleted that record meanwhile, the press is
    // told so and does nothing more.
    const std::optional<int> aimed = std::exchange(aimedPress_, std::nullopt);
    if (!aimed || under < 0)
        return under;
    if (*aimed < 0)
        tellCurrentRecordGone(this);
    return *aimed;
}

QRect DataGrid::buttonRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= columnCount() || !column(index.column()).button)
        return {};
    const QRect cell = visualRect(index);
    const int side = qMin(cell.height(), cell.width());
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

void DataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit clicked(index);
    emitMouseUp(event, viewport(), false);
}

void DataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!shown_) {
        shown_ = true;
        fitColumns();
    }
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        selectorPressed(static_cast<QMouseEvent*>(event));
        return true;
    }
    if (watched == horizontalHeader()->viewport()) {
        // A column sized while a button is down on the header (a drag of its edge, a
        // double-click on it) is sized by the person.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            headerPressed_ = true;
        if (event->type() == QEvent::MouseButtonRelease)
            headerPressed_ = false;
    }
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease)
        emitMouseUp(static_cast<QMouseEvent*>(event), horizontalHeader()->viewport(), true);
    return QTableView::eventFilter(watched, event);
}

void DataGrid::emitMouseUp(const QMouseEvent* event, QWidget* from, bool overHeader)
{
    MouseUpEvent up;
    up.button = event->button();
    up.modifiers = event->modifiers();
    up.position = from->mapTo(this, event->position().toPoint());
    const QPoint inViewport = viewport()->mapFrom(this, up.position);
    up.column = columnAt(inViewport.x());
    if (!overHeader)
        up.row = rowAt(inViewport.y());
    emit mouseUp(up);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton)
        emit doubleClicked(index);
}

void DataGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The view makes its first row current as it gets the keyboard with none current (after the
    // message that told a record gone, say): the grid follows its data control, which stands on
    // no row while the record left current is gone, so the keys meet no record unasked.
    if (source_ && source_->currentGone())
        showNoCurrentRow();
    const Qt::FocusReason reason = event->reason();
    if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || editActive())
        return;
    const int c = typableColumn(row(), reason == Qt::TabFocusReason ? 1 : -1);
    if (c >= 0)
        moveTo(row(), c);
}

void DataGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    // The grid itself may hold the keyboard while its cell's editor stays open: leaving it then is
    // a leave of that cell too.
    if (leavingGrid(event))
        leftGrid();
}

void DataGrid::leftGrid()
{
    if (!editActive()) {
        emitLostFocus();
        return;
    }
    // A window that closes drops the cell edit; only a focus moving on commits it. A refused cell
    // has taken the keyboard back: the row's leave does not follow (its check would ask again).
    // Nothing of a window whose record went is checked on its way out: its close drops it.
    if (leftToCloseGoneRecord(this, QApplication::focusWidget()))
        return;
    if (!takingFocusBack && window()->isVisible() && commitCell())
        emitLostFocus();
}

void DataGrid::emitLostFocus()
{
    if (handlingLeave)
        return;
    const QScopedValueRollback<bool> handling(handlingLeave, true);
    emit lostFocus();
}

} // namespace pv::forms
