#pragma once

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <functional>

namespace pv {

// The one clock of the program: tick count and today's date. Tests set it so waits and
// date-dependent rules run without sleeping or depending on the day the suite runs.
class Clock {
public:
    // Milliseconds since an arbitrary start, 64-bit so it never wraps.
    static std::int64_t ticks();
    static QDateTime now();
    static QDate today();

    // Lets the waiting loops of the program (splash, imports) yield; a test clock advances time
    // here instead of sleeping.
    static void sleepMs(int ms);

    // Test hooks: a fixed "now" that only moves when advanced (or on sleepMs).
    static void setFixed(const QDateTime& now);
    static void advanceMs(std::int64_t ms);
    static void reset();
    static bool isFixed();
};

} // namespace pv
