/*
 * Converts Variant values between numbers, Currency, dates and text, and rounds and prints them by
 * the runtime's rules. Text becomes a number along two paths: parseRegionalNumber follows the
 * current region and must use up the whole text, while Val knows only the decimal point and stops
 * where the number ends. The whole-number conversions go through roundedInRange, which rounds
 * first and then checks the target's range, and generalText and currencyText write the digits for
 * both CStr and Str. Currency travels as a 64-bit count of ten-thousandths. A text that is no
 * number comes back from parseRegionalNumber as nullopt, and the caller picks the error.
 */
#include "platform/value/conversions.h"

#include "platform/value/dates.h"
#include "platform/value/decimal.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "platform/value/region.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace pv {

namespace {

// The no-break space counts too, so it is trimmed from the ends of a number and passed over after
// its sign.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}

// &H1F, &O17: the runtime reads these as Integer when they fit 16 bits, else as Long.
std::optional<double> parseRadix(QStringView t)
{
    // The shortest valid form is three characters: the sign, the letter and one digit.
    if (t.size() < 3 || t[0] != u'&')
        return std::nullopt;
    const QChar kind = t[1].toUpper();
    const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
    if (base == 0)
        return std::nullopt;
    bool ok = false;
    const qulonglong n = t.mid(2).toULongLong(&ok, base);
    if (!ok || n > 0xFFFFFFFFull)
        return std::nullopt;
    // Four hex or six octal digits make a 16-bit value, leading zeros included in the count:
    // &HFFFF is -1, but &H0FFFF has five digits and stays 65535.
    if (n <= 0xFFFF && t.size() - 2 <= (base == 16 ? 4 : 6))
        return double(std::int16_t(std::uint16_t(n)));
    // The same wrap at 32 bits: &HFFFFFFFF is -1.
    return double(std::int32_t(std::uint32_t(n)));
}

double checkedSerial(double serial)
{
    // The upper bound is one day past the last date so that a time on that last day still passes.
    // The test is negated so that NaN, which fails every comparison, raises the error as well.
    if (!(serial >= kMinDateSerial && serial < kMaxDateSerial + 1.0))
        err::raise(err::Overflow);
    return serial;
}

// Round half to even to a whole number, with the range check of the target type.
std::int64_t roundedInRange(double v, double lo, double hi)
{
    // nearbyint follows the floating-point rounding mode, by default half to even: 2.5 gives 2 and
    // 3.5 gives 4. The range is tested on the rounded value, so for an Integer 32767.4 passes and
    // 32767.5 becomes 32768 and overflows.
    const double r = std::nearbyint(v);
    if (!(r >= lo && r <= hi))
        err::raise(err::Overflow);
    return std::int64_t(r);
}

// Currency and whole numbers are handled in integers; other types go through CDbl, which also
// raises the errors for Null and for texts that are no number.
std::int64_t roundedInRange(const Variant& v, double lo, double hi)
{
    if (v.type() == VarType::Currency) {
        const std::int64_t units = v.rawInt();
        // Division truncates towards zero, so the remainder has the sign of the amount. 25000
        // units (2.5) give q = 2, r = 5000 and stay at 2, because 2 is even; 35000 give q = 3 and
        // go up to 4; -35000 go to -4.
        std::int64_t q = units / 10000, r = units % 10000;
        if (r > 5000 || (r == 5000 && (q & 1)))
            ++q;
        else if (r < -5000 || (r == -5000 && (q & 1)))
            --q;
        if (double(q) < lo || double(q) > hi)
            err::raise(err::Overflow);
        return q;
    }
    if (v.isIntegral()) {
        const double n = double(v.rawInt());
        if (n < lo || n > hi)
            err::raise(err::Overflow);
        return v.rawInt();
    }
    return roundedInRange(CDbl(v), lo, hi);
}

// Digits of a decimal without exponent: "-0,25", "1234".
void appendPlain(QString& s, const detail::Decimal& d, QChar decimal)
{
    // Positions are powers of ten: 0 is the units digit and -1 the first decimal. The sign is left
    // to the callers, and a value below 1 gets its leading 0 here.
    const int intDigits = d.integerDigits();
    if (intDigits == 0)
        s += u'0';
    for (int p = intDigits - 1; p >= 0; --p)
        s += QChar::fromLatin1(d.digitAt(p));
    const int frac = d.fractionDigits();
    if (frac > 0) {
        s += decimal;
        for (int p = -1; p >= -frac; --p)
            s += QChar::fromLatin1(d.digitAt(p));
    }
}

QString currencyText(std::int64_t units, QChar decimal)
{
    // The text is built from the units, never from a Double, so large amounts keep all four
    // decimals.
    const detail::Decimal d = detail::Decimal::fromCurrencyUnits(units);
    QString s;
    if (d.negative)
        s += u'-';
    appendPlain(s, d, decimal);
    return s;
}

QString generalText(double v, QChar decimal)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    const detail::Decimal d = detail::Decimal::fromDouble(v);
    // Zero leaves before the sign is written, so a negative zero prints as "0" too.
    if (d.isZero())
        return QStringLiteral("0");
    QString s;
    s.reserve(24);
    if (d.negative)
        s += u'-';
    // The power of ten of the first digit: 1234.5 gives 3 and 0.0001 gives -4, the smallest that
    // is still written plainly.
    const int exp = d.point - 1;
    if (exp >= -4 && exp < 15) {
        appendPlain(s, d, decimal);
        return s;
    }
    // Scientific form of the runtime: 1,5E+20 and 1E-05.
    s += QChar::fromLatin1(d.digits[0]);
    if (d.digits.size() > 1) {
        s += decimal;
        for (std::size_t i = 1; i < d.digits.size(); ++i)
            s += QChar::fromLatin1(d.digits[i]);
    }
    s += exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
    const int a = std::abs(exp);
    // The exponent has at least two digits, so 5 becomes 05 while 20 and 100 stay as they are.
    if (a < 10)
        s += u'0';
    s += QString::number(a);
    return s;
}

} // namespace

