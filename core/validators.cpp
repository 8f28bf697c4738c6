/*
 * Checks typed ring numbers, dates and times and does the year and week arithmetic. Date and time
 * texts pass through splitPairs, which settles the form, and then a range test; the Check
 * functions add a message box to the normalise functions. Ring number errors go into the shared
 * FejlTekst() instead. The week functions build on ExpandAar, so a two-digit year works there too.
 */
#include "core/validators.h"

#include "core/fejltekst.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"

#include <cmath>

namespace pv {

namespace {

// Plain 0-9 only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// True for an empty text, so a caller that needs digits to be present must check the length
// itself.
bool digitsOnly(QStringView s)
{
    for (QChar c : s) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// The value of a run of digits; callers have checked that they are digits.
int digitsValue(QStringView s)
{
    // No overflow check: the callers pass at most four digits.
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

int currentYear()
{
    return Clock::today().year();
}

// A two-digit year as the runtime read it in a date text: 00-29 this century, 30-99 the last.
int calendarYear(int twoDigits)
{
    return twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
}

double numericValue(const Variant& v)
{
    return v.isText() ? Val(QStringView(v.rawText())) : v.numberValue();
}

// The checks show their one message themselves: OK button, the program's title.
void showFormatMessage(const QString& message)
{
    msgBox(message, Buttons::OkOnly);
}

// The three two-digit parts of "AABBCC" or "AA<sep>BB<sep>CC"; false for any other form.
bool splitPairs(QStringView text, QChar separator, int parts[3])
{
    // The step between pair starts, and 0 for a wrong length. Length 6 reads at 0, 2, 4 and length
    // 8 at 0, 3, 6, so "13:05:09" gives 13, 5, 9.
    const int step = text.size() == 6 ? 2 : text.size() == 8 ? 3 : 0;
    if (step == 0 || (step == 3 && (text[2] != separator || text[5] != separator)))
        return false;
    for (int i = 0; i < 3; ++i) {
        const QStringView pair = text.mid(i * step, 2);
        if (!digitsOnly(pair))
            return false;
        parts[i] = digitsValue(pair);
    }
    return true;
}

// Only real clock times: hours 00-23, minutes and seconds 00-59.
bool isClockTime(const int hms[3])
{
    return hms[0] <= 23 && hms[1] <= 59 && hms[2] <= 59;
}

// The text as "AA<sep>BB<sep>CC" (it has passed splitPairs).
QString withSeparators(const QString& text, QChar separator)
{
    if (text.size() == 8)
        return text;
    return text.left(2) + separator + text.mid(2, 2) + separator + text.mid(4, 2);
}

} // namespace

bool CheckRingnummer(const Variant& ring)
{
    // A value that isn't text becomes an empty string and fails the pattern below.
    const QString r = ring.isText() ? ring.rawText() : QString();
    // The length is tested first, which makes the fixed positions after it valid. On success
    // FejlTekst() keeps whatever it held.
    const bool pattern = r.size() == 11 && r[3] == QLatin1Char('-') && r[6] == QLatin1Char('-')
        && digitsOnly(QStringView(r).mid(0, 3)) && digitsOnly(QStringView(r).mid(4, 2))
        && digitsOnly(QStringView(r).mid(7, 4));
    if (!pattern) {
        FejlTekst() = QStringLiteral("Ringnummer skal være i formatet FFF-ÅÅ-NNNN.");
        return false;
    }
    const int club = digitsValue(QStringView(r).mid(0, 3));
    if (!((club >= 1 && club <= 250) || (club >= 901 && club <= 930))) {
        FejlTekst() = QStringLiteral(
            "Ugyldig foreningsnr. Første tre cifre af ringnummer skal ligge mellem 1 og 250 eller 901 og 930.");
        return false;
    }
    const int now = currentYear();
    // Puts the two digits in the current century, then goes back a century if that lies in the
    // future. In 2025, "24" becomes 2024 and "26" becomes 1926, which the age test refuses; "05"
    // becomes 2005 and just passes.
    int year = digitsValue(QStringView(r).mid(4, 2)) + 100 * (now / 100);
    if (year > now)
        year -= 100;
    if (year < now - 20) {
        FejlTekst() = QStringLiteral("Årgang skal ligge inden for de sidste 20 år.");
        return false;
    }
    if (digitsValue(QStringView(r).mid(7, 4)) == 0) {
        FejlTekst() = QStringLiteral("Løbenummer må ikke være 0000.");
        return false;
    }
    return true;
}

QString normaliseDato(const QString& text, bool* refused)
{
    *refused = false;
    if (text.isEmpty())
        return QString();
    // Filled by splitPairs and read only if that succeeds, thanks to the short-circuit. The
    // calendar decides the rest: "290224" is accepted as "29-02-24", "290223" is refused.
    int dmy[3];
    *refused = !splitPairs(text, QLatin1Char('-'), dmy)
        || !QDate::isValid(calendarYear(dmy[2]), dmy[1], dmy[0]);
    return *refused ? QString() : withSeparators(text, QLatin1Char('-'));
}

QString normaliseTid(const QString& text, bool* refused)
{
    *refused = false;
    if (text.isEmpty())
        return QString();
    int hms[3];
    *refused = !splitPairs(text, QLatin1Char(':'), hms) || !isClockTime(hms);
    return *refused ? QString() : withSeparators(text, QLatin1Char(':'));
}

QString CheckDato(const QString& text)
{
    bool refused = false;
    const QString result = normaliseDato(text, &refused);
    if (refused)
        showFormatMessage(QStringLiteral("Indtast dato på formen DDMMÅÅ"));
    return result;
}

QString CheckTid(const QString& text)
{
    bool refused = false;
    const QString result = normaliseTid(text, &refused);
    if (refused)
        showFormatMessage(QStringLiteral("Indtast tid på formen TTMMSS"));
    return result;
}

int TidTilSek(const Variant& value)
{
    if (value.isDate()) {
        // A stored clock time: only a pure time of day counts.
        const double serial = value.rawDouble();
        // The serial counts days, so a time of day is a fraction: 0.5 gives 43200 seconds.
        // Anything from 1.0 up carries a date.
        if (serial < 0.0 || serial >= 1.0)
            return -1;
        const auto secs = static_cast<int>(std::llround(serial * 86400.0));
        // Rounding can reach a full day: 0.999999 gives 86400, which is no time of day.
        return secs < 86400 ? secs : -1;
    }
    int hms[3];
    if (!value.isText() || !splitPairs(value.rawText(), QLatin1Char(':'), hms) || !isClockTime(hms))
        return -1;
    // "13:05:09" gives 46800 + 300 + 9 = 47109.
    return hms[0] * 3600 + hms[1] * 60 + hms[2];
}

Variant TidForskel(const Variant& a, const Variant& b)
{
    const int sa = TidTilSek(a), sb = TidTilSek(b);
    if (sa < 0 || sb < 0)
        return Variant();
    // 23:59:00 and 00:01:00 differ by 86280 seconds here, not 120.
    return Variant(std::abs(sa - sb));
}

bool AllDigits(const Variant& value)
{
    if (value.isText())
        return digitsOnly(value.rawText());
    if (value.isNull() || value.isEmpty())
        return true; // read as the empty text
    return false;
}

int ExpandAar(const Variant& year)
{
    const double value = numericValue(year);
    const double n = std::nearbyint(value); // halves to the even neighbour
    // From 100 up the year counts as complete and is returned as it is.
    if (n >= 100)
        return static_cast<int>(n);
    const int now = currentYear();
    // Adds the current century, then shifts by 100 if the result is over 50 years away. In 2025,
    // 75 stays 2075 (exactly 50), while 80 becomes 2080 and then 1980.
    int y = static_cast<int>(std::nearbyint(value + (now - now % 100)));
    if (std::abs(y - now) > 50)
        y += now > y ? 100 : -100;
    return y;
}

QDate GetUge1Start(const Variant& year)
{
    const QDate jan1(ExpandAar(year), 1, 1);
    const int wd = jan1.dayOfWeek(); // Monday = 1
    // Week 1 is the week holding the year's first Thursday. With 1 January on Monday to Thursday
    // it starts on or before that day: 2025 (Wednesday) gives 30 December 2024. Otherwise it is
    // the next Monday: 2027 (Friday) gives 4 January.
    return wd <= 4 ? jan1.addDays(1 - wd) : jan1.addDays(8 - wd);
}

int GetUgeNr(const QDate& date)
{
    const int y = date.year();
    const QDate s0 = GetUge1Start(Variant(y - 1));
    const QDate s1 = GetUge1Start(Variant(y));
    const QDate s2 = GetUge1Start(Variant(y + 1));
    // Days near New Year can belong to a neighbouring year's weeks, so the latest start not after
    // the date is used. 30 December 2025 falls in week 1 of 2026, and 1 January 2027 counts from
    // 29 December 2025: 368 / 7 + 1 = 53.
    const QDate start = date >= s2 ? s2 : (date >= s1 ? s1 : s0);
    return static_cast<int>(start.daysTo(date) / 7 + 1);
}

} // namespace pv
