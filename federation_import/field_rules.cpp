/*
 * Cuts fixed-width text lines into fields and turns them into numbers or database values.
 * RecordReader builds on the free functions: its text() goes through field(), its numbers through
 * spelledNumber(), and a field that fails leaves as a MalformedLine carrying the reader's line and
 * section. The views are not copies, so the line's buffer must outlive them.
 */
#include "federation_import/field_rules.h"

#include <limits>

namespace pv::fedimport {

QStringView field(QStringView line, int from, int to)
{
    if (from < 1 || from > line.size() || to < from)
        return {};
    // The length is clamped to the line, so positions 3 to 19 of a 10-character line give its last
    // 8 characters.
    return line.mid(from - 1, qMin<qsizetype>(to - from + 1, line.size() - (from - 1)));
}

QStringView trimBlanks(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == QLatin1Char(' '))
        ++b;
    while (e > b && text[e - 1] == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

bool isBlank(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

std::optional<qint64> spelledNumber(QStringView text)
{
    const QStringView digits = trimBlanks(text);
    // The limit counts leading zeros and keeps the sum below 10^18, which fits a qint64; " 042"
    // gives 42, while "-5" is refused at its sign.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (const QChar ch : digits) {
        const char16_t c = ch.unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
    }
    return n;
}

Variant numberVariant(qint64 n)
{
    if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
        return Variant(int(n));
    return Variant(double(n));
}

QString positions(int from, int to)
{
    return from == to ? QStringLiteral("pos. %1").arg(from) : QStringLiteral("pos. %1-%2").arg(from).arg(to);
}

qint64 RecordReader::number(int from, int to, const QString& name) const
{
    const auto n = spelledNumber(text(from, to));
    if (!n)
        fail(QStringLiteral("feltet %1 (%2) er ikke et tal.").arg(name, positions(from, to)));
    return *n;
}

double RecordReader::scaled(int from, int to, const QString& name) const
{
    return double(number(from, to, name)) / 1000.0;
}

Variant RecordReader::numberOrNullIfBlank(int from, int to, const QString& name) const
{
    // A field missing from a short line is empty, not blank, so it goes on to number() and raises
    // MalformedLine instead of becoming Null.
    if (isBlank(text(from, to)))
        return Variant::null();
    return numberVariant(number(from, to, name));
}

void RecordReader::fail(const QString& fault) const
{
    throw MalformedLine(where_, fault);
}

} // namespace pv::fedimport
