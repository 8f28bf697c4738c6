#pragma once

#include "platform/shell/fwd.h"

namespace pv::members {

// The entry import as the data import dialog's entry-file host; the menu command
// "mnuEksporterSlagadm" (the export to other programs) and "mnuMedlWeb" (the web member program).
void install(shell::Registry& r);

} // namespace pv::members
