#include "platform/forms/read_only_refusal.h"

#include "platform/dao/dao_error.h"
#include "platform/interaction/interaction.h"

#include <QMdiSubWindow>
#include <QObject>
#include <QWidget>

namespace pv::forms {

namespace {
// Marks a window that has told the refusal; it goes with the window.
class RefusalTold : public QObject {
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
} // namespace

bool tellReadOnlyRefusal(QWidget* window, const RuntimeError& e)
{
    if (!dao::isReadOnlyRefusal(e))
        return false;
    QWidget* top = formOf(window);
    if (top) {
        for (const QObject* child : top->children())
            if (dynamic_cast<const RefusalTold*>(child))
                return true;
    }
    if (top)
        new RefusalTold(top);
    showError(e.text());
    return true;
}

} // namespace pv::forms
