/*
 * Implements arithmetic, text joining, logical and comparison operators on variants, choosing the
 * sub-type of each result at run time. Addition, subtraction and multiplication go through one
 * routine that ranks both operands and calculates in the domain of the wider one, while
 * whole-number results then take the narrowest type that fits. The logical operators work bit by
 * bit on Longs, and the relational ones turn a single three-way comparison into a Boolean. Null
 * mostly passes through as the result, but concatenation, And/Or and the three-way comparison
 * treat it in their own ways. Nothing is kept between calls.
 */
#include "platform/value/operators.h"

#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "platform/value/text_functions.h"

#include <cmath>

namespace pv {

namespace {

// Order of precision of the numeric sub-types; the wider one decides the result.
int rankOf(VarType t)
{
    // The numbers matter beyond their order: callers test 7, 6 and 5 for Date, Currency and Double
    // arithmetic, and 2 or less for results that may stay Integer. Text ranks with Double because
    // it is converted to one before calculating.
    switch (t) {
    case VarType::Empty:
    case VarType::Byte: return 1;
    case VarType::Boolean:
    case VarType::Integer: return 2;
    case VarType::Long: return 3;
    case VarType::Double:
    case VarType::Text: return 5;
    case VarType::Currency: return 6;
    case VarType::Date: return 7;
    case VarType::Null: return 0;
    }
    return 0;
}

// A whole-number result in the narrowest type from `rank` upwards that holds it.
Variant integral(std::int64_t v, int rank)
{
    // Byte is tried only when both operands were that narrow, and a negative result skips it.
    // Bytes 200 + 100 give Integer 300, bytes 5 - 10 give Integer -5, and Integer 32767 + 1 gives
    // Long 32768.
    if (rank <= 1 && v >= 0 && v <= 255)
        return Variant::byte(std::uint8_t(v));
    if (rank <= 2 && v >= -32768 && v <= 32767)
        return Variant::integer(std::int16_t(v));
    if (v >= INT32_MIN && v <= INT32_MAX)
        return Variant::longValue(std::int32_t(v));
    // Beyond the Long range the result widens to Double instead of raising Overflow.
    return Variant(double(v));
}

std::int64_t currencyUnitsOf(const Variant& v)
{
    if (v.type() == VarType::Currency)
        return v.rawInt();
    return CCur(v.isText() ? Variant(CDbl(v)) : v).rawInt();
}

// Texts and Empty beside numbers become Doubles or 0 for arithmetic.
Variant numericOperand(const Variant& v)
{
    if (v.isText())
        return Variant(CDbl(v));
    return v;
}

enum class Op { Add, Subtract, Multiply };

Variant arithmetic(const Variant& a0, const Variant& b0, Op op)
{
    if (a0.isNull() || b0.isNull())
        return Variant::null();
    const Variant a = numericOperand(a0);
    const Variant b = numericOperand(b0);
    const int ra = rankOf(a.type()), rb = rankOf(b.type());
    const int rank = std::max(ra, rb);
    // Date outranks everything else: a date plus or minus a number stays a date, but the
    // difference of two dates is a plain number of days, and so is any product a plain Double.
    if (rank == 7) {
        const double x = a.numberValue(), y = b.numberValue();
        if (op == Op::Multiply)
            return Variant(x * y);
        if (op == Op::Subtract && a.isDate() && b.isDate())
            return Variant(x - y);
        return Variant::date(op == Op::Add ? x + y : x - y);
    }
    if (rank == 6) {
        const std::int64_t x = currencyUnitsOf(a), y = currencyUnitsOf(b);
        // Currency is held as whole ten-thousandths in 64 bits, so a product, and even a sum, can
        // exceed that range; 128 bits keep it exact until the range check below.
        __int128 r;
        if (op == Op::Multiply) {
            const __int128 p = __int128(x) * y;
            __int128 q = p / 10000, rem = p % 10000;
            // The product carries the scale twice, so one factor of 10000 is divided out, with
            // halves going to the even neighbour. 0.0005 * 0.5 is 5 * 5000 = 25000, so q = 2 with
            // remainder 5000 and stays 2; 0.0003 * 0.5 gives 15000, so q = 1 becomes 2. Negative
            // products have a negative remainder, hence the mirrored branch.
            if (rem > 5000 || (rem == 5000 && (q & 1)))
                ++q;
            else if (rem < -5000 || (rem == -5000 && (q & 1)))
                --q;
            r = q;
        } else {
            r = op == Op::Add ? __int128(x) + y : __int128(x) - y;
        }
        if (r > INT64_MAX || r < INT64_MIN)
            err::raise(err::Overflow);
        return Variant::currencyUnits(std::int64_t(r));
    }
    if (rank == 5) {
        const double x = a.numberValue(), y = b.numberValue();
        const double r = op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
        if (!std::isfinite(r))
            err::raise(err::Overflow);
        return Variant(r);
    }
    // Operands here are at most Long, so even the largest product, 2^62, fits in 64 bits. Two
    // Empty operands are given rank 2 so that the result is Integer 0 and not a Byte.
    const std::int64_t x = a.isEmpty() ? 0 : a.rawInt(), y = b.isEmpty() ? 0 : b.rawInt();
    const std::int64_t r = op == Op::Add ? x + y : op == Op::Subtract ? x - y : x * y;
    return integral(r, a.isEmpty() && b.isEmpty() ? 2 : rank);
}

bool isFalseLike(const Variant& v)
{
    return !v.isNull() && CLng(v) == 0;
}

bool isAllOnes(const Variant& v)
{
    return !v.isNull() && CLng(v) == -1;
}

// Callers must deal with Null first. Two Booleans give a Boolean; otherwise operands up to Integer
// give an Integer, and wider ones, texts included, give a Long.
template <typename F>
Variant bitwise(const Variant& a, const Variant& b, F f)
{
    if (a.isBoolean() && b.isBoolean())
        return Variant(f(std::int32_t(a.rawInt()), std::int32_t(b.rawInt())) != 0);
    const int rank = std::max(rankOf(a.type()), rankOf(b.type()));
    const std::int32_t r = f(CLng(a), CLng(b));
    return rank <= 2 ? integral(r, 2) : Variant::longValue(r);
}

} // namespace

Variant add(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Two texts are joined, and Empty beside a text counts as "". A text beside a number is added
    // instead: "5" + "3" gives "53", but "5" + 3 gives 8.
    if ((a.isText() && (b.isText() || b.isEmpty())) || (a.isEmpty() && b.isText()))
        return (a.isText() ? a.rawText() : QString()) + (b.isText() ? b.rawText() : QString());
    return arithmetic(a, b, Op::Add);
}

Variant subtract(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Subtract);
}

