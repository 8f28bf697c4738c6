#pragma once

#include "platform/shell/fwd.h"

namespace pv::races {

// The race list, the race dialog and (for a new race) the new-race dialog.
void install(shell::Registry& r);

} // namespace pv::races
