#include "platform/forms/application.h"

#include "platform/system/program.h"

namespace pv::forms {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramExit& e) {
        QCoreApplication::exit(e.exitCode);
        return true;
    }
}

} // namespace pv::forms
