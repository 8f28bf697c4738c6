#pragma once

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
