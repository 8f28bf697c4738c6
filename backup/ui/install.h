#pragma once

#include "platform/shell/fwd.h"

namespace pv::backup {

// The menu commands "mnuGemBackup" and "mnuLæsBackup": the backup dialog in its two modes.
void install(shell::Registry& r);

} // namespace pv::backup
