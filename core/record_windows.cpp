#include "core/record_windows.h"

#include "core/record_standins.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>

namespace pv {

namespace {
QHash<QString, WindowFactory>& factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
}

// The MDI area of the program's main window, if there is one.
QMdiArea* mainArea()
{
    if (forms::MdiFrame* frame = forms::MdiFrame::instance())
        return frame->mdiArea();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(top)) {
            if (auto* area = qobject_cast<QMdiArea*>(window->centralWidget()))
                return area;
        }
    }
    return nullptr;
}
} // namespace

void setWindowFactory(const QString& name, WindowFactory factory)
{
    factories().insert(name, std::move(factory));
}

QWidget* createWindow(const QString& name)
{
    const WindowFactory factory = factories().value(name);
    QWidget* window = factory ? factory() : createStandIn(name);
    if (window)
        window->setObjectName(name);
    return window;
}

void showChildWindow(QWidget* window)
{
    if (forms::MdiFrame* frame = forms::MdiFrame::instance()) {
        frame->addChild(window);
    } else if (QMdiArea* area = mainArea()) {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        forms::loadForm(window);
    } else {
        window->setAttribute(Qt::WA_DeleteOnClose);
        forms::loadForm(window);
    }
    window->show();
}

} // namespace pv
