#pragma once

#include "platform/shell/fwd.h"
#include "schema/maintenance_commands.h"

#include <functional>

namespace pv::schema {

// What the maintenance commands need of the session and the main window when chosen (the
// database password changes with the password change); the core installs it.
struct MaintenanceHost {
    std::function<MaintenanceContext()> context;
};

// The menu commands "mnuReparer" and "mnuOpgrader".
void install(shell::Registry& r);

} // namespace pv::schema
