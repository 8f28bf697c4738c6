/*
 * Turns a value and a picture such as "#,##0.00" or "dd-mm-yyyy" into text. Format settles an
 * empty picture (and, for a Variant, Null) first, then looks for a named format, and last asks
 * kindOf whether the picture is for numbers, dates or texts. Numbers travel as decimal digits
 * through formatDecimal, which picks a section, to formatNumberSection, which rounds and writes
 * them place by place; dates go letter by letter through formatDateSection. The scanners share one
 * rule, that quoted stretches and the character after a backslash are literals, so a change to it
 * must be made in each of them.
 */
#include "platform/value/format.h"

#include "platform/value/conversions.h"
#include "platform/value/decimal.h"
#include "platform/value/region.h"

#include <cmath>

namespace pv {

namespace {

using detail::Decimal;

// ---- picture scanning --------------------------------------------------------------------

// Calls f(index) for every picture character that is not quoted or escaped; returns when f
// returns true.
template <typename F>
bool anyUnquoted(QStringView pic, F f)
{
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == u'"') {
            // An open quote makes the rest of the picture literal, so nothing after it can match.
            const qsizetype end = pic.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'\\') {
            ++i;
        } else if (f(c)) {
            return true;
        }
    }
    return false;
}

// Cuts at each semicolon outside quotes and escapes. The result holds at least one section, which
// callers rely on when they index [0] unchecked. The sections are views into pic, so the picture
// must outlive them.
QVarLengthArray<QStringView, 4> splitSections(QStringView pic)
{
    QVarLengthArray<QStringView, 4> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == u'"') {
            const qsizetype end = pic.indexOf(u'"', i + 1);
            // An open quote swallows the rest: stopping on the last character ends the loop, and
            // the tail becomes one section.
            i = end < 0 ? pic.size() - 1 : end;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u';') {
            out.push_back(pic.mid(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(pic.mid(start));
    return out;
}

enum class Kind { Number, Date, Text };

// The order decides mixed pictures: a text sign beats a digit sign, which beats a date letter. "0
// d" is therefore a number picture although it holds a d. The picture is not cut into sections
// here, so a sign in a later section settles the kind for the whole.
Kind kindOf(QStringView pic)
{
    if (anyUnquoted(pic, [](QChar c) { return c == u'@' || c == u'&' || c == u'<' || c == u'>' || c == u'!'; }))
        return Kind::Text;
    if (anyUnquoted(pic, [](QChar c) { return c == u'0' || c == u'#'; }))
        return Kind::Number;
    if (anyUnquoted(pic, [](QChar c) {
            switch (c.toLower().unicode()) {
            case u'd': case u'w': case u'm': case u'q': case u'y': case u'h': case u'n':
            case u's': case u'c': case u't':
                return true;
            default:
                return false;
            }
        }))
        return Kind::Date;
    // A picture with none of these signs goes the number way, which prints its literals and, for a
    // negative value, a minus before them.
    return Kind::Number;
}

// ---- numbers ------------------------------------------------------------------------------

struct NumToken {
    enum Type : std::uint8_t { Zero, Hash, Point, Comma, Percent, Exp, Literal } type = Literal;
    bool expPlus = false; // E+ rather than E-
    // Least number of exponent digits, one for each 0 after the sign; a # there is read over and
    // adds none.
    int expDigits = 0;
    // A view into the picture. For Exp it holds the E or e as typed, so the output keeps its case.
    QStringView literal;

    NumToken() = default;
    NumToken(Type t, QStringView text = {}) : type(t), literal(text) {}
};

using NumTokens = QVarLengthArray<NumToken, 24>;

// Only the first point becomes a Point token. A later one turns into a literal, so
// formatNumberSection has a single place that splits integer from fraction.
NumTokens tokenizeNumber(QStringView pic)
{
    NumTokens t;
    bool point = false;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        switch (c.unicode()) {
        case u'0': t.push_back({NumToken::Zero}); break;
        case u'#': t.push_back({NumToken::Hash}); break;
        case u'.':
            if (point) {
                t.push_back({NumToken::Literal, pic.mid(i, 1)});
            } else {
                point = true;
                t.push_back({NumToken::Point});
            }
            break;
        case u',': t.push_back({NumToken::Comma}); break;
        case u'%': t.push_back({NumToken::Percent}); break;
        case u'"': {
            qsizetype end = pic.indexOf(u'"', i + 1);
            if (end < 0)
                end = pic.size();
            t.push_back({NumToken::Literal, pic.mid(i + 1, end - i - 1)});
            i = end;
            break;
        }
        case u'\\':
            if (i + 1 < pic.size())
                t.push_back({NumToken::Literal, pic.mid(++i, 1)});
            break;
        case u'E':
        case u'e':
            // An E is an exponent only with a sign right after it; otherwise it falls through and
            // is printed as a literal.
            if (i + 1 < pic.size() && (pic[i + 1] == u'+' || pic[i + 1] == u'-')) {
                NumToken e(NumToken::Exp);
                e.expPlus = pic[i + 1] == u'+';
                e.literal = pic.mid(i, 1);
                i += 2;
                while (i < pic.size() && (pic[i] == u'0' || pic[i] == u'#')) {
                    if (pic[i] == u'0')
                        ++e.expDigits;
                    ++i;
                }
                // Steps back onto the last character used, since the loop's own ++i follows. In
                // "0.00E+00" i goes from 4 to 6, runs to 8 and returns to 7.
                --i;
                t.push_back(e);
                break;
            }
            [[fallthrough]];
        default:
            t.push_back({NumToken::Literal, pic.mid(i, 1)});
        }
    }
    return t;
}

void appendDigit(QString& out, char d)
{
    out += QChar(char16_t(d));
}

// Goes over the tokens three times: to find the point, the exponent and the percent signs, to
// count placeholders and read the commas, and to write. The sign inside d is not looked at; only
// `minus` writes one, and it goes before everything else, so 5 with minus set and the picture "kr
// "0 gives -kr 5.
QString formatNumberSection(Decimal d, QStringView section, bool minus, QChar decimal, QChar thousands)
{
    const NumTokens tokens = tokenizeNumber(section);
    // tokens.size() stands for "absent", which lets the i < pointAt and i < expAt tests hold for
    // the whole picture when there is no point or exponent.
    qsizetype pointAt = tokens.size(), expAt = tokens.size();
    int intPlaces = 0, fracPlaces = 0, scale = 0;
    bool grouping = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const NumToken& t = tokens[i];
        if (t.type == NumToken::Point && pointAt == tokens.size() && expAt == tokens.size())
            pointAt = i;
        else if (t.type == NumToken::Exp && expAt == tokens.size())
            expAt = i;
        else if (t.type == NumToken::Percent)
            scale += 2;
    }
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const NumToken& t = tokens[i];
        const bool digit = t.type == NumToken::Zero || t.type == NumToken::Hash;
        if (digit && i < pointAt && i < expAt)
            ++intPlaces;
        else if (digit && i > pointAt && i < expAt)
            ++fracPlaces;
        else if (t.type == NumToken::Comma && i < pointAt && i < expAt) {
            // A comma with a placeholder between it and the point groups thousands; one with none
            // after it divides by 1000. With "#,##0," the value 1234567 is scaled to 1234.567,
            // rounded to 1235 and grouped.
            bool digitAfter = false;
            for (qsizetype j = i + 1; j < pointAt && j < expAt; ++j)
                if (tokens[j].type == NumToken::Zero || tokens[j].type == NumToken::Hash)
                    digitAfter = true;
            if (digitAfter)
                grouping = grouping || intPlaces > 0;
            else
                scale -= 3;
        }
    }
    // Scaling has to come before rounding: 0.256 with "0%" becomes 25.6 and then 26, where
    // rounding first would leave 0.
    d.scale(scale);

    int exponent = 0;
    if (expAt < tokens.size()) {
        if (!d.isZero()) {
            // The point is moved so that as many digits stand before it as there are integer
            // placeholders. 1234.5 with "0.00E+00" has point 4, so the exponent is 3 and 1.2345
            // rounds to 1.23.
            const int lead = intPlaces > 0 ? intPlaces : 0;
            exponent = d.point - lead;
            d.point -= exponent;
            d.round(fracPlaces);
            // Rounding can add a digit in front: 9.999 becomes 10.00, which is moved back to 1.00
            // with the exponent raised by one.
            if (d.point > lead && lead >= 0 && !d.isZero()) {
                ++exponent;
                d.point -= 1;
                d.round(fracPlaces);
            }
        }
    } else {
        d.round(fracPlaces);
    }

    QString out;
    out.reserve(section.size() + 16);
    if (minus)
        out += u'-';
    const int intDigits = d.integerDigits();
    // Places count from the units up, so a separator after places 3, 6 and so on lands right
    // however many digits come first: 1234567 gets one after the 1 and one after the 4.
    auto emitPlace = [&](int place, bool show) {
        if (!show)
            return;
        appendDigit(out, d.digitAt(place));
        if (grouping && place > 0 && place % 3 == 0)
            out += thousands;
    };
    // Place of the last non-zero decimal. A # beyond it writes nothing, so "0.0##" shows 1.5 with
    // one decimal, while a 0 writes its digit regardless.
    int lastFracDigit = 0;
    for (int j = fracPlaces; j >= 1; --j)
        if (d.digitAt(-j) != '0') {
            lastFracDigit = j;
            break;
        }

    int placeholder = 0; // integer placeholders seen
    int fracIndex = 0;
    bool integerDone = intPlaces == 0 && pointAt == tokens.size();
    // Digits that outnumber the placeholders are not lost but written ahead of the first one. 1234
    // with "0" has intDigits 4 and intPlaces 1, so places 3, 2 and 1 come from here.
    auto emitExtra = [&](int fromPlace) {
        for (int p = intDigits - 1; p >= fromPlace; --p)
            emitPlace(p, true);
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const NumToken& t = tokens[i];
        switch (t.type) {
        case NumToken::Zero:
        case NumToken::Hash:
            if (i < pointAt && i < expAt) {
                // Placeholders run from the highest place down to the units. 7 with "000" fills
                // places 2 and 1 with zeros and place 0 with the 7; with "###" the first two write
                // nothing.
                const int place = intPlaces - 1 - placeholder;
                if (placeholder == 0)
                    emitExtra(intPlaces);
                ++placeholder;
                emitPlace(place, place < intDigits || t.type == NumToken::Zero);
                if (placeholder == intPlaces)
                    integerDone = true;
            } else if (i > pointAt && i < expAt) {
                ++fracIndex;
                if (t.type == NumToken::Zero || fracIndex <= lastFracDigit)
                    appendDigit(out, d.digitAt(-fracIndex));
            }
            break;
        case NumToken::Point:
            if (i == pointAt) {
                // Still unset here when no integer placeholder stands before the point: 12.5 with
                // ".00" gets its 12 at this step.
                if (!integerDone) {
                    emitExtra(0);
                    integerDone = true;
                }
                out += decimal;
            } else {
                out += u'.';
            }
            break;
        case NumToken::Comma:
            break;
        case NumToken::Percent:
            out += u'%';
            break;
        case NumToken::Exp: {
            if (i != expAt)
                break;
            out += t.literal;
            if (exponent < 0)
                out += u'-';
            else if (t.expPlus)
                out += u'+';
            // The sign is already out, so the bare value is padded to the picture's zeros: 3 with
            // "E+00" gives 03. A longer exponent is written whole.
            QString digits = QString::number(std::abs(exponent));
            while (digits.size() < t.expDigits)
                digits.prepend(u'0');
            out += digits;
            break;
        }
        case NumToken::Literal:
            out += t.literal;
            break;
        }
    }
    return out;
}

