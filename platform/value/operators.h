#pragma once

#include "platform/value/variant.h"

#include <QStringView>

namespace pv {

// Arithmetic of the runtime on Variants. Null in either operand gives Null; Empty counts as 0
// (or "" beside a text); a text beside a number is read as a number in the region's way (error 13
// when it is none). The result has the wider sub-type of the two (Byte < Integer < Long < Double
// < Currency), an Integer or Long that overflows becomes the next wider one, and a Date plus or
// minus a number stays a Date; Date - Date is a Double.
Variant add(const Variant& a, const Variant& b);       // +; two texts are joined
Variant subtract(const Variant& a, const Variant& b);  // -
Variant multiply(const Variant& a, const Variant& b);  // *
Variant divide(const Variant& a, const Variant& b);    // /  (error 11 on division by zero)
Variant intDivide(const Variant& a, const Variant& b); // \  (operands rounded to Long)
Variant mod(const Variant& a, const Variant& b);       // Mod (sign of the dividend)
Variant power(const Variant& a, const Variant& b);     // ^
Variant negate(const Variant& a);                      // unary -
Variant concat(const Variant& a, const Variant& b);    // &: Null counts as "", both Null give Null

// Logic: on Booleans and whole numbers bitwise, with the runtime's Null rules (Null And False is
// False, Null Or True is True).
Variant logicalNot(const Variant& a);
Variant logicalAnd(const Variant& a, const Variant& b);
Variant logicalOr(const Variant& a, const Variant& b);
Variant logicalXor(const Variant& a, const Variant& b);

// How texts compare: Binary by character code and case; Text without regard to case in Danish
// order (æ, ø, å after z).
enum class CompareMode { Binary = 0, Text = 1 };

// Three-way comparison of two values that are not Null: numbers (dates, Booleans) numerically, texts
// by `mode`; a text beside a number is compared as a number when it reads as one, and otherwise
// the number is the smaller. Empty counts as 0 or "".
int compareValues(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);

// Comparison operators giving True, False or Null (when either side is Null).
Variant equal(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
Variant notEqual(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
Variant less(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
Variant lessEqual(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
Variant greater(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
Variant greaterEqual(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);

// The condition of an If: True for a non-zero number, False for 0 and Empty; Null counts as False
// (the runtime takes the Else branch); a text must read as a number or "True"/"False".
bool isTrue(const Variant& v);

// IIf: both branches are already evaluated, as in the runtime; a Null condition takes `otherwise`.
inline Variant IIf(const Variant& condition, const Variant& then, const Variant& otherwise)
{
    return isTrue(condition) ? then : otherwise;
}

// Operators on values, with Null and Empty carried as add(), subtract(), ... carry them.
inline Variant operator+(const Variant& a, const Variant& b) { return add(a, b); }
inline Variant operator-(const Variant& a, const Variant& b) { return subtract(a, b); }
inline Variant operator*(const Variant& a, const Variant& b) { return multiply(a, b); }
inline Variant operator/(const Variant& a, const Variant& b) { return divide(a, b); }
inline Variant operator-(const Variant& a) { return negate(a); }

} // namespace pv
