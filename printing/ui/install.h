#pragma once

#include "platform/shell/fwd.h"

namespace pv::printing {

// The print kinds, the print form's opener and the menu command "Udskriv".
void install(shell::Registry& r);

} // namespace pv::printing
