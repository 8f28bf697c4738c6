#include "platform/forms/application.h"
#include "platform/forms/events.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/interaction/interaction.h"
#include "platform/system/program.h"
#include "platform/value/errors.h"

#include <QTimer>
#include <QWidget>

namespace pv::forms {

namespace {

// The widget an event went to, or the nearest one above the object it went to; else the window
// the person works in.
QWidget* widgetOf(QObject* receiver)
{
    for (QObject* o = receiver; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w;
    return QApplication::activeWindow();
}

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramExit& e) {
        programEnded(e.exitCode);
    } catch (const RuntimeError& e) {
        // A read that met the damage of a club file opened read-only for it is no fault of the
        // handler: any query of the file may meet it. The person is told the file is damaged and
        // how to rescue it; the window stays usable and every way out of it works.
        // A row write a bound control cancelled (a cell's check, a row's own check) has told its
        // refusal already, where the person typed; the handler's work stops there and the typing
        // stays in its cell.
        if (e.number() == kCancelledByBoundControl)
            return true;
        if (!tellDamagedRead(widgetOf(receiver), e))
            handlerFailed(errorText(std::current_exception()));
    } catch (...) {
        handlerFailed(errorText(std::current_exception()));
    }
    return true;
}

QString Application::errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeError& e) {
        return QStringLiteral("%1: %2").arg(e.number()).arg(e.text());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Ukendt fejl.");
    }
}

void Application::programEnded(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

void Application::handlerFailed(const QString& text)
{
    qWarning("An event handler let an error out: %s", qPrintable(text));
    // A handler that fails on every event (a paint) gives one message, not a flood of them.
    if (errorShowing_)
        return;
    errorShowing_ = true;
    QTimer::singleShot(0, this, [this, text] {
        try {
            showError(text);
        } catch (...) {
            // No interaction service (the program is ending): the warning above stays.
        }
        errorShowing_ = false;
    });
}

} // namespace pv::forms
