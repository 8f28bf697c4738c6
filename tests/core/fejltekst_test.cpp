/*
 * Checks that text assigned through one FejlTekst() call is read by the next.
 */
#include "core/fejltekst.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(FejlTekst, IsOneSharedText)
{
    FejlTekst() = QStringLiteral("Fejl");
    EXPECT_EQ(FejlTekst(), QStringLiteral("Fejl"));
    // The text outlives this test, so it is emptied again.
    FejlTekst().clear();
}

} // namespace
} // namespace pv
