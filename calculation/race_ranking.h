#pragma once

#include "calculation/prizes.h"
#include "platform/value/variant.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pv::calc {

// What the ranking reads of one entry, with its speed as stored after the flying-time pass.
struct RankEntry {
    Variant slagRef;    // loft name
    // Read only where the entry's speed ties with another's. Null for an entry without a ring,
    // and for every entry where the caller gives the ranking a RingOf instead.
    Variant ringNummer;
    Variant speed;      // Meter / min; ranked when above 0
    bool sportPigeon = false; // placed in SportPlac: isSportPigeon of its Sportsdue
};

// An entry's ring by its index, asked by the ranking only for entries whose speed it finds
// shared: a caller that holds its rings otherwise makes a value only of those.
using RingOf = std::function<Variant(std::size_t)>;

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
// given order. The rings come from `ringOf` where given, else from the entries.
std::vector<std::size_t> rankingOrder(const std::vector<RankEntry>& entries, const RingOf& ringOf = {});

// Placings, loft and sport placings, points, prizes, numbering within the loft and step points
// of a race. ialt is the number of entries of the race (ranked or not). The prizes are handed
// out in ranking order from the allocator; `ringOf` as for rankingOrder.
std::vector<RankResult> rankRace(const std::vector<RankEntry>& entries, std::int32_t ialt, const PointRules& rules,
    PrizeAllocator& prizes, const RingOf& ringOf = {});

} // namespace pv::calc
