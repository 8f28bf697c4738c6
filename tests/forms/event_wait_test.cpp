#include "tests/support/event_wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// Once a wait of a test has failed, the test's later waits take nothing: a fault fails the test
// after one limit, not after one limit per wait. What is there already is still seen.
TEST(EventWait, AfterAFailedWaitTheTestsLaterWaitsTakeNothing)
{
    EXPECT_EQ(eventWaitMs(), kEventWaitMs);
    EXPECT_TRUE(waitForEvent([] { return true; }));
    (void)noteWait(false); // as a wait that ran out its limit leaves it
    EXPECT_EQ(eventWaitMs(), 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(waitForEvent([] { return false; }));
    EXPECT_LT(clock.elapsed(), kEventWaitMs / 2);
    EXPECT_TRUE(waitForEvent([] { return true; }));
}

// The next test waits its whole limit again.
TEST(EventWait, TheNextTestWaitsAsLongAsEver)
{
    EXPECT_EQ(eventWaitMs(), kEventWaitMs);
}

} // namespace
} // namespace pv::test
