#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "races/race_dialog_data.h"

#include <QString>

#include <optional>

namespace pv::races {

// The rules of the race header: the colour-code switch, the stake check of the classes and the
// loft game, and the race-kind box.

// The outcome of leaving the colour-code box with another colour code.
struct ColourCodeSwitch {
    enum class Outcome { Switched, NoRace, AlreadyOpen, SearchFailed };
    Outcome outcome = Outcome::SearchFailed;
    int key = 0;
    Variant week;
    QString farvekode;
    // The message to show (title "Fejl") when the switch did not happen.
    QString message(const QString& weekText, const QString& typed) const;
};

// The race of the week box's week whose colour code is exactly `farvekode`. The week must be a
// week number; anything else fails the search.
ColourCodeSwitch findColourCodeSwitch(dao::Database& db, const QString& weekText, const QString& farvekode,
                                      const IsRaceShown& isShown);

// The boxes whose tick needs a stake in the registry's row of Indskud.
enum class StakedBox { KLP, KLE, Slagspil };

// The message ("Manglende værdi") that unticks a box ticked in a race of registry `regi` whose
// stakes row holds no value for it; nothing when the tick stands (a private race, no stakes row
// for the registry, or a stake there).
std::optional<QString> stakeRefusal(dao::Database& db, const QString& regi, StakedBox box);

// The race-kind box after a change: upper case, and emptied unless it is "L", "M", "U" or "O".
QString raceKindText(const QString& text);

} // namespace pv::races
