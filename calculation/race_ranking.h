#pragma once

#include "calculation/prizes.h"
#include "platform/value/variant.h"

#include <cstdint>
#include <vector>

namespace pv::calc {

// What the ranking reads of one entry, with its speed as stored after the flying-time pass.
struct RankEntry {
    Variant slagRef;    // loft name
    Variant ringNummer;
    Variant speed;      // Meter / min; ranked when above 0
    bool sportPigeon = false; // placed in SportPlac: isSportPigeon of its Sportsdue
};

// Whether an entry's Sportsdue makes it a sport pigeon: the text "X"; "S" and others do not.
bool isSportPigeon(const Variant& sportsdue);

// The club's point rules for the race's colour code (Markering).
struct PointRules {
    Variant mestPoint;      // the winner's points; Null means 1000
    Variant sePointPrSlag;  // step points: birds per loft that score
    Variant sePointStep;    // step points: points lost per place
    Variant anvendPlacPoint; // points by placing instead of by speed; Null means no
};

// The placing fields of one entry; all 0 for a bird that is not ranked, except slagIalt.
struct RankResult {
    std::int32_t placering = 0;
    std::int32_t slagPlac = 0;
    std::int32_t sportPlac = 0;
    double point = 0;
    double praemie = 0;
    std::int32_t antPraemier = 0;
    std::int32_t slagnr = 0;
    std::int32_t slagnr2 = 0;
    std::int32_t slagIalt = 0;
};

// True when a bird with this speed is ranked (a number above 0).
bool isRanked(const Variant& speed);

// Indexes of the ranked entries in ranking order: speed descending, then the ring's last four
// characters, then the ring number (text in the club database's order); equal keys keep their
// given order.
std::vector<std::size_t> rankingOrder(const std::vector<RankEntry>& entries);

// Placings, loft and sport placings, points, prizes, numbering within the loft and step points
// of a race. ialt is the number of entries of the race (ranked or not). The prizes are handed
// out in ranking order from the allocator.
std::vector<RankResult> rankRace(
    const std::vector<RankEntry>& entries, std::int32_t ialt, const PointRules& rules, PrizeAllocator& prizes);

} // namespace pv::calc
