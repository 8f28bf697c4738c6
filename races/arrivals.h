#pragma once

#include "calculation/flight_time.h"
#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QSet>
#include <QString>

#include <optional>

namespace pv::races {

// The arrivals of a loft's entries, the race's loft game and the week's Forfald marks.

// A cell of the arrivals grid when it is stored: the text to keep (an arrival of six digits as
// TT:MM:SS), or the refusal to show (no icon, the program's title).
struct CellCheck {
    QString text;
    std::optional<QString> refusal;
};
// The arrival as the clock showed it: empty, TTMMSS or TT:MM:SS, a time of day in digits.
CellCheck checkArrival(const QString& text);
// The arrival day: empty, or a whole number from 1.
CellCheck checkArrivalDay(const QString& text);
// The clock number's form: empty, or two digits ("Ur-nr forkert udfyldt." otherwise).
CellCheck checkClockNumberForm(const QString& text);

// True when the loft has clock information for the clock number in the week.
bool clockExists(dao::Database& db, const QString& slag, const QString& urNr, const Variant& week);

// The calculation's input for an arrivals row: the row's loft, clock, day and arrival, the race's
// station and week, and the release as the dialog's date (DD-MM-ÅÅ) and time (TT:MM) boxes show it.
calc::FlyvetidInput arrivalInput(const Variant& slag, const QString& station, const Variant& week, const Variant& urNr,
                                 const QString& slipdato, const QString& sliptid, const Variant& doegn,
                                 const Variant& hjemkomst);

// The loft number of a loft list's entry: the text before its first "-", trimmed; nothing when
// there is none.
std::optional<int> loftNumberOfEntry(const QString& entry);

// Adds the loft to the race's loft game (game S); false when it is in it already.
bool joinLoftGame(dao::Database& db, int raceKey, int kodenr);
void leaveLoftGame(dao::Database& db, int raceKey, int kodenr);

// The lofts (numbers) marked in the Forfald of a week.
QSet<int> forfaldMarks(dao::Database& db, int week);
// Marks or unmarks a loft in the week's Forfald: one row at most per loft and week.
void setForfaldMark(dao::Database& db, int week, int kodenr, bool marked);

} // namespace pv::races
