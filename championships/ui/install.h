#pragma once

#include "platform/shell/fwd.h"

namespace pv::champs {

// The championship list, the championship dialog and the stakes window.
void install(shell::Registry& r);

} // namespace pv::champs
