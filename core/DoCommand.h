#pragma once

namespace pv {

// The command dispatcher: carries out the session's Kommando ("Start_Application",
// "Show_KapflyvningList", "Show_Stationer", "Show_SlagList", "Show_MesterskaberList",
// "Show_Indskud", "ShowDialog", "NewDialog", "Delete", "ApplEnd") on the active list AktivListe.
// Any other command does nothing. Errors of the database or of a window go back to the caller,
// which shows them.
void DoCommand();

} // namespace pv
