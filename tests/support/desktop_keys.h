#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace pv::test {

// Presses a key (an X key name: "Return", "Escape") through the X server, into the window that has
// the keyboard, as a person's key comes. Unlike a key made inside the program, it tells the window
// manager and the program of the person's latest action, which decides where the activation may go
// once the window it closes is gone. False when the key could not be sent.
[[nodiscard]] inline bool pressOnDesktop(const QString& key)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

} // namespace pv::test
