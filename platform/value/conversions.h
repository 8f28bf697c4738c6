#pragma once

#include "platform/value/variant.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace pv {

// State tests.
inline bool IsNull(const Variant& v) { return v.isNull(); }
inline bool IsEmpty(const Variant& v) { return v.isEmpty(); }
// Empty, numbers and texts that CDbl accepts; not Null, not dates.
bool IsNumeric(const Variant& v);
// Dates and texts that CDate accepts.
bool IsDate(const Variant& v);

// Null gives `ifNull` (Empty unless given); anything else is returned as it is.
Variant Nz(const Variant& v, const Variant& ifNull = Variant());

// A number written in the current region's way ("1.234,5" in Denmark): blanks around it, a sign,
// grouping signs in the integer part, the decimal sign, an exponent, or &H / &O. nullopt when the
// text is no such number.
std::optional<double> parseRegionalNumber(QStringView text);

// The conversions of the runtime. Null raises error 94, a text that is no number error 13, a value
// outside the target's range error 6. Empty converts to 0 / "" / False.
QString CStr(const Variant& v);
double CDbl(const Variant& v);
std::int16_t CInt(const Variant& v);   // halves to the even neighbour
std::int32_t CLng(const Variant& v);   // halves to the even neighbour
std::uint8_t CByte(const Variant& v);
bool CBool(const Variant& v);
Variant CCur(const Variant& v);        // Currency, rounded to 4 decimals (halves to even)
Variant CDate(const Variant& v);       // Date; texts in the region's date and time form
Variant CVDate(const Variant& v);      // as CDate, but Null stays Null

// Same results as Variant sub-types (for code that keeps values as Variant).
inline Variant CIntV(const Variant& v) { return Variant::integer(CInt(v)); }
inline Variant CLngV(const Variant& v) { return Variant::longValue(CLng(v)); }
inline Variant CDblV(const Variant& v) { return Variant(CDbl(v)); }

// The leading number of a text, always with a decimal point: blanks are passed over, reading
// stops at the first character that cannot continue the number; no number gives 0.
double Val(QStringView text);
double Val(const Variant& v); // Null raises error 94; numbers are read from their Str text

// Int rounds down, Fix towards zero; both keep the sub-type (a text gives a Double), Null stays Null.
Variant Int(const Variant& v);
Variant Fix(const Variant& v);
double Int(double v);
double Fix(double v);

// Round to `decimals` places with halves to the even neighbour, applied to the number's decimal
// text (15 significant digits), so Round(2.675, 2) is 2.68 and Round(2.665, 2) is 2.66.
double Round(double v, int decimals = 0);
Variant Round(const Variant& v, int decimals = 0);

// The number with a leading blank when not negative and always a decimal point; Null stays Null.
QString Str(double v);
Variant Str(const Variant& v);

// Upper-case hexadecimal of the value rounded to a whole number; Null stays Null.
Variant Hex(const Variant& v);

// The General Number text of a Double in the region's way (15 significant digits, scientific form
// below 0,0001 and from 1E+15): "1234,5", "1E+20".
QString numberText(double v);

} // namespace pv