QString formatDecimal(const Decimal& value, bool negative, bool zero, QStringView pic,
                      QChar decimal, QChar thousands)
{
    // The section is chosen on the value before rounding, so 0.001 with 0.00;;"none" takes the
    // first one and not the zero section. An empty or absent section falls back to the first. The
    // negative section gets no minus, as its picture carries its own mark, such as (0.00); only
    // the fallback adds one.
    const auto sections = splitSections(pic);
    Decimal d = value;
    d.negative = false;
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(d, sections[1], false, decimal, thousands);
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(d, sections[2], false, decimal, thousands);
    return formatNumberSection(d, sections[0], negative, decimal, thousands);
}

QString formatDouble(double v, QStringView pic)
{
    const Region& r = currentRegion();
    return formatDecimal(Decimal::fromDouble(v), v < 0, v == 0, pic, r.decimal, r.thousands);
}

// ---- dates --------------------------------------------------------------------------------

QString pad2(int n)
{
    QString s = QString::number(n);
    if (s.size() < 2)
        s.prepend(u'0');
    return s;
}

// Case is ignored, so "Mmm" is one run of three. The result is at least 1, which keeps
// formatDateSection's loop moving.
int runLength(QStringView pic, qsizetype i)
{
    const QChar c = pic[i].toLower();
    qsizetype j = i;
    while (j < pic.size() && pic[j].toLower() == c)
        ++j;
    return int(j - i);
}

