/*
 * Implements the SQL functions that translated Jet statements call inside SQLite.
 * registerFunctions installs them on a connection; at run time a callback turns SQLite values into
 * Variants with toVariant, calls a value function and writes the answer back with setResult, or
 * with setError when a RuntimeError is thrown. Dates keep their identity between nested calls
 * through a value subtype. Aggregates keep running state in SQLite's per-group memory, while
 * jet_domain translates and runs a nested query on the same connection, using a cache of
 * translations that lives as long as its registration.
 */
#include "platform/dao/jet_functions.h"

#include "platform/dao/jet_translate.h"
#include "platform/value/value_functions.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>

#include <cmath>
#include <vector>

namespace pv::dao::jet {

namespace {

// A date travels between the dialect's functions as a REAL with this subtype, so Format and
// the date functions know it from a plain number. Stored dates lose it; the translator wraps
// date fields in jet_asdate where a function reads them.
constexpr unsigned kDateSubtype = 'D';

// The storage class picks the Variant type. Column types are not known here, so a date without the
// subtype arrives as a plain Double.
Variant toVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        // Jet's Long has 32 bits. 2147483647 stays a Long, while 2147483648 becomes the Double
        // 2147483648.0 instead of wrapping.
        if (i >= INT32_MIN && i <= INT32_MAX)
            return Variant::longValue(std::int32_t(i));
        return Variant(double(i));
    }
    case SQLITE_FLOAT:
        if (sqlite3_value_subtype(v) == kDateSubtype)
            return Variant::date(sqlite3_value_double(v));
        return Variant(sqlite3_value_double(v));
    default:
        return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                         sqlite3_value_bytes(v)));
    }
}

