#pragma once

#include "platform/value/operators.h"
#include "platform/value/variant.h"

#include <QString>
#include <QStringView>

namespace pv {

// Text functions with the runtime's rules: positions count from 1, a negative length or start
// below 1 raises error 5, a position past the end gives "" or 0. The Variant forms give Null for
// a Null text (Len and InStr too) and read other values as CStr does.
QString Left(const QString& s, int length);
QString Right(const QString& s, int length);
QString Mid(const QString& s, int start, int length = -1); // -1: to the end
Variant Left(const Variant& s, const Variant& length);
Variant Right(const Variant& s, const Variant& length);
Variant Mid(const Variant& s, const Variant& start, const Variant& length = Variant());
int Len(const QString& s);
Variant Len(const Variant& s);

// Position of `find` in `s` from `start` (1-based), 0 when absent; an empty `find` gives `start`
// (0 when start lies more than one past the end); error 5 when start < 1.
int InStr(int start, const QString& s, const QString& find, CompareMode mode = CompareMode::Binary);
inline int InStr(const QString& s, const QString& find, CompareMode mode = CompareMode::Binary)
{
    return InStr(1, s, find, mode);
}
Variant InStr(const Variant& start, const Variant& s, const Variant& find,
              CompareMode mode = CompareMode::Binary);
// From the end; start -1 means the last character.
int InStrRev(const QString& s, const QString& find, int start = -1,
             CompareMode mode = CompareMode::Binary);

// Blanks (the space character only) off the ends.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
Variant Trim(const Variant& s);
Variant LTrim(const Variant& s);
Variant RTrim(const Variant& s);

// Case with the Danish letters (æ/Æ, ø/Ø, å/Å and the other letters of Windows-1252).
QString UCase(const QString& s);
QString LCase(const QString& s);
Variant UCase(const Variant& s);
Variant LCase(const Variant& s);

// Characters by their Windows-1252 code (0..255); error 5 outside.
QString Chr(int code);
int Asc(const QString& s); // error 5 for ""
Variant Chr(const Variant& code);
Variant Asc(const Variant& s);

QString Space(int count);
QString String(int count, QChar c);
QString String(int count, const QString& firstCharOf);
QString Replace(const QString& s, const QString& find, const QString& with, int start = 1,
                int count = -1, CompareMode mode = CompareMode::Binary);
// -1, 0 or 1; Null when either side is Null.
Variant StrComp(const Variant& a, const Variant& b, CompareMode mode = CompareMode::Binary);
QString StrReverse(const QString& s);
// Variant forms for the database's SQL functions: Null texts give Null.
Variant InStrRev(const Variant& s, const Variant& find);
Variant Replace(const Variant& s, const Variant& find, const Variant& with);
Variant Space(const Variant& count);
Variant String(const Variant& count, const Variant& character);

// Danish case-insensitive order used by CompareMode::Text, the database's own text order
// (text::compareDanish): negative, 0 or positive.
int compareText(QStringView a, QStringView b);

} // namespace pv
