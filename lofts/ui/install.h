#pragma once

#include "platform/shell/fwd.h"

namespace pv::lofts {

// The lofts' windows: the loft list, the loft dialog, the station list, and the ring series
// ("mnuRinge") with its ring-number chooser.
void install(shell::Registry& r);

} // namespace pv::lofts