// The reverse of toVariant, but not without loss: Currency goes out as REAL and comes back as
// Double in an enclosing call. Only Date carries a mark that toVariant can read again.
void setResult(sqlite3_context* ctx, const Variant& r)
{
    switch (r.type()) {
    case VarType::Empty:
    case VarType::Null:
        sqlite3_result_null(ctx);
        break;
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        sqlite3_result_int64(ctx, r.rawInt());
        break;
    case VarType::Currency:
    case VarType::Double:
        sqlite3_result_double(ctx, r.numberValue());
        break;
    case VarType::Date:
        sqlite3_result_double(ctx, r.rawDouble());
        // The subtype has to be set after the value, because it belongs to the result just stored.
        // Without it an enclosing jet_format would see a bare number.
        sqlite3_result_subtype(ctx, kDateSubtype);
        break;
    case VarType::Text: {
        const QByteArray u = r.rawText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
        // when this case ends.
        sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// Makes the running statement fail with the message of e. Only the text is handed to SQLite; the
// error's number does not travel with it.
void setError(sqlite3_context* ctx, const pv::RuntimeError& e)
{
    const QByteArray u = e.text().toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

using Args = std::vector<Variant>;
using Fn = Variant (*)(const Args&);

// Reads an optional argument: one that is left out and one that is Null both give the fallback.
int intArg(const Args& a, size_t i, int fallback)
{
    return i < a.size() && !a[i].isNull() ? CLng(a[i]) : fallback;
}

Variant absolute(const Variant& v)
{
    if (v.isNull())
        return v;
    // Whole numbers stay Long, so -5 gives the Long 5. Booleans and the other types go through
    // CDbl and give a Double, so -2.5 gives 2.5.
    if (v.isIntegral() && v.type() != VarType::Boolean)
        return Variant::longValue(std::int32_t(std::llabs(v.rawInt())));
    return Variant(std::fabs(CDbl(v)));
}

Variant sign(const Variant& v)
{
    if (v.isNull())
        return v;
    const double d = CDbl(v);
    return Variant::integer(std::int16_t(d > 0 ? 1 : d < 0 ? -1 : 0));
}

Variant squareRoot(const Variant& v)
{
    if (v.isNull())
        return v;
    const double d = CDbl(v);
    // The exception ends up in callBinding, which turns it into an SQL error, so a negative
    // argument fails the statement rather than giving Null.
    if (d < 0)
        throw pv::RuntimeError(pv::err::InvalidProcedureCall, QStringLiteral("Ugyldigt procedurekald eller argument"));
    return Variant(std::sqrt(d));
}

// Ties a function name, without its jet_ prefix, to its code. SQLite keeps a pointer to the entry
// as user data, so entries must live at a fixed address for as long as any connection is open;
// kBindings does. The functions index their required arguments directly and test the count only
// for optional ones, so a statement has to pass the required ones.
struct Binding {
    const char* name;
    Fn fn;
};

// In queries texts compare as the database sorts them: InStr without regard to case.
const Binding kBindings[] = {
    {"format", [](const Args& a) {
         // Arguments three and four are the first day of the week and the first week of the year;
         // left out, they mean Sunday and the week with January 1.
         return Format(a[0], a.size() > 1 ? CStr(a[1]) : QString(), intArg(a, 2, vbSunday), intArg(a, 3, vbFirstJan1));
     }},
    {"val", [](const Args& a) { return Variant(Val(a[0])); }},
    {"cdbl", [](const Args& a) { return Variant(CDbl(a[0])); }},
    {"cint", [](const Args& a) { return CIntV(a[0]); }},
    {"clng", [](const Args& a) { return CLngV(a[0]); }},
    {"cstr", [](const Args& a) { return Variant(CStr(a[0])); }},
    {"cbool", [](const Args& a) { return Variant(CBool(a[0])); }},
    {"cbyte", [](const Args& a) { return Variant::byte(CByte(a[0])); }},
    {"ccur", [](const Args& a) { return CCur(a[0]); }},
    {"csng", [](const Args& a) { return Variant(double(float(CDbl(a[0])))); }},
    {"cdate", [](const Args& a) { return CDate(a[0]); }},
    {"cvdate", [](const Args& a) { return CVDate(a[0]); }},
    {"left", [](const Args& a) { return Left(a[0], a[1]); }},
    {"right", [](const Args& a) { return Right(a[0], a[1]); }},
    {"mid", [](const Args& a) { return a.size() > 2 ? Mid(a[0], a[1], a[2]) : Mid(a[0], a[1]); }},
    {"instr", [](const Args& a) {
         // With two arguments there is no start position, so the search begins at 1: InStr('abc',
         // 'B') gives 2. With three or more, the first argument is the start.
         if (a.size() == 2)
             return InStr(Variant::longValue(1), a[0], a[1], CompareMode::Text);
         // Only an explicit 0 asks for a binary comparison. A missing mode, a Null mode or any
         // other number compares as text.
         const CompareMode mode = a.size() > 3 && intArg(a, 3, 1) == 0 ? CompareMode::Binary : CompareMode::Text;
         return InStr(a[0], a[1], a[2], mode);
     }},
    {"len", [](const Args& a) { return Len(a[0]); }},
    {"trim", [](const Args& a) { return Trim(a[0]); }},
    {"ltrim", [](const Args& a) { return LTrim(a[0]); }},
    {"rtrim", [](const Args& a) { return RTrim(a[0]); }},
    {"ucase", [](const Args& a) { return UCase(a[0]); }},
    {"lcase", [](const Args& a) { return LCase(a[0]); }},
    {"space", [](const Args& a) { return a[0].isNull() ? a[0] : Variant(Space(CLng(a[0]))); }},
    {"chr", [](const Args& a) { return Chr(a[0]); }},
    {"asc", [](const Args& a) { return Asc(a[0]); }},
    {"str", [](const Args& a) { return Str(a[0]); }},
    {"year", [](const Args& a) { return Year(a[0]); }},
    {"month", [](const Args& a) { return Month(a[0]); }},
    {"day", [](const Args& a) { return Day(a[0]); }},
    {"hour", [](const Args& a) { return Hour(a[0]); }},
    {"minute", [](const Args& a) { return Minute(a[0]); }},
    {"second", [](const Args& a) { return Second(a[0]); }},
    {"weekday", [](const Args& a) { return Weekday(a[0], intArg(a, 1, vbSunday)); }},
    {"dateserial", [](const Args& a) { return DateSerial(a[0], a[1], a[2]); }},
    {"timeserial", [](const Args& a) { return TimeSerial(a[0], a[1], a[2]); }},
    {"dateadd", [](const Args& a) { return DateAdd(CStr(a[0]), a[1], a[2]); }},
    {"datediff", [](const Args& a) {
         return DateDiff(CStr(a[0]), a[1], a[2], intArg(a, 3, vbSunday), intArg(a, 4, vbFirstJan1));
     }},
    {"datepart", [](const Args& a) { return DatePart(CStr(a[0]), a[1], intArg(a, 2, vbSunday), intArg(a, 3, vbFirstJan1)); }},
    {"datevalue", [](const Args& a) { return DateValue(a[0]); }},
    {"timevalue", [](const Args& a) { return TimeValue(a[0]); }},
    {"date", [](const Args&) { return Date(); }},
    {"now", [](const Args&) { return Now(); }},
    {"time", [](const Args&) { return Time(); }},
    {"int", [](const Args& a) { return Int(a[0]); }},
    {"fix", [](const Args& a) { return Fix(a[0]); }},
    {"round", [](const Args& a) { return Round(a[0], intArg(a, 1, 0)); }},
    {"abs", [](const Args& a) { return absolute(a[0]); }},
    {"sgn", [](const Args& a) { return sign(a[0]); }},
    {"sqr", [](const Args& a) { return squareRoot(a[0]); }},
    {"isnumeric", [](const Args& a) { return Variant(IsNumeric(a[0])); }},
    {"replace", [](const Args& a) {
         // A Null source gives Null at once, before any of the conversions below.
         if (a[0].isNull())
             return a[0];
         // The defaults are start 1 and count -1. The comparison is fixed to Text, in line with
         // InStr above.
         return Variant(Replace(CStr(a[0]), CStr(a[1]), CStr(a[2]), intArg(a, 3, 1), intArg(a, 4, -1), CompareMode::Text));
     }},
    {"strcomp", [](const Args& a) {
         return StrComp(a[0], a[1], a.size() > 2 && intArg(a, 2, 1) == 0 ? CompareMode::Binary : CompareMode::Text);
     }},
    {"isdate", [](const Args& a) { return Variant(IsDate(a[0])); }},
};

// The one callback behind every entry of kBindings; the user data tells which entry was called.
// Exceptions of type RuntimeError are caught here because SQLite's C code, which calls this,
// cannot handle them.
void callBinding(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* b = static_cast<const Binding*>(sqlite3_user_data(ctx));
    Args args(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args[size_t(i)] = toVariant(argv[i]);
    try {
        setResult(ctx, b->fn(args));
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

// Shared body of the two-operand functions. They are registered with exactly two arguments, so
// SQLite itself guarantees argv[0] and argv[1].
void callOperator(sqlite3_context* ctx, int argc, sqlite3_value** argv, Variant (*op)(const Variant&, const Variant&))
{
    (void)argc;
    try {
        setResult(ctx, op(toVariant(argv[0]), toVariant(argv[1])));
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

// & of any number of operands: Null counts as "", all Null gives Null. Texts are joined as they
// are stored (UTF-8); other values are written as CStr writes them.
void concatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    try {
        QByteArray out;
        // Tells an empty text from no operand at all: '' & Null gives '', while Null & Null gives
        // Null although out is empty in both cases.
        bool any = false;
        for (int i = 0; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL:
                // Leaves the switch and goes to the next operand, so a Null does not set any.
                continue;
            case SQLITE_TEXT:
                out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
                break;
            default:
                // toVariant sees the date subtype, so a marked date is joined as date text and not
                // as its number. 5 & ' km' gives '5 km'.
                out.append(CStr(toVariant(argv[i])).toUtf8());
            }
            any = true;
        }
        if (any)
            sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_null(ctx);
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

// Like: * any run, ? one character, # one digit, [abc], [!abc], [a-z]; without regard to case.
bool likeMatch(const QString& s, int si, const QString& p, int pi)
{
    // At the top of each turn the first pi characters of the pattern have matched the value up to
    // si. Only * needs to try alternatives, which it does by recursion; the other forms use up
    // exactly one character.
    while (pi < p.size()) {
        const QChar pc = p[pi];
        if (pc == u'*') {
            // A run of stars means the same as one star, and skipping it here avoids a nested
            // search for each of them.
            while (pi < p.size() && p[pi] == u'*')
                ++pi;
            if (pi == p.size())
                return true;
            // Tries the rest of the pattern at every later position, including the end, so that *
            // can stand for nothing or for everything. With 'abcab' and '*ab', k = 0 fails because
            // 'cab' is left over, and k = 3 succeeds.
            for (int k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        const QChar sc = s[si];
        if (pc == u'?') {
            ++si;
            ++pi;
        } else if (pc == u'#') {
            if (!sc.isDigit())
                return false;
            ++si;
            ++pi;
        } else if (pc == u'[') {
            // The set ends at the first ] after the opening bracket, so a ] cannot be a member of
            // a set.
            const int end = int(p.indexOf(u']', pi + 1));
            if (end < 0)
                throw pv::RuntimeError(3075, QStringLiteral("Ugyldigt mønster i Like: '%1'.").arg(p));
            QStringView set = QStringView(p).mid(pi + 1, end - pi - 1);
            bool negate = false;
            if (!set.isEmpty() && set[0] == u'!') {
                negate = true;
                set = set.mid(1);
            }
            bool in = false;
            for (int k = 0; k < set.size(); ++k) {
                // A dash makes a range only with a character on both sides inside the set. In
                // [a-c5] the letter b falls in the range a to c, while in [a-] the dash stands for
                // itself.
                if (k + 2 < set.size() && set[k + 1] == u'-') {
                    if (sc >= set[k] && sc <= set[k + 2])
                        in = true;
                    k += 2;
                } else if (set[k] == sc) {
                    in = true;
                }
            }
            // Covers both kinds of set: a plain one fails when the character is not in it, a
            // negated one when it is. An empty [] therefore matches nothing, and [!] matches any
            // one character.
            if (in == negate)
                return false;
            ++si;
            pi = end + 1;
        } else {
            if (pc != sc)
                return false;
            ++si;
            ++pi;
        }
    }
    // The whole value must be used up: 'ab' is not like 'a'.
    return si == s.size();
}

} // namespace

// likeMatch compares characters exactly, so the disregard for case comes from folding both texts
// here, once, before the recursion starts.
bool like(const QString& value, const QString& pattern)
{
    return likeMatch(value.toCaseFolded(), 0, pattern.toCaseFolded(), 0);
}

namespace {

void likeFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null on either side gives Null and not false, so NOT around the call gives Null too, and a
    // WHERE drops the row either way.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        const QString s = CStr(toVariant(argv[0])).toCaseFolded();
        const QString p = CStr(toVariant(argv[1])).toCaseFolded();
        sqlite3_result_int(ctx, likeMatch(s, 0, p, 0) ? 1 : 0);
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

// The heading a crosstab gives a pivot value: its text, "<>" for Null.
void headingFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        const Variant v = toVariant(argv[0]);
        // Dates need jet_asdate around the argument to get a date heading; the translator adds it
        // when the pivot has a date type.
        setResult(ctx, v.isNull() ? Variant(QStringLiteral("<>")) : Variant(CStr(v)));
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

// Marks a number as a date without changing it. Null and text are passed on as they are, so a date
// field that holds no number keeps its content.
void asDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_FLOAT || t == SQLITE_INTEGER) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        sqlite3_result_subtype(ctx, kDateSubtype);
    } else {
        sqlite3_result_value(ctx, argv[0]);
    }
}

// First and Last: the value of the first and the last row of the group, Null included.
struct FirstLast {
    // A copy owned by this struct. It is null until a row arrives, since SQLite hands out
    // aggregate memory filled with zeros.
    sqlite3_value* value;
    // Set by the first row, whatever its value, so that firstStep ignores the rows that follow.
    bool seen;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!s || s->seen)
        return;
    // The argument is valid only during this call, so a copy is kept. A Null row is copied as well
    // and counts as the first one.
    s->value = sqlite3_value_dup(argv[0]);
    s->seen = true;
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, sizeof(FirstLast)));
    if (!s)
        return;
    // Releases the previous row's copy before taking the next. On the first row the pointer is
    // null, which sqlite3_value_free accepts.
    sqlite3_value_free(s->value);
    s->value = sqlite3_value_dup(argv[0]);
    s->seen = true;
}

void firstLastFinal(sqlite3_context* ctx)
{
    // Size 0 asks for existing memory without allocating any. A group without rows had no step,
    // gets a null pointer here and gives Null.
    auto* s = static_cast<FirstLast*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, s->value);
    // sqlite3_result_value has already taken its own copy, so the stored one can be released.
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// StDev, StDevP, Var, VarP by Welford's running sums; Null rows do not count.
struct Spread {
    // Number of values, their mean so far, and the sum of squared distances from that mean. All
    // three must start at 0, as SQLite's zeroed memory gives them.
    double n, mean, m2;
};

void spreadStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
    if (!s)
        return;
    const double x = sqlite3_value_double(argv[0]);
    s->n += 1;
    const double d = x - s->mean;
    s->mean += d / s->n;
    // Uses the distance to the old mean times the distance to the new one, so the mean must be
    // updated in between. For 2, 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8.
    s->m2 += d * (x - s->mean);
}

void spreadFinal(sqlite3_context* ctx)
{
    auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
    const auto kind = reinterpret_cast<std::intptr_t>(sqlite3_user_data(ctx)); // 0 stdev 1 stdevp 2 var 3 varp
    const bool population = kind == 1 || kind == 3;
    const double n = s ? s->n : 0;
    // A sample needs two values, since it divides by n - 1; a population needs one. The early
    // return also covers a group without values, where s is null. From 2, 4, 6 the sample variance
    // is 8 / 2 = 4 and StDev is 2.
    if (n < (population ? 1 : 2)) {
        sqlite3_result_null(ctx);
        return;
    }
    const double var = s->m2 / (population ? n : n - 1);
    sqlite3_result_double(ctx, kind < 2 ? std::sqrt(var) : var);
}

// State behind jet_domain for one registration. The catalog is borrowed and must outlive the
// connection; the struct itself is freed by deleteConnection.
struct Connection {
    const Catalog* catalog = nullptr;
    QHash<QString, QString> translated; // domain call -> SQLite text
    // Starts at -1, which no change count equals, so the first call always sets it.
    sqlite3_int64 epoch = -1;           // the connection's change count the translations hold for
};

// Runs one domain call as a query of its own on the connection that is already executing the outer
// statement, and returns its first column of its first row. No row gives Null.
void domainFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* conn = static_cast<Connection*>(sqlite3_user_data(ctx));
    try {
        const QString function = CStr(toVariant(argv[0]));
        auto textArg = [&](int i) {
            const Variant v = toVariant(argv[i]);
            // A Null argument counts as an empty text, so Null criteria means no restriction.
            return v.isNull() ? QString() : CStr(v);
        };
        const QString expr = textArg(1), domain = textArg(2), criteria = textArg(3);
        // The zero characters keep the parts apart; without them the expression 'ab' on domain 'c'
        // would share a key with 'a' on 'bc'.
        const QString key = function + QChar(0) + expr + QChar(0) + domain + QChar(0) + criteria;
        sqlite3* db = sqlite3_context_db_handle(ctx);
        // A change to the database (a saved query rewritten, a field added) may change the
        // translation; within one query nothing changes, so the rows share them.
        const sqlite3_int64 epoch = sqlite3_total_changes64(db);
        if (epoch != conn->epoch) {
            conn->translated.clear();
            conn->epoch = epoch;
        }
        auto it = conn->translated.find(key);
        if (it == conn->translated.end()) {
            if (!conn->catalog)
                throw pv::RuntimeError(3085, QStringLiteral("Funktionen '%1' kan ikke bruges her.").arg(function));
            const TranslatedStatement t = translateDomain(function, expr, domain, criteria, *conn->catalog);
            // Nothing can supply values for parameters in a nested call, so a translation that
            // needs any is refused and not cached.
            if (!t.parameterNames.isEmpty())
                throw pv::RuntimeError(3061, QStringLiteral("For få parametre. Der var ventet %1.").arg(t.parameterNames.size()));
            // Criteria computed per row can give a new key for every row, so the cache is emptied
            // once it holds more than 2000 entries. The insert below gives a fresh iterator after
            // that.
            if (conn->translated.size() > 2000)
                conn->translated.clear();
            it = conn->translated.insert(key, t.sql);
        }
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = it.value().toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            // The message is copied before the finalize, since a later call on the connection may
            // overwrite it.
            const QByteArray msg = QByteArray(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
            return;
        }
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
        else if (rc == SQLITE_DONE)
            sqlite3_result_null(ctx);
        else
            sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        // Comes last because the column value and the error message are read from the statement
        // and the connection above; the result calls have made their copies by now.
        sqlite3_finalize(stmt);
    } catch (const pv::RuntimeError& e) {
        setError(ctx, e);
    }
}

void deleteConnection(void* p)
{
    delete static_cast<Connection*>(p);
}

} // namespace

void registerFunctions(sqlite3* db, const Catalog* catalog)
{
    // Deterministic lets SQLite compute a call with constant arguments once. The subtype flag is
    // needed by functions that read the date mark from their arguments.
    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_SUBTYPE;
    for (const Binding& b : kBindings) {
        const ValueFunction* f = findValueFunction(QString::fromLatin1(b.name));
        // A value function that takes no arguments reads the clock, so it must not be registered
        // as deterministic.
        const bool clock = f && f->maxArgs == 0; // Date(), Now(), Time() change while a query runs
        // Registered for any number of arguments (-1), since optional ones vary; the address of b
        // goes along as user data for callBinding.
        sqlite3_create_function_v2(db, (QByteArray("jet_") + b.name).constData(), -1, clock ? SQLITE_UTF8 | SQLITE_SUBTYPE : pure,
                                   const_cast<Binding*>(&b), &callBinding, nullptr, nullptr, nullptr);
    }
    struct Op {
        const char* name;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Op ops[] = {
        {"jet_add", [](sqlite3_context* c, int n, sqlite3_value** v) { callOperator(c, n, v, &add); }},
        {"jet_intdiv", [](sqlite3_context* c, int n, sqlite3_value** v) { callOperator(c, n, v, &intDivide); }},
        {"jet_mod", [](sqlite3_context* c, int n, sqlite3_value** v) { callOperator(c, n, v, &mod); }},
        {"jet_pow", [](sqlite3_context* c, int n, sqlite3_value** v) { callOperator(c, n, v, &power); }},
    };
    for (const Op& op : ops)
        sqlite3_create_function_v2(db, op.name, 2, pure, nullptr, op.fn, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_concat", -1, pure, nullptr, &concatFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_like", 2, pure, nullptr, &likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_heading", 1, pure, nullptr, &headingFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_asdate", 1, pure, nullptr, &asDateFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, &firstStep, &firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, &lastStep, &firstLastFinal, nullptr);
    const char* spreads[] = {"jet_stdev", "jet_stdevp", "jet_var", "jet_varp"};
    // The position in the list is the kind that spreadFinal reads back from the user data, so the
    // order of the names must match its numbering.
    for (std::intptr_t k = 0; k < 4; ++k)
        sqlite3_create_function_v2(db, spreads[k], 1, pure, reinterpret_cast<void*>(k), nullptr, &spreadStep,
                                   &spreadFinal, nullptr);
    // SQLite owns conn from the registration below and calls deleteConnection when the function is
    // replaced or the connection closes. jet_domain is not marked deterministic, because its
    // answer depends on table contents.
    auto* conn = new Connection;
    conn->catalog = catalog;
    sqlite3_create_function_v2(db, "jet_domain", 4, SQLITE_UTF8, conn, &domainFunction, nullptr, nullptr,
                               &deleteConnection);
}

} // namespace pv::dao::jet
