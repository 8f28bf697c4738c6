#pragma once

#include <QString>

namespace pv::schema {

// The saved queries that count entries race by race (Q_KapflAntalSlag the lofts, [Q_Kapflyvninger
// (Antal duer)] the pigeons, Q_Kapflyvningsanmeldelse1 the pigeons of each loft) read every race's
// entries: SQLite carries a race's key from the join into a count over a grouped table, but not on
// into the DISTINCT beneath Q_KapflAntalSlag. A print of chosen races joins instead the same count
// over those races' entries only, under the saved query's name, so it reads no other race's rows and
// a damaged page of another race's entries leaves it whole. `races` is a condition on the entries'
// race key that lets through every race the print shows (racesOne, racesOfWeek, racesEnteredInWeek);
// empty joins the saved query itself. A race let through is counted whole, so the numbers are those
// of the saved query.
QString loftCountSource(const QString& races);
QString pigeonCountSource(const QString& races);
QString entryCountSource(const QString& races);

// The races condition of one race (its key as a whole-number text).
QString racesOne(const QString& key);
// The races of a week (a week number text) by the races' own week.
QString racesOfWeek(const QString& week);
// The races that have an entry of a week (a week number text) by the entries' week.
QString racesEnteredInWeek(const QString& week);

} // namespace pv::schema
