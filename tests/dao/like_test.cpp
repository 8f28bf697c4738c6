/*
 * Checks jet::like called directly: case is ignored, also past ASCII, * matches any run, even an
 * empty one, ? one character, # a digit, and brackets a set, which ! negates.
 */
#include "platform/dao/jet_functions.h"
#include "platform/value/errors.h"

#include <gtest/gtest.h>

namespace pv::dao {
namespace {

TEST(JetLike, PatternsOutsideAStatement)
{
    const struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"Nordlys", "nOR*", true},     {"Nordlys", "Syd*", false},  {"Ærø", "æR?", true},
        {"Slag 7", "Slag #", true},    {"Slag x", "Slag #", false}, {"B2", "[A-C]#", true},
        {"D2", "[!A-C]#", true},       {"A*B", "A[*]B", true},      {"AxB", "A[*]B", false},
        {"Slag", "Slag*", true},       {"", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::like(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match) << c.value << " " << c.pattern;
    // A bracket left open is an error, not merely a pattern that fails to match.
    EXPECT_THROW(jet::like("A", "[A"), RuntimeError);
}

} // namespace
} // namespace pv::dao
