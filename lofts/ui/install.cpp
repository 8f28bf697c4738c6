#include "lofts/ui/install.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/loft_register.h"
#include "platform/dao/dao_error.h"
#include "lofts/ring_chooser.h"
#include "lofts/ui/RingList.h"
#include "lofts/ui/VaelgRingnummer.h"
#include "lofts/ui/SlagDialog.h"
#include "lofts/ui/SlagList.h"
#include "lofts/ui/Stationer.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"

namespace pv::lofts {

namespace {

template <typename W>
W* shown(W* window)
{
    forms::showChildWindow(window);
    return window;
}

// The dispatcher opens from the loft list with the boxes preset (editable for a loft made here);
// the race dialog opens with the number and name only.
SlagDialog* openLoft(const shell::RecordRequest& request)
{
    // No window opens for a loft another program deleted (or renumbered, or renamed) since the
    // opener read it: "Posten er slettet.", for the opener to tell.
    if (!loftRecord(Variant(request.key.value_or(0)), request.name).stored(session().Db))
        throw dao::DaoError::of(dao::jet::RecordDeleted);
    auto* dialog = new SlagDialog;
    LoftDialogRequest loft;
    loft.kodenr = Variant(request.key.value_or(0));
    loft.navn = request.name;
    loft.fromList = !request.presets.isEmpty();
    loft.temp = request.editable.contains(QStringLiteral("Kodenr"));
    dialog->open(loft);
    if (!request.caption.isEmpty())
        dialog->setWindowTitle(request.caption);
    return shown(dialog);
}

} // namespace

void install(shell::Registry& r)
{
    r.addListWindow(kinds::SlagList, [] { return shown(new SlagList); });
    r.addListWindow(kinds::Stationer, [] { return shown(new Stationer); });
    r.addRecordWindow(kinds::SlagDialog, openLoft);
    r.addCommand(commands::mnuRinge, &showRingList);
    r.addHost(RingNumberChooser{[](const QStringList& candidates) { return VaelgRingnummer::choose(candidates); }});
}

} // namespace pv::lofts
