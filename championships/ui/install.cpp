/*
 * Registers the championship windows with the shell as callbacks, so none is built until its
 * callback runs. The two list kinds call a show function, while the record kind makes a new dialog
 * for each request, shows it and returns it.
 */
#include "championships/ui/install.h"

#include "championships/ui/Indskud.h"
#include "championships/ui/MesterskaberDialog.h"
#include "championships/ui/MesterskaberList.h"
#include "core/window_kinds.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"

namespace pv::champs {

void install(shell::Registry& r)
{
    r.addListWindow(kinds::MesterskaberList, [] { return showChampionshipList(); });
    r.addRecordWindow(kinds::MesterskaberDialog, [](const shell::RecordRequest& request) -> shell::RecordWindow* {
        auto* dialog = new MesterskaberDialog(request);
        forms::showChildWindow(dialog);
        return dialog;
    });
    r.addListWindow(kinds::Indskud, [] { return showStakesWindow(); });
}

} // namespace pv::champs
