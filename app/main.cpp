#include "app/program/install_all.h"
#include "core/session.h"
#include "core/ui/Appl.h"
#include "platform/forms/application.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"
#include "platform/system/danish_texts.h"


int main(int argc, char** argv)
{
    pv::forms::Application app(argc, argv);
    // A pump where no events may run is a programming error the tests throw; here it is logged,
    // as no exception may pass through Qt's delivery of the signal or event it sits in.
    pv::forms::skipForbiddenPumps();
    QApplication::setApplicationName(QStringLiteral("Pelvarik"));
    // Qt's own dialogs (printer set-up, file dialogs) and the system's reasons speak Danish like
    // the rest of the program.
    const auto danish = pv::installDanishQtTexts();

    // Every subsystem registers its windows, menu commands, print kinds and hosts.
    pv::shell::ScopedRegistry installed;
    pv::installAll(installed);

    return pv::runMainWindow(pv::session());
}
