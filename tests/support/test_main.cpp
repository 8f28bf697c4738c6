#ifdef PEL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
constexpr bool kWindows = true;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
constexpr bool kWindows = false;
#endif
#include "tests/support/failures_at_the_end.h"
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

#include <cstdio>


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
    pv::test::tellFailuresAtTheEnd();
    return RUN_ALL_TESTS();
}
