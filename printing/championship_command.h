#pragma once

// The championship tab's print command: the national-championship race choices, or the standings
// of the chosen championship computed by the routine of its type.

#include "calculation/standings_common.h"
#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>

#include <functional>

namespace pv::printing {

// The tab's choices as the command reads them.
struct ChampionshipPrintChoices {
    bool dmChoices = false;   // chkDM: print the race choices instead of standings
    QString dmLoftText;       // cmbSlagDM's text: "<number> - <name>", or no " - " for all lofts
    Variant key;              // the grid row's Recordcounter (Null or empty: none chosen)
    Variant type;             // the grid row's Type
    bool perRace = false;     // chkVisKapflPoint
    bool decimals = false;    // chkDecimaler
};

// A standings routine: (championship key, per-race flag, decimals flag).
using StandingsRoutine =
    std::function<calc::StandingsOutcome(dao::Database& db, const Variant& key, bool perRace, bool decimals)>;

// Which routine a championship's type takes.
enum class StandingsKind { Club, NationalChampionship, AcePigeon };
StandingsKind standingsKindOf(const Variant& type);

struct StandingsRoutines {
    StandingsRoutine club;
    StandingsRoutine nationalChampionship;
    StandingsRoutine acePigeon;
    const StandingsRoutine& of(StandingsKind kind) const;
};
// The routines of the calculation.
StandingsRoutines calculationRoutines();

// Fills the print request for the choices, computing the standings first; true when the print
// box is to be shown. Messages go through the interaction service: no championship chosen, or
// the routine's error titled "Fejl".
bool prepareChampionshipPrint(dao::Database& db, const ChampionshipPrintChoices& choices,
                              const StandingsRoutines& routines = calculationRoutines());

} // namespace pv::printing
