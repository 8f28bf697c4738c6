#pragma once

#include "platform/system/clock.h"
#include "platform/system/program.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace pv::test {

// Fixes the program's clock at `now` for the life of the object; waits then advance it instead of
// sleeping. The real clock comes back afterwards.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now) { Clock::setFixed(now); }
    ~FixedClock() { Clock::reset(); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// Thrown by the program-end handler that ProgramEndTrap installs.
struct ProgramEnded {
    int exitCode;
};

// Turns the program's end into a ProgramEnded exception for the life of the object, so a test can
// see that (and with which code) the program would have ended.
class ProgramEndTrap {
public:
    ProgramEndTrap() { Program::setEndHandler([](int code) { throw ProgramEnded{code}; }); }
    ~ProgramEndTrap() { Program::setEndHandler({}); }
    ProgramEndTrap(const ProgramEndTrap&) = delete;
    ProgramEndTrap& operator=(const ProgramEndTrap&) = delete;

    // Runs `action`; the exit code when it ended the program, nothing when it returned.
    static std::optional<int> endCodeOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const ProgramEnded& e) {
            return e.exitCode;
        }
        return std::nullopt;
    }
};

} // namespace pv::test
