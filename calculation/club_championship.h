#pragma once

// The standings of a club championship: the selection of entries with its conditions text, the
// scoring of each loft over its best races, and the routine that writes and ranks them.

#include "calculation/standings_common.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace pv::calc {

// The loft championship types; any other type text scores as Point.
enum class ClubType { Point, Mpm, HB, NoPlacPoint, NoKmTillaeg };
ClubType clubType(const Variant& type);

// The selection's SQL with its values bound in the order of its placeholders, and the
// conditions text (empty: no conditions).
struct Mesterskabsudvalg {
    QString sql;
    dao::Parameters parameters;
    QString betingelser;
};

// Builds the selection of a championship row. kmFaktor is the distance-factor expression
// ("NO Km-tillæg" only).
Mesterskabsudvalg BygMesterskabsudvalg(dao::Database& db, const FieldRow& championship, std::int32_t key,
                                       const QString& kmFaktor);

// One row of the selection: an entry of a loft in a race.
struct SelectionRow {
    QString loft;          // SlagRef
    Variant kodenr;
    std::int32_t race = 0; // KapflyvningREF
    double point = 0;      // the type's points column (not HB)
    double mpm = 0;        // Meter / min
    Variant placering;     // HB
    Variant foreningIalt;  // HB
};

// The rules of the scoring, from the championship row.
struct ScoringRules {
    ClubType type = ClubType::Point;
    std::optional<int> medtagDuer;                    // entries counted per race; none: all
    std::optional<int> antalFlyvninger;               // races counted per loft; none: all
    std::array<std::optional<int>, RaceKindCount> caps; // per kind; kind None is never capped
};
ScoringRules scoringRules(const FieldRow& championship);

// A scored loft.
struct LoftStanding {
    QString loft;
    Variant kodenr;
    double total = 0;   // becomes Points
    double total2 = 0;  // becomes Points2 (HB: the sum of placing fractions)
    // Per race-list position: the race's own points when it counted for the loft.
    std::vector<std::optional<double>> counted;
};

// Scores the selection's rows (ordered by loft, race, best entry first) over the race list, in
// the order the lofts are met.
std::vector<LoftStanding> scoreClubChampionship(const std::vector<SelectionRow>& rows,
                                                const std::vector<ChampionshipRace>& races,
                                                const ScoringRules& rules);

// The stored Points and Points2 of a scored loft: HB counts entries ("#,##0") and the mean
// placing fraction in thousandths ("#,##0.000", Null when nothing counted); every other type
// its totals with two decimals or none.
struct StandingTexts {
    QString points;
    Variant points2;
    double second = 0; // the unrounded value of Points2 (Null as 0)
};
StandingTexts standingTexts(const LoftStanding& loft, ClubType type, bool decimals);
// A counted race's points in the per-race pages.
QString racePointsText(double points, ClubType type, bool decimals);

// The standings of a club championship: brings every race up to date, then in one transaction
// empties and writes Mesterskabsresultat (with perRace also the per-race pages) and ranks it.
// An error or a failed race leaves the tables as they were.
StandingsOutcome beregnMesterskab(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                                  const RaceCalculator& calculateRace = defaultRaceCalculator());

bool BeregnMesterskab(dao::Database& db, const Variant& key, bool perRace, bool decimals, QString* error = nullptr);

// The ranking of the standings rows written: by the stored Points, then the stored Points2, both
// read in the region's number form; equal texts by the unrounded values, then the loft number,
// then the loft name. Sets Placering 1, 2, ... and Type.
struct RankingKey {
    double total = 0;   // unrounded Points
    double second = 0;  // unrounded Points2 (Null as 0)
    int loftNumber = 0; // 0 when the loft name decides
    QString loftName;
};
struct RankingOrder {
    bool pointsDescending = true; // club standings: the most points first
    bool nullSecondLast = false;  // national championship: at equal Points, rows without Points2 last
};
void rankStandings(dao::Database& db, const QHash<QString, RankingKey>& bySlagText, const QString& typeText,
                   RankingOrder order = {});

} // namespace pv::calc
