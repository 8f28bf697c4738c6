/*
 * Implements the runtime's date values and date functions. A date is a Double, the serial: its
 * whole part counts days from 30-12-1899 and its fraction is the time of day, which counts forward
 * from midnight on days before that date too. Most functions turn their argument into a serial
 * with serialArg, take it apart with splitSerial, calculate on whole days and seconds, and put the
 * result together with serialFromParts, so the rounding and the sign rule stay in a few places.
 * parseDateText reads date texts for CDate and IsDate. The current region supplies names,
 * separators, date order and week rules, and Clock supplies the present time.
 */
#include "platform/value/dates.h"

#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/region.h"

#include <cmath>
#include <utility>
#include <vector>

namespace pv {

namespace {

// The Julian day of serial day 0: subtracted when a QDate becomes a day number and added on the
// way back.
constexpr std::int64_t kBaseJulianDay = 2415019; // 30-12-1899
// Results of date arithmetic outside these two days raise an error.
constexpr std::int64_t kMinDay = -657434;        // 1-1-100
constexpr std::int64_t kMaxDay = 2958465;        // 31-12-9999

// Rounds down where "/" rounds towards zero: -1 by 12 gives -1, not 0. Months and seconds before
// the start of a year or day land in the one before because of this.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Day number of year/month/day, with the month already within 1..12.
std::int64_t dayNumberOfCivil(int year, int month, int day)
{
    // Only the first of the month goes through QDate, so the day may lie outside the month: day 0
    // is the last day of the month before.
    return QDate(year, month, 1).toJulianDay() - kBaseJulianDay + (day - 1);
}

double serialOrError(std::int64_t day, int secondOfDay, int error)
{
    // The range is tested on the day number, before the time is added, so every time on the last
    // day is allowed.
    if (day < kMinDay || day > kMaxDay)
        err::raise(error);
    return serialFromParts(day, secondOfDay);
}

// A date argument of the date functions: a Date, a number, or a text CDate reads.
double serialArg(const Variant& v)
{
    if (v.isDate())
        return v.rawDouble();
    // CDate raises an error on Null, so the callers answer Null before they come here.
    return CDate(v).rawDouble();
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval intervalOf(QStringView s)
{
    // Case and surrounding blanks do not matter. "m" is the month, so minutes are "n"; "y" is the
    // day of the year and "yyyy" the year.
    const QString t = s.trimmed().toString().toLower();
    if (t == u"yyyy") return Interval::Year;
    if (t == u"q") return Interval::Quarter;
    if (t == u"m") return Interval::Month;
    if (t == u"y") return Interval::DayOfYear;
    if (t == u"d") return Interval::Day;
    if (t == u"w") return Interval::Weekday;
    if (t == u"ww") return Interval::Week;
    if (t == u"h") return Interval::Hour;
    if (t == u"n") return Interval::Minute;
    if (t == u"s") return Interval::Second;
    err::raise(err::InvalidProcedureCall);
}

// Days count from 1 for Sunday to 7 for Saturday, in the region's setting as well as in the
// argument.
int resolveFirstDay(int firstDayOfWeek)
{
    if (firstDayOfWeek == vbUseSystem)
        return currentRegion().firstDayOfWeek;
    if (firstDayOfWeek < 1 || firstDayOfWeek > 7)
        err::raise(err::InvalidProcedureCall);
    return firstDayOfWeek;
}

// 0 asks for the region's rule; 1 to 3 name a rule directly.
int resolveFirstWeek(int firstWeekOfYear)
{
    if (firstWeekOfYear == 0)
        return currentRegion().firstWeekOfYear;
    if (firstWeekOfYear < 1 || firstWeekOfYear > 3)
        err::raise(err::InvalidProcedureCall);
    return firstWeekOfYear;
}

// Start (day number) of week 1 of a year.
std::int64_t firstWeekStart(int year, int firstDayOfWeek, int firstWeekOfYear)
{
    const std::int64_t jan1 = dayNumberOfCivil(year, 1, 1);
    // The first day of the week that holds 1 January, which may lie in December.
    const std::int64_t start = jan1 - (weekdayOf(jan1, firstDayOfWeek) - 1);
    switch (firstWeekOfYear) {
    case vbFirstFourDays:
        // The difference is the number of December days in that week; up to 3 leaves at least four
        // days in the new year. 1 January 2021 was a Friday, so with weeks from Monday the
        // difference is 4 and week 1 starts on 4 January.
        return jan1 - start <= 3 ? start : start + 7;
    case vbFirstFullWeek:
        // The week is full only when it starts on 1 January itself; otherwise the next one is the
        // first full week.
        return start == jan1 ? start : start + 7;
    default:
        return start;
    }
}

} // namespace

std::int64_t dayNumberOf(QDate d)
{
    return d.toJulianDay() - kBaseJulianDay;
}

namespace {

// Whole days and the second of the day, the time rounded to the second (23:59:59.6 is the next
// day's midnight).
std::pair<std::int64_t, int> dayAndSecond(double serial)
{
    // The whole days toward zero, and the fraction's seconds with a half rounded up, both exact
    // without the library's general rounding: every entry of a race asks for several.
    std::int64_t day = std::int64_t(serial);
    // The distance from the whole day is taken without its sign: -1.25 is day -1 with 0.25 of a
    // day, 21600 seconds, so 06:00.
    const double seconds = std::fabs(serial - double(day)) * 86400.0;
    std::int64_t secs = std::int64_t(seconds);
    if (seconds - double(secs) >= 0.5)
        ++secs;
    // Rounding can reach a full day. Moving on to the next day is right below zero as well,
    // because time runs forward there too.
    if (secs >= 86400) {
        secs -= 86400;
        ++day;
    }
    return {day, int(secs)};
}

} // namespace

std::int64_t serialDayNumber(double serial)
{
    return dayAndSecond(serial).first;
}

int serialSecondOfDay(double serial)
{
    return dayAndSecond(serial).second;
}

DateParts splitSerial(double serial)
{
    DateParts p;
    // Date and time come from one rounding, so 23:59:59.6 cannot give the old date together with
    // 00:00:00.
    const auto [day, secs] = dayAndSecond(serial);
    p.dayNumber = day;
    p.secondOfDay = secs;
    QDate::fromJulianDay(day + kBaseJulianDay).getDate(&p.year, &p.month, &p.day);
    p.hour = secs / 3600;
    p.minute = secs / 60 % 60;
    p.second = secs % 60;
    return p;
}

double serialFromParts(std::int64_t dayNumber, int secondOfDay)
{
    const double fraction = secondOfDay / 86400.0;
    // The inverse of dayAndSecond. On a negative day the fraction is subtracted: day -1 at 06:00
    // is -1.25, whereas adding would give -0.75, which reads as day 0 at 18:00.
    return dayNumber >= 0 ? double(dayNumber) + fraction : double(dayNumber) - fraction;
}

double serialFromDate(QDate d)
{
    return double(dayNumberOf(d));
}

double serialFromTime(QTime t)
{
    return t.msecsSinceStartOfDay() / 86400000.0;
}

double serialFromDateTime(const QDateTime& dt)
{
    const std::int64_t day = dayNumberOf(dt.date());
    // Milliseconds are kept here, which serialFromParts cannot take, so its sign rule is repeated
    // below.
    const double fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

QDate dateFromSerial(double serial)
{
    return splitSerial(serial).date();
}

QDateTime dateTimeFromSerial(double serial)
{
    // The time comes back in whole seconds; milliseconds stored in the serial are rounded away.
    const DateParts p = splitSerial(serial);
    return QDateTime(p.date(), p.time());
}

int weekdayOf(std::int64_t dayNumber, int firstDayOfWeek)
{
    // Day 0 (30-12-1899) was a Saturday, weekday 7 counted from Sunday.
    const int fromSunday = int(((dayNumber + 6) % 7 + 7) % 7); // 0 = Sunday
    const int first = resolveFirstDay(firstDayOfWeek) - 1;
    // Adding 7 keeps the difference from going negative. For day 0, a Saturday, and weeks from
    // Monday: (6 - 1 + 7) % 7 + 1 = 6, the sixth day.
    return (fromSunday - first + 7) % 7 + 1;
}

int weekOfYear(std::int64_t dayNumber, int firstDayOfWeek, int firstWeekOfYear)
{
    // Both settings are resolved once, so the year starts compared below follow the same rule.
    const int fdw = resolveFirstDay(firstDayOfWeek);
    const int fwy = resolveFirstWeek(firstWeekOfYear);
    int year = QDate::fromJulianDay(dayNumber + kBaseJulianDay).year();
    std::int64_t start = firstWeekStart(year, fdw, fwy);
    if (dayNumber < start) {
        // Days before week 1 belong to the last week of the year before. With four-day weeks from
        // Monday, 1 January 2021 counts from 30 December 2019: 368 days, 368 / 7 = 52, so week 53.
        start = firstWeekStart(year - 1, fdw, fwy);
    } else if (fwy == vbFirstFourDays && dayNumber >= firstWeekStart(year + 1, fdw, fwy)) {
        // Only the four-day rule hands late December to the next year: 30 December 2019 is in week
        // 1 of 2020. A first full week never starts before 1 January, and under the remaining rule
        // these days keep their number in the old year.
        return 1;
    }
    return int((dayNumber - start) / 7) + 1;
}

// ---- reading date texts -------------------------------------------------------------------

namespace {

// A piece of a date text. The text is a view into the caller's string, so a token must not outlive
// it; the value is filled for numbers only.
struct Token {
    enum Kind { Number, Word, Sep } kind;
    QStringView text;
    int value = 0;
};

int monthOfWord(QStringView w, const Region& region)
{
    // The word is lowered and then compared exactly, so a region name matches only if it is held
    // in lower case.
    QString word = w.toString().toLower();
    if (word.endsWith(u'.'))
        word.chop(1);
    for (int i = 0; i < 12; ++i) {
        if (word == region.monthNames[std::size_t(i)] || word == region.monthAbbreviations[std::size_t(i)])
            return i + 1;
    }
    return 0;
}

int expandTwoDigitYear(int year, qsizetype digits)
{
    // The number of digits written decides, not just the value: "29" becomes 2029 and "30" becomes
    // 1930, but "0029" stays 29 and is rejected later as too early.
    if (digits <= 2 && year < 100)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

} // namespace

// Works in three steps: cut the text into numbers, words and separators, take out the time, then
// read what is left as a date. A text may hold either or both; a time alone falls on day 0, so
// "06:00" gives 0.25. Text that fits no form gives nullopt, not an error.
std::optional<double> parseDateText(QStringView text)
{
    const Region& region = currentRegion();
    std::vector<Token> tokens;
    tokens.reserve(12);
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c.isDigit()) {
            qsizetype j = i;
            int v = 0;
            // Nine digits fit an int; a longer number is rejected just below.
            while (j < text.size() && text[j].isDigit() && j - i < 9)
                v = v * 10 + text[j++].digitValue();
            if (j < text.size() && text[j].isDigit())
                return std::nullopt;
            tokens.push_back({Token::Number, text.mid(i, j - i), v});
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < text.size() && text[j].isLetter())
                ++j;
            tokens.push_back({Token::Word, text.mid(i, j - i), 0});
            i = j;
        } else if (c == u' ' || c == u'\t') {
            ++i; // blanks only separate
            // Leading blanks vanish, and a run of blanks becomes one separator, or none after
            // another separator. The search for AM/PM relies on there being at most one blank
            // token.
            if (!tokens.empty() && tokens.back().kind != Token::Sep)
                tokens.push_back({Token::Sep, QStringView(u" "), 0});
        } else {
            tokens.push_back({Token::Sep, text.mid(i, 1), 0});
            ++i;
        }
    }