Variant multiply(const Variant& a, const Variant& b)
{
    return arithmetic(a, b, Op::Multiply);
}

Variant divide(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const double x = CDbl(a), y = CDbl(b);
    // Zero divided by zero raises Overflow; any other number divided by zero raises
    // DivisionByZero.
    if (y == 0.0)
        err::raise(x == 0.0 ? err::Overflow : err::DivisionByZero);
    const double r = x / y;
    if (!std::isfinite(r))
        err::raise(err::Overflow);
    return Variant(r);
}

namespace {
// \ and Mod: both operands rounded to Long; Integer when both were Integer or narrower.
template <typename F>
Variant wholeDivision(const Variant& a, const Variant& b, F f)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const std::int32_t x = CLng(a), y = CLng(b);
    // The test comes after rounding, so a divisor of 0.4 also counts as zero.
    if (y == 0)
        err::raise(err::DivisionByZero);
    const int rank = std::max(rankOf(a.type()), rankOf(b.type()));
    return integral(f(std::int64_t(x), std::int64_t(y)), rank <= 2 ? 2 : 3);
}
} // namespace

Variant intDivide(const Variant& a, const Variant& b)
{
    return wholeDivision(a, b, [](std::int64_t x, std::int64_t y) { return x / y; });
}

// The remainder takes the sign of the dividend: -7 Mod 2 is -1.
Variant mod(const Variant& a, const Variant& b)
{
    return wholeDivision(a, b, [](std::int64_t x, std::int64_t y) { return x % y; });
}

Variant power(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const double x = CDbl(a), y = CDbl(b);
    // Checked before the call because pow would return infinity, which would be reported as
    // Overflow.
    if (x == 0.0 && y < 0.0)
        err::raise(err::InvalidProcedureCall);
    const double r = std::pow(x, y);
    // A negative base with a fractional exponent, such as (-8) ^ 0.5, has no real result and
    // arrives here as NaN. This test must precede the finiteness test, which NaN fails too.
    if (std::isnan(r))
        err::raise(err::InvalidProcedureCall);
    if (!std::isfinite(r))
        err::raise(err::Overflow);
    return Variant(r);
}

