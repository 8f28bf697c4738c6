#include "races/ui/install.h"

#include "core/window_kinds.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"
#include "races/ui/NyKapfl.h"

namespace pv::races {

namespace {

// The race dialog takes its race from the session's ValgtPost, ValgtUge and ValgtFarvekode, which
// the opener set. A new race is asked for in the modal new-race dialog, which opens the race's
// dialog itself.
shell::RecordWindow* openRace(const shell::RecordRequest& request)
{
    if (request.isNew) {
        NyKapfl dialog;
        dialog.exec();
        return nullptr;
    }
    auto* dialog = new KapflyvningerDialog;
    forms::showChildWindow(dialog);
    return dialog;
}

} // namespace

void install(shell::Registry& r)
{
    r.addListWindow(kinds::KapflyvningerList, [] { return showRaceList(); });
    r.addRecordWindow(kinds::KapflyvningerDialog, openRace);
}

} // namespace pv::races
