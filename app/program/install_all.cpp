/*
 * Passes one registry through the install function of the core and then of ten subsystems, so this
 * list settles what the program offers: a subsystem without a call here adds nothing to the
 * registry through installAll.
 */
#include "app/program/install_all.h"

#include "backup/ui/install.h"
#include "calculation/install.h"
#include "championships/ui/install.h"
#include "core/ui/install.h"
#include "federation_export/ui/install.h"
#include "federation_import/ui/install.h"
#include "lofts/ui/install.h"
#include "member_exchange/ui/install.h"
#include "platform/shell/registry.h"
#include "printing/ui/install.h"
#include "races/ui/install.h"
#include "timing_import/ui/install.h"

namespace pv {

void installAll(shell::Registry& r)
{
    installCore(r);
    lofts::install(r);
    calc::install(r);
    races::install(r);
    printing::install(r);
    timing::install(r);
    fedimport::install(r);
    fedexport::install(r);
    members::install(r);
    backup::install(r);
    champs::install(r);
}

} // namespace pv
