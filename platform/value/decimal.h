#pragma once

#include <cstdint>
#include <string>

namespace pv::detail {

// A number as decimal digits, the way the runtime turned a Double into text (15 significant
// digits) before it rounded for display. Value = 0.d1d2d3... x 10^point, i.e. `point` digits
// stand before the decimal point (it may be negative or beyond the digits).
struct Decimal {
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty means zero
    int point = 0;

    static Decimal fromDouble(double v, int significant = 15);
    static Decimal fromInt(std::int64_t v);
    static Decimal fromCurrencyUnits(std::int64_t units);

    bool isZero() const { return digits.empty(); }
    // Rounds to `decimals` digits after the point (negative: before it). Halves go away from
    // zero, or to the even neighbour when `halfEven` is set.
    void round(int decimals, bool halfEven = false);
    void scale(int powerOfTen) { if (!digits.empty()) point += powerOfTen; }

    // Digit at place p (0 = units, 1 = tens, -1 = tenths).
    char digitAt(int p) const
    {
        const int i = point - 1 - p;
        return (i >= 0 && i < int(digits.size())) ? digits[std::size_t(i)] : '0';
    }
    int integerDigits() const { return digits.empty() ? 0 : (point > 0 ? point : 0); }
    int fractionDigits() const { int f = int(digits.size()) - point; return f > 0 ? f : 0; }
    double toDouble() const;
};

} // namespace pv::detail
