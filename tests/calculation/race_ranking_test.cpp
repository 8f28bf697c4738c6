/*
 * Checks the ranking of a race on entries built in memory, without a database. rankingOrder
 * returns indexes into the entries, best bird first, while rankRace returns one result per entry
 * in the order the entries were given, so expected lists for the two read differently. The cases
 * cover ties and their rings, placings for race, loft and sport pigeons, numbering within a loft,
 * the ways of giving points, and prizes.
 */
#include "calculation/race_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::calc {
namespace {

// A null ring or sport pointer becomes a null Variant, so a test can leave either out.
RankEntry bird(const char* loft, const char* ring, Variant speed, const char* sport = nullptr)
{
    return RankEntry{loft, ring ? Variant(ring) : Variant::null(), speed, isSportPigeon(sport ? Variant(sport) : Variant::null())};
}

// Ranks with an allocator that has no lines, so prizes play no part. The race total is the number
// of entries, unranked ones included, and the default rules leave every setting empty.
std::vector<RankResult> rank(const std::vector<RankEntry>& entries, PointRules rules = {Variant::null(),
    Variant::null(), Variant::null(), false})
{
    PrizeAllocator none({}, {}, false, false);
    return rankRace(entries, static_cast<std::int32_t>(entries.size()), rules, none);
}

// Takes one value from each result as a double, so that whole numbers and points compare with the
// same kind of list.
template <typename F>
std::vector<double> field(const std::vector<RankResult>& r, F f)
{
    std::vector<double> out;
    for (const RankResult& x : r)
        out.push_back(f(x));
    return out;
}

using V = std::vector<double>;

TEST(RaceRanking, EqualSpeedsSharePlacingOrderedByRingSerial)
{
    // The two birds at 1150: the serial 0001 ranks before 0500 whatever the club part says.
    const auto r = rank({bird("A", "001-26-0500", 1150.0), bird("B", "100-26-0001", 1150.0),
        bird("C", "001-26-0009", 1100.0), bird("D", "001-26-0002", 1200.0)});
    // D is fastest; the two birds at 1150 share second place and C follows as 4, since the tie
    // uses up place 3.
    EXPECT_EQ(field(r, [](auto& x) { return x.placering; }), (V{2, 2, 4, 1}));
    EXPECT_EQ(rankingOrder({bird("A", "001-26-0500", 1150.0), bird("B", "100-26-0001", 1150.0)}),
        (std::vector<std::size_t>{1, 0}));
}

// Speeds apart only in the fourth decimal are no tie: the faster bird ranks first, though the
// slower holds the lower ring, and each keeps its own placing, in the club and in the loft.
TEST(RaceRanking, SpeedsApartOnlyInTheFourthDecimalAreNoTie)
{
    // If the speeds counted as equal, the second bird would go first by its lower ring and both
    // would be placed 1.
    const auto r = rank({bird("A", "001-26-0500", 1150.0004), bird("A", "001-26-0001", 1150.0001)});
    EXPECT_EQ(field(r, [](auto& x) { return x.placering; }), (V{1, 2}));
    EXPECT_EQ(field(r, [](auto& x) { return x.slagnr; }), (V{1, 2}));
}

TEST(RaceRanking, EachRunOfEqualSpeedsGoesByRingAndKeepsTheGivenOrderOfEqualRings)
{
    // Two runs of equal speeds with a bird between them: a missing ring first, then the serial,
    // then the whole ring; the same ring twice stays in the order given.
    const std::vector<RankEntry> birds = {bird("A", "001-26-0500", 1150.0), bird("B", "100-26-0001", 1200.0),
        bird("C", "002-26-0001", 1150.0), RankEntry{"D", Variant::null(), 1150.0, false},
        bird("E", "100-26-0001", 1200.0), bird("F", "001-26-0001", 1150.0), bird("G", "009-26-0009", 1175.0)};
    // At 1200, B and E have the same ring and keep their given order; then G at 1175. At 1150, D
    // has no ring, F and C share the serial 0001 and go by the whole ring, and A's 0500 is last.
    EXPECT_EQ(rankingOrder(birds), (std::vector<std::size_t>{1, 4, 6, 3, 5, 2, 0}));
}

TEST(RaceRanking, TiedBirdsGoByTheRingsTheRankingAsksForAndOnlyTheirsAreAsked)
{
    // The entries hold no ring: the ranking asks for the rings of the birds whose speeds it finds
    // equal, and of no others, and orders them as if the entries held them.
    const std::vector<RankEntry> birds = {bird("A", nullptr, 1150.0), bird("B", nullptr, 1200.0),
        bird("C", nullptr, 1150.0), bird("D", nullptr, 1175.0), bird("E", nullptr, 1150.0),
        bird("F", nullptr, Variant::integer(0)), bird("G", nullptr, Variant::integer(0))};
    const std::vector<const char*> rings = {"001-26-0500", "100-26-0001", "002-26-0001", "009-26-0009",
        "001-26-0001", "001-26-0002", "001-26-0003"};
    std::vector<std::size_t> asked;
    const auto order = rankingOrder(birds, [&](std::size_t i) {
        asked.push_back(i);
        return Variant(rings.at(i));
    });
    // E and C share the serial 0001 and go by 001 before 002, then A. F and G have speed 0 and are
    // left out of the order.
    EXPECT_EQ(order, (std::vector<std::size_t>{1, 3, 4, 2, 0}));
    // Sorted because the order of asking is free. A ring asked for twice would still show, as an
    // extra element.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 2, 4}));
}

TEST(RaceRanking, UnrankedBirdsGetZerosButCountInTheirLoft)
{
    // A speed of 0 and a null speed both leave a bird unranked. It still counts among the loft's
    // four, but uses up no number: the last bird is 2, not 4.
    const auto r = rank({bird("A", "001-26-0001", 1000.0), bird("A", "001-26-0002", Variant::integer(0)),
        bird("A", "001-26-0003", Variant::null()), bird("A", "001-26-0004", 900.0)});
    EXPECT_EQ(field(r, [](auto& x) { return x.placering; }), (V{1, 0, 0, 2}));
    EXPECT_EQ(field(r, [](auto& x) { return x.slagIalt; }), (V{4, 4, 4, 4}));
    EXPECT_EQ(field(r, [](auto& x) { return x.slagnr2; }), (V{1, 0, 0, 2}));
    EXPECT_EQ(field(r, [](auto& x) { return x.point; }), (V{1000, 0, 0, 900}));
}

TEST(RaceRanking, SportPlacingCountsOnlyExactX)
{
    const auto r = rank({bird("A", "001-26-0001", 1200.0, "X"), bird("A", "001-26-0002", 1180.0),
        bird("B", "001-26-0003", 1150.0, "X"), bird("C", "001-26-0004", 1150.0, "X"),
        bird("C", "001-26-0005", 1100.0, "X"), bird("D", "001-26-0006", 1050.0, "S"),
        bird("D", "001-26-0007", 1000.0, "x")});
    // Sport pigeons are placed among themselves: A's second bird is no sport pigeon and takes no
    // place, the two at 1150 share 2, and the next is 4. "S" and a small "x" do not count.
    EXPECT_EQ(field(r, [](auto& x) { return x.sportPlac; }), (V{1, 0, 2, 2, 4, 0, 0}));
}

TEST(RaceRanking, LoftPlacingFollowsEachLoftsBestBird)
{
    const auto r = rank({bird("A", "001-26-0001", 1200.0), bird("B", "001-26-0002", 1150.0),
        bird("A", "001-26-0003", 1100.0), bird("C", "001-26-0004", 1050.0)});
    // C's bird is fourth in the race but its loft is third, because A's second bird takes no loft
    // place of its own.
    EXPECT_EQ(field(r, [](auto& x) { return x.slagPlac; }), (V{1, 2, 1, 3}));
}

TEST(RaceRanking, NumberingWithinTheLoftSharesEqualSpeeds)
{
    const auto r = rank({bird("A", "001-26-0001", 1200.0), bird("A", "001-26-0002", 1100.0),
        bird("A", "001-26-0003", 1100.0), bird("A", "001-26-0004", 1000.0), bird("B", "001-26-0005", 1150.0)});
    // The two birds at 1100 share number 2 and the next is 4, while slagnr2 counts straight on. B
    // starts again from 1.
    EXPECT_EQ(field(r, [](auto& x) { return x.slagnr; }), (V{1, 2, 2, 4, 1}));
    EXPECT_EQ(field(r, [](auto& x) { return x.slagnr2; }), (V{1, 2, 3, 4, 1}));
    EXPECT_EQ(field(r, [](auto& x) { return x.slagIalt; }), (V{4, 4, 4, 4, 1}));
}

TEST(RaceRanking, PointsBySpeedOrByPlacing)
{
    const std::vector<RankEntry> birds = {bird("A", "001-26-0001", 1200.0), bird("B", "001-26-0002", 600.0),
        bird("C", "001-26-0003", 600.0), bird("D", "001-26-0004", Variant::integer(0))};
    // By speed; an empty MestPoint counts as 1000.
    EXPECT_EQ(field(rank(birds), [](auto& x) { return x.point; }), (V{1000, 500, 500, 0}));
    // The maximum goes to the winner and the rest get their share of its speed: 400 * 600 / 1200 =
    // 200.
    EXPECT_EQ(field(rank(birds, {400, Variant::null(), Variant::null(), Variant::null()}),
                  [](auto& x) { return x.point; }),
        (V{400, 200, 200, 0}));
    // By placing over all 4 entries: 1000 - (P - 1) * 1000 / 4.
    EXPECT_EQ(field(rank(birds, {1000, Variant::null(), Variant::null(), true}), [](auto& x) { return x.point; }),
        (V{1000, 750, 750, 0}));
}

TEST(RaceRanking, StepPointsReplaceRacePointsForEachLoftsFirstBirds)
{
    // Ranking A1, A2, A3, B1, then eight more lofts' birds.
    std::vector<RankEntry> birds = {bird("A", "001-26-0001", 1300.0), bird("A", "001-26-0002", 1290.0),
        bird("A", "001-26-0003", 1280.0), bird("B", "001-26-0004", 1270.0)};
    // One bird each from eight lofts, at 1200 down to 1193, fills places 5 to 12, far enough for
    // the steps to run out.
    for (int i = 0; i < 8; ++i)
        birds.push_back(bird(QString("L%1").arg(i).toUtf8().constData(), "002-26-0001", 1200.0 - i));
    const auto r = rank(birds, {100, 2, 10, false});
    // From 100, each place takes off 10, and a loft's first two birds are paid. A's third bird
    // gets nothing but its place still counts, so B in fourth gets 70. Place 11 comes to 0, and
    // place 12 stays at 0 instead of falling to -10.
    EXPECT_EQ(field(r, [](auto& x) { return x.point; }), (V{100, 90, 0, 70, 60, 50, 40, 30, 20, 10, 0, 0}));
}

TEST(RaceRanking, StepPointsNeedBothRulesSetAndNonZero)
{
    const std::vector<RankEntry> birds = {bird("A", "001-26-0001", 1000.0), bird("A", "001-26-0002", 500.0)};
    // With the step missing, or the number per loft zero or missing, points go by speed again: 100
    // and 100 * 500 / 1000 = 50.
    for (const PointRules& rules : {PointRules{100, 1, Variant::null(), false}, PointRules{100, 0, 10, false},
             PointRules{100, Variant::null(), 10, false}})
        EXPECT_EQ(field(rank(birds, rules), [](auto& x) { return x.point; }), (V{100, 50}));
}

TEST(RaceRanking, PrizesAreHandedOutInRankingOrder)
{
    PrizeAllocator prizes({{1, 100, false}, {1, 50, false}}, {}, false, false);
    // The fastest bird is given last, so prizes handed out in the order of the entries would come
    // out swapped. The unranked bird in between gets none and uses up no line.
    const auto r = rankRace({bird("A", "001-26-0003", 900.0), bird("B", "001-26-0002", Variant::integer(0)),
                                bird("C", "001-26-0001", 1000.0)},
        3, {Variant::null(), Variant::null(), Variant::null(), false}, prizes);
    EXPECT_EQ(field(r, [](auto& x) { return x.praemie; }), (V{50, 0, 100}));
    EXPECT_EQ(field(r, [](auto& x) { return x.antPraemier; }), (V{1, 0, 1}));
}

} // namespace
} // namespace pv::calc
