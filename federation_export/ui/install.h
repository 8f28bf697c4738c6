#pragma once

#include "platform/shell/fwd.h"

namespace pv::fedexport {

// The menu command "Eksporter": the export dialog, modal.
void install(shell::Registry& r);

} // namespace pv::fedexport