// Rewrites the text into the plain form std::from_chars reads, then lets that do the conversion.
// With "," as decimal sign and "." for grouping, "1.234,5" reaches the buffer as "1234.5". A
// well-formed number too large for a Double raises an overflow error instead of giving nullopt, so
// callers that must not fail have to catch it.
std::optional<double> parseRegionalNumber(QStringView text)
{
    const Region& region = currentRegion();
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    if (b == e)
        return std::nullopt;
    QStringView t = text.mid(b, e - b);
    if (t[0] == u'&')
        return parseRadix(t);

    // The integer and decimal part stops at 60 characters and the exponent at 78, so the buffer
    // cannot overrun.
    char buf[80];
    int n = 0;
    qsizetype i = 0;
    if (t[i] == u'-' || t[i] == u'+') {
        // Only the minus is copied, because std::from_chars accepts no leading plus. Blanks may
        // follow the sign: "- 5" is -5.
        if (t[i] == u'-')
            buf[n++] = '-';
        ++i;
        while (i < t.size() && isBlank(t[i]))
            ++i;
    }
    // Where the region groups with a no-break space, an ordinary space is taken as well, since
    // that is what a keyboard gives.
    const bool spaceGroups = region.thousands == QChar(0x00A0);
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            if (n >= 60)
                return std::nullopt;
            buf[n++] = char(c.unicode());
            ++digits;
        } else if (c == region.decimal && !point) {
            point = true;
            buf[n++] = '.';
        } else if (!point && digits > 0
                   && (c == region.thousands || (spaceGroups && c == u' '))) {
            // grouping signs are passed over wherever they stand in the integer part
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // D marks an exponent just as E does; the buffer gets "e" for both.
    if (i < t.size() && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        buf[n++] = 'e';
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
            buf[n++] = char(t[i++].unicode());
        int expDigits = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && n < 78) {
            buf[n++] = char(t[i++].unicode());
            ++expDigits;
        }
        // An exponent letter without digits, as in "5E", makes the whole text invalid. Val reads
        // the same text as 5.
        if (expDigits == 0)
            return std::nullopt;
    }
    // Whatever stopped the scan must be the end of the text: "12abc" is no number, nor is one with
    // a grouping sign after the decimal sign.
    if (i != t.size())
        return std::nullopt;
    double v = 0.0;
    const auto res = std::from_chars(buf, buf + n, v);
    if (res.ec == std::errc::result_out_of_range)
        err::raise(err::Overflow);
    if (res.ec != std::errc() || res.ptr != buf + n)
        return std::nullopt;
    return v;
}

