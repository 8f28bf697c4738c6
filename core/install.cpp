/*
 * Connects the command dispatcher and the database maintenance to the shell. Maintenance gets a
 * context of session values and callbacks, through which it can close and reopen the session's
 * database.
 */
#include "core/install.h"

#include "core/DoCommand.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/window_kinds.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"
#include "schema/install.h"

#include <QMdiArea>

namespace pv {

void installCore(shell::Registry& r)
{
    r.addCommand(commands::DoCommand, &DoCommand);
    r.addHost(schema::MaintenanceHost{[] {
        // The context is filled when the callback runs, so childWindowOpen tells the state at that
        // moment. The inner lambdas refer to the session object itself, which must outlive the
        // context.
        Session& s = session();
        schema::MaintenanceContext c;
        c.programFolder = s.AppPath;
        c.dbPassword = s.DbPassword;
        QMdiArea* area = forms::mainMdiArea();
        c.childWindowOpen = area && !area->subWindowList().isEmpty();
        c.setBusy = forms::SetBusy;
        c.closeDatabase = [&s] { closeSessionDatabase(s); };
        c.reopenDatabase = [&s] { ReopenDatabase(s); };
        return c;
    }});
}

} // namespace pv
