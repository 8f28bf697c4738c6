#include "lofts/ui/install.h"

#include "core/menu_commands.h"
#include "core/record_windows.h"
#include "lofts/ui/RingList.h"
#include "lofts/ui/SlagDialog.h"
#include "lofts/ui/SlagList.h"
#include "lofts/ui/Stationer.h"

namespace pv::lofts {

void installLofts()
{
    setWindowFactory(QStringLiteral("SlagList"), [] { return new SlagList; });
    setWindowFactory(QStringLiteral("SlagDialog"), [] { return new SlagDialog; });
    setWindowFactory(QStringLiteral("Stationer"), [] { return new Stationer; });
    setMenuCommand(QStringLiteral("mnuRinge"), &showRingList);
}

} // namespace pv::lofts
