#pragma once

#include "platform/shell/fwd.h"

namespace pv {

// The core's part of the program: the dispatcher (commands::DoCommand) and the session's side of
// the maintenance commands (schema::MaintenanceHost).
void installCore(shell::Registry& r);

} // namespace pv
