#pragma once

#include "platform/shell/fwd.h"

namespace pv {

// Registers every subsystem's windows, menu commands, print kinds and hosts: the program the user
// gets. main() calls it once; tests that drive the whole program call it on their own registry.
void installAll(shell::Registry& r);

} // namespace pv
