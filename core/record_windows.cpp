/*
 * Keeps a map from window name to factory, filled by setWindowFactory() and consulted by
 * createWindow(); showChildWindow() then puts a finished window on screen.
 */
#include "core/record_windows.h"

#include "core/record_standins.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_registry.h"

#include <QHash>

namespace pv {

namespace {
QHash<QString, WindowFactory>& factories()
{
    static QHash<QString, WindowFactory> map;
    return map;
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
    if (!forms::addMdiChild(forms::mainMdiArea(), window)) {
        // No main window (a test): the window stands on its own.
        window->setAttribute(Qt::WA_DeleteOnClose);
        forms::loadForm(window);
    }
    window->show();
}

} // namespace pv