bool IsNumeric(const Variant& v)
{
    // A Date is not numeric although CDbl converts it; a Boolean is.
    switch (v.type()) {
    case VarType::Empty:
        return true;
    case VarType::Null:
    case VarType::Date:
        return false;
    case VarType::Text:
        try {
            return parseRegionalNumber(v.rawText()).has_value();
        } catch (const RuntimeError&) {
            // IsNumeric answers and never fails: a text the regional number rules reject is no number.
            return false;
        }
    default:
        return true;
    }
}

bool IsDate(const Variant& v)
{
    if (v.isDate())
        return true;
    // Numbers are not dates here, although CDate turns them into one.
    if (v.isText())
        return parseDateText(v.rawText()).has_value();
    return false;
}

Variant Nz(const Variant& v, const Variant& ifNull)
{
    return v.isNull() ? ifNull : v;
}

QString numberText(double v)
{
    return generalText(v, currentRegion().decimal);
}

QString CStr(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
        return QString();
    case VarType::Null:
        err::raise(err::InvalidUseOfNull);
    case VarType::Boolean:
        // The words are fixed and do not follow the region; CBool reads them back.
        return v.rawInt() ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return QString::number(v.rawInt());
    case VarType::Currency:
        return currencyText(v.rawInt(), currentRegion().decimal);
    case VarType::Double:
        return numberText(v.rawDouble());
    case VarType::Date:
        return dateText(v.rawDouble());
    case VarType::Text:
        return v.rawText();
    }
    return QString();
}

double CDbl(const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::Null:
        err::raise(err::InvalidUseOfNull);
    case VarType::Text: {
        if (auto n = parseRegionalNumber(v.rawText()))
            return *n;
        err::raise(err::TypeMismatch);
    }
    default:
        return v.numberValue();
    }
}

std::int16_t CInt(const Variant& v)
{
    // Rounding and range check happen before the cast, so the cast cannot lose anything.
    return std::int16_t(roundedInRange(v, -32768.0, 32767.0));
}

std::int32_t CLng(const Variant& v)
{
    return std::int32_t(roundedInRange(v, -2147483648.0, 2147483647.0));
}

std::uint8_t CByte(const Variant& v)
{
    // Since the range is tested after rounding, -0.5 becomes 0 and passes, while 255.5 becomes 256
    // and overflows.
    return std::uint8_t(roundedInRange(v, 0.0, 255.0));
}

