/*
 * Tests that a fixed clock stands still until it is slept on, that the real ticks advance, and
 * that the code given to Program::end comes back through the trap.
 */
#include "platform/system/clock.h"
#include "platform/system/program.h"
#include "tests/support/system_fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pv {
namespace {

TEST(Clock, FixedClockMovesOnlyWhenAdvancedOrSlept)
{
    test::FixedClock clock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    const auto t0 = Clock::ticks();
    EXPECT_EQ(Clock::ticks(), t0);
    // Five seconds take 23:59:59 to 00:00:04 of the next day.
    Clock::sleepMs(5000);
    EXPECT_EQ(Clock::ticks() - t0, 5000);
    // Crossing midnight and the year end moves the date too.
    EXPECT_EQ(Clock::today(), QDate(2027, 1, 1));
}

TEST(Clock, RealTicksAreMonotonic)
{
    const auto a = Clock::ticks();
    Clock::sleepMs(2);
    // Asks for one tick after a sleep of 2 ms, which leaves room for rounding.
    EXPECT_GE(Clock::ticks(), a + 1);
    EXPECT_FALSE(pv::test::TestClock::isFixed());
}

TEST(Program, EndGoesThroughTheInstalledHandler)
{
    test::ProgramEndTrap trap;
    EXPECT_EQ(test::ProgramEndTrap::endCodeOf([] { Program::end(3); }), 3);
    EXPECT_EQ(test::ProgramEndTrap::endCodeOf([] {}), std::nullopt);
}

} // namespace
} // namespace pv