// AM/PM-like marker at i: returns its length (0 when none) and what it writes.
int ampmMarker(QStringView pic, qsizetype i, int hour, QString* text)
{
    auto at = [&](QStringView what) {
        return pic.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    };
    const bool pm = hour >= 12;
    if (at(u"AM/PM")) {
        if (text) {
            // The first letter alone decides the case of both letters written.
            const bool lower = pic[i].isLower();
            *text = pm ? (lower ? QStringLiteral("pm") : QStringLiteral("PM"))
                       : (lower ? QStringLiteral("am") : QStringLiteral("AM"));
        }
        return 5;
    }
    if (at(u"A/P")) {
        // The letter is copied from the picture itself, so "a/p" writes a or p and "A/P" writes A
        // or P.
        if (text)
            *text = pm ? QString(pic[i + 2]) : QString(pic[i]);
        return 3;
    }
    if (at(u"AMPM")) {
        if (text)
            *text = pm ? QStringLiteral("PM") : QStringLiteral("AM");
        return 4;
    }
    return 0;
}

// Declared ahead because it and generalDate call each other. The region's pictures must therefore
// not hold an unquoted c, or the run of letters that stands for the picture itself, or the calls
// would not end.
QString formatDateSection(double serial, QStringView pic, int fdw, int fwy);

