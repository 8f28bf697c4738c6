#pragma once

#include "platform/dao/database.h"
#include "printing/print_kinds.h"

#include <QString>

#include <optional>

namespace pv::printing {

// The season's print-outs: the yearly accounts ("Årsregnskab": the club, per loft, or the prizes
// won) and the statistics ("Statistik": pigeons entered and calculated per registry, or the
// season statistics of the club or of one member).

// The statistics statement (Q_Statistik). `loft` empty: the club's lines ('1'), else the member's
// ('2'), both with the section's ('9'); `sorting` 3 keeps pigeons with an arrival; `year` Null
// selects no statistics line; `ownRaces` adds the club's private races as type '0' lines.
QString statisticsStatement(int sorting, const QString& loft, const Variant& year, bool ownRaces);
// The private races the statistics of `year` do not hold, which the statistics request
// recomputes before it prints when the club's own races are included.
QString ownRacesToRecompute(const Variant& year);

// What the season statistics need before they print: a season year the releases agree on, and,
// with `ownRaces`, the club's own races of that year computed (busy meanwhile). The text of the
// first failure (for a message titled "Fejl"), or none.
std::optional<QString> prepareSeasonStatistics(dao::Database& db, bool ownRaces);

PrintOut printYearlyAccounts(const Udskriftsjob& job, dao::Database& db);
PrintOut printStatistics(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
