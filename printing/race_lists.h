#pragma once

#include "platform/dao/database.h"
#include "printing/print_kinds.h"

#include <QString>

namespace pv::printing {

// The club's race accounts ("Foreningens kapflyvn.regnsk."), the clock list ("Urliste"), and the
// lists of the "Diverse" tab: report list, check list, clocking list and club winners.

// The race accounts statement (Q_KapflyvningsregnskabF1): one row per race and loft with its
// counts and amounts. `condition` ("WHERE ... ") stands between FROM and GROUP BY; the weekly
// accounts also count the race's lofts (AntalSlag), the yearly ones do not; `races` lets through
// the races whose lofts are counted (schema/race_counts.h; empty: all).
QString raceAccountsStatement(const QString& condition, bool withLoftCount, const QString& races = {});
// The condition of the weekly accounts by scope: "Kapflyvning" (Valg a race key), "Uge" (Valg a
// week) or a regi (the week's races of that regi). Raises RuntimeError for a key or week that is
// not a whole number.
QString raceAccountsCondition(const QString& scope, const QString& valg);
// The races the weekly accounts of that scope show, as a condition on their key.
QString raceAccountsRaces(const QString& scope, const QString& valg);

// The clocking list's statement (Q_Stemplingsliste) for a loft name, week and colour code, each
// empty for all.
QString clockingListStatement(const QString& loft, const QString& week, const QString& colourCode);
// The club winners' statement: the best `placings` (empty: all) by club or sport placing.
QString clubWinnersStatement(const QString& placings, bool sport);

PrintOut printRaceAccounts(const Udskriftsjob& job, dao::Database& db);
PrintOut printClockList(const Udskriftsjob& job, dao::Database& db);
// Why the clock list of `week` (a week's digits) has no line (PrintOut::whyEmpty).
QString emptyClockListText(dao::Database& db, const QString& week);
PrintOut printReportList(const Udskriftsjob& job, dao::Database& db);
PrintOut printCheckList(const Udskriftsjob& job, dao::Database& db);
PrintOut printClockingList(const Udskriftsjob& job, dao::Database& db);
PrintOut printClubWinners(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