// Day number 0 is taken as a time without a date, so 0.25 prints only its time and 0 prints
// midnight. Other days print the date alone at midnight, and date and time otherwise.
QString generalDate(double serial)
{
    const DateParts p = splitSerial(serial);
    const Region& r = currentRegion();
    if (p.dayNumber == 0)
        return formatDateSection(serial, r.longTime, vbSunday, vbFirstJan1);
    if (p.secondOfDay == 0)
        return formatDateSection(serial, r.shortDate, vbSunday, vbFirstJan1);
    return formatDateSection(serial, r.shortDate, vbSunday, vbFirstJan1) + u' '
        + formatDateSection(serial, r.longTime, vbSunday, vbFirstJan1);
}

// Walks the picture run by run: the letter picks the part and the length of the run its form. n is
// also how far i moves, so cutting it to a letter's longest form leaves the surplus to be read as
// a new run: "hhh" is written as hh and then h.
QString formatDateSection(double serial, QStringView pic, int fdw, int fwy)
{
    const Region& region = currentRegion();
    const DateParts p = splitSerial(serial);
    // The whole picture is searched first, because the hour can stand before its marker: in "hh:nn
    // AM/PM" the hh must already know that 13 prints as 01. Quoted and escaped letters do not
    // count.
    const bool twelveHour = [&] {
        for (qsizetype i = 0; i < pic.size(); ++i) {
            if (pic[i] == u'"') {
                const qsizetype end = pic.indexOf(u'"', i + 1);
                if (end < 0)
                    return false;
                i = end;
            } else if (pic[i] == u'\\') {
                ++i;
            } else if (ampmMarker(pic, i, 0, nullptr)) {
                return true;
            }
        }
        return false;
    }();
    // Hours 0 and 12 both print as 12. ampmMarker is still given p.hour and not this value, since
    // it needs 0..23 to tell the halves apart.
    const int hour = twelveHour ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;

    QString out;
    out.reserve(pic.size() + 16);
    // Set by an hour and cleared by the date or time part that follows; separators and literals
    // leave it alone. It makes m mean minutes in "hh:mm" but the month in "dd-mm". Three or more
    // m's give the month name even after an hour.
    bool afterHour = false;
    for (qsizetype i = 0; i < pic.size();) {
        const QChar c = pic[i];
        const char16_t lc = c.toLower().unicode();
        if (c == u'"') {
            qsizetype end = pic.indexOf(u'"', i + 1);
            if (end < 0)
                end = pic.size();
            out += pic.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < pic.size())
                out += pic[i + 1];
            i += 2;
            continue;
        }
        // Tried before the switch, where the a would be copied as plain text and the m after it
        // read as a month.
        if (QString marker; (lc == u'a') && ampmMarker(pic, i, p.hour, &marker)) {
            i += ampmMarker(pic, i, p.hour, nullptr);
            out += marker;
            continue;
        }
        int n = runLength(pic, i);
        switch (lc) {
        case u'd':
            n = std::min(n, 6);
            switch (n) {
            case 1: out += QString::number(p.day); break;
            case 2: out += pad2(p.day); break;
            // Names are looked up with Sunday as day 1 whatever fdw says; passing fdw here would
            // shift them. Only w and ww count from it.
            case 3: out += region.dayAbbreviations[std::size_t(weekdayOf(p.dayNumber) - 1)]; break;
            case 4: out += region.dayNames[std::size_t(weekdayOf(p.dayNumber) - 1)]; break;
            case 5: out += formatDateSection(serial, region.shortDate, fdw, fwy); break;
            default: out += formatDateSection(serial, region.longDate, fdw, fwy); break;
            }
            afterHour = false;
            break;
        case u'w':
            n = std::min(n, 2);
            out += QString::number(n == 1 ? weekdayOf(p.dayNumber, fdw) : weekOfYear(p.dayNumber, fdw, fwy));
            afterHour = false;
            break;
        case u'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(p.minute) : pad2(p.minute);
            } else {
                n = std::min(n, 4);
                switch (n) {
                case 1: out += QString::number(p.month); break;
                case 2: out += pad2(p.month); break;
                case 3: out += region.monthAbbreviations[std::size_t(p.month - 1)]; break;
                default: out += region.monthNames[std::size_t(p.month - 1)]; break;
                }
            }
            afterHour = false;
            break;
        case u'q':
            n = 1;
            // Integer division groups the months by three: May is (5 - 1) / 3 + 1 = 2.
            out += QString::number((p.month - 1) / 3 + 1);
            afterHour = false;
            break;
        case u'y':
            if (n >= 4) {
                n = 4;
                out += QString::number(p.year).rightJustified(4, u'0');
            } else if (n >= 2) {
                n = 2;
                out += pad2(p.year % 100);
            } else {
                // Day of the year with 1 January as 1: 1 February is 31 days later and gives 32.
                out += QString::number(p.dayNumber - dayNumberOf(QDate(p.year, 1, 1)) + 1);
            }
            afterHour = false;
            break;
        case u'h':
            n = std::min(n, 2);
            out += n == 1 ? QString::number(hour) : pad2(hour);
            afterHour = true;
            break;
        case u'n':
            n = std::min(n, 2);
            out += n == 1 ? QString::number(p.minute) : pad2(p.minute);
            afterHour = false;
            break;
        case u's':
            n = std::min(n, 2);
            out += n == 1 ? QString::number(p.second) : pad2(p.second);
            afterHour = false;
            break;
        case u't':
            if (n >= 5) {
                n = 5;
                out += formatDateSection(serial, region.longTime, fdw, fwy);
                afterHour = false;
            } else {
                // Fewer than five t's are no time sign and are copied as they stand.
                out += pic.mid(i, n);
            }
            break;
        case u'c':
            n = 1;
            out += generalDate(serial);
            afterHour = false;
            break;
        // Slash and colon stand for the region's separators; to print the character itself the
        // picture must quote or escape it.
        case u'/':
            n = 1;
            out += region.dateSeparator;
            break;
        case u':':
            n = 1;
            out += region.timeSeparator;
            break;
        default:
            n = 1;
            out += c;
        }
        i += n;
    }
    return out;
}

