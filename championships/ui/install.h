#pragma once

#include "platform/shell/fwd.h"

namespace pv::champs {

// The championship list and the championship dialog.
void install(shell::Registry& r);

} // namespace pv::champs
