#pragma once

#include "platform/system/clock.h"
#include "platform/system/program.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace pv::test {

// The test hooks of the program's clock: a fixed "now" that only moves when advanced (or on
// Clock::sleepMs); reset() gives the system's clock back.
class TestClock {
public:
    static void setFixed(const QDateTime& now)
    {
        fixed().at = now;
        Clock::source() = &fixed();
    }
    static void advanceMs(std::int64_t ms) { fixed().advance(ms); }
    static void reset()
    {
        Clock::source() = nullptr;
        fixed() = Fixed{};
    }
    static bool isFixed() { return Clock::source() != nullptr; }

private:
    struct Fixed : Clock::Source {
        QDateTime at;
        std::int64_t elapsed = 0;
        std::int64_t ticks() override { return elapsed; }
        QDateTime now() override { return at; }
        void sleepMs(int ms) override { advance(ms); }
        void advance(std::int64_t ms)
        {
            elapsed += ms;
            at = at.addMSecs(ms);
        }
    };
    static Fixed& fixed()
    {
        static Fixed clock;
        return clock;
    }
};

// Fixes the program's clock at `now` for the life of the object; waits then advance it instead of
// sleeping. The real clock comes back afterwards.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now) { TestClock::setFixed(now); }
    ~FixedClock() { TestClock::reset(); }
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