    // The time: a number followed by ":" (or the region's time separator), or by AM/PM.
    int hour = -1, minute = 0, second = 0;
    std::vector<Token> dateTokens;
    auto isTimeSep = [&](const Token& t) {
        return t.kind == Token::Sep && (t.text == u":" || t.text[0] == region.timeSeparator);
    };
    // 1 for AM, 2 for PM and 0 for anything else, so it also serves as a yes/no test.
    auto ampm = [](const Token& t) {
        if (t.kind != Token::Word)
            return 0;
        if (t.text.compare(u"AM", Qt::CaseInsensitive) == 0 || t.text.compare(u"A", Qt::CaseInsensitive) == 0)
            return 1;
        if (t.text.compare(u"PM", Qt::CaseInsensitive) == 0 || t.text.compare(u"P", Qt::CaseInsensitive) == 0)
            return 2;
        return 0;
    };
    // hour stays -1 until a time is found, so only the first one is taken out; other tokens go on
    // to the date part.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const bool startsTime = t.kind == Token::Number && hour < 0
            && ((i + 1 < tokens.size() && isTimeSep(tokens[i + 1]))
                || (i + 2 < tokens.size() && tokens[i + 1].text == u" " && ampm(tokens[i + 2]))
                || (i + 1 < tokens.size() && ampm(tokens[i + 1])));
        if (!startsTime) {
            dateTokens.push_back(t);
            continue;
        }
        hour = t.value;
        std::size_t j = i + 1;
        int parts = 1;
        // Takes the minutes and, if given, the seconds. Parts left out stay 0, so "5 PM" is
        // 17:00:00.
        while (parts < 3 && j + 1 < tokens.size() && isTimeSep(tokens[j])
               && tokens[j + 1].kind == Token::Number) {
            (parts == 1 ? minute : second) = tokens[j + 1].value;
            j += 2;
            ++parts;
        }
        if (j < tokens.size() && tokens[j].text == u" " && j + 1 < tokens.size() && ampm(tokens[j + 1]))
            ++j;
        if (j < tokens.size() && ampm(tokens[j])) {
            // A 12-hour clock has no hour 0 or 13. 12 AM becomes 0, 12 PM stays 12, and the other
            // PM hours move up by 12.
            if (hour < 1 || hour > 12)
                return std::nullopt;
            if (ampm(tokens[j]) == 1 && hour == 12)
                hour = 0;
            else if (ampm(tokens[j]) == 2 && hour != 12)
                hour += 12;
            ++j;
        }
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
        // The loop's own increment then steps to j, the first token after the time.
        i = j - 1;
    }

