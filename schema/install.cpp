/*
 * Binds two menu commands to the maintenance runs, asking the host for its context anew at each
 * choice.
 */
#include "schema/install.h"

#include "platform/shell/registry.h"

namespace pv::schema {

void install(shell::Registry& r)
{
    r.addCommand(QStringLiteral("mnuReparer"), [&r] { runRepairCommand(r.host<MaintenanceHost>().context()); });
    r.addCommand(QStringLiteral("mnuOpgrader"), [&r] { runRebuildCommand(r.host<MaintenanceHost>().context()); });
}

} // namespace pv::schema
