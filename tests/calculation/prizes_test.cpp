/*
 * Feeds lofts to a PrizeAllocator one bird at a time, best bird first, and checks the sum and the
 * number of prizes each call returns. A call uses up what it hands out, so every result depends on
 * the calls before it and each case builds an allocator of its own. The cases cover cash lines,
 * loft prizes, and lines with an odd number or value.
 */
#include "calculation/prizes.h"

#include <gtest/gtest.h>

namespace pv::calc {
namespace {

// Keeps the order of the lofts given: result i belongs to bird i, whose prize depends on birds 0
// to i - 1.
std::vector<std::pair<double, int>> handOut(PrizeAllocator& prizes, const std::vector<const char*>& lofts)
{
    std::vector<std::pair<double, int>> got;
    for (const char* loft : lofts) {
        const Prize p = prizes.allocate(loft);
        got.emplace_back(p.praemie, p.antPraemier);
    }
    return got;
}

using Got = std::vector<std::pair<double, int>>;
const std::vector<PrizeLine> kCash = {{1, 50, false}, {2, 100, false}}; // given out of value order

TEST(PrizeAllocation, CashLinesGoLargestFirstUntilUsedUp)
{
    PrizeAllocator prizes(kCash, {}, false, false);
    EXPECT_EQ(handOut(prizes, {"A", "A", "B", "C", "D"}), (Got{{100, 1}, {100, 1}, {50, 1}, {0, 0}, {0, 0}}));
}

TEST(PrizeAllocation, OneCashPrizePerLoftSkipsLaterBirdsOfTheLoft)
{
    PrizeAllocator prizes(kCash, {}, true, false);
    // A's second bird gets nothing and uses up nothing, so B still finds the other 100.
    EXPECT_EQ(handOut(prizes, {"A", "A", "B", "C"}), (Got{{100, 1}, {0, 0}, {100, 1}, {50, 1}}));
}

TEST(PrizeAllocation, LoftNamesAreComparedExactly)
{
    PrizeAllocator prizes(kCash, {}, true, false);
    EXPECT_EQ(handOut(prizes, {"Anna", "anna"}), (Got{{100, 1}, {100, 1}}));
}

TEST(PrizeAllocation, LineNotPaidOutStillCountsAgainstItsNumber)
{
    PrizeAllocator prizes({{1, 100, true}, {1, 50, false}}, {}, false, false);
    // A's turn uses up the 100 that is not paid out, which moves B on to the 50.
    EXPECT_EQ(handOut(prizes, {"A", "B", "C"}), (Got{{0, 0}, {50, 1}, {0, 0}}));
}

TEST(PrizeAllocation, LoftPrizeGoesToEachLoftsFirstBirdWhileLinesLast)
{
    PrizeAllocator prizes(kCash, {{1, 200, false}}, false, true);
    // A's first bird gets 100 + 200 as two prizes. B is a new loft too, but the single loft prize
    // is gone.
    EXPECT_EQ(handOut(prizes, {"A", "A", "B"}), (Got{{300, 2}, {100, 1}, {50, 1}}));
}

TEST(PrizeAllocation, LoftPrizesOnlyWhenTheRacePaysThem)
{
    PrizeAllocator prizes(kCash, {{1, 200, false}}, false, false);
    EXPECT_EQ(handOut(prizes, {"A", "B"}), (Got{{100, 1}, {100, 1}}));
}

TEST(PrizeAllocation, LineWithoutAPositiveNumberServesEveryLaterBird)
{
    for (const Variant& antal : {Variant(0), Variant(-1), Variant::null()}) {
        PrizeAllocator prizes({{1, 100, false}, {antal, 20, false}}, {}, false, false);
        EXPECT_EQ(handOut(prizes, {"A", "B", "C", "D"}), (Got{{100, 1}, {20, 1}, {20, 1}, {20, 1}}))
            << antal.debugString().toStdString();
    }
}

TEST(PrizeAllocation, LinesWithoutValueTakeNoPart)
{
    PrizeAllocator prizes({{1, 0, false}, {1, -5, false}, {1, 30, false}}, {}, false, false);
    EXPECT_EQ(handOut(prizes, {"A", "B"}), (Got{{30, 1}, {0, 0}}));
}

} // namespace
} // namespace pv::calc
