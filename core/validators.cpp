#include "core/validators.h"

#include "core/fejltekst.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"

#include <cmath>

namespace pv {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView s)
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

} // namespace

bool CheckRingnummer(const Variant& ring)
{
    const QString r = ring.isText() ? ring.rawText() : QString();
    const bool pattern = r.size() == 11 && r[3] == QLatin1Char('-') && r[6] == QLatin1Char('-')
        && allDigits(QStringView(r).mid(0, 3)) && allDigits(QStringView(r).mid(4, 2))
        && allDigits(QStringView(r).mid(7, 4));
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
    QStringView day, month, year;
    if (text.size() == 6) {
        day = QStringView(text).mid(0, 2);
        month = QStringView(text).mid(2, 2);
        year = QStringView(text).mid(4, 2);
    } else if (text.size() == 8) {
        if (text[2] != QLatin1Char('-') || text[5] != QLatin1Char('-')) {
            *refused = true;
            return QString();
        }
        day = QStringView(text).mid(0, 2);
        month = QStringView(text).mid(3, 2);
        year = QStringView(text).mid(6, 2);
    } else {
        *refused = true;
        return QString();
    }
    // A part that is not two digits cannot make a calendar date.
    if (!allDigits(day) || !allDigits(month) || !allDigits(year)) {
        *refused = true;
        return QString();
    }
    const int d = digitsValue(day), m = digitsValue(month);
    if (d < 1 || d > 31 || m < 1 || m > 12 || !QDate::isValid(calendarYear(digitsValue(year)), m, d)) {
        *refused = true;
        return QString();
    }
    if (text.size() == 8)
        return text;
    return day.toString() + QLatin1Char('-') + month.toString() + QLatin1Char('-') + year.toString();
}

QString normaliseTid(const QString& text, bool* refused)
{
    *refused = false;
    if (text.isEmpty())
        return QString();
    QStringView hours, minutes, seconds;
    if (text.size() == 6) {
        hours = QStringView(text).mid(0, 2);
        minutes = QStringView(text).mid(2, 2);
        seconds = QStringView(text).mid(4, 2);
    } else if (text.size() == 8) {
        if (text[2] != QLatin1Char(':') || text[5] != QLatin1Char(':')) {
            *refused = true;
            return QString();
        }
        hours = QStringView(text).mid(0, 2);
        minutes = QStringView(text).mid(3, 2);
        seconds = QStringView(text).mid(6, 2);
    } else {
        *refused = true;
        return QString();
    }
    // Only real clock times: digits, hours 00-23, minutes and seconds 00-59.
    if (!allDigits(hours) || !allDigits(minutes) || !allDigits(seconds) || digitsValue(hours) > 23
        || digitsValue(minutes) > 59 || digitsValue(seconds) > 59) {
        *refused = true;
        return QString();
    }
    if (text.size() == 8)
        return text;
    return hours.toString() + QLatin1Char(':') + minutes.toString() + QLatin1Char(':') + seconds.toString();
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
    QString t;
    if (value.isNull())
        return -1;
    if (value.isDate()) {
        // A stored clock time: only a pure time of day has the form hh:mm:ss.
        const double serial = value.rawDouble();
        if (serial < 0.0 || serial >= 1.0)
            return -1;
        const auto secs = static_cast<int>(std::llround(serial * 86400.0));
        t = QStringLiteral("%1:%2:%3")
                .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(secs % 60, 2, 10, QLatin1Char('0'));
    } else if (value.isText()) {
        t = value.rawText();
    } else {
        return -1;
    }
    int minutesAt;
    if (t.size() == 6 && allDigits(t)) {
        minutesAt = 2;
    } else if (t.size() == 8 && t[2] == QLatin1Char(':') && t[5] == QLatin1Char(':')
               && allDigits(QStringView(t).mid(0, 2)) && allDigits(QStringView(t).mid(3, 2))
               && allDigits(QStringView(t).mid(6, 2))) {
        minutesAt = 3;
    } else {
        return -1;
    }
    const int h = digitsValue(QStringView(t).mid(0, 2));
    const int m = digitsValue(QStringView(t).mid(minutesAt, 2));
    const int s = digitsValue(QStringView(t).right(2));
    if (s >= 60 || m >= 60 || h >= 24)
        return -1;
    return h * 3600 + m * 60 + s;
}

Variant TidForskel(const Variant& a, const Variant& b)
{
    const int sa = TidTilSek(a), sb = TidTilSek(b);
    if (sa < 0 || sb < 0)
        return Variant();
    return Variant(std::abs(sa - sb));
}

bool AllDigits(const Variant& value)
{
    if (value.isText())
        return allDigits(value.rawText());
    if (value.isNull() || value.isEmpty())
        return true; // read as the empty text
    return false;
}

int ExpandAar(const Variant& year)
{
    const double value = numericValue(year);
    const double n = std::nearbyint(value); // halves to the even neighbour
    if (n >= 100)
        return static_cast<int>(n);
    const int now = currentYear();
    int y = static_cast<int>(std::nearbyint(value + (now - now % 100)));
    if (std::abs(y - now) > 50)
        y += now > y ? 100 : -100;
    return y;
}

QDate GetUge1Start(const Variant& year)
{
    const QDate jan1(ExpandAar(year), 1, 1);
    const int wd = jan1.dayOfWeek(); // Monday = 1
    return wd <= 4 ? jan1.addDays(1 - wd) : jan1.addDays(8 - wd);
}

int GetUgeNr(const QDate& date)
{
    const int y = date.year();
    const QDate s0 = GetUge1Start(Variant(y - 1));
    const QDate s1 = GetUge1Start(Variant(y));
    const QDate s2 = GetUge1Start(Variant(y + 1));
    const QDate start = date >= s2 ? s2 : (date >= s1 ? s1 : s0);
    return static_cast<int>(start.daysTo(date) / 7 + 1);
}

} // namespace pv
