#include "platform/forms/window_registry.h"

#include "platform/forms/teardown.h"
#include "platform/forms/window_close_policy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

namespace {

constexpr char kFrameGoing[] = "pvFrameGoing";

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

// The button that last took the focus from a control of its own window (a click or Tab onto a
// way out), and that control. A message box coming and going in between changes neither.
struct CameFrom {
    QPointer<QWidget> button;
    QPointer<QWidget> control;
};

CameFrom& cameFrom()
{
    static CameFrom last;
    return last;
}

void watchButtonFocus()
{
    static bool watching = false;
    if (watching || !qApp)
        return;
    watching = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
        if (qobject_cast<QAbstractButton*>(now) && old && !qobject_cast<QAbstractButton*>(old)
            && old->window() == now->window())
            cameFrom() = {now, old};
    });
}

// A close that its window refused after its button took the focus gives the focus back to the
// control the person left for it: the box whose text the refusal asks to mend, selected.
void focusBackAfterRefusal(QWidget* window)
{
    const CameFrom& last = cameFrom();
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus != last.button || !last.control || !window->isAncestorOf(focus)
        || !window->isAncestorOf(last.control) || !last.control->isVisible() || !last.control->isEnabled())
        return;
    last.control->setFocus(Qt::OtherFocusReason);
}

} // namespace

void loadForm(QWidget* window)
{
    if (!window)
        return;
    installTeardownGuard();
    installPendingRowsGuard(&loadedForms);
    watchButtonFocus();
    prune();
    for (const auto& w : registry()) {
        if (w == window)
            return;
    }
    registry().append(window);
}

void markFrameGoing(QWidget* frame, bool going)
{
    if (frame)
        frame->setProperty(kFrameGoing, going);
}

bool unloadForm(QWidget* window)
{
    if (!window)
        return true;
    QWidget* frame = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame = sub;
    // Closing may run pending deletions (a window unloaded a moment before, a print box's own
    // unload): the window and its frame may be gone when it returns.
    const QPointer<QWidget> stillWindow(window);
    const QPointer<QWidget> stillFrame(frame);
    if (frame != window && frame->property(kFrameGoing).toBool() && window->isHidden()) {
        registry().removeAll(stillWindow);
        prune();
        frame->deleteLater();
        return true;
    }
    if (!frame->close()) {
        if (stillWindow)
            focusBackAfterRefusal(window);
        return false;
    }
    if (stillWindow)
        registry().removeAll(stillWindow);
    prune();
    if (stillFrame)
        stillFrame->deleteLater();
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
