#pragma once

// The inner half of the entry import: a race group's limits and counts, the checks of one pigeon
// record and its booking. The checks read the import state and the record and return a question or
// a problem list; they change nothing. The booking is separate and writes the entry.

#include "platform/interaction/interaction.h"
#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace pv::dao {
class Database;
class Recordset;
} // namespace pv::dao

namespace pv::members {

// Stakes of classes 1 to 6 (place 0 unused), in whole kroner; 0 means the class is not offered.
using ClassStakes = std::array<std::int16_t, 7>;

// What the import reads once before its transaction.
struct ImportSetup {
    ClassStakes klasseAQvn{}, klasseBQvn{}, klasseASektion{}, klasseBSektion{};
    std::int16_t sportQvn = 0, sportQvnL = 0, sportQvnM = 0, sportSektion = 0, sportPrivat = 0;
    std::int16_t maxDmMarathon = 0, maxDmLang = 0, maxDmMellem = 0;
    QString club;
};

// The limits and counts of the race group being read.
struct RaceGroup {
    Variant lmu;                   // the race's LMU as stored
    std::optional<int> maxDuer;    // no value: no entry limit
    std::int16_t maxSport = 0;
    std::optional<int> maxDM;      // no value: no limit
    std::int16_t maxMark = 0;
    bool pOffered = false, eOffered = false, zOffered = false;
    std::int16_t antSport = 0, antIkkeSport = 0, antDM = 0, antMark = 0;
};

// The state of one call of the import.
struct ImportState {
    ImportSetup setup;
    std::int16_t slagKodenr = 0;
    QString slagNavn;
    QString slagKapflyvninger; // ",key,key," of the races the loft had entries in
    std::int16_t gruppeUge = 0;
    QString gruppeKK;
    std::int32_t gruppeKapRef = 0;
    RaceGroup group;
    QString importListe;
    QString importKapRefs = QStringLiteral(",");
};

// One pigeon record "1" as far as the checks and the booking read it.
struct PigeonRecord {
    explicit PigeonRecord(const QString& line);
    QString line;
    QString ring() const { return line.mid(5, 11); }
    QString serial() const { return line.mid(12, 4); }
    QChar at(int position) const; // 1-based; a blank beyond the end
    bool flag(int position) const { return at(position) != QLatin1Char(' '); }
    // The marking flag: position 36, or 27 in a record of 27 to 35 characters; none at 26.
    bool markingFlag() const;
    // Positions 26 to 35 with the blanks around them taken off; empty for none.
    QString club() const;
};

// The pigeon's existing entry in the group's race, as the checks read it.
struct ExistingEntry {
    bool exists = false;
    Variant sportsdue, rSpil, dueMarkering;
};

// The ten marks the record asks for and the checks allow: a class 1 to 6 or 0 for none.
struct Marks {
    bool sport = false;
    int sektionA = 0, sektionB = 0, gruppeA = 0, gruppeB = 0;
    bool p = false, e = false, z = false, r = false, marking = false;
};

struct MarkDecision {
    Marks marks;
    QStringList problems; // in the order of the marks, one per failed mark
};

// True for colour codes "88" to "94" (federation), "88" to "96" (official) as two-character texts.
bool isFederationRace(const QString& kk);
bool isOfficialRace(const QString& kk);

// The group start: the race's limits and offered games, and the loft's entries in the race.
void startGroup(dao::Database& db, ImportState& state, const dao::Recordset& race);

// Question 1 or 2: the pigeon is not in the loft's inventory or not active.
std::optional<Message> inventoryQuestion(const ImportState& state, const PigeonRecord& record, bool found,
                                         const Variant& aktiv);
// Question 3: the pigeon is entered in other official races of the week.
Message otherRacesQuestion(const ImportState& state, const QString& ring);
// Question 4 when a new entry would pass the race's entry limit.
std::optional<Message> entryLimitQuestion(const ImportState& state, const PigeonRecord& record,
                                          const ExistingEntry& existing);
// The marks of the record with the problems of those the checks refuse.
MarkDecision decideMarks(const ImportState& state, const PigeonRecord& record, const ExistingEntry& existing);
// Question 5, listing the problems.
Message problemsQuestion(const ImportState& state, const PigeonRecord& record, const QStringList& problems);

// Writes the entry (new, added through `newEntries`, a dynaset over Deltagere; or rewritten in
// place) and moves the group's counters with it.
void bookEntry(dao::Database& db, dao::Recordset& newEntries, ImportState& state, const PigeonRecord& record,
               const Marks& marks, const ExistingEntry& existing, const Variant& koen);

} // namespace pv::members