    // The date: numbers and a month name between separators.
    std::vector<const Token*> numbers;
    int monthByName = 0;
    // How many numbers stood before the month name: 1 for "5 maj 2024", 0 for "maj 5 2024".
    qsizetype monthIndex = -1;
    for (const Token& t : dateTokens) {
        if (t.kind == Token::Number) {
            numbers.push_back(&t);
        } else if (t.kind == Token::Word) {
            const int m = monthOfWord(t.text, region);
            // A word that is no month name, such as a weekday, or a second month name makes the
            // text no date.
            if (m == 0 || monthByName)
                return std::nullopt;
            monthByName = m;
            monthIndex = qsizetype(numbers.size());
        } else {
            const QChar s = t.text[0];
            if (s != u' ' && s != u'-' && s != u'/' && s != u'.' && s != u',' && s != region.dateSeparator)
                return std::nullopt;
        }
    }

    std::int64_t dayNumber = 0;
    const bool hasDate = !numbers.empty() || monthByName;
    if (hasDate) {
        int y = 0, m = 0, d = 0;
        // The current year is used in full, so the default of 4 keeps expandTwoDigitYear from
        // touching it.
        qsizetype yearDigits = 4;
        const auto currentYear = [] { return Clock::today().year(); };
        if (monthByName) {
            m = monthByName;
            // A day and a month name without a year mean the current year. The reverse order with
            // one number, "maj 2024", matches no branch and is refused.
            if (numbers.size() == 1 && monthIndex == 1) {
                d = numbers[0]->value;
                y = currentYear();
            } else if (numbers.size() == 2 && monthIndex == 1) {
                d = numbers[0]->value;
                y = numbers[1]->value;
                yearDigits = numbers[1]->text.size();
            } else if (numbers.size() == 2 && monthIndex == 0) {
                d = numbers[0]->value;
                y = numbers[1]->value;
                yearDigits = numbers[1]->text.size();
            } else {
                return std::nullopt;
            }
        } else if (numbers.size() == 3) {
            // A first number of three or more digits can only be a year, so "2024-12-31" reads the
            // same in every region.
            const bool yearFirst = numbers[0]->text.size() >= 3
                || region.dateOrder == Region::DateOrder::YearMonthDay;
            if (yearFirst) {
                y = numbers[0]->value;
                yearDigits = numbers[0]->text.size();
                m = numbers[1]->value;
                d = numbers[2]->value;
            } else {
                d = numbers[0]->value;
                m = numbers[1]->value;
                y = numbers[2]->value;
                yearDigits = numbers[2]->text.size();
            }
        } else if (numbers.size() == 2) {
            y = currentYear();
            if (region.dateOrder == Region::DateOrder::YearMonthDay) {
                m = numbers[0]->value;
                d = numbers[1]->value;
            } else {
                d = numbers[0]->value;
                m = numbers[1]->value;
            }
        } else {
            // A single number is not a date, which is why CDate refuses a text such as "45000".
            return std::nullopt;
        }
        y = expandTwoDigitYear(y, yearDigits);
        // Days that do not exist, such as 31 April, are refused here, while DateSerial lets them
        // run on into the next month.
        if (y < 100 || y > 9999 || !QDate::isValid(y, m, d))
            return std::nullopt;
        dayNumber = dayNumberOfCivil(y, m, d);
    } else if (hour < 0) {
        return std::nullopt;
    }
    const int secs = hour < 0 ? 0 : hour * 3600 + minute * 60 + second;
    return serialFromParts(dayNumber, secs);
}

