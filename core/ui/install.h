#pragma once

#include "platform/shell/fwd.h"

namespace pv {

// The core's part of the program: the dispatcher (commands::DoCommand), the session's side of
// the maintenance commands (schema::MaintenanceHost) and their menu commands "mnuReparer" and
// "mnuOpgrader".
void installCore(shell::Registry& r);

} // namespace pv
