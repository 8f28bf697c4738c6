#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pv::test {

// Tells each failure again, short, at the end of the run: a long run's log is often read from its
// end only, and gtest's own end names the failed tests without saying why.
class FailuresAtTheEnd : public ::testing::EmptyTestEventListener {
public:
    // Named as it starts: the running test cannot be asked for while a result is told.
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        running_ = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { running_ = "(outside a test)"; }

    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        std::string line = running_ + " at ";
        line += result.file_name() ? result.file_name() : "?";
        line += ":" + std::to_string(result.line_number()) + ": ";
        std::string why = result.summary();
        if (why.size() > 600)
            why = why.substr(0, 600) + " ...";
        failures_.push_back(line + why);
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        if (failures_.empty())
            return;
        std::printf("\nWhy the failed tests failed:\n");
        for (const std::string& failure : failures_)
            std::printf("- %s\n", failure.c_str());
        std::fflush(stdout);
    }

private:
    std::string running_ = "(outside a test)";
    std::vector<std::string> failures_;
};


// Every test program's main puts it in place after gtest's start.
inline void tellFailuresAtTheEnd()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresAtTheEnd);
}

} // namespace pv::test
