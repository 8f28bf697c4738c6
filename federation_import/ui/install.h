#pragma once

#include "platform/shell/fwd.h"

namespace pv::fedimport {

// The menu command "Importer": the data import dialog, modal.
void install(shell::Registry& r);

} // namespace pv::fedimport
