#include "platform/forms/data_grid.h"

#include "platform/forms/window_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

#include <array>
#include <utility>

// The grid's keys: those it uses itself (a cursor walk, an edit begun, a row abandoned or
// deleted), shared by the grid and its cell's editor.

namespace pv::forms {

void DataGrid::enterWalk()
{
    const int r = row();
    const int c = col();
    if (r < 0)
        return;
    const int first = walkFirst_ >= 0 ? walkFirst_ : firstShownColumn();
    const int last = walkLast_ >= 0 ? walkLast_ : lastShownColumn();
    if (c < last) {
        const int next = nextShownColumn(c, 1);
        if (next >= 0)
            moveTo(r, next);
        return;
    }
    const bool wasAdding = isAddRow(r);
    if (saveRow() != RowSave::Stored)
        return;
    int target = wasAdding ? model_->addRow() : r + 1;
    if (target < 0 || target >= rowCount()) {
        while (model_->canFetchMore(QModelIndex()) && target >= rowCount())
            model_->fetchMore(QModelIndex());
        if (target < 0 || target >= rowCount())
            target = row();
    }
    moveTo(target, first);
}

bool DataGrid::handleKey(QKeyEvent* event, bool inEditor)
{
    // The key's handlers may show a message whose events delete the grid: the flag is put back
    // only on a grid that still stands.
    const QPointer<DataGrid> stands(this);
    const bool outerSent = std::exchange(keySent_, isSentKey(event));
    const auto putBack = qScopeGuard([this, stands, outerSent] {
        if (stands)
            keySent_ = outerSent;
    });
    QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed[0] >= QLatin1Char(' ') && typed[0] != QChar(0x7f);
    if (!offerKeyToHandlers(event, printable, typed))
        return true;
    if (!inEditor && source_ && source_->currentGone() && row() < 0 && goneRecordKey(event, printable))
        return true;
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)
        return dropDownKey();

    // The grid's own keys, with any modifiers; each says whether it used the key.
    using KeyUse = bool (DataGrid::*)(const QKeyEvent*, bool inEditor);
    struct OwnKey {
        int key;
        KeyUse use;
    };
    static const std::array<OwnKey, 15> ownKeys{{
        {Qt::Key_Return, &DataGrid::enterKey},
        {Qt::Key_Enter, &DataGrid::enterKey},
        {Qt::Key_Tab, &DataGrid::tabKey},
        {Qt::Key_Backtab, &DataGrid::tabKey},
        {Qt::Key_Up, &DataGrid::upDownKey},
        {Qt::Key_Down, &DataGrid::upDownKey},
        {Qt::Key_PageUp, &DataGrid::pageKey},
        {Qt::Key_PageDown, &DataGrid::pageKey},
        {Qt::Key_Left, &DataGrid::acrossKey},
        {Qt::Key_Right, &DataGrid::acrossKey},
        {Qt::Key_Home, &DataGrid::acrossKey},
        {Qt::Key_End, &DataGrid::acrossKey},
        {Qt::Key_Escape, &DataGrid::escapeKey},
        {Qt::Key_Delete, &DataGrid::deleteKey},
        {Qt::Key_F2, &DataGrid::f2Key},
    }};
    for (const OwnKey& own : ownKeys) {
        if (own.key == event->key())
            return (this->*own.use)(event, inEditor);
    }
    return typingKey(event, printable, typed, inEditor);
}

bool DataGrid::offerKeyToHandlers(const QKeyEvent* event, bool printable, QString& typed)
{
    // A handler's message or dialog may let events close and delete the window: the key is then
    // used up, and nothing of the grid is touched.
    const QPointer<DataGrid> alive(this);
    KeyDownEvent down;
    down.key = event->key();
    down.modifiers = event->modifiers();
    emit keyDown(down);
    if (down.key == 0 || !alive)
        return false;
    if (printable) {
        KeyPressEvent press;
        press.character = typed[0];
        emit keyPress(press);
        if (press.character.isNull() || !alive)
            return false;
        typed = QString(press.character);
    }
    return true;
}

bool DataGrid::goneRecordKey(const QKeyEvent* event, bool printable)
{
    const int at = source_->goneRow();
    const int c = goneColumn_ >= 0 && goneColumn_ < columnCount() && columnVisible(goneColumn_) ? goneColumn_
                                                                                             : firstShownColumn();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    switch (event->key()) {
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier)
            break;
        // The person's next choice of a row: the one after the gone record, now in its place.
        if (const int last = rowCount() - 1; last >= 0)
            moveTo(std::min(at, last), c);
        return true;
    case Qt::Key_Up:
        if (at > 0)
            moveTo(at - 1, c);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // No cell to walk from: on to the window's next (previous) control.
        focusNextPrevChild(event->key() == Qt::Key_Tab);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        break;
    default:
        if (!(printable && plain))
            return false;
    }
    // A key that would act on the gone record: told once, and it acts on nothing.
    currentRecordStillThere();
    return true;
}

