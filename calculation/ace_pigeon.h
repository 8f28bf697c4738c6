#pragma once

// The ace-pigeon standings: every ring over its best flights, within the championship's counts
// per race kind; the best rings of each loft, ranked.

#include "calculation/standings_common.h"

#include <QString>

#include <array>
#include <vector>

namespace pv::calc {

// The six ace types, compared without regard to case; any other text is the coefficient type.
enum class AceType { Koefficient, Kilometer, DuePoint, DueMpm, NoDuePoint, NoKmTillaeg };
AceType aceType(const Variant& type);
// Whether the type sums points, highest first (all but the coefficient, lowest first).
inline bool summing(AceType t) { return t != AceType::Koefficient; }
// "#,##0.000" for the coefficient; else two decimals or none.
QString acePointsFormat(AceType t, bool decimals);
// The Type the ranking writes: "Point", "MPM", "Km+Point" or "Koef.".
QString aceCaption(AceType t);

// Flights that count per race kind (slot 0: of kind none, -1 for no limit).
using FlightSlots = std::array<int, RaceKindCount>;
FlightSlots flightSlots(const FieldRow& championship);
// A race's kind for the ace standings: a kind whose count field is Null is kind none.
RaceKind aceRaceKind(RaceKind kind, const FieldRow& championship);

// The entry selection with its bound values and the conditions text.
struct AceSelection {
    QString sql;
    dao::Parameters parameters;
    QString betingelser;
};
AceSelection aceSelection(dao::Database& db, const FieldRow& championship, std::int32_t key, AceType type,
                          const QString& kmFaktor);

// One flight of the selection.
struct AceRow {
    QString ring;
    Variant koen;
    Variant kodenr;
    QString loft;          // SlagRef
    std::int32_t race = 0;
    double score = 0;      // by type
};

// A written ring.
struct AceRing {
    QString ring;
    QString label;         // ring, Køn, loft text
    Variant kodenr;
    double total = 0;
    std::vector<std::optional<double>> scores; // per race-list position, the counted flight's score
};

// The pass over the selection's rows (by ring, best flight first): the rings written, in order.
std::vector<AceRing> scoreAcePigeons(const std::vector<AceRow>& rows, const std::vector<ChampionshipRace>& races,
                                     const FlightSlots& limits, AceType type);

// The rings each loft keeps: `medtagDuer` best by the stored points (Null keeps all, 0 none).
std::vector<AceRing> cutPerLoft(const std::vector<AceRing>& rings, const std::optional<int>& medtagDuer, AceType type,
                                bool decimals);

// The ace-pigeon standings. A key without a championship row gives "Fejl ved læsning af
// mesterskabsrecord."; the races come first, then the tables in one transaction.
StandingsOutcome beregnEsdue(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                             const RaceCalculator& calculateRace = defaultRaceCalculator());

} // namespace pv::calc
