#pragma once

// The national-championship standings: every loft over the races it chose itself, each counted
// race scored by the loft's best-placed qualifying birds; fewest missing birds first, then the
// lowest mean bird score.

#include "calculation/club_championship.h"
#include "calculation/standings_common.h"

#include <QString>

#include <optional>
#include <vector>

namespace pv::calc {

// The per-entry criteria of a championship (tested row by row), with the minimum speeds and the
// participating rings.
struct EntryCriteria {
    bool onlySport = false;         // Kun sportsduer
    bool noSport = false;           // Ekskl_sportsduer
    bool onlyDm = false;            // Kun_DM_Duer
    Variant markings = Variant::null();  // Foreningsmarkering
    Variant marking = Variant::null();   // Foreningsmarkering1
    QString yearClass;              // Kun årgang
    QString notYearClass;           // Ekskl_Årgang
    QString sex;                    // Køn
    Variant topProc = Variant::null();
    bool minimumSpeeds = false;     // not Medtag duer under min-mpm
    double minimumLong = 0;         // Hastighed_9192
    double minimumOther = 0;        // Hastighed_Andre
    QString ringList;               // "|r1|r2|", empty: every ring
};

// The entry fields the qualifying test reads.
struct DmEntry {
    Variant ring = Variant::null();
    Variant koen = Variant::null();
    Variant sportsdue = Variant::null();
    Variant forening = Variant::null();
    Variant mpm = Variant::null();
    Variant placering = Variant::null();
    Variant foreningIalt = Variant::null();
    Variant rSpil = Variant::null();
};

// Whether an entry of a race of the given kind is a qualifying bird.
bool dmQualifies(const DmEntry& e, RaceKind kind, const EntryCriteria& c);
// 1000 × placing / entries of the race: lower is better.
double birdScore(const DmEntry& e);

// The lofts' chosen races over Q_DM_basis (participants, loft classes and codes, by loft number
// and race) with its bound values, the conditions text and the per-row criteria.
struct DmSelection {
    QString sql;
    dao::Parameters parameters;
    QString betingelser;
    EntryCriteria criteria;
};
DmSelection dmSelection(dao::Database& db, const FieldRow& championship, std::int32_t key);

// A race of the national championship: the common race data and whether anybody is placed in it.
struct DmRace {
    ChampionshipRace race;
    bool placed = false;
};

// One row of the entry selection.
struct DmRow {
    QString loft;
    Variant kodenr;
    std::int32_t race = 0;
    DmEntry entry;
};

struct DmRules {
    std::optional<int> medtagDuer;      // N
    std::optional<int> antalFlyvninger;
    std::array<std::optional<int>, RaceKindCount> caps;
};
DmRules dmRules(const FieldRow& championship);

// A scored loft.
struct DmLoft {
    QString loft;
    Variant kodenr;
    double missing = 0;      // becomes Points
    double valueTotal = 0;
    long birdsTotal = 0;
    long flown = 0;          // AntFlyvninger
    long rest = 0;           // AntFlyvningerRest
    std::vector<Variant> cells; // per race column: the cell text, Null when the loft did not choose it
};

// Scores the selection's rows (by loft, race, placing) over the race list.
std::vector<DmLoft> scoreNationalChampionship(const std::vector<DmRow>& rows, const std::vector<DmRace>& races,
                                              const EntryCriteria& criteria, const DmRules& rules, bool decimals);

// Points2 of a loft: the mean bird score in the points format, Null without counted birds.
Variant dmMeanText(const DmLoft& loft, bool decimals);

// The national-championship standings (Type "DM"): every chosen race up to date first, then in
// one transaction the tables emptied and written; an error leaves them as they were.
StandingsOutcome beregnDM(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                          const RaceCalculator& calculateRace = defaultRaceCalculator());

} // namespace pv::calc
