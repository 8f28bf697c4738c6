#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace pv {

// Number and date conventions of the club's country. They are fixed in the program and chosen by
// the country code `Land` of CONFIG.INI, never taken from the host, so a print or a file comes out
// the same on every machine.
struct Region {
    QString land;         // "DK", "SE" or "NO"
    QChar decimal;        // decimal sign
    QChar thousands;      // digit grouping sign
    QChar dateSeparator;  // what "/" in a date picture writes
    QChar timeSeparator;  // what ":" in a time picture writes
    QString shortDate;    // picture of "Short Date" and of dates in CStr
    QString longDate;     // picture of "Long Date"
    QString longTime;     // picture of "Long Time" and of times in CStr
    QString shortTime;    // picture of "Short Time"
    QString currency;     // picture of "Currency" (positive;negative)
    enum class DateOrder { DayMonthYear, YearMonthDay } dateOrder;
    std::array<QString, 12> monthNames;
    std::array<QString, 12> monthAbbreviations;
    std::array<QString, 7> dayNames;          // Sunday first, as Weekday counts
    std::array<QString, 7> dayAbbreviations;  // Sunday first
    int firstDayOfWeek;   // 1 = Sunday .. 7 = Saturday; what "use the system" (0) means
    int firstWeekOfYear;  // 1 = week of 1 January, 2 = first four-day week, 3 = first full week

    // The settings of a country code; unknown codes (and "") give Denmark's.
    static const Region& forLand(QStringView land);
};

// The region that conversions and Format use. Start-up sets it from `Land`; Denmark until then.
const Region& currentRegion();
void setCurrentRegion(QStringView land);

} // namespace pv
