/*
 * Registers the menu command that opens the import dialog modally, and the factory function that
 * makes each timing system's source.
 */
#include "timing_import/ui/install.h"

#include "core/window_kinds.h"
#include "platform/shell/registry.h"
#include "timing_import/kelvor_import.h"
#include "timing_import/tipes_import.h"
#include "timing_import/unikon_import.h"
#include "timing_import/ui/IMPORT_RESULTATER.h"

namespace pv::timing {

void install(shell::Registry& r)
{
    r.addCommand(commands::ImporterResultater, [] {
        // A new dialog for each call, so no import state in its members carries over.
        IMPORT_RESULTATER dialog(nullptr);
        dialog.exec();
    });
    addSource(r, TimingSystem::Kelvor, makeKelvorSource);
    addSource(r, TimingSystem::Tipes, makeTipesSource);
    addSource(r, TimingSystem::Unikon, makeUnikonSource);
}

} // namespace pv::timing
