#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace pv::test {

// Chooses the platform a test program's application runs on, before it is made. A test with
// windows runs where its runner put it: on a desktop of its own (tools/on_desktop.sh, as CTest
// starts it), or offscreen when asked for by name. Started with no platform named, it refuses
// with the reason, rather than pass offscreen where keys, focus and activation are not a
// person's. A test without windows runs offscreen.
inline bool chooseTestPlatform(bool windows)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    if (windows) {
        std::fprintf(stderr, "This test drives windows: run it on a desktop of its own "
                             "(tools/on_desktop.sh <test>, as ctest does) or name a platform in QT_QPA_PLATFORM.\n");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

} // namespace pv::test
