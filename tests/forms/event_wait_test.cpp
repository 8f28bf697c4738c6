#include "tests/support/desktop_keys.h"
#include "tests/support/event_wait.h"
#include "tests/support/window_testing.h"

#include <QElapsedTimer>
#include <QListWidget>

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

// A double-click through the X server is waited for until its second click is handled: each
// release counts once, though the application sees it again at each widget it is passed to.
TEST(EventWait, ADoubleClickOnTheDesktopIsWaitedForToItsEnd)
{
    QListWidget list;
    list.addItems({QStringLiteral("17 - 88"), QStringLiteral("18 - 95")});
    list.resize(200, 120);
    ASSERT_TRUE(showActive(&list));
    int doubled = 0;
    QObject::connect(&list, &QListWidget::itemDoubleClicked, &list, [&doubled] { ++doubled; });
    const QPoint at = list.visualItemRect(list.item(0)).center();
    {
        detail::ReleasesAt releases(list.viewport()->mapToGlobal(at));
        ASSERT_TRUE(clickOnDesktopAndWait(list.viewport(), at));
        EXPECT_EQ(releases.count, 1) << "one release, counted once";
    }
    ASSERT_TRUE(doubleClickOnDesktopAndWait(list.viewport(), at));
    EXPECT_EQ(doubled, 1);
    ASSERT_TRUE(doubleClickOnDesktopAndWait(list.viewport(), at, 4));
    EXPECT_EQ(doubled, 3) << "two double-clicks in a row";
}

} // namespace
} // namespace pv::test