// ---- texts --------------------------------------------------------------------------------

QString formatTextSection(const QString& s, QStringView pic)
{
    // The first pass only counts, since the alignment depends on the number of placeholders in the
    // whole section and so nothing can be written earlier. Of several case signs the last one
    // wins.
    bool leftToRight = false;
    int caseMode = 0; // 1 lower, 2 upper
    int placeholders = 0;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == u'"') {
            const qsizetype end = pic.indexOf(u'"', i + 1);
            i = end < 0 ? pic.size() : end;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u'!') {
            leftToRight = true;
        } else if (c == u'<') {
            caseMode = 1;
        } else if (c == u'>') {
            caseMode = 2;
        } else if (c == u'@' || c == u'&') {
            ++placeholders;
        }
    }
    // The case is changed before the length is taken, because upper case can be longer, as when ß
    // becomes SS.
    const QString text = caseMode == 1 ? s.toLower() : caseMode == 2 ? s.toUpper() : s;
    const qsizetype len = text.size();
    // Index of the text character that placeholder k (0-based from the left) shows.
    const qsizetype offset = leftToRight ? 0 : len - placeholders;
    QString out;
    out.reserve(std::max<qsizetype>(len, pic.size()));
    // Placeholders passed so far. "@@@@" with "ab" has offset -2, so the first two see idx -2 and
    // -1 and write blanks before a and b; an & writes nothing there. With ! the offset is 0 and
    // the blanks come last.
    int k = 0;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (c == u'"') {
            qsizetype end = pic.indexOf(u'"', i + 1);
            if (end < 0)
                end = pic.size();
            out += pic.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\') {
            if (i + 1 < pic.size())
                out += pic[++i];
        } else if (c == u'!' || c == u'<' || c == u'>') {
        } else if (c == u'@' || c == u'&') {
            // Text longer than the placeholders puts its surplus before the first one: "@@" with
            // "abcd" writes ab here, then c and d.
            if (k == 0 && !leftToRight && offset > 0)
                out += QStringView(text).left(offset);
            const qsizetype idx = offset + k;
            if (idx >= 0 && idx < len)
                out += text[idx];
            else if (c == u'@')
                out += u' ';
            ++k;
            // Filled from the left, the surplus follows the last placeholder instead: "!@@" with
            // "abcd" writes a, b and then cd, ahead of literals that come later.
            if (k == placeholders && leftToRight && len > placeholders)
                out += QStringView(text).mid(placeholders);
        } else {
            out += c;
        }
    }
    if (placeholders == 0)
        out += text; // a picture of literals and case signs only: the text follows them
    return out;
}

