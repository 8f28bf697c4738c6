#pragma once

#include "platform/shell/fwd.h"

namespace pv::timing {

// The menu command "ImporterResultater" and the timing systems' sources.
void install(shell::Registry& r);

} // namespace pv::timing
