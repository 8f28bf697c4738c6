#pragma once

// The olympiad's best-match search: of one pigeon's flights, exactly `placeringer` are chosen and
// each put into a sub-category it fits, within every sub-category's least and greatest count and
// the least total distance, for the best total (highest with "100 points", else lowest). Of
// equally good choices the one the exhaustive enumeration meets last wins.

#include "platform/value/variant.h"

#include <optional>
#include <vector>

namespace pv::calc {

struct OLDelkategori {
    std::optional<double> minAfst, maxAfst;
    int minAnt = 0;
    int maxAnt = 0;
    std::optional<double> antDuer, antSlag;
    double praemKoef = 100;
};

struct OLFlyvning {
    Variant aar, uge, kk, station, stationsnavn, antalSektion, slagSektion, nrSektion, afstand;
    // The answer: the sub-category in the best choice (1-based, 0 when not chosen) and the score.
    int bedsteDelkategori = 0;
    double bedsteResultat = 0;
};

struct OLSettings {
    int placeringer = 0;
    bool hundredPoints = false;            // Beregning "100 points"; else the placing coefficient
    std::optional<double> maxDeltDuer;
    std::optional<double> totAfstand;
};

// The fit table: fits[f][d] when flight f fits sub-category d (both 0-based).
using OLPasser = std::vector<std::vector<bool>>;

// Whether a flight fits a sub-category: every condition it gives holds; a Null column fails.
bool olFits(const OLFlyvning& f, const OLDelkategori& d);
OLPasser olFitTable(const std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs);
// The score of a flight that fits the sub-category; finite for every such flight.
double olScore(const OLFlyvning& f, const OLDelkategori& d, const OLSettings& s);

// The search: fills every flight's answer and returns the best total, 0 when no choice meets
// every rule. A Null Afstand counts as 0 km. Prunes what cannot beat the best found so far.
double FindBestMatch(std::vector<OLFlyvning>& flights, const std::vector<OLDelkategori>& subs, const OLPasser& fits,
                     const OLSettings& settings);

} // namespace pv::calc