// ---- building dates -----------------------------------------------------------------------

double DateSerial(int year, int month, int day)
{
    if (year >= 0 && year < 100)
        year = year < 30 ? 2000 + year : 1900 + year;
    // Months outside 1 to 12 move the year. Month 14 of 2023 gives m0 = 13, one year up and month
    // 2: February 2024. Month 0 gives m0 = -1, one year down and month 12.
    const std::int64_t m0 = std::int64_t(month) - 1;
    const std::int64_t y = std::int64_t(year) + floorDiv(m0, 12);
    const int m = int(m0 - floorDiv(m0, 12) * 12) + 1;
    if (y < 100 || y > 9999)
        err::raise(err::InvalidProcedureCall);
    // The day is added as a plain count, so day 0 is the last day of the previous month. The range
    // is tested again because the days can carry the date past either end.
    return serialOrError(dayNumberOfCivil(int(y), m, 1) + (day - 1), 0, err::InvalidProcedureCall);
}

Variant DateSerial(const Variant& year, const Variant& month, const Variant& day)
{
    if (year.isNull() || month.isNull() || day.isNull())
        return Variant::null();
    // CInt rounds the arguments and limits each to 16 bits.
    return Variant::date(DateSerial(CInt(year), CInt(month), CInt(day)));
}

