/*
 * Implements the text functions in two layers: QString forms that check positions and do the work,
 * and Variant forms that settle Null, convert their arguments and mostly call the QString form of
 * the same name. Positions are 1-based at the interface and 0-based inside Qt, so one is
 * subtracted on the way in and added on the way out. Bad arguments leave through err::raise(), so
 * the code after a check relies on valid values. Searching ignores case through Qt in Text mode,
 * while StrComp() uses the Danish order for it.
 */
#include "platform/value/text_functions.h"

#include "platform/text/codepage.h"
#include "platform/text/danish_order.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

namespace pv {

namespace {

int lengthArg(const Variant& v)
{
    const std::int32_t n = CLng(v);
    if (n < 0)
        err::raise(err::InvalidProcedureCall);
    return n;
}

// Runs `f` on the text of `s`, or hands a Null back without calling it. Text is passed as stored,
// and other values, Empty included, go through CStr().
template <typename F>
Variant onText(const Variant& s, F f)
{
    if (s.isNull())
        return s;
    return f(s.isText() ? s.rawText() : CStr(s));
}

// Takes and returns 0-based positions, with -1 for no match.
qsizetype findText(QStringView s, QStringView find, qsizetype from, CompareMode mode)
{
    return s.indexOf(find, from, mode == CompareMode::Text ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace

QString Left(const QString& s, int length)
{
    if (length < 0)
        err::raise(err::InvalidProcedureCall);
    return s.left(length);
}

QString Right(const QString& s, int length)
{
    if (length < 0)
        err::raise(err::InvalidProcedureCall);
    return s.right(length);
}

QString Mid(const QString& s, int start, int length)
{
    if (start < 1 || length < -1)
        err::raise(err::InvalidProcedureCall);
    if (start > s.size())
        return QString();
    // A length of -1 means the rest of the text. Mid("abcdef", 3, 2) takes two characters from
    // index 2 and gives "cd".
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

Variant Left(const Variant& s, const Variant& length)
{
    // The length is checked before the text is looked at, so a negative one raises even when `s`
    // is Null.
    const int n = lengthArg(length);
    return onText(s, [&](const QString& t) { return Variant(t.left(n)); });
}

Variant Right(const Variant& s, const Variant& length)
{
    const int n = lengthArg(length);
    return onText(s, [&](const QString& t) { return Variant(t.right(n)); });
}

Variant Mid(const Variant& s, const Variant& start, const Variant& length)
{
    const std::int32_t from = CLng(start);
    // An omitted length arrives as Empty and becomes the -1 of the QString form. lengthArg()
    // refuses negatives, so a caller cannot pass that -1 directly.
    const int n = length.isEmpty() ? -1 : lengthArg(length);
    if (from < 1)
        err::raise(err::InvalidProcedureCall);
    return onText(s, [&](const QString& t) { return Variant(Mid(t, from, n)); });
}

int Len(const QString& s)
{
    return int(s.size());
}

Variant Len(const Variant& s)
{
    return onText(s, [](const QString& t) { return Variant::longValue(std::int32_t(t.size())); });
}

int InStr(int start, const QString& s, const QString& find, CompareMode mode)
{
    if (start < 1)
        err::raise(err::InvalidProcedureCall);
    // One past the end is still a valid place for an empty `find`: in "abc", start 4 gives 4 and
    // start 5 gives 0.
    if (find.isEmpty())
        return start <= s.size() + 1 ? start : 0;
    if (start > s.size())
        return 0;
    // Qt's -1 for no match becomes 0 by the same addition that makes a hit 1-based.
    return int(findText(s, find, start - 1, mode)) + 1;
}

Variant InStr(const Variant& start, const Variant& s, const Variant& find, CompareMode mode)
{
    const std::int32_t from = start.isEmpty() ? 1 : CLng(start);
    if (from < 1)
        err::raise(err::InvalidProcedureCall);
    if (s.isNull() || find.isNull())
        return Variant::null();
    return Variant::longValue(InStr(from, s.isText() ? s.rawText() : CStr(s),
                                    find.isText() ? find.rawText() : CStr(find), mode));
}

int InStrRev(const QString& s, const QString& find, int start, CompareMode mode)
{
    if (start == 0 || start < -1)
        err::raise(err::InvalidProcedureCall);
    // `last` is the 1-based position at which a match must end at the latest. For "abcabc", "bc"
    // and start 5, the search goes back from index 5 - 2 = 3, finds index 1 and returns 2.
    const qsizetype last = start == -1 ? s.size() : start;
    if (last > s.size())
        return 0;
    if (find.isEmpty())
        return int(last);
    // Without this test the start index below could turn negative, which Qt counts from the end of
    // the text.
    if (find.size() > last)
        return 0;
    return int(s.lastIndexOf(find, last - find.size(),
                             mode == CompareMode::Text ? Qt::CaseInsensitive : Qt::CaseSensitive)) + 1;
}

QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == u' ')
        --e;
    return s.left(e);
}

QString Trim(const QString& s)
{
    return LTrim(RTrim(s));
}

Variant Trim(const Variant& s) { return onText(s, [](const QString& t) { return Variant(Trim(t)); }); }
Variant LTrim(const Variant& s) { return onText(s, [](const QString& t) { return Variant(LTrim(t)); }); }
Variant RTrim(const Variant& s) { return onText(s, [](const QString& t) { return Variant(RTrim(t)); }); }

QString UCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c != QChar(0x00B5) && c != QChar(0x00DF))
            c = c.toUpper();
    return r;
}

QString LCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = c.toLower();
    return r;
}

