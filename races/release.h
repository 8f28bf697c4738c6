#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace pv::races {

// The race's dates and release time as typed in the race dialog, the windows of days a race week
// allows, and the recomputation of every entry when the release changes.

// What a typing rule makes of a box's text: the text to show and whether the box moves on.
struct TypedText {
    QString text;
    bool moveOn = false;
};

// Dates: six digits become DD-MM-ÅÅ and move on; DD-MM-ÅÅ moves on; DD-MM-ÅÅÅÅ is cut to
// DD-MM-ÅÅ and moves on.
TypedText dateTyping(const QString& text);
// Release time: four digits become TT:MM and move on; TT:MM moves on.
TypedText timeTyping(const QString& text);

// A date box's text when it is left: empty (the date is cleared), DDMMÅÅ, DD-MM-ÅÅ or DD-MM-ÅÅÅÅ
// of a real calendar date. `text` is the form to keep (DDMMÅÅ rewritten with dashes), `date` the
// day (invalid for an empty text). Nothing for a refused text.
struct CheckedDate {
    QString text;
    QDate date;
};
std::optional<CheckedDate> checkRaceDate(const QString& text);

// The release time when its box is left: empty, TTMM or TT:MM with hours 00 to 23 and minutes
// 00 to 59 in digits, as TT:MM; nothing for a refused text.
std::optional<QString> checkReleaseTime(const QString& text);

// The release of the race shown as the race dialog holds it, read once from its boxes when they
// are shown or accepted: the station number, and the date (DD-MM-ÅÅ) and time (TT:MM) as the
// calculation takes them, each Null when its text is empty or unreadable (no release: the
// calculation then says so).
struct RaceRelease {
    QString station;
    Variant date = Variant::null();
    Variant time = Variant::null();
};
RaceRelease readRelease(const QString& station, const QString& slipdato, const QString& sliptid);

inline const char* const kReleaseDateMessage = "Indtast slipdato på formen DDMMÅÅ";
inline const char* const kDeliveryDateMessage = "Indtast indleveringsdato på formen DDMMÅÅ";
inline const char* const kStipulatedDateMessage = "Indtast stipuleret løsladelsesdato på formen DDMMÅÅ";
inline const char* const kReleaseTimeMessage = "Indtast sliptid på formen TTMM";

// The days that a race week allows besides its own: the release up to the Wednesday after, a
// clock's start on the Sunday before, its control up to the Thursday after. A day counts by its
// weekday and the week of its neighbour day, so the windows hold across a year end.
enum class WeekWindow { Release, Start, Control };
bool inWeekWindow(const QDate& date, int week, WeekWindow window);
// The refusal of a day outside the window.
QString weekWindowMessage(int week, WeekWindow window);

// Saves the race with `saveRace` (which raises on failure) and recomputes every entry of the race
// from its stored station, release date and time. False when the race could not be saved: then no
// entry is touched and "Fejl ved opdatering af kapflyvning." has been shown; a file where nothing
// can be stored raises its own refusal instead (dao::isReadOnlyRefusal), for the window to tell.
// An arrival before the release asks whether to show more of them; a failing entry keeps its
// values, the run goes on and ends with "Fejl ved opdatering af hjemkomsttider.". The questions
// and messages go through the interaction service. `refreshArrivals`, when given, reads the arrivals grid again
// after the recomputation, a step of the run like the others.
bool GemNySlipTid(dao::Database& db, int raceKey, const std::function<void()>& saveRace,
                  const std::function<void()>& refreshArrivals = {});

} // namespace pv::races
