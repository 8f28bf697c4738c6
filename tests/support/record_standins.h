#pragma once

#include "platform/shell/fwd.h"

namespace pv {

// Small stand-ins for the list windows and record dialogs, for tests of the dispatcher without the
// subsystems' windows: a list over the table with the buttons "&Rediger", "&Ny" and "&Slet", and a
// record dialog that shows which record it stands for. They implement the same contracts as the
// real windows (shell/windows.h).
void installLoftStandIns(shell::Registry& r);         // SlagList, SlagDialog, Stationer
void installRaceStandIns(shell::Registry& r);         // KapflyvningerList, KapflyvningerDialog (new: NyKapfl)
void installChampionshipStandIns(shell::Registry& r); // MesterskaberList, MesterskaberDialog, Indskud

} // namespace pv
