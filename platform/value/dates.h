#pragma once

#include "platform/value/variant.h"

#include <QDate>
#include <QDateTime>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace pv {

// Dates are days since 30-12-1899 with the time of day as the fraction. Before that day the
// serial is negative and its fraction still counts the time forward from midnight: -1.25 is
// 29-12-1899 06:00, as the club database stores them. Valid from 1-1-100 to 31-12-9999.
inline constexpr double kMinDateSerial = -657434.0;
inline constexpr double kMaxDateSerial = 2958465.99999;

// First day of week (1 = Sunday .. 7 = Saturday; 0 = the region's) and first week of year
// (1 = the week of 1 January, 2 = the first week with four days, 3 = the first full week;
// 0 = the region's), as the runtime numbers them.
enum : int { vbUseSystem = 0, vbSunday = 1, vbMonday = 2 };
enum : int { vbFirstJan1 = 1, vbFirstFourDays = 2, vbFirstFullWeek = 3 };

// A date split into calendar parts, the time rounded to the second.
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    std::int64_t dayNumber = 0; // whole days since 30-12-1899
    int secondOfDay = 0;
    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hour, minute, second); }
};

DateParts splitSerial(double serial);
// splitSerial's dayNumber and secondOfDay, without the calendar date.
std::int64_t serialDayNumber(double serial);
int serialSecondOfDay(double serial);
double serialFromParts(std::int64_t dayNumber, int secondOfDay);
double serialFromDate(QDate d);
double serialFromDateTime(const QDateTime& dt);
double serialFromTime(QTime t);
QDate dateFromSerial(double serial);
QDateTime dateTimeFromSerial(double serial);
std::int64_t dayNumberOf(QDate d);
inline Variant dateVariant(QDate d) { return Variant::date(serialFromDate(d)); }
inline Variant dateVariant(const QDateTime& dt) { return Variant::date(serialFromDateTime(dt)); }

// Weekday of a day number, 1..7 counted from `firstDayOfWeek`.
int weekdayOf(std::int64_t dayNumber, int firstDayOfWeek = vbSunday);

// Reads a date and/or time text in the region's order and names ("05-03-2025", "5/3 2025",
// "5. marts 2025", "2025-03-05", "14:30", "05-03-25 14:30:10"); a two-digit year means 1930..2029.
std::optional<double> parseDateText(QStringView text);

// Date values from parts. Months and days outside their range roll over into the next or
// previous month or year; a year 0..99 means 2000..2029 or 1930..1999. Null gives Null.
double DateSerial(int year, int month, int day);
Variant DateSerial(const Variant& year, const Variant& month, const Variant& day);
double TimeSerial(int hour, int minute, int second);
Variant TimeSerial(const Variant& hour, const Variant& minute, const Variant& second);
Variant DateValue(const Variant& v); // the date part
Variant TimeValue(const Variant& v); // the time part

// Intervals: "yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s" (case-insensitive).
Variant DateAdd(QStringView interval, const Variant& number, const Variant& date);
Variant DateDiff(QStringView interval, const Variant& date1, const Variant& date2,
                 int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);
Variant DatePart(QStringView interval, const Variant& date, int firstDayOfWeek = vbSunday,
                 int firstWeekOfYear = vbFirstJan1);
// Week of the year of a day number under the given rules (1..53).
int weekOfYear(std::int64_t dayNumber, int firstDayOfWeek, int firstWeekOfYear);

Variant Weekday(const Variant& date, int firstDayOfWeek = vbSunday);
Variant Year(const Variant& date);
Variant Month(const Variant& date);
Variant Day(const Variant& date);
Variant Hour(const Variant& date);
Variant Minute(const Variant& date);
Variant Second(const Variant& date);

// Today, now and the time of day through the program's clock; Timer is seconds since midnight.
Variant Date();
Variant Now();
Variant Time();
double Timer();

// The region's month and day names (month 1..12, weekday 1 = Sunday .. 7).
QString MonthName(int month, bool abbreviate = false);
QString WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = vbSunday);

} // namespace pv
