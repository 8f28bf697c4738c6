#include "platform/forms/window_close_policy.h"

#include "platform/forms/data_grid.h"
#include "platform/forms/event_rules.h"
#include "platform/forms/own_record.h"

#include <QApplication>
#include <QCloseEvent>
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

bool hasPendingRows(QWidget* window)
{
    const QList<DataGrid*> grids = window->findChildren<DataGrid*>();
    return std::any_of(grids.begin(), grids.end(), [](const DataGrid* g) { return g->editActive() || g->dataChanged(); });
}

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
        // A window whose record went stores no row: its rows are dropped and told, not checked.
        if (hasPendingRows(window) && closesForGoneRecord(window))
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