// ---- named formats ------------------------------------------------------------------------

enum class Named {
    None, GeneralNumber, Currency, Fixed, Standard, Percent, Scientific, YesNo, TrueFalse, OnOff,
    GeneralDate, LongDate, MediumDate, ShortDate, LongTime, MediumTime, ShortTime
};

// The name must be the entire picture, in upper or lower case. The first test turns away short
// pictures before the table is searched; "Fixed" with five letters is the shortest name, so adding
// a shorter one means lowering that limit.
Named namedOf(QStringView pic)
{
    if (pic.size() < 5 || !pic[0].isLetter())
        return Named::None;
    static const struct { const char16_t* name; Named kind; } names[] = {
        {u"General Number", Named::GeneralNumber}, {u"Currency", Named::Currency},
        {u"Fixed", Named::Fixed}, {u"Standard", Named::Standard}, {u"Percent", Named::Percent},
        {u"Scientific", Named::Scientific}, {u"Yes/No", Named::YesNo},
        {u"True/False", Named::TrueFalse}, {u"On/Off", Named::OnOff},
        {u"General Date", Named::GeneralDate}, {u"Long Date", Named::LongDate},
        {u"Medium Date", Named::MediumDate}, {u"Short Date", Named::ShortDate},
        {u"Long Time", Named::LongTime}, {u"Medium Time", Named::MediumTime},
        {u"Short Time", Named::ShortTime},
    };
    for (const auto& n : names)
        if (pic.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
            return n.kind;
    return Named::None;
}

// A value as a number for number pictures: nullopt for a text that is no number.
std::optional<Decimal> decimalOf(const Variant& v)
{
    // Integers and currency become digits without passing through fromDouble, whose 15 digits
    // could cut the end off a large amount.
    switch (v.type()) {
    case VarType::Empty: return Decimal();
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long: return Decimal::fromInt(v.rawInt());
    case VarType::Currency: return Decimal::fromCurrencyUnits(v.rawInt());
    case VarType::Double:
    case VarType::Date: return Decimal::fromDouble(v.rawDouble());
    case VarType::Text:
        if (auto n = parseRegionalNumber(v.rawText()))
            return Decimal::fromDouble(*n);
        return std::nullopt;
    case VarType::Null: return std::nullopt;
    }
    return std::nullopt;
}

// A text is tried as a date first and as a number only when that fails, so "14:30" is a time. Null
// and a text that is neither give nullopt.
std::optional<double> serialOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Date:
    case VarType::Double: return v.rawDouble();
    case VarType::Text:
        if (auto d = parseDateText(v.rawText()))
            return d;
        return parseRegionalNumber(v.rawText());
    case VarType::Null: return std::nullopt;
    default: return v.numberValue();
    }
}

