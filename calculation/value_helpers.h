#pragma once

#include "platform/value/dates.h"
#include "platform/value/variant.h"

#include <cstdint>

namespace pv::calc::detail {

// Null, Empty or the empty text: "no value" as the calculations test it.
inline bool isBlank(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty());
}

// A yes/no value that is set: true, a non-zero number or the text "True"; Null, Empty and any
// other text are not.
bool isTrue(const Variant& v);

// The value as a number (texts in the region's form); Null fails with "invalid use of Null",
// text that is no number with "type mismatch".
double numberOf(const Variant& v);
// The same, a number read in place (every entry's times and distances are numbers already).
inline double number(const Variant& v)
{
    switch (v.type()) {
    case VarType::Double:
    case VarType::Date:
        return v.rawDouble();
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return static_cast<double>(v.rawInt());
    default:
        return numberOf(v);
    }
}

// Seconds after midnight of the time-of-day part of a date, time or typed time (rounded to the
// second, as the runtime's Hour/Minute/Second read it); the date part is ignored. secsOf takes
// any value through CDate, secs reads a date in place.
int secsOf(const Variant& v);
inline int secs(const Variant& v)
{
    return v.type() == VarType::Date ? serialSecondOfDay(v.rawDouble()) : secsOf(v);
}

// The day number of the date part (days since 30-12-1899), in the same two ways.
std::int64_t dayNumberOf(const Variant& v);
inline std::int64_t dayNumber(const Variant& v)
{
    return v.type() == VarType::Date ? serialDayNumber(v.rawDouble()) : dayNumberOf(v);
}

// Calendar days from x to y, date parts only; negative when y lies before x.
inline std::int64_t days(const Variant& x, const Variant& y) { return dayNumber(y) - dayNumber(x); }

// To the nearest whole number, a half going to the even neighbour, in the 32-bit range
// (outside it: overflow).
std::int32_t roundLong(double v);

} // namespace pv::calc::detail
