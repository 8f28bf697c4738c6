#pragma once

// The desktop, case by case:
// The desktop: a test with windows (one whose libraries reach Qt Widgets) runs on a desktop of its
// own, an X server (Xvfb) with a window manager (openbox) on Qt's X11 platform, as a person has
// one: CTest starts it through `tools/on_desktop.sh`, which picks a free display, waits for both
// and fails the test with the reason when either does not start (never falling back to offscreen).
// Its keys do not repeat (a loaded machine may hold `xdotool` between a key's press and its
// release longer than the repeat delay). A key or text typed through the X server
// (`pressOnDesktopAndWait`, `typeOnDesktop`) waits first until the X server gives the keys to a
// shown window of the program, as a person looks before typing; and a test run repeats each
// failure's reason at its end. Qt's offscreen platform has the Windows key scheme and gives the
// focus at once; the X11 platform has neither, and activation and focus come later, from the
// window manager. A window test program runs only on the X11 platform: started on any other, or
// without one named, it refuses at once with the reason (`tests/support/test_platform.h`, before
// and after its application is made); `tools/on_desktop.sh build/tests/test_forms` gives it its
// desktop. The test `on_desktop_check` (`tools/on_desktop_test.py`) holds both: the wrapper fails
// with status 3 and the reason when its X server or window manager cannot start (fakes first on
// `PATH`), and a window test program refuses the other platforms. Tests without windows, and the
// benchmarks, run offscreen.

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace pv::test {

// Chooses the platform a test program's application runs on, before it is made. A test with
// windows runs only on a desktop of its own, Qt's X11 platform under tools/on_desktop.sh (as CTest
// starts it): anywhere else (offscreen, no platform named) it refuses with the reason, at once,
// rather than pass or hang where keys, focus and activation are not a person's. A test without
// windows runs offscreen unless a platform is named.
inline bool chooseTestPlatform(bool windows)
{
    if (windows) {
        const QByteArray named = qgetenv("QT_QPA_PLATFORM");
        if (named != "xcb") {
            std::fprintf(stderr,
                         "This test drives windows: it runs only on a desktop of its own, on Qt's X11 platform "
                         "(tools/on_desktop.sh <test>, as ctest does), not on %s.\n",
                         named.isEmpty() ? "no platform named" : ("\"" + named + "\"").constData());
            return false;
        }
        return true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// Once the application is made: a test with windows got the X11 platform it was started for (a
// list of platforms could have let Qt fall back to another one).
inline bool runsOnItsPlatform(bool windows)
{
    if (!windows || QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    std::fprintf(stderr, "This test drives windows: it runs only on Qt's X11 platform, and its application got \"%s\".\n",
                 QGuiApplication::platformName().toLocal8Bit().constData());
    return false;
}

} // namespace pv::test
