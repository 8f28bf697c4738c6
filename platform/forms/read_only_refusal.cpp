#include "platform/forms/read_only_refusal.h"

#include "platform/dao/dao_error.h"
#include "platform/interaction/interaction.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace pv::forms {

namespace {
// Marks a window that has told the refusal; it goes with the window.
class RefusalTold : public QObject {
public:
    using QObject::QObject;
};
// Marks a window that has told a damaged read.
class DamageTold : public QObject {
public:
    using QObject::QObject;
};
// The form `w` belongs to: a top-level window or a child window of the main window's area.
QWidget* formOf(QWidget* w)
{
    while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// Whether the form of `window` told its refusal of kind `Told` before; marks it as told now.
template <class Told>
bool toldBefore(QWidget* window)
{
    QWidget* top = formOf(window);
    if (!top)
        return false;
    for (const QObject* child : top->children())
        if (dynamic_cast<const Told*>(child))
            return true;
    new Told(top);
    return false;
}
} // namespace

bool tellReadOnlyRefusal(QWidget* window, const RuntimeError& e)
{
    if (!dao::isReadOnlyRefusal(e))
        return false;
    if (!toldBefore<RefusalTold>(window))
        showError(e.text());
    return true;
}

bool tellDamagedRead(QWidget* window, const RuntimeError& e)
{
    if (!dao::isDamagedRead(e))
        return false;
    if (toldBefore<DamageTold>(window))
        return true;
    // Not inside the event that met it (a paint, a half-handled click): once it is done.
    const QString text = e.text();
    QTimer::singleShot(0, qApp, [text] {
        try {
            showError(text);
        } catch (const std::logic_error&) {
            // No interaction service any more: the program is ending, and nothing is left to read.
        }
    });
    return true;
}

} // namespace pv::forms
