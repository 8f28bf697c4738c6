#include "platform/system/clock.h"
#include "platform/system/program.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pv {
namespace {

struct ClockGuard {
    ~ClockGuard() { Clock::reset(); }
};

TEST(Clock, FixedClockMovesOnlyWhenAdvancedOrSlept)
{
    ClockGuard guard;
    Clock::setFixed(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    const auto t0 = Clock::ticks();
    EXPECT_EQ(Clock::ticks(), t0);
    Clock::sleepMs(5000);
    EXPECT_EQ(Clock::ticks() - t0, 5000);
    // Crossing midnight and the year end moves the date too.
    EXPECT_EQ(Clock::today(), QDate(2027, 1, 1));
}

TEST(Clock, RealTicksAreMonotonic)
{
    const auto a = Clock::ticks();
    Clock::sleepMs(2);
    EXPECT_GE(Clock::ticks(), a + 1);
    EXPECT_FALSE(Clock::isFixed());
}

TEST(Program, EndGoesThroughTheInstalledHandler)
{
    struct Ended {
        int code;
    };
    Program::setEndHandler([](int code) { throw Ended{code}; });
    try {
        Program::end(3);
        FAIL() << "end returned";
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 3);
    }
    Program::setEndHandler({});
}

} // namespace
} // namespace pv
