#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace pv::calc {

// Tells whether a race dialog shows the race of this key. While one does, the race keeps its
// mark for recalculation.
using OpenRaceQuery = std::function<bool(std::int32_t raceKey)>;

// The query that BeregnKapflyvning asks by default: whether a record window of the race dialog's
// kind is open for the race (shell::isRecordWindowOpen).
bool raceShownInADialog(std::int32_t raceKey);

struct KapflyvningOutcome {
    bool ok = false;          // the result is up to date (or the race was not marked)
    bool calculated = false;  // the passes ran
    QString error;            // when not ok: the error's text, for a message titled "Fejl"
    int errorNumber = 0;      // and its number (0 for an error that has none)
    // Run-time errors of single entries' flying-time calculation (the entry is then not
    // ranked); the calculation went on.
    QStringList entryErrors;
};

// A race's result: every entry's flying time and speed, club, loft and sport placings, points,
// prizes and numbering within the loft, when the race's Beregn is set. The passes run in one
// transaction: an error leaves the race as it was, with Beregn still set. Beregn is cleared
// afterwards unless a race dialog shows the race.
KapflyvningOutcome calculateRace(dao::Database& db, const Variant& recordCounter,
    const OpenRaceQuery& isOpen = raceShownInADialog);

// Why a race cannot be computed when it has arrivals and not one placed pigeon (each entry was
// refused on its own): "Kapflyvningen i uge 20 med farvekode 88 kan ikke beregnes." and, on the
// next line, the loft and the reason of its first refused arrival ("Der mangler uroplysninger for
// slag.", a missing release time, ...). Empty when the race has a placed pigeon or no arrival.
QString uncomputableRaceError(dao::Database& db, const Variant& recordCounter);

// The first line of that text for the race of week `uge` and colour code `farvekode` (its first two
// characters): "Kapflyvningen i uge 20 med farvekode 88 kan ikke beregnes."
QString raceRefusalHeading(const Variant& uge, const Variant& farvekode);

// calculateRace for callers that only ask whether it went: true when the result is up to date;
// false after an error, whose text is left in error.
bool BeregnKapflyvning(dao::Database& db, const Variant& recordCounter, QString* error = nullptr);

} // namespace pv::calc
