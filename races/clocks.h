#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "races/release.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pv::races {

// The clocks of a race week: the deviation of a clock from its start, control and shown time,
// the acceptance of a large deviation, the registration and creation of clock rows, and the
// recomputation of the entries timed on a clock that changed.

// Where a deviation is computed: the clock grid snaps a shown time 1 or 2 seconds off the control
// time to it and compares with the single-precision limit; the clock-information dialog keeps the
// shown time and compares with the double 1/7200.
enum class ClockForm { Grid, Dialog };

struct ClockReading {
    QDate startDato;
    int startTid = 0;   // seconds of the day
    QDate kontrolDato;
    int kontrolTid = 0;
    int udviser = 0;    // the time the clock showed at the control
};

struct Deviation {
    bool refused = false; // the control moment is not after the start moment
    int udviser = 0;      // the shown time after the grid's snap
    double rate = 0;      // seconds per second, positive when the clock showed too little
    bool tooLarge = false;
};

// K - U is taken as the nearest signed difference within twelve hours, so a shown time across
// midnight counts as seconds, not as a day.
Deviation clockDeviation(const ClockReading& reading, ClockForm form);

// The refusal of a control moment not after the start moment, in each form's words.
QString clockOrderMessage(ClockForm form);

// Asks whether a too-large deviation is accepted ("Fejlgangen er for stor - er det OK i
// foreningen?", then "Resultatet vil ikke blive beregnet. Er det ok?"): the Fejlgang_OK to store,
// or nothing when the row is not to be stored.
std::optional<bool> acceptDeviation(const Deviation& deviation, ClockForm form);

// A clock's date or time as typed, when its box or cell is left: the normalised text (the text
// as typed when its form is wrong) and, when it is refused, the message to show (no icon, the
// program's title). A date must also lie in the week's window for a clock's start or control.
struct ClockCheck {
    QString text;
    std::optional<QString> refusal;
};
enum class ClockDate { Start, Control };
ClockCheck checkClockDate(const QString& text, int week, ClockDate which);
ClockCheck checkClockTime(const QString& text);

// Six typed digits completed to a date (DD-MM-ÅÅ) or a time (TT:MM:SS); `moveOn` when the text
// is then complete.
TypedText clockDateTyping(const QString& text);
TypedText clockTimeTyping(const QString& text);

// The four default boxes of new clocks (texts as their checks left them; empty when not given).
struct ClockDefaults {
    QString startDato, startTid, kontrolDato, kontrolTid;
};

// The next clock number of a loft in a week: "01" without a question, "02" or "03" after asking
// whether to create it; nothing when the user says No or all three exist (then it has said so).
std::optional<QString> nextClockNumber(dao::Database& db, const QString& slag, int week);

// Adds clock `urNr` of the loft in the week with the given defaults (the empty ones left out).
// Raises dao::DaoError (3022 when the clock exists).
void addClock(dao::Database& db, const QString& slag, const QString& urNr, int week, const ClockDefaults& defaults);

// Clock "01" of the week for every loft that is not Temp and has none, with the four defaults,
// the control time as the shown time, accepted with deviation 0; all of them or none.
void createClocks(dao::Database& db, int week, const ClockDefaults& defaults);

// True when an entry of a race of the week timed on this clock has an arrival.
bool clockHasArrivals(dao::Database& db, int week, const QString& slag, const QString& urNr);

// Why a stored clock of the week may not be deleted, or have its number `storedUr` changed to
// `typedUr` in the clock grid (exclamation icon, title "Fejl"): arrivals are timed on it, and
// they would be left on a clock that no longer exists. Nothing when the change may be made (a
// number typed as it was stored changes nothing). Raises the database's error.
std::optional<QString> clockDeleteRefusal(dao::Database& db, int week, const QString& slag, const QString& urNr);
std::optional<QString> clockRenameRefusal(dao::Database& db, int week, const QString& slag, const QString& storedUr,
                                          const QString& typedUr);

// After a clock row was written: marks every race of the week for recalculation and recomputes
// the entries of the week timed on the clock. Codes 2 to 5 ask whether to show more of their kind;
// a failing step ends with "Fejl ved opdatering af hjemkomsttider.". False when any step failed.
bool recomputeClock(dao::Database& db, int week, const QString& slag, const QString& urNr);

// The clock row of the clock-information dialog: found or added for loft, clock number and week.
void storeClockRow(dao::Database& db, const QString& slag, const QString& urNr, int week, const ClockReading& reading,
                   bool fejlgangOk, double rate);

// Seconds of the day of a TT:MM:SS text, and the day of a DD-MM-ÅÅ text.
int clockSeconds(const QString& text);
QDate clockDay(const QString& text);

} // namespace pv::races