bool CBool(const Variant& v)
{
    switch (v.type()) {
    case VarType::Null:
        err::raise(err::InvalidUseOfNull);
    case VarType::Empty:
        return false;
    case VarType::Text: {
        // The two words are tried first, in any case and with blanks around them; any other text
        // must be a number in the region's form, where non-zero is True.
        const QString& t = v.rawText();
        if (t.trimmed().compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (t.trimmed().compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        if (auto n = parseRegionalNumber(t))
            return *n != 0.0;
        err::raise(err::TypeMismatch);
    }
    case VarType::Double:
    case VarType::Date:
        return v.rawDouble() != 0.0;
    default:
        // For Currency this tests the units, so even 0.0001 is True.
        return v.rawInt() != 0;
    }
}

Variant CCur(const Variant& v)
{
    if (v.type() == VarType::Currency)
        return v;
    if (v.isIntegral()) {
        return Variant::currencyUnits(v.rawInt() * 10000);
    }
    const double d = CDbl(v);
    // Round settles the fourth decimal on the decimal digits, so 1.00015 becomes 1.0002; nearbyint
    // then removes the binary error of the multiplication and leaves exactly 10002 units.
    const double units = std::nearbyint(Round(d, 4) * 10000.0);
    // The limit is two to the power 63. It has to be tested before the cast, which is undefined
    // for larger values; the negated form also stops NaN, and infinity fails it too.
    if (!(std::fabs(units) < 9.2233720368547758e18))
        err::raise(err::Overflow);
    return Variant::currencyUnits(std::int64_t(units));
}

Variant CDate(const Variant& v)
{
    switch (v.type()) {
    case VarType::Null:
        err::raise(err::InvalidUseOfNull);
    case VarType::Date:
        return v;
    case VarType::Text: {
        // A text has to look like a date or a time. "45000" raises a type mismatch, although the
        // number 45000 converts.
        if (auto d = parseDateText(v.rawText()))
            return Variant::date(*d);
        err::raise(err::TypeMismatch);
    }
    default:
        return Variant::date(checkedSerial(v.numberValue()));
    }
}

Variant CVDate(const Variant& v)
{
    return v.isNull() ? v : CDate(v);
}

// The region is never asked: "1,5" gives 1 and "1 234.5 kr" gives 1234.5.
double Val(QStringView text)
{
    // Blanks, tabs and line feeds are passed over anywhere, as the runtime does.
    auto skip = [&](qsizetype& i) {
        while (i < text.size()
               && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    qsizetype i = 0;
    skip(i);
    // The prefix counts only at the start, before any sign. Digits are read until one does not fit
    // the base, so "&O18" gives 1 and "&H" alone gives 0.
    if (i + 1 < text.size() && text[i] == u'&') {
        const QChar kind = text[i + 1].toUpper();
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base) {
            qsizetype j = i + 2;
            std::uint64_t n = 0;
            int count = 0;
            while (j < text.size()) {
                const char16_t c = text[j].unicode();
                const int hex = (c >= u'0' && c <= u'9') ? c - u'0'
                              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                         : -1;
                if (hex < 0 || hex >= base)
                    break;
                n = n * std::uint64_t(base) + std::uint64_t(hex);
                // Testing after each digit keeps n within 32 bits, so the next multiplication
                // cannot overflow 64 bits.
                if (n > 0xFFFFFFFFull)
                    err::raise(err::Overflow);
                ++count;
                ++j;
            }
            // The digit count decides between 16 and 32 bits as in parseRadix.
            if (n <= 0xFFFF && count <= (base == 16 ? 4 : 6))
                return double(std::int16_t(std::uint16_t(n)));
            return double(std::int32_t(std::uint32_t(n)));
        }
    }
    // At most 80 characters, a point, the "e" and 12 exponent characters: 94 in all.
    char buf[96];
    int n = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            buf[n++] = '-';
        ++i;
    }
    bool point = false;
    int digits = 0;
    for (; i < text.size(); ++i) {
        skip(i);
        if (i >= text.size())
            break;
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (n < 80) {
                buf[n++] = char(c.unicode());
                ++digits;
            }
        } else if (c == u'.' && !point) {
            point = true;
            buf[n++] = '.';
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        // The exponent is collected apart and joined only when it has a digit. "5 Euro" therefore
        // stays 5, although the E looks like an exponent at first.
        qsizetype j = i + 1;
        skip(j);
        int m = n;
        char expBuf[16];
        int en = 0;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            expBuf[en++] = char(text[j++].unicode());
        int expDigits = 0;
        while (j < text.size() && en < 12) {
            skip(j);
            if (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
                expBuf[en++] = char(text[j++].unicode());
                ++expDigits;
            } else {
                break;
            }
        }
        if (expDigits > 0) {
            buf[m++] = 'e';
            for (int k = 0; k < en; ++k)
                buf[m++] = expBuf[k];
            n = m;
        }
    }
    double v = 0.0;
    const auto res = std::from_chars(buf, buf + n, v);
    if (res.ec == std::errc::result_out_of_range)
        err::raise(err::Overflow);
    return v;
}

double Val(const Variant& v)
{
    if (v.isNull())
        err::raise(err::InvalidUseOfNull);
    if (v.isText())
        return Val(QStringView(v.rawText()));
    if (v.isEmpty())
        return 0.0;
    // Str writes a decimal point in every region, which is the only decimal sign Val reads.
    return Val(QStringView(Str(v.numberValue())));
}

double Int(double v)
{
    return std::floor(v);
}

double Fix(double v)
{
    return std::trunc(v);
}

namespace {
// Int, Fix and Round keep the sub-type: whole-number types pass, Currency stays exact, a text
// becomes a Double, Null stays Null.
template <typename F, typename C>
Variant mapNumber(const Variant& v, F onDouble, C onCurrencyUnits)
{
    switch (v.type()) {
    case VarType::Null:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return v;
    case VarType::Empty:
        return Variant::integer(0);
    case VarType::Boolean:
        // A Boolean does not keep its type: it comes out as an Integer, as Empty does.
        return Variant::integer(std::int16_t(v.rawInt()));
    case VarType::Currency:
        return Variant::currencyUnits(onCurrencyUnits(v.rawInt()));
    case VarType::Date:
        // The function works on the serial, so Int and Fix drop the time of day. They part below
        // zero: from -1.25 Fix gives day -1 and Int gives day -2.
        return Variant::date(onDouble(v.rawDouble()));
    case VarType::Double:
        return Variant(onDouble(v.rawDouble()));
    case VarType::Text:
        return Variant(onDouble(CDbl(v)));
    }
    return v;
}
} // namespace

Variant Int(const Variant& v)
{
    return mapNumber(v, [](double d) { return std::floor(d); }, [](std::int64_t units) {
        // Integer division truncates towards zero, so a negative amount with a fraction goes one
        // lower: -15000 units (-1.5) give q = -1, then -2, which is -20000 units.
        const std::int64_t q = units / 10000;
        return (units % 10000 < 0 ? q - 1 : q) * 10000;
    });
}

Variant Fix(const Variant& v)
{
    return mapNumber(v, [](double d) { return std::trunc(d); },
                     [](std::int64_t units) { return units / 10000 * 10000; });
}

double Round(double v, int decimals)
{
    if (decimals < 0)
        err::raise(err::InvalidProcedureCall);
    // NaN and infinity have no decimal digits to round.
    if (!std::isfinite(v))
        return v;
    // Rounding works on decimal digits because 2.675 is stored slightly below its written value,
    // and binary rounding would take it down to 2.67.
    detail::Decimal d = detail::Decimal::fromDouble(v);
    d.round(decimals, true);
    return d.toDouble();
}

Variant Round(const Variant& v, int decimals)
{
    // Tested ahead of mapNumber, so a negative count is an error even for Null and whole numbers.
    if (decimals < 0)
        err::raise(err::InvalidProcedureCall);
    return mapNumber(v, [&](double d) { return Round(d, decimals); }, [&](std::int64_t units) {
        // Currency has four decimals, so there is nothing to round from there on.
        if (decimals >= 4)
            return units;
        detail::Decimal d = detail::Decimal::fromCurrencyUnits(units);
        d.round(decimals, true);
        return std::int64_t(std::llround(d.toDouble() * 10000.0));
    });
}

QString Str(double v)
{
    QString s = generalText(v, u'.');
    // The blank stands where a minus would, so numbers of either sign take equal room.
    if (!s.startsWith(u'-'))
        s.prepend(u' ');
    return s;
}

Variant Str(const Variant& v)
{
    switch (v.type()) {
    case VarType::Null:
        return v;
    case VarType::Empty:
        return QStringLiteral(" 0");
    case VarType::Date:
        // A date is written in the region's form and gets no leading blank.
        return dateText(v.rawDouble());
    case VarType::Currency: {
        QString s = currencyText(v.rawInt(), u'.');
        if (!s.startsWith(u'-'))
            s.prepend(u' ');
        return s;
    }
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return (v.rawInt() < 0 ? QString() : QStringLiteral(" ")) + QString::number(v.rawInt());
    default:
        // Doubles and texts. A text is read by the region's rules and written with a point: "1,5"
        // becomes " 1.5" where the comma is the decimal sign.
        return Str(CDbl(v));
    }
}

Variant Hex(const Variant& v)
{
    if (v.isNull())
        return v;
    // These types print as 16 bits and the rest as 32, so an Integer -1 is FFFF and a Long -1 is
    // FFFFFFFF.
    if (v.type() == VarType::Byte || v.type() == VarType::Integer || v.type() == VarType::Boolean)
        return QString::number(std::uint16_t(std::int16_t(v.rawInt())), 16).toUpper();
    const std::int32_t n = CLng(v);
    return QString::number(std::uint32_t(n), 16).toUpper();
}

} // namespace pv
