#ifdef PEL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

#include <cstdio>

// Every test executable runs offscreen (set by CTest) with the application its code needs: windows
// and fonts behave as in the program.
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
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
