#pragma once

#include <QString>

#include <functional>

namespace pv {

// Where the program lives and how it ends. The program folder (AppPath) holds data.mdb, the
// templates and the settings files; tests point it at a temporary folder.
class Program {
public:
    static QString appPath();
    static void setAppPath(const QString& path);

    // Ends the program ("End"). Tests install a handler that records the call instead.
    [[noreturn]] static void end(int exitCode = 0);
    using EndHandler = std::function<void(int exitCode)>;
    // The handler must not return normally (it throws in tests); when it does, the process exits.
    static void setEndHandler(EndHandler handler);
};

} // namespace pv
