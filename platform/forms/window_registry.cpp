#include "platform/forms/window_registry.h"

#include "platform/forms/data_grid.h"
#include "platform/forms/teardown.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

namespace {

QList<QPointer<QWidget>>& registry()
{
    static QList<QPointer<QWidget>> windows;
    return windows;
}

// Drops the entries of windows that were destroyed without an unload.
void prune()
{
    registry().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}

} // namespace

void loadForm(QWidget* window)
{
    if (!window)
        return;
    installTeardownGuard();
    installPendingRowsGuard();
    prune();
    for (const auto& w : registry()) {
        if (w == window)
            return;
    }
    registry().append(window);
}

bool unloadForm(QWidget* window)
{
    if (!window)
        return true;
    QWidget* frame = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame = sub;
    if (!frame->close())
        return false;
    prune();
    registry().removeAll(QPointer<QWidget>(window));
    frame->deleteLater();
    return true;
}

QList<QWidget*> loadedForms()
{
    prune();
    QList<QWidget*> out;
    out.reserve(registry().size());
    for (const auto& w : registry())
        out.append(w.data());
    return out;
}

QWidget* findForm(const QString& name)
{
    prune();
    for (const auto& w : registry()) {
        if (w->objectName() == name)
            return w.data();
    }
    return nullptr;
}

bool IsFormLoaded(const QString& name)
{
    return findForm(name) != nullptr;
}


} // namespace pv::forms
