#pragma once

// The exchange with the federation's web member program: the members' entries fetched loft by
// loft and booked, and the club data of one or all lofts uploaded.

#include <QString>

#include <functional>

namespace pv {
class Interaction;
class LongWork;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::members {

// "Hent anmeldelser": for the chosen loft (the loft box's text) or every loft with a CHR number,
// the entry text of `week` downloaded from `baseUrl` and booked by the entry import, each loft in
// its own transaction. `work` shows the loft in progress and is where the user stops the run;
// a stop, a failed request or an import answered Cancel ends the run and keeps the lofts before;
// a stop says in one line which lofts were not fetched.
// False only when the week is missing (the window then puts the focus in the week box).
bool fetchEntries(dao::Database& db, Interaction& ui, LongWork& work, const QString& baseUrl, const QString& week,
                  const QString& loftBoxText, const std::function<void(bool)>& setBusy = [](bool) {});

// "Opdater medlemsprogram" ("basic") and "Overfør statistik" ("statistics"): the web loft-data
// texts of the chosen loft (registered as a member-program user) or of every loft, joined by "|"
// and posted in mode "update" or "reset". Given long work, the post's wait yields to it, and a
// stop ends it with one line saying whether the data may have reached the member program.
void uploadClubData(dao::Database& db, Interaction& ui, const QString& baseUrl, const QString& loftBoxText,
                    const QString& mode, const QString& kind, const std::function<void(bool)>& setBusy = [](bool) {},
                    LongWork* work = nullptr);

} // namespace pv::members