double TimeSerial(int hour, int minute, int second)
{
    // Parts may be negative or too large; only their sum counts. 25 hours give day 1 at 01:00, and
    // -15 minutes give day -1 at 23:45. The sum is 64-bit so that large hours cannot overflow it.
    const std::int64_t total = std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
    const std::int64_t day = floorDiv(total, 86400);
    return serialOrError(day, int(total - day * 86400), err::InvalidProcedureCall);
}

Variant TimeSerial(const Variant& hour, const Variant& minute, const Variant& second)
{
    if (hour.isNull() || minute.isNull() || second.isNull())
        return Variant::null();
    return Variant::date(TimeSerial(CInt(hour), CInt(minute), CInt(second)));
}

Variant DateValue(const Variant& v)
{
    if (v.isNull())
        return v;
    // The time is rounded to the second before it is dropped, so 23:59:59.6 already counts as the
    // next day.
    return Variant::date(double(splitSerial(serialArg(v)).dayNumber));
}

Variant TimeValue(const Variant& v)
{
    if (v.isNull())
        return v;
    return Variant::date(splitSerial(serialArg(v)).secondOfDay / 86400.0);
}

Variant DateAdd(QStringView interval, const Variant& number, const Variant& date)
{
    // Read before the Null test, so an unknown interval is an error even when the other arguments
    // are Null.
    const Interval iv = intervalOf(interval);
    if (number.isNull() || date.isNull())
        return Variant::null();
    // A fraction of an interval is dropped towards zero: 1.9 adds 1 and -1.9 takes away 1.
    const double n = std::trunc(CDbl(number));
    const DateParts p = splitSerial(serialArg(date));
    auto addMonths = [&](double months) {
        // Months counted from year 0, in a Double so that a huge count reaches the range test
        // instead of overflowing an int.
        const double total = double(p.year) * 12 + (p.month - 1) + months;
        const double y = std::floor(total / 12);
        if (y < 100 || y > 9999)
            err::raise(err::InvalidProcedureCall);
        const int m = int(total - y * 12) + 1;
        // The day is held to the length of the new month. 31 January 2024 plus one month gives
        // total 24289, year 2024 and month 2, so 29 February; the time of day is kept.
        const int last = QDate(int(y), m, 1).daysInMonth();
        return Variant::date(serialOrError(dayNumberOfCivil(int(y), m, std::min(p.day, last)),
                                           p.secondOfDay, err::InvalidProcedureCall));
    };
    auto addSeconds = [&](double seconds) {
        // Seconds since day 0. floor keeps the rest between 0 and 86399 for days before it too, as
        // serialFromParts needs.
        const double total = double(p.dayNumber) * 86400 + p.secondOfDay + seconds;
        const double day = std::floor(total / 86400);
        if (day < double(kMinDay) || day > double(kMaxDay))
            err::raise(err::InvalidProcedureCall);
        return Variant::date(serialFromParts(std::int64_t(day), int(total - day * 86400)));
    };
    switch (iv) {
    case Interval::Year: return addMonths(n * 12);
    case Interval::Quarter: return addMonths(n * 3);
    case Interval::Month: return addMonths(n);
    case Interval::DayOfYear:
    case Interval::Day:
    // "y", "d" and "w" all add plain days; "w" does not skip weekends.
    case Interval::Weekday: return addSeconds(n * 86400);
    case Interval::Week: return addSeconds(n * 7 * 86400);
    case Interval::Hour: return addSeconds(n * 3600);
    case Interval::Minute: return addSeconds(n * 60);
    case Interval::Second: return addSeconds(n);
    }
    return Variant::null();
}

