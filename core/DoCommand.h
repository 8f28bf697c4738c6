#pragma once

namespace pv {

// The command dispatcher: carries out the session's Kommando (commands::dispatch in
// core/window_kinds.h) on the active list AktivListe. Any other command raises shell::NotInstalled,
// a fault of the program's make-up. Errors of the database or of a window go back to the caller,
// which shows them.
void DoCommand();

} // namespace pv
