#pragma once

#include "platform/shell/fwd.h"

namespace pv::calc {

// The upgrade's entry calculation (UpgradeCalculation).
void install(shell::Registry& r);

} // namespace pv::calc