Variant DateDiff(QStringView interval, const Variant& date1, const Variant& date2,
                 int firstDayOfWeek, int firstWeekOfYear)
{
    const Interval iv = intervalOf(interval);
    // Called only for its check: no interval below uses the week rule, yet a bad value must raise
    // the error.
    resolveFirstWeek(firstWeekOfYear);
    if (date1.isNull() || date2.isNull())
        return Variant::null();
    const DateParts a = splitSerial(serialArg(date1));
    const DateParts b = splitSerial(serialArg(date2));
    std::int64_t r = 0;
    switch (iv) {
    // Counts the year ends passed, not full years: 31 December to 1 January is 1. Quarters,
    // months, hours and minutes count their boundaries in the same way.
    case Interval::Year: r = b.year - a.year; break;
    case Interval::Quarter: r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3); break;
    case Interval::Month: r = (b.year * 12 + b.month) - (a.year * 12 + a.month); break;
    case Interval::DayOfYear:
    case Interval::Day: r = b.dayNumber - a.dayNumber; break;
    // Full periods of seven days, cut towards zero: 13 days give 1. "ww" below counts calendar
    // weeks instead.
    case Interval::Weekday: r = (b.dayNumber - a.dayNumber) / 7; break;
    case Interval::Week: {
        // Number of first days of the week passed from date1 to date2.
        const std::int64_t sa = a.dayNumber - (weekdayOf(a.dayNumber, firstDayOfWeek) - 1);
        const std::int64_t sb = b.dayNumber - (weekdayOf(b.dayNumber, firstDayOfWeek) - 1);
        // Both are starts of weeks, so the difference is a multiple of 7. With weeks from Monday,
        // a Saturday and the Monday after it give 1, although they are two days apart.
        r = (sb - sa) / 7;
        break;
    }
    case Interval::Hour: r = (b.dayNumber * 24 + b.hour) - (a.dayNumber * 24 + a.hour); break;
    case Interval::Minute:
        // Seconds are cut off on each side before subtracting, so 10:00:59 to 10:01:00 is one
        // minute.
        r = (b.dayNumber * 1440 + b.secondOfDay / 60) - (a.dayNumber * 1440 + a.secondOfDay / 60);
        break;
    case Interval::Second:
        r = (b.dayNumber * 86400 + b.secondOfDay) - (a.dayNumber * 86400 + a.secondOfDay);
        break;
    }
    return Variant::longValue(std::int32_t(r));
}

