/*
 * Checks that Empty, Null, an empty text and zero stay distinct values, and how True and currency
 * units read as numbers.
 */
#include "platform/value/variant.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(Variant, EmptyNullTextAndZeroAreDistinct)
{
    const Variant empty, null = Variant::null(), text{QString()}, zero{0};
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.identical(null));
    EXPECT_FALSE(empty.identical(text));
    EXPECT_FALSE(null.identical(zero));
    // True is stored as -1, not 1.
    EXPECT_EQ(Variant(true).rawInt(), -1);
    EXPECT_DOUBLE_EQ(Variant::currencyUnits(12345).numberValue(), 1.2345);
}

} // namespace
} // namespace pv
