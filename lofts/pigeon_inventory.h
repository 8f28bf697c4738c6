#pragma once

#include "platform/value/variant.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace pv::dao {
class Database;
class Recordset;
} // namespace pv::dao

namespace pv::lofts {

// The rules of a loft's pigeon inventory (table Duebestand): ring numbers as typed, the cell and
// row checks, the typing aids of the grid, the counters, the owner lookups and the ring range.

// True when `text` is "###-##-####" (# a digit).
bool isRingPattern(const QString& text);
// True when the ring's year class (characters 5 and 6) is the last two digits of `today`'s year.
bool isThisYearsRing(const QString& ring, const QDate& today);

// A ring as typed, with or without its dashes and the serial's leading zeros: the ring
// "FFF-ÅÅ-NNNN", or nothing when the text does not give three, two and four digits
// ("Indtast ni-cifret ringnummer."). Characters after the serial are ignored.
std::optional<QString> normaliseRing(const QString& typed);
inline const char* const kNineDigits = "Indtast ni-cifret ringnummer.";

// The sex cell: "A", "U" or "X" in either case, as the capital; nothing for anything else.
std::optional<QString> normaliseSex(const QString& typed);
inline const char* const kSexCell = "Indtast A for han, U for hun, eller X for unge.";
// A mark cell takes one character or none.
inline const char* const kOneCharacter = "Kun et enkelt tegn kan indtastes i denne kolonne.";

// The checks before a pigeon's row is saved, in order: the ring's pattern, the sex code, and no
// cock or hen among this year's birds before September. An empty sex is stored as "X" for this
// year's ring and "A" for an older one.
struct PigeonRowCheck {
    bool ok = true;
    QString message;
    int column = -1; // the grid column to make current on a refusal
    QString sex;     // the sex to store
};
PigeonRowCheck checkPigeonRow(const QString& ring, const QString& sex, const QDate& today);

// The typing aids of the ring cell after a keystroke: a dash to append after the club and the
// year digits (not while "&Ny" types the prefix), and whether the ring is complete so that the
// cursor moves on.
struct RingTypingAid {
    bool appendDash = false;
    bool advance = false;
};
RingTypingAid ringTypingAid(const QString& text, bool typingPrefix);

// The ring prefix "FFF-ÅÅ-" that "&Ny" offers: the current row's when its ring is complete,
// else the last one used, else the club number (three digits) and this year; empty without a
// club settings row (`clubNumber` nothing).
QString newPigeonPrefix(const QString& currentRing, const QString& lastPrefix,
                        const std::optional<QString>& clubNumber, const QDate& today);

// The four counters beside the grid.
struct PigeonCounts {
    long pigeons = 0;
    long active = 0;
    long young = 0;
    long youngActive = 0;
};
PigeonCounts countPigeons(dao::Database& db, const QString& slagnavn);

// The loft holding a ring, or nothing.
std::optional<QString> ringHolder(dao::Database& db, const QString& ring);
// The loft of the ring's first entry in a race, or nothing when it has none.
std::optional<QString> ringEntryLoft(dao::Database& db, const QString& ring);
// Deletes the pigeon of a ring.
void deletePigeon(dao::Database& db, const QString& ring);
// The club number of the settings row [ID] = 1 as three digits, or nothing without that row.
std::optional<QString> settingsClubNumber(dao::Database& db);

// The rings that begin with `prefix` ("FFF-ÅÅ-"), each with the loft holding it.
QHash<QString, QString> ringsWithPrefix(dao::Database& db, const QString& prefix);
// Adds a young bird (Køn "X", not active) of serial `serial` to `pigeons`, a table recordset of
// Duebestand.
void addYoungPigeon(dao::Recordset& pigeons, const QString& ring, const Variant& slagRef, int serial);

// The club number the rings of a range begin with, three digits: Generelt.Forening of the settings
// row [ID] = 1, or `sessionNumber` without that row. Raises RuntimeError(94) when there is none
// (Null or empty): rings "000-..." would fill the register with other clubs' numbers.
QString ringRangeClubNumber(dao::Database& db, const QString& sessionNumber);

// Above this many rings a range is asked about first: a typing slip should not fill the register.
inline constexpr int kLargeRingRange = 500;
// True when the range `start` to `end` may be made: at once up to kLargeRingRange rings, else
// when the user answers Yes to the question naming the count.
bool confirmRingRange(int start, int end);

// Makes this year's rings `start` to `end` pigeons of the loft (young birds), in one transaction.
// A ring that exists is passed to `existing` (the ring and the loft holding it), which answers
// whether to go on with the next ring (true) or stop, keeping the rings made so far. An error
// undoes every ring of the range; a loft that is gone raises 3167 and makes none. Returns how many
// pigeons were added.
int createRingRange(dao::Database& db, const QString& slagnavn, const QString& clubNumber3, int start, int end,
                    const QDate& today, const std::function<bool(const QString& ring, const QString& loft)>& existing);

} // namespace pv::lofts