Variant negate(const Variant& a)
{
    switch (a.type()) {
    case VarType::Null: return a;
    case VarType::Empty: return Variant::integer(0);
    case VarType::Text: return Variant(-CDbl(a));
    case VarType::Double: return Variant(-a.rawDouble());
    case VarType::Date: return Variant::date(-a.rawDouble());
    case VarType::Currency: return Variant::currencyUnits(-a.rawInt());
    // Negating the lowest Long, -2147483648, leaves the Long range and gives a Double; likewise
    // Integer -32768 becomes a Long below.
    case VarType::Long: return integral(-a.rawInt(), 3);
    default: return integral(-a.rawInt(), 2);
    }
}

Variant concat(const Variant& a, const Variant& b)
{
    // Only two Nulls give Null; a single one counts as an empty text.
    if (a.isNull() && b.isNull())
        return a;
    return (a.isNull() ? QString() : CStr(a)) + (b.isNull() ? QString() : CStr(b));
}

Variant logicalNot(const Variant& a)
{
    if (a.isNull())
        return a;
    if (a.isBoolean())
        return Variant(a.rawInt() == 0);
    const std::int32_t r = ~CLng(a);
    return rankOf(a.type()) <= 2 ? integral(r, 2) : Variant::longValue(r);
}

Variant logicalAnd(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull()) {
        const Variant& other = a.isNull() ? b : a;
        // Zero And anything is zero, so the unknown side does not matter; with any other value the
        // result stays Null.
        if (isFalseLike(other))
            return other.isBoolean() ? Variant(false) : integral(0, 2);
        return Variant::null();
    }
    return bitwise(a, b, [](std::int32_t x, std::int32_t y) { return x & y; });
}

Variant logicalOr(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull()) {
        const Variant& other = a.isNull() ? b : a;
        // With all bits set, Or gives -1 whatever the Null side holds. Any other value leaves the
        // result unknown.
        if (isAllOnes(other))
            return other.isBoolean() ? Variant(true) : integral(-1, 2);
        return Variant::null();
    }
    return bitwise(a, b, [](std::int32_t x, std::int32_t y) { return x | y; });
}

Variant logicalXor(const Variant& a, const Variant& b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    return bitwise(a, b, [](std::int32_t x, std::int32_t y) { return x ^ y; });
}

// Returns -1, 0 or 1. Null raises an error here, so callers that want Null as the result must test
// for it first.
int compareValues(const Variant& a, const Variant& b, CompareMode mode)
{
    if (a.isNull() || b.isNull())
        err::raise(err::InvalidUseOfNull);
    // Empty takes the kind of its partner: "" beside a text, 0 beside a number. Past the text
    // branch, at most one side is therefore a text.
    const bool ta = a.isText() || (a.isEmpty() && b.isText());
    const bool tb = b.isText() || (b.isEmpty() && a.isText());
    if (ta && tb) {
        const QString& x = a.isText() ? a.rawText() : QString();
        const QString& y = b.isText() ? b.rawText() : QString();
        const int c = mode == CompareMode::Text ? compareText(x, y) : x.compare(y);
        return (c > 0) - (c < 0);
    }
    double x = 0.0, y = 0.0;
    if (ta || tb) {
        const Variant& text = ta ? a : b;
        const Variant& other = ta ? b : a;
        auto n = parseRegionalNumber(text.rawText());
        // Beside a date, a reading of the text as a date replaces its reading as a number.
        if (other.isDate())
            if (auto d = parseDateText(text.rawText()))
                n = d;
        if (!n)
            return ta ? 1 : -1; // a number sorts before a text that is none
        x = ta ? *n : a.numberValue();
        y = tb ? *n : b.numberValue();
    } else {
        // Comparing the raw units keeps large amounts exact, where a Double could merge
        // neighbouring values.
        if (a.type() == VarType::Currency && b.type() == VarType::Currency)
            return (a.rawInt() > b.rawInt()) - (a.rawInt() < b.rawInt());
        x = a.numberValue();
        y = b.numberValue();
    }
    return (x > y) - (x < y);
}

namespace {
// Tests Null before comparing, which would otherwise raise, and hands f the sign of the
// comparison.
template <typename F>
Variant relation(const Variant& a, const Variant& b, CompareMode mode, F f)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    return Variant(f(compareValues(a, b, mode)));
}
} // namespace

Variant equal(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c == 0; });
}
Variant notEqual(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c != 0; });
}
Variant less(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c < 0; });
}
Variant lessEqual(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c <= 0; });
}
Variant greater(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c > 0; });
}
Variant greaterEqual(const Variant& a, const Variant& b, CompareMode mode)
{
    return relation(a, b, mode, [](int c) { return c >= 0; });
}

// Null counts as not true, so both a Null comparison and its logicalNot give false here.
bool isTrue(const Variant& v)
{
    return !v.isNull() && CBool(v);
}

} // namespace pv
