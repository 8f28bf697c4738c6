#pragma once

#include "tests/support/waits.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pv::test {

// A test that waits for an event that never comes stops waiting at its first failed wait: the
// waits after it in the same test (a failed one leaves the program where every later wait fails
// too) take nothing, so a fault fails the test after one limit, not after one limit per wait.

// The running test when one of its waits failed.
inline const ::testing::TestInfo*& testWithFailedWait()
{
    static const ::testing::TestInfo* test = nullptr;
    return test;
}

// How long a wait of the running test may last: kEventWaitMs, or nothing once one of its waits
// has failed.
inline int eventWaitMs()
{
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    return running && running == testWithFailedWait() ? 0 : kEventWaitMs;
}

// Whether the running test's waits still wait: not once one of them failed. A check that needs a
// wait then says it was not checked, rather than naming a fault it did not wait to see.
inline bool waitsLeft()
{
    return eventWaitMs() > 0;
}

// Notes how a wait of the running test ended and returns it.
inline bool noteWait(bool arrived)
{
    if (!arrived)
        testWithFailedWait() = ::testing::UnitTest::GetInstance()->current_test_info();
    return arrived;
}

// Waits until `ready` holds, letting the events run, as long as eventWaitMs().
template <typename Ready>
[[nodiscard]] bool waitForEvent(Ready ready)
{
    return noteWait(QTest::qWaitFor(ready, eventWaitMs()));
}

} // namespace pv::test
