#include "platform/forms/window_close_policy.h"

#include "platform/forms/data_grid.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/event_rules.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/write_refusal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>

#include <algorithm>

namespace pv::forms {

RowSave storePendingRows(QWidget* window)
{
    const QPointer<QWidget> still(window);
    for (DataGrid* grid : window->findChildren<DataGrid*>()) {
        if (!grid->editActive() && !grid->dataChanged())
            continue;
        const RowSave saved = grid->saveRowOrHold();
        if (saved == RowSave::Gone || !still)
            return RowSave::Gone;
        if (saved == RowSave::Refused)
            return RowSave::Refused;
    }
    return RowSave::Stored;
}

namespace {

QWidget* closingWithPendingRows = nullptr;

class PendingRowsGuard : public EventRule {
public:
    explicit PendingRowsGuard(QList<QWidget*> (*loadedWindows)()) : loadedWindows_(loadedWindows) {}

    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!loadedWindows_().contains(window))
            return false;
        const QScopedValueRollback<QWidget*> closing(closingWithPendingRows, window);
        // A window whose record went stores no row: what is typed is dropped and told, not checked.
        if (closesForGoneRecord(window))
            return false;
        if (storePendingRows(window) == RowSave::Stored)
            return false;
        // The window's own close handling does not run: the row is mended first, or the window
        // went with a message's events.
        event->ignore();
        return true;
    }

private:
    QList<QWidget*> (*loadedWindows_)();
};

} // namespace

namespace {

// What is typed in `window` beyond its data controls' pending rows: its grids' open cells, and the
// box the keyboard is in or left for the close where the window's code stores it (a box bound to
// a data control is named with the control's rows).
QStringList typedBeyondTheRows(QWidget* window, QWidget* box)
{
    QStringList typed;
    for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
        if (!grid->holdsTyping() || grid->col() < 0 || grid->col() >= grid->columnCount())
            continue;
        const GridColumn& column = grid->column(grid->col());
        typed << QStringLiteral("%1 \"%2\"").arg(column.caption.isEmpty() ? column.field : column.caption, grid->text());
    }
    const auto* edit = qobject_cast<const QLineEdit*>(box);
    if (!edit || !edit->isModified() || !fileStoredInto(edit))
        return typed;
    const QList<DataControl*> controls = window->findChildren<DataControl*>();
    if (std::none_of(controls.begin(), controls.end(), [edit](const DataControl* c) { return c->bindingOf(edit); }))
        typed << QStringLiteral("%1 \"%2\"").arg(captionOf(edit), edit->text());
    return typed;
}

} // namespace

bool closesForGoneRecord(QWidget* window)
{
    if (!recordOfWindowGone(window))
        return false;
    const OwnRecord* own = OwnRecord::of(window);
    QWidget* box = own && own->leftForClose() ? own->leftForClose() : window->focusWidget();
    QStringList lost = typedBeyondTheRows(window, box);
    if (const QString rows = dropWindowEdits(window); !rows.isEmpty())
        lost << rows;
    if (!lost.isEmpty())
        (void)tellReadOnlyRefusal(window, dao::DaoError::ownRecordGone(lost.join(QStringLiteral(", "))));
    return true;
}

bool checkBeforeClose(QWidget* window)
{
    // The close's own rules see a close event as they see every close (the box's check, the
    // pending rows); the window's own close handling never does: it is consumed before it.
    struct OnlyTheRules : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Close; }
    } onlyTheRules;
    const QPointer<QWidget> still(window);
    window->installEventFilter(&onlyTheRules);
    QCloseEvent trial;
    QCoreApplication::sendEvent(window, &trial);
    if (!still)
        return true;
    window->removeEventFilter(&onlyTheRules);
    if (!trial.isAccepted())
        return false;
    auto* own = dynamic_cast<CloseChecks*>(window);
    return !own || own->passCloseChecks();
}

QWidget* windowClosingWithPendingRows()
{
    return closingWithPendingRows;
}

void installPendingRowsGuard(QList<QWidget*> (*loadedWindows)())
{
    addEventRuleOnce<PendingRowsGuard>(RulePlace::PendingRows, loadedWindows);
}

} // namespace pv::forms
