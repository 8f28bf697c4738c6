#pragma once

#include "platform/value/dates.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv {

// Format of the runtime, in the current region.
// - Number pictures: "0" and "#" digits, "." decimal sign, "," grouping (or, before the decimal
//   sign, division by 1000), "%", "E+00", literal text ("...", \x, other characters), up to four
//   sections "positive;negative;zero;Null". The decimal text of the number (15 significant digits)
//   is rounded with halves away from zero: 2.675 with "0.00" gives "2,68".
// - Date pictures: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm (minutes right after h),
//   q, y yy yyyy, h hh, n nn, s ss, ttttt, c, AM/PM A/P AMPM; "/" and ":" write the region's
//   separators, "\/" a slash.
// - Text pictures: "@" (a character or a blank), "&" (a character or nothing), "!" fills from
//   the left, "<" lower case, ">" upper case.
// - Named: "General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
//   "Yes/No", "True/False", "On/Off", "General Date", "Long Date", "Medium Date",
//   "Short Date", "Long Time", "Medium Time", "Short Time".
// Null gives Null (or the fourth section); a number with a date picture is read as a date and
// a date with a number picture as its serial; a text that is a number or a date is formatted as
// one, any other text is returned unchanged by number and date pictures.
Variant Format(const Variant& v, const QString& picture = QString(),
               int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);
QString Format(double v, const QString& picture);
QString Format(bool v, const QString& picture);
QString FormatDate(double serial, const QString& picture, int firstDayOfWeek = vbSunday,
                   int firstWeekOfYear = vbFirstJan1);
QString FormatText(const QString& text, const QString& picture);

// A number picture with the given signs whatever the region, for file formats that fix them
// ("the decimal separator is always a point").
QString formatNumberWith(double v, const QString& picture, QChar decimal, QChar thousands = u'.');

// Format$: as Format, but Null gives "" instead of Null.
QString FormatS(const Variant& v, const QString& picture = QString(),
                int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);

// The text CStr gives a date: the short date, the long time, or both.
QString dateText(double serial);

} // namespace pv
