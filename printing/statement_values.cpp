/*
 * Turns values of a print request into text fit for SQL, raising a type mismatch for what does not
 * fit.
 */
#include "printing/statement_values.h"

#include "platform/dao/dialect.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QRegularExpression>

namespace pv::printing {

namespace {

[[noreturn]] void refuse(const QString& what, const QString& text)
{
    throw RuntimeError(err::TypeMismatch,
                       QString::fromUtf8("%1 skal være et helt tal, ikke \"%2\".").arg(what, text));
}

} // namespace

QString requestText(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

QString wholeNumberText(const Variant& value, const QString& what)
{
    // A number passes when it has no fraction: 12.0 gives 12, 12.5 is refused. Null and Empty go
    // on to the text check as empty text and are refused there.
    if (!value.isText() && !value.isNull() && !value.isEmpty()) {
        const double d = value.numberValue();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        refuse(what, CStr(value));
    }
    const QString text = value.isText() ? value.rawText().trimmed() : QString();
    // Nine digits at most and no sign; the conversion then drops leading zeros, so 007 gives 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        refuse(what, text);
    return QString::number(text.toLongLong());
}

QString weekText(const Variant& week)
{
    const QString text = wholeNumberText(week, QStringLiteral("Ugen"));
    // A number too large for toInt gives 0 and is refused by the range.
    const int n = text.toInt();
    if (n < 1 || n > 53)
        throw RuntimeError(err::TypeMismatch, QString::fromUtf8("Ugen skal ligge mellem 1 og 53, ikke %1.").arg(n));
    return text;
}

QString decimalPointText(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return QStringLiteral("0");
    return dao::jetLiteral(Variant(CDbl(value)));
}

} // namespace pv::printing
