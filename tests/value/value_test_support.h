#pragma once

#include "platform/system/clock.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "platform/value/region.h"
#include "platform/value/variant.h"
#include "tests/support/raised.h"
#include "tests/support/system_fakes.h"

#include <gtest/gtest.h>

namespace pv::test {

// Every value test starts in Denmark with the real clock; tests that need a day set it.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override { setCurrentRegion(u"DK"); }
    void TearDown() override
    {
        setCurrentRegion(u"DK");
        pv::test::TestClock::reset();
    }
};

inline Variant dateOf(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return dateVariant(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

} // namespace pv::test
