#pragma once

#include "calculation/flight_time.h"
#include "core/loft_item.h"
#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "races/release.h"

#include <QSet>
#include <QString>

#include <optional>

namespace pv::races {

// The arrivals of a loft's entries, the race's loft game and the week's Forfald marks.

// A cell of the arrivals grid when it is stored: the text to keep, or the refusal to show (no
// icon, the program's title).
struct CellCheck {
    QString text;
    std::optional<QString> refusal;
};
// The arrival as the clock showed it, typed as TTMMSS or TT:MM:SS, a time of day in digits: read
// here once into the time the cell stores, which the row's calculation and its write then take as
// it is (the date field's own value of TT:MM:SS). An empty cell has no time; a refused text has
// its refusal.
struct ArrivalCheck {
    std::optional<Variant> time;
    std::optional<QString> refusal;
};
ArrivalCheck checkArrival(const QString& text);
// The arrival day: empty, or a whole number from 1.
CellCheck checkArrivalDay(const QString& text);
// The clock number's form: empty, or two digits ("Ur-nr forkert udfyldt." otherwise).
CellCheck checkClockNumberForm(const QString& text);

// True when the loft has clock information for the clock number in the week.
bool clockExists(dao::Database& db, const QString& slag, const QString& urNr, const Variant& week);

// The calculation's input for an arrivals row: the row's loft, clock, day and arrival, the race's
// week and the release (with its station) as the dialog holds it.
calc::FlyvetidInput arrivalInput(const RaceRelease& release, const Variant& week, const Variant& slag,
                                 const Variant& urNr, const Variant& doegn, const Variant& hjemkomst);
// The same input, value for value and type for type: what was computed from one stands for the
// other while the looked-up tables have not changed.
bool sameArrivalInput(const calc::FlyvetidInput& a, const calc::FlyvetidInput& b);

// The loft number of a loft list's entry: the text before its first "-", trimmed; nothing when
// there is none.
std::optional<int> loftNumberOfEntry(const QString& entry);

// Adds the loft, as the loft list showed it, to the race's loft game (game S), in one
// transaction; false when it is in it already, 3167 when the race is gone or the loft is (its
// number no longer that loft's: gone, or given to another loft).
bool joinLoftGame(dao::Database& db, int raceKey, const LoftAsRead& loft);
// Takes the loft, as the list of the game's lofts showed it, out of the race's loft game, in one
// transaction: 3167 (and nothing taken out) when it left the game or its number is another
// loft's now.
void leaveLoftGame(dao::Database& db, int raceKey, const LoftAsRead& loft);

// The lofts (numbers) marked in the Forfald of a week.
QSet<int> forfaldMarks(dao::Database& db, int week);
// Marks or unmarks a loft in the week's Forfald: one row at most per loft and week.
void setForfaldMark(dao::Database& db, int week, int kodenr, bool marked);

} // namespace pv::races
