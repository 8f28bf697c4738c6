#pragma once

#include "platform/value/variant.h"

#include <cstdint>

namespace pv::calc::detail {

// Null, Empty or the empty text: "no value" as the calculations test it.
bool isBlank(const Variant& v);

// A yes/no value that is set: true, a non-zero number or the text "True"; Null, Empty and any
// other text are not.
bool isTrue(const Variant& v);

// The value as a number (texts in the region's form); Null fails with "invalid use of Null",
// text that is no number with "type mismatch".
double number(const Variant& v);

// Seconds after midnight of the time-of-day part of a date, time or typed time (rounded to the
// second, as the runtime's Hour/Minute/Second read it); the date part is ignored.
int secs(const Variant& v);

// The day number of the date part (days since 30-12-1899).
std::int64_t dayNumber(const Variant& v);

// Calendar days from x to y, date parts only; negative when y lies before x.
inline std::int64_t days(const Variant& x, const Variant& y) { return dayNumber(y) - dayNumber(x); }

// To the nearest whole number, a half going to the even neighbour, in the 32-bit range
// (outside it: overflow).
std::int32_t roundLong(double v);

} // namespace pv::calc::detail
