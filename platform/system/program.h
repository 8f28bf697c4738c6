#pragma once

#include <QString>

#include <functional>

namespace pv {

// Raised by Program::end without a handler: the program's main catches it, leaves the event loop and
// destroys its windows while the application still exists, then returns the code.
struct ProgramExit {
    int exitCode;
};

// Where the program lives and how it ends. The program folder (AppPath) holds data.mdb, the
// templates and the settings files; tests point it at a temporary folder.
class Program {
public:
    static QString appPath();
    static void setAppPath(const QString& path);

    // Ends the program ("End") by raising ProgramExit; a handler (tests) may raise its own instead.
    [[noreturn]] static void end(int exitCode = 0);
    using EndHandler = std::function<void(int exitCode)>;
    // The handler must not return normally (it throws in tests); when it does, ProgramExit is raised.
    static void setEndHandler(EndHandler handler);
};

} // namespace pv
