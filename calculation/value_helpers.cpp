#include "calculation/value_helpers.h"

#include "platform/value/errors.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace pv::calc::detail {
namespace {

[[noreturn]] void invalidUseOfNull()
{
    throw RuntimeError(err::InvalidUseOfNull, QStringLiteral("Ugyldig brug af Null"));
}

[[noreturn]] void typeMismatch()
{
    throw RuntimeError(err::TypeMismatch, QStringLiteral("Typerne er uforenelige"));
}

const QDate kDayZero(1899, 12, 30);

// A date or time typed as text: "dd-mm-yyyy", "yyyy-mm-dd", "hh:mm[:ss]" or both, as a serial.
double textToSerial(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,4})[-./](\d{1,2})[-./](\d{1,4}))?\s*(?:(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        typeMismatch();
    double serial = 0;
    if (!m.captured(1).isEmpty()) {
        int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
        const QDate d = m.captured(1).size() == 4 ? QDate(a, b, c) : QDate(c < 100 ? 2000 + c : c, b, a);
        if (!d.isValid())
            typeMismatch();
        serial = static_cast<double>(kDayZero.daysTo(d));
    }
    if (!m.captured(4).isEmpty()) {
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
        if (h > 23 || mi > 59 || s > 59)
            typeMismatch();
        serial += (h * 3600 + mi * 60 + s) / 86400.0;
    }
    return serial;
}

double serialOf(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        invalidUseOfNull();
    if (v.isText())
        return textToSerial(v.rawText());
    return v.numberValue();
}

} // namespace

bool isBlank(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty());
}

bool isTrue(const Variant& v)
{
    if (v.isText()) {
        const QString t = v.rawText().trimmed();
        return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
            || t.compare(QStringLiteral("sand"), Qt::CaseInsensitive) == 0
            || (!t.isEmpty() && t.toDouble() != 0);
    }
    return (v.isNumber() || v.isDate()) && v.numberValue() != 0;
}

double number(const Variant& v)
{
    if (v.isNull())
        invalidUseOfNull();
    if (v.isEmpty())
        return 0;
    if (v.isText()) {
        bool ok = false;
        QString t = v.rawText().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = t.toDouble(&ok);
        if (!ok)
            typeMismatch();
        return d;
    }
    return v.numberValue();
}

int secs(const Variant& v)
{
    const double serial = serialOf(v);
    const double frac = std::fabs(serial - std::trunc(serial));
    const auto s = static_cast<int>(std::llround(frac * 86400.0));
    return s % 86400;
}

std::int64_t dayNumber(const Variant& v)
{
    const double serial = serialOf(v);
    // A time just short of midnight that rounds to the next second belongs to the next day.
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    const auto day = static_cast<std::int64_t>(whole);
    if (std::llround(frac * 86400.0) >= 86400)
        return serial < 0 ? day - 1 : day + 1;
    return day;
}

std::int32_t roundLong(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw RuntimeError(err::Overflow, QStringLiteral("Overløb"));
    return static_cast<std::int32_t>(r);
}

} // namespace pv::calc::detail