bool DataGrid::dropDownKey()
{
    const int c = col();
    if (c >= 0 && c < columnCount() && column(c).button)
        emit buttonClick(c);
    return true;
}

bool DataGrid::enterKey(const QKeyEvent*, bool)
{
    enterWalk();
    return true;
}

bool DataGrid::tabKey(const QKeyEvent* event, bool)
{
    const int r = row();
    const int c = col();
    const int step = event->key() == Qt::Key_Tab ? 1 : -1;
    const int next = r < 0 ? -1 : nextShownColumn(c, step);
    if (next >= 0)
        moveTo(r, next);
    else if (step > 0 && (r + 1 < rowCount() || (model_ && model_->canFetchMore(QModelIndex()))))
        moveTo(r + 1, firstShownColumn());
    else if (step < 0 && r > 0)
        moveTo(r - 1, lastShownColumn());
    else if (commitCell())
        // Past the last (first) cell: on to the window's next control, once the cell was left
        // through its check, as a move to another cell leaves it; a refused cell keeps the keyboard.
        focusNextPrevChild(step > 0);
    return true;
}

bool DataGrid::upDownKey(const QKeyEvent* event, bool)
{
    const int r = row();
    if (event->key() == Qt::Key_Down)
        moveTo(r + 1, col());
    else if (r > 0)
        moveTo(r - 1, col());
    return true;
}

bool DataGrid::pageKey(const QKeyEvent* event, bool)
{
    const int r = row();
    const int c = col();
    const int page = qMax(1, viewport()->height() / qMax(1, rowHeight(qMax(0, r))) - 1);
    const int target = event->key() == Qt::Key_PageUp ? qMax(0, r - page) : r + page;
    if (!moveTo(qMin(target, rowCount() - 1), c) && target >= rowCount())
        moveTo(rowCount() - 1, c);
    return true;
}

bool DataGrid::acrossKey(const QKeyEvent* event, bool inEditor)
{
    // In a cell being edited they move the editor's cursor.
    if (inEditor)
        return false;
    const int r = row();
    // With Ctrl, Home and End go to the first and last row, as in the grids of Windows.
    if (event->modifiers() & Qt::ControlModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        const int c = col() < 0 ? firstShownColumn() : col();
        if (event->key() == Qt::Key_Home) {
            moveTo(0, c);
            return true;
        }
        while (model_ && model_->canFetchMore(QModelIndex()))
            model_->fetchMore(QModelIndex());
        // The last row shown, the new-record row after it left out.
        const int last = rowCount() - 1;
        moveTo(last > 0 && isAddRow(last) ? last - 1 : last, c);
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (const int next = nextShownColumn(col(), event->key() == Qt::Key_Right ? 1 : -1); next >= 0)
            moveTo(r, next);
        break;
    case Qt::Key_Home:
        moveTo(r, firstShownColumn());
        break;
    default:
        moveTo(r, lastShownColumn());
        break;
    }
    return true;
}

bool DataGrid::escapeKey(const QKeyEvent*, bool inEditor)
{
    if (inEditor)
        cancelCellEdit();
    else if (dataChanged())
        cancelRowEdit();
    return true;
}

bool DataGrid::deleteKey(const QKeyEvent*, bool inEditor)
{
    if (inEditor)
        return false; // the editor's own delete
    deleteRow();
    return true;
}

bool DataGrid::f2Key(const QKeyEvent*, bool inEditor)
{
    if (!inEditor)
        beginEdit();
    return true;
}

bool DataGrid::typingKey(QKeyEvent* event, bool printable, const QString& typed, bool inEditor)
{
    if (inEditor) {
        if (printable && typed != event->text()) {
            // The handler changed the character: the editor gets the new one.
            QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), typed);
            if (editor_)
                editorOwnKey(editor_.data(), &changed);
            return true;
        }
        return false;
    }
    // Outside an edit a plain character (or Backspace) begins one, replacing the cell's text.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && plain) {
        beginEditWith(&typed);
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        const QString empty;
        beginEditWith(&empty);
        return true;
    }
    return false;
}

bool DataGrid::editorOwnKey(QObject* editor, QKeyEvent* event)
{
    // Straight to the editor's own handling: neither its filters nor Qt's passing up run again.
    event->accept();
    editor->event(event);
    return event->isAccepted();
}

void DataGrid::passKeyUp(QKeyEvent* event)
{
    // A key neither the grid nor its editor uses goes on to the window, past the grid.
    event->ignore();
    if (QWidget* up = parentWidget(); up && !isWindow())
        QApplication::sendEvent(up, event);
}

bool DataGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (editActive()) {
        // The cell is still being edited while the grid has the focus (a refused value's message
        // box, a click on another cell): the key, and the focus, are the editor's. The editor's
        // filter handles the key to the end, window included, so it is handled once.
        editor_->setFocus(Qt::OtherFocusReason);
        QApplication::sendEvent(editor_.data(), event);
        event->accept();
        return;
    }
    if (!handleKey(event, false))
        QTableView::keyPressEvent(event);
}

} // namespace pv::forms