Variant UCase(const Variant& s) { return onText(s, [](const QString& t) { return Variant(UCase(t)); }); }
Variant LCase(const Variant& s) { return onText(s, [](const QString& t) { return Variant(LCase(t)); }); }

QString Chr(int code)
{
    if (code < 0 || code > 255)
        err::raise(err::InvalidProcedureCall);
    return QString(QChar(text::ansiChar(static_cast<unsigned char>(code))));
}

int Asc(const QString& s)
{
    if (s.isEmpty())
        err::raise(err::InvalidProcedureCall);
    // The question mark is the result whenever ansiByte() leaves `byte` unwritten.
    unsigned char byte = '?';
    text::ansiByte(s[0].unicode(), &byte);
    return byte;
}

Variant Chr(const Variant& code)
{
    if (code.isNull())
        err::raise(err::InvalidUseOfNull);
    // CLng() gives a 32-bit integer, so this picks Chr(int) and does not call itself.
    return Chr(CLng(code));
}

Variant Asc(const Variant& s)
{
    if (s.isNull())
        err::raise(err::InvalidUseOfNull);
    return Variant::integer(std::int16_t(Asc(s.isText() ? s.rawText() : CStr(s))));
}

QString Space(int count)
{
    if (count < 0)
        err::raise(err::InvalidProcedureCall);
    return QString(count, u' ');
}

QString String(int count, QChar c)
{
    if (count < 0)
        err::raise(err::InvalidProcedureCall);
    return QString(count, c);
}

QString String(int count, const QString& firstCharOf)
{
    // An empty text raises even when `count` is 0, because there is no first character to repeat.
    if (firstCharOf.isEmpty())
        err::raise(err::InvalidProcedureCall);
    return String(count, firstCharOf[0]);
}

QString Replace(const QString& s, const QString& find, const QString& with, int start, int count,
                CompareMode mode)
{
    if (start < 1 || count < -1)
        err::raise(err::InvalidProcedureCall);
    // The runtime returns the text from `start` on, with the replacements made.
    QString src = start > s.size() ? QString() : s.mid(start - 1);
    // An empty `find` must leave here: it would match at `from` again and again without advancing,
    // and the loop below would not end when `count` is -1.
    if (find.isEmpty() || count == 0)
        return src;
    QString out;
    qsizetype from = 0;
    int done = 0;
    while (count < 0 || done < count) {
        const qsizetype at = findText(src, find, from, mode);
        if (at < 0)
            break;
        out += QStringView(src).mid(from, at - from);
        out += with;
        // The search resumes after the match in `src`, so inserted text is never searched.
        // Replacing "aa" by "a" in "aaa" makes one replacement and gives "aa".
        from = at + find.size();
        ++done;
    }
    out += QStringView(src).mid(from);
    return out;
}

Variant StrComp(const Variant& a, const Variant& b, CompareMode mode)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const QString x = a.isText() ? a.rawText() : CStr(a);
    const QString y = b.isText() ? b.rawText() : CStr(b);
    const int c = mode == CompareMode::Text ? compareText(x, y) : x.compare(y);
    // Both comparisons promise only a sign, so it is reduced to one unit: -7 becomes 0 - 1 = -1.
    return Variant::integer(std::int16_t((c > 0) - (c < 0)));
}

QString StrReverse(const QString& s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

Variant InStrRev(const Variant& s, const Variant& find)
{
    if (s.isNull() || find.isNull())
        return Variant::null();
    return Variant::longValue(InStrRev(CStr(s), CStr(find)));
}

Variant Replace(const Variant& s, const Variant& find, const Variant& with)
{
    // A Null subject wins over the checks below; once the subject is not Null, a Null in `find` or
    // `with` raises.
    if (s.isNull())
        return s;
    if (find.isNull() || with.isNull())
        err::raise(err::InvalidUseOfNull);
    return Replace(CStr(s), CStr(find), CStr(with));
}

Variant Space(const Variant& count)
{
    if (count.isNull())
        err::raise(err::InvalidUseOfNull);
    return Space(CLng(count));
}

Variant String(const Variant& count, const Variant& character)
{
    if (count.isNull() || character.isNull())
        return Variant::null();
    if (character.isText())
        return String(CLng(count), character.rawText());
    // A character that is not text is read as a code, so 65 repeats "A". Chr() raises outside
    // 0..255 and otherwise returns one character, which makes index 0 valid.
    return String(CLng(count), Chr(CLng(character))[0]);
}

int compareText(QStringView a, QStringView b)
{
    return text::compareDanish(a, b);
}

} // namespace pv
