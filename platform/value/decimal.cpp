/*
 * Turns doubles, integers and currency amounts into decimal digits, rounds the digits and reads
 * them back as a double. Rounding on digits leaves out binary residue: 1.005 arrives as 1005 and
 * rounds to 1.01 at two decimals. trim keeps the form the other methods count on, with no outer
 * zeros and no digits at all for zero.
 */
#include "platform/value/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pv::detail {

namespace {
// Dropping trailing zeros leaves the value alone, but each leading zero dropped moves the point:
// 0.05 x 10^1 becomes 0.5 x 10^0.
void trim(Decimal& d)
{
    std::size_t end = d.digits.find_last_not_of('0');
    if (end == std::string::npos) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    d.digits.resize(end + 1);
    std::size_t start = d.digits.find_first_not_of('0');
    if (start > 0) {
        d.digits.erase(0, start);
        d.point -= int(start);
    }
}
} // namespace

Decimal Decimal::fromDouble(double v, int significant)
{
    Decimal d;
    if (v == 0.0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                             significant - 1);
    std::string_view s(buf, std::size_t(res.ptr - buf));
    const std::size_t e = s.find('e');
    d.digits.reserve(std::size_t(significant));
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits.push_back(s[i]);
    int exp = 0;
    // from_chars takes no leading plus sign, so the plus of "e+03" is stepped over while a minus
    // is kept.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
    d.point = exp + 1;
    trim(d);
    return d;
}

Decimal Decimal::fromInt(std::int64_t v)
{
    Decimal d;
    d.negative = v < 0;
    // Negating as unsigned also holds for the lowest int64, whose positive has no int64 value.
    const std::uint64_t m = v < 0 ? 0 - std::uint64_t(v) : std::uint64_t(v);
    d.digits = std::to_string(m);
    d.point = int(d.digits.size());
    trim(d);
    return d;
}

Decimal Decimal::fromCurrencyUnits(std::int64_t units)
{
    Decimal d = fromInt(units);
    d.scale(-4);
    return d;
}

void Decimal::round(int decimals, bool halfEven)
{
    if (digits.empty())
        return;
    const int keep = point + decimals; // digits that stay
    if (keep >= int(digits.size()))
        return;
    // Too small to reach the last kept place: 0.004 at one decimal has keep -1 and becomes zero.
    if (keep < 0) {
        digits.clear();
        point = 0;
        return;
    }
    const char first = digits[std::size_t(keep)];
    bool up = first > '5' || (first == '5' && !halfEven);
    if (first == '5' && halfEven) {
        const bool more = digits.find_first_not_of('0', std::size_t(keep) + 1) != std::string::npos;
        const bool odd = keep > 0 && ((digits[std::size_t(keep) - 1] - '0') % 2 == 1);
        up = more || odd;
    }
    digits.resize(std::size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[std::size_t(i)] == '9') {
            digits[std::size_t(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[std::size_t(i)];
        } else {
            // The kept digits were nines: 9.96 at one decimal keeps 99, turns it into 00 and ends
            // as 10.
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    trim(*this);
}

double Decimal::toDouble() const
{
    if (digits.empty())
        return 0.0;
    std::string s = negative ? "-0." : "0.";
    s += digits;
    s += 'e';
    s += std::to_string(point);
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace pv::detail