// Sign and zero are read from the digits, so the value types decimalOf accepts choose their
// section in the same way.
QString formatDecimalValue(const Decimal& d, QStringView pic)
{
    const Region& r = currentRegion();
    return formatDecimal(d, d.negative, d.isZero(), pic, r.decimal, r.thousands);
}

// The helpers share one rule: a value that cannot be read comes back unchanged, so the text "abc"
// under Fixed stays "abc".
Variant formatNamed(const Variant& v, Named named)
{
    const Region& r = currentRegion();
    auto number = [&](QStringView pic) -> Variant {
        if (auto d = decimalOf(v))
            return formatDecimalValue(*d, pic);
        return v;
    };
    auto date = [&](QStringView pic) -> Variant {
        if (auto s = serialOf(v))
            return formatDateSection(*s, pic, vbSunday, vbFirstJan1);
        return v;
    };
    // Each non-zero number counts as yes. The words are English whatever the region.
    auto yesNo = [&](const QString& yes, const QString& no) -> Variant {
        if (auto d = decimalOf(v))
            return d->isZero() ? no : yes;
        return v;
    };
    switch (named) {
    case Named::GeneralNumber:
        // Keeps a text that is no number away from CDbl and returns it as it is.
        if (v.isText() && !IsNumeric(v))
            return v;
        return numberText(CDbl(v));
    case Named::Currency: return number(r.currency);
    case Named::Fixed: return number(u"0.00");
    case Named::Standard: return number(u"#,##0.00");
    case Named::Percent: return number(u"0.00%");
    case Named::Scientific: return number(u"0.00E+00");
    case Named::YesNo: return yesNo(QStringLiteral("Yes"), QStringLiteral("No"));
    case Named::TrueFalse: return yesNo(QStringLiteral("True"), QStringLiteral("False"));
    case Named::OnOff: return yesNo(QStringLiteral("On"), QStringLiteral("Off"));
    case Named::GeneralDate:
        if (auto s = serialOf(v))
            return generalDate(*s);
        return v;
    case Named::LongDate: return date(r.longDate);
    case Named::MediumDate: return date(u"dd-mmm-yy");
    case Named::ShortDate: return date(r.shortDate);
    case Named::LongTime: return date(r.longTime);
    case Named::MediumTime: return date(u"hh:nn AMPM");
    case Named::ShortTime: return date(r.shortTime);
    case Named::None: break;
    }
    return v;
}

} // namespace

