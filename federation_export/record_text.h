#pragma once

#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "platform/value/text_functions.h"
#include "platform/value/variant.h"

#include <QString>

// The field rules of the fixed-width records the exports write: a value longer than its field is
// written whole (and moves the rest of the line), an empty value becomes blanks.
namespace pv::fedexport::rec {

// The stored text; Null gives "".
inline QString text(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

// A one-character field: the stored value, or a blank when Null or empty.
inline QString flag(const Variant& v)
{
    const QString t = text(v);
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

// A format picture; blanks of `width` when the value is Null.
inline QString picture(const Variant& v, const char* pic, int width)
{
    if (v.isNull() || v.isEmpty())
        return QString(width, QLatin1Char(' '));
    return FormatS(v, QString::fromLatin1(pic));
}

// Padded on the left with "0" to `width` (never cut).
inline QString zeros(const QString& t, int width) { return t.rightJustified(width, QLatin1Char('0')); }

// Left-justified and filled with blanks to `width` (never cut).
inline QString left(const QString& t, int width) { return t.leftJustified(width, QLatin1Char(' ')); }

inline QString blanks(int width) { return QString(width, QLatin1Char(' ')); }

// A class field (Sektion A, Gruppe B, ...): one digit, a blank when Null or 0.
inline QString classDigit(const Variant& v)
{
    if (v.isNull() || v.isEmpty() || CDbl(v) == 0)
        return QStringLiteral(" ");
    return FormatS(v, QStringLiteral("0"));
}

// The first two characters of a colour code.
inline QString kk(const Variant& farvekode) { return Left(text(farvekode), 2); }

} // namespace pv::fedexport::rec