Variant DatePart(QStringView interval, const Variant& date, int firstDayOfWeek, int firstWeekOfYear)
{
    const Interval iv = intervalOf(interval);
    if (date.isNull())
        return Variant::null();
    const DateParts p = splitSerial(serialArg(date));
    int r = 0;
    switch (iv) {
    case Interval::Year: r = p.year; break;
    case Interval::Quarter: r = (p.month - 1) / 3 + 1; break;
    case Interval::Month: r = p.month; break;
    // Distance from 1 January, plus 1 because that day itself is number 1.
    case Interval::DayOfYear: r = int(p.dayNumber - dayNumberOfCivil(p.year, 1, 1)) + 1; break;
    case Interval::Day: r = p.day; break;
    case Interval::Weekday: r = weekdayOf(p.dayNumber, firstDayOfWeek); break;
    case Interval::Week: r = weekOfYear(p.dayNumber, firstDayOfWeek, firstWeekOfYear); break;
    case Interval::Hour: r = p.hour; break;
    case Interval::Minute: r = p.minute; break;
    case Interval::Second: r = p.second; break;
    }
    return Variant::integer(std::int16_t(r));
}

namespace {
// Shared by the functions below: Null passes through, and f picks its piece from the split serial.
// The split rounds to seconds, so the hour of 23:59:59.6 is 0.
template <typename F>
Variant datePiece(const Variant& v, F f)
{
    if (v.isNull())
        return v;
    return Variant::integer(std::int16_t(f(splitSerial(serialArg(v)))));
}
} // namespace

Variant Weekday(const Variant& date, int firstDayOfWeek)
{
    return datePiece(date, [&](const DateParts& p) { return weekdayOf(p.dayNumber, firstDayOfWeek); });
}
Variant Year(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.year; }); }
Variant Month(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.month; }); }
Variant Day(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.day; }); }
Variant Hour(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.hour; }); }
Variant Minute(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.minute; }); }
Variant Second(const Variant& date) { return datePiece(date, [](const DateParts& p) { return p.second; }); }

Variant Date()
{
    return Variant::date(serialFromDate(Clock::today()));
}

Variant Now()
{
    const QDateTime now = Clock::now();
    // Milliseconds are cut off, not rounded, so the time never runs ahead of the clock.
    return Variant::date(serialFromParts(dayNumberOf(now.date()), now.time().msecsSinceStartOfDay() / 1000));
}

Variant Time()
{
    // The inner division is between integers and drops the milliseconds; the result lies on day 0.
    return Variant::date((Clock::now().time().msecsSinceStartOfDay() / 1000) / 86400.0);
}

double Timer()
{
    // Seconds since midnight with milliseconds. It starts again at 0 each midnight, so a
    // difference taken across midnight is negative.
    return Clock::now().time().msecsSinceStartOfDay() / 1000.0;
}

QString MonthName(int month, bool abbreviate)
{
    if (month < 1 || month > 12)
        err::raise(err::InvalidProcedureCall);
    const Region& r = currentRegion();
    return abbreviate ? r.monthAbbreviations[std::size_t(month - 1)] : r.monthNames[std::size_t(month - 1)];
}

QString WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek)
{
    if (weekday < 1 || weekday > 7)
        err::raise(err::InvalidProcedureCall);
    // Turns a weekday counted from the chosen first day into an index counted from Sunday, the
    // reverse of weekdayOf. Weekday 1 with weeks from Monday: (1 - 1 + 2 - 1) % 7 = 1, the entry
    // after Sunday.
    const int fromSunday = (weekday - 1 + resolveFirstDay(firstDayOfWeek) - 1) % 7;
    const Region& r = currentRegion();
    return abbreviate ? r.dayAbbreviations[std::size_t(fromSunday)] : r.dayNames[std::size_t(fromSunday)];
}

} // namespace pv