QString dateText(double serial)
{
    return generalDate(serial);
}

// Only the first section is used, since a date has no negative or zero case to choose by.
QString FormatDate(double serial, const QString& picture, int firstDayOfWeek, int firstWeekOfYear)
{
    return formatDateSection(serial, splitSections(picture)[0], firstDayOfWeek, firstWeekOfYear);
}

// An empty text takes the second section when there is one. "@;none" then writes none, because a
// section without placeholders prints its literals followed by the text, here empty.
QString FormatText(const QString& text, const QString& picture)
{
    const auto sections = splitSections(picture);
    if (text.isEmpty() && sections.size() >= 2)
        return formatTextSection(text, sections[1]);
    return formatTextSection(text, sections[0]);
}

QString Format(double v, const QString& picture)
{
    if (picture.isEmpty())
        return numberText(v);
    // Names are looked up before kindOf, which would take "Fixed" for a date picture because of
    // its d. A double can be read both as a number and as a date, so formatNamed returns text here
    // and rawText applies.
    const Named named = namedOf(picture);
    if (named != Named::None)
        return formatNamed(Variant(v), named).rawText();
    switch (kindOf(picture)) {
    case Kind::Number: return formatDouble(v, picture);
    case Kind::Date: return FormatDate(v, picture);
    case Kind::Text: return FormatText(numberText(v), picture);
    }
    return QString();
}

// For callers that bring their own separators instead of the region's. The picture is taken as a
// number picture at once, so named formats and date letters have no special meaning.
QString formatNumberWith(double v, const QString& picture, QChar decimal, QChar thousands)
{
    return formatDecimal(Decimal::fromDouble(v), v < 0, v == 0, picture, decimal, thousands);
}

// A Boolean can be read both as a number and as a serial, so with a non-empty picture the Variant
// overload does not hand it back unformatted.
QString Format(bool v, const QString& picture)
{
    return Format(Variant(v), picture).rawText();
}

Variant Format(const Variant& v, const QString& picture, int firstDayOfWeek, int firstWeekOfYear)
{
    // Null is settled first, as it has no number or date to print. It takes the fourth section of
    // a number picture or the second of a text picture and otherwise stays Null: 0;-0;0;"none"
    // gives none, while "0.00" gives Null.
    if (v.isNull()) {
        const auto sections = splitSections(picture);
        const Kind kind = kindOf(picture);
        if (sections.size() >= 4 && kind == Kind::Number)
            return formatNumberSection(Decimal(), sections[3], false, u',', u'.');
        if (sections.size() >= 2 && kind == Kind::Text)
            return formatTextSection(QString(), sections[1]);
        return v;
    }
    if (picture.isEmpty()) {
        if (v.isEmpty())
            return QString();
        return CStr(v);
    }
    const Named named = namedOf(picture);
    if (named != Named::None)
        return formatNamed(v, named);
    // A text that cannot be read as the picture's kind is returned unchanged, so "abc" with "0.00"
    // stays "abc". Empty counts as zero in a number picture and as an empty text in a text
    // picture.
    switch (kindOf(picture)) {
    case Kind::Text:
        return FormatText(v.isEmpty() ? QString() : CStr(v), picture);
    case Kind::Date:
        if (auto s = serialOf(v))
            return FormatDate(*s, picture, firstDayOfWeek, firstWeekOfYear);
        return v;
    case Kind::Number:
        if (auto d = decimalOf(v))
            return formatDecimalValue(*d, picture);
        return v;
    }
    return v;
}

// For callers that need a plain string: a Null that no section of the picture caught becomes an
// empty one.
QString FormatS(const Variant& v, const QString& picture, int firstDayOfWeek, int firstWeekOfYear)
{
    const Variant r = Format(v, picture, firstDayOfWeek, firstWeekOfYear);
    return r.isText() ? r.rawText() : QString();
}

} // namespace pv
