#include "platform/forms/window_focus.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QWidget>

namespace pv::forms {

void bringToFront(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        window->raise();
        window->activateWindow();
    }
    // The activation may have placed the focus already (a list puts it on its grid).
    if (QWidget* now = QApplication::focusWidget(); now && window->isAncestorOf(now))
        return;
    QWidget* to = window->focusWidget();
    if (!to || to == window || !window->isAncestorOf(to) || !to->isVisible() || !to->isEnabled())
        to = firstControl(window);
    // As the activation coming back: a box keeps its cursor.
    if (to)
        to->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* firstControl(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || w->focusProxy() || qobject_cast<QTabBar*>(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

} // namespace pv::forms
