/*
 * Wires the core into the program at start-up: it sets the session's windows, the icon and the
 * application-wide form behaviour, then registers commands and the maintenance host. The
 * registered lambdas run later and fetch the session's state at that time, not at installation.
 */
#include "core/ui/install.h"

#include "core/DoCommand.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/ui/program_icon.h"
#include "core/ui/startup_windows.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_hand_back.h"
#include "platform/forms/alt_letters.h"
#include "platform/forms/focus_selection.h"
#include "platform/forms/focused_button.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/option_groups.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/ui/qt_interaction.h"
#include "platform/report/ui/printer_output.h"
#include "platform/shell/registry.h"
#include "schema/maintenance_commands.h"

#include <QApplication>
#include <QMdiArea>

namespace pv {

void installCore(shell::Registry& r)
{
    // Static because its address is handed to setSessionUi and has to stay valid after this
    // function returns.
    static WindowStartupUi startupWindows;
    setSessionUi(&startupWindows);
    QApplication::setWindowIcon(programIcon());
    installQtInteraction();
    report::installPrinterOutput();
    forms::installBusyCursor();
    forms::installFocusSelection();
    forms::installLeaveChecks();
    forms::installFixedDialogFrames();
    forms::installActivationHandBack();
    forms::installAltLettersNeverType();
    forms::installFocusedButtonTakesEnter();
    forms::installOptionGroupStops();
    r.addCommand(commands::DoCommand, &DoCommand);
    // Builds a new context on each call, so the password and the open-window state are those of
    // the moment a command starts.
    r.addHost(schema::MaintenanceHost{[] {
        Session& s = session();
        schema::MaintenanceContext c;
        c.programFolder = s.AppPath;
        c.dbPassword = s.DbPassword;
        QMdiArea* area = forms::mainMdiArea();
        // Without an MDI area there are no child windows, and the result is false.
        c.childWindowOpen = area && !area->subWindowList().isEmpty();
        c.closeDatabase = [&s] { closeSessionDatabase(s); };
        c.reopenDatabase = [&s] { ReopenDatabase(s); };
        c.setDbPassword = [&s](const QString& password) { s.DbPassword = password; };
        return c;
    }});
    // The host is looked up when the command runs. The registry is captured by reference, so it
    // must outlive its commands.
    r.addCommand(commands::mnuReparer, [&r] { schema::runRepairCommand(r.host<schema::MaintenanceHost>().context()); });
    r.addCommand(commands::mnuOpgrader, [&r] { schema::runRebuildCommand(r.host<schema::MaintenanceHost>().context()); });
}

} // namespace pv
