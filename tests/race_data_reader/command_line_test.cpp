/*
 * Runs portDigitFromCommandLine over a table of command lines and compares the port it gives, or
 * the lack of one.
 */
#include "race_data_reader/reader_program.h"

#include <gtest/gtest.h>

namespace pv::reader {
namespace {

TEST(CommandLine, LastCharacterIsThePortDigit)
{
    const struct {
        const char* line;
        // nullopt marks a refused line: "3a" ends in a letter, while "12" gives 2 and "0" falls
        // back to 1.
        std::optional<int> port;
    } cases[] = {
        {"", 1},
        {"   ", 1},
        {"1", 1},
        {" 3 ", 3},
        {"COM4", 4},
        {"0", 1},
        {"12", 2},
        {"COM 9", 9},
        {"COMX", std::nullopt},
        {"3a", std::nullopt},
        {"\t3", 3},  // only blanks are trimmed, and only the last character counts
        {"3\t", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(portDigitFromCommandLine(QString::fromLatin1(c.line)), c.port);
    }
}

} // namespace
} // namespace pv::reader
