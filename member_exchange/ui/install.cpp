/*
 * Hooks the member exchange into the shell: the entry import becomes the host for entry files, and
 * two menu commands each open a modal dialog, built afresh for every call. The import looks up the
 * database through session() when it runs, not when install() is called.
 */
#include "member_exchange/ui/install.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "federation_import/import_run.h"
#include "member_exchange/entry_import.h"
#include "member_exchange/ui/EksportSlagadm.h"
#include "member_exchange/ui/MedlWeb.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"

namespace pv::members {

void install(shell::Registry& r)
{
    r.addHost(fedimport::EntryImportHost{[](QString& text, bool severalLofts) {
        ImportAnmeldelser(session().Db, interaction(), text, severalLofts, [](bool on) { forms::SetBusy(on); });
    }});
    r.addCommand(commands::mnuEksporterSlagadm, [] {
        EksportSlagadm dialog(nullptr);
        dialog.exec();
    });
    r.addCommand(commands::mnuMedlWeb, [] {
        MedlWeb dialog(nullptr);
        dialog.exec();
    });
}

} // namespace pv::members
