#pragma once

#include <QDate>
#include <QDateTime>

#include <cstdint>

namespace pv {

namespace test {
class TestClock;
}

// The one clock of the program: tick count and today's date. Tests put a fixed clock in its place
// (tests/support/system_fakes.h) so waits and date-dependent rules run without sleeping or
// depending on the day the suite runs.
class Clock {
public:
    // Milliseconds since an arbitrary start, 64-bit so it never wraps.
    static std::int64_t ticks();
    static QDateTime now();
    static QDate today();

    // Lets the waiting loops of the program (splash, imports) yield; a test clock advances time
    // here instead of sleeping.
    static void sleepMs(int ms);

    // Where the time comes from: the system, unless a test set another source.
    class Source {
    public:
        virtual ~Source() = default;
        virtual std::int64_t ticks() = 0;
        virtual QDateTime now() = 0;
        virtual void sleepMs(int ms) = 0;
    };

private:
    // The seam of the tests' clock: only test::TestClock sets a source; null is the system's.
    friend class test::TestClock;
    static Source*& source();
};

} // namespace pv
