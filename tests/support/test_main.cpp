#ifdef PEL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
constexpr bool kWindows = true;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
constexpr bool kWindows = false;
#endif
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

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

} // namespace

// Every test executable runs with the application its code needs, a test with windows on a desktop
// (tests/support/test_platform.h): windows and fonts behave as in the program.
int main(int argc, char** argv)
{
#if defined(__SANITIZE_ADDRESS__)
    // Without the sanitizers' options a report ends the process with the status the program ends
    // with on a failed start, 1, and a leak on that path passes its test.
    if (!qEnvironmentVariable("ASAN_OPTIONS").contains(QLatin1String("exitcode="))) {
        std::fprintf(stderr, "A sanitizer build's tests run with the options of tools/sanitizer.env: run them with "
                             "ctest, or source tools/sanitizer_env.sh first.\n");
        return 2;
    }
#endif
    if (!pv::test::chooseTestPlatform(kWindows))
        return 2;
    TestApplication app(argc, argv);
    if (!pv::test::runsOnItsPlatform(kWindows))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailuresAtTheEnd);
    return RUN_ALL_TESTS();
}
