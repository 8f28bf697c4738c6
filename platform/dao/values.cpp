// Values between the program's Variant and SQLite storage: binding, reading, and the
// conversions the fields apply when a value is assigned.

#include "platform/dao/engine_p.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace pv::dao {

QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString quoteText(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

int fixedSizeOf(FieldType type)
{
    switch (type) {
    case FieldType::Boolean: return 1;
    case FieldType::Byte: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long: return 4;
    case FieldType::Currency: return 8;
    case FieldType::Single: return 4;
    case FieldType::Double: return 8;
    case FieldType::Date: return 8;
    case FieldType::Text: return kDefaultTextSize;
    case FieldType::Memo: return 0;
    }
    return 0;
}

QString columnDeclaration(const FieldData& f)
{
    QString decl = quoteId(f.name);
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        decl += QStringLiteral(" TEXT COLLATE JETTEXT");
        break;
    case FieldType::Double:
    case FieldType::Single:
    case FieldType::Currency:
    case FieldType::Date:
        decl += QStringLiteral(" REAL");
        break;
    default:
        decl += QStringLiteral(" INTEGER");
        break;
    }
    if (f.attributes & dbAutoIncrField)
        decl += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    const QString def = defaultToSql(f.defaultValue);
    if (!def.isEmpty())
        decl += QStringLiteral(" DEFAULT ") + def;
    return decl;
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw sqliteError(db, rc);
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    if (this != &o) {
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        db_ = o.db_;
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::bind(int index, const Variant& value)
{
    bindVariant(stmt_, index, value);
}

void Statement::bindAll(const QList<Variant>& values)
{
    for (int i = 0; i < values.size(); ++i)
        bindVariant(stmt_, i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    throw sqliteError(db_, rc);
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

QString Statement::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col)) : QString();
}

Variant Statement::raw(int col) const { return readRaw(stmt_, col); }
Variant Statement::typed(int col, FieldType type) const { return readTyped(stmt_, col, type); }

// ---------------------------------------------------------------------------------------------
// Binding and reading

void bindVariant(sqlite3_stmt* stmt, int index, const Variant& v)
{
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        sqlite3_bind_int64(stmt, index, v.rawInt());
        break;
    case VarType::Currency:
        sqlite3_bind_double(stmt, index, double(v.rawInt()) / 10000.0);
        break;
    case VarType::Double:
    case VarType::Date:
        sqlite3_bind_double(stmt, index, v.rawDouble());
        break;
    case VarType::Text: {
        const QByteArray utf8 = v.rawText().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

static QString columnText(sqlite3_stmt* stmt, int col)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, col)) : QString();
}

Variant readRaw(sqlite3_stmt* stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER: {
        const std::int64_t v = sqlite3_column_int64(stmt, col);
        if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
            return Variant::longValue(std::int32_t(v));
        return Variant(double(v));
    }
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(stmt, col));
    default:
        return Variant(columnText(stmt, col));
    }
}

Variant readTyped(sqlite3_stmt* stmt, int col, FieldType type)
{
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL)
        return Variant::null();
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return Variant(columnText(stmt, col));
    case FieldType::Boolean:
        if (!numeric)
            break;
        return Variant(sqlite3_column_int64(stmt, col) != 0);
    case FieldType::Byte:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::byte(std::uint8_t(sqlite3_column_int64(stmt, col)));
    case FieldType::Integer:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::integer(std::int16_t(sqlite3_column_int64(stmt, col)));
    case FieldType::Long:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::longValue(std::int32_t(sqlite3_column_int64(stmt, col)));
    case FieldType::Currency:
        if (!numeric)
            break;
        return Variant::currencyUnits(std::llround(sqlite3_column_double(stmt, col) * 10000.0));
    case FieldType::Single:
    case FieldType::Double:
        if (!numeric)
            break;
        return Variant(sqlite3_column_double(stmt, col));
    case FieldType::Date:
        if (!numeric)
            break;
        return Variant::date(sqlite3_column_double(stmt, col));
    }
    return readRaw(stmt, col);
}

// ---------------------------------------------------------------------------------------------
// Conversions on assignment

namespace {

[[noreturn]] void conversionError() { throw DaoError::of(jet::ConversionError); }
[[noreturn]] void overflowError() { throw DaoError::of(jet::NumericOverflow); }

bool parseNumber(const QString& text, double* out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // A decimal comma as the club's regional settings write it; a point is accepted too.
    if (t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok)
        *out = v;
    return ok;
}

double serialOf(const QDate& date, const QTime& time)
{
    const double days = double(QDate(1899, 12, 30).daysTo(date));
    const double frac = time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days >= 0 ? days + frac : days - frac;
}

bool parseDate(const QString& text, double* out)
{
    static const QRegularExpression dmy(
        QStringLiteral("^\\s*(\\d{1,2})[-./](\\d{1,2})[-./](\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    static const QRegularExpression hm(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    QRegularExpressionMatch m = ymd.match(text);
    int y = 0, mo = 0, d = 0;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if ((m = dmy.match(text)).hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        y = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
    } else if ((m = hm.match(text)).hasMatch()) {
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!t.isValid())
            return false;
        *out = t.msecsSinceStartOfDay() / 86400000.0;
        return true;
    } else {
        return false;
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    QTime time;
    if (!m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    *out = serialOf(date, time);
    return true;
}

double numberOf(const Variant& v)
{
    if (v.isText()) {
        double d = 0;
        if (!parseNumber(v.rawText(), &d))
            conversionError();
        return d;
    }
    return v.numberValue();
}

QString textOf(const Variant& v)
{
    switch (v.type()) {
    case VarType::Text:
        return v.rawText();
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return QString::number(v.rawInt());
    case VarType::Currency:
    case VarType::Double: {
        QString s = QString::number(v.numberValue(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case VarType::Date: {
        const double serial = v.rawDouble();
        const double whole = std::floor(serial);
        const QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
        const int secs = int(std::llround((serial - whole) * 86400.0));
        if (secs == 0)
            return date.toString(QStringLiteral("dd-MM-yyyy"));
        const QString time = QTime(0, 0).addSecs(secs).toString(QStringLiteral("hh:mm:ss"));
        return whole == 0 ? time : date.toString(QStringLiteral("dd-MM-yyyy ")) + time;
    }
    default:
        return {};
    }
}

} // namespace

Variant coerceToField(const Variant& v, const FieldData& f)
{
    if (v.isNull() || v.isEmpty())
        return Variant::null();
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        const QString s = textOf(v);
        if (f.type == FieldType::Text && f.size > 0 && s.size() > f.size)
            throw DaoError::of(jet::FieldTooSmall);
        return Variant(s);
    }
    case FieldType::Boolean: {
        if (v.isText()) {
            const QString t = v.rawText().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("sand") || t == QLatin1String("ja") ||
                t == QLatin1String("yes"))
                return Variant(true);
            if (t == QLatin1String("false") || t == QLatin1String("falsk") || t == QLatin1String("nej") ||
                t == QLatin1String("no"))
                return Variant(false);
        }
        return Variant(numberOf(v) != 0.0);
    }
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long: {
        const double d = numberOf(v);
        if (!std::isfinite(d))
            overflowError();
        const double r = std::nearbyint(d); // half to even, as the original rounded
        if (f.type == FieldType::Byte) {
            if (r < 0 || r > 255)
                overflowError();
            return Variant::byte(std::uint8_t(r));
        }
        if (f.type == FieldType::Integer) {
            if (r < -32768 || r > 32767)
                overflowError();
            return Variant::integer(std::int16_t(r));
        }
        if (r < -2147483648.0 || r > 2147483647.0)
            overflowError();
        return Variant::longValue(std::int32_t(r));
    }
    case FieldType::Currency: {
        const double d = numberOf(v);
        if (!std::isfinite(d) || std::fabs(d) > 922337203685477.0)
            overflowError();
        if (v.type() == VarType::Currency)
            return v;
        return Variant::currencyUnits(std::llround(d * 10000.0));
    }
    case FieldType::Single:
    case FieldType::Double:
        return Variant(numberOf(v));
    case FieldType::Date: {
        if (v.isDate())
            return v;
        if (v.isText()) {
            double serial = 0;
            if (!parseDate(v.rawText(), &serial))
                conversionError();
            return Variant::date(serial);
        }
        return Variant::date(v.numberValue());
    }
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Errors

DaoError sqliteError(sqlite3* db, int rc, const DatabaseImpl*)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Our rule triggers raise "jet`<number>`<argument>`<argument>".
    if (message.startsWith(QLatin1String("jet`"))) {
        const QStringList parts = message.split(QLatin1Char('`'));
        const int number = parts.value(1).toInt();
        return DaoError::of(number, parts.mid(2));
    }
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DaoError::of(jet::DuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL:
        return DaoError::of(jet::NullInIndex);
    default:
        break;
    }
    switch (rc & 0xff) {
    case SQLITE_MISMATCH:
        return DaoError::of(jet::ConversionError);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DaoError::of(jet::FileInUse, {db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()});
    case SQLITE_READONLY:
        return DaoError::of(jet::ReadOnly);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DaoError::of(jet::UnrecognizedFormat, {db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()});
    case SQLITE_CANTOPEN:
        return DaoError::of(jet::CannotOpenFile, {db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()});
    default:
        break;
    }
    if (message.startsWith(QLatin1String("no such table: ")))
        return DaoError(3078, QStringLiteral("Tabellen eller forespørgslen '%1' blev ikke fundet.")
                                  .arg(message.mid(15)));
    if (message.startsWith(QLatin1String("no such column: ")))
        return DaoError::of(jet::TooFewParameters, {QStringLiteral("1")});
    if (message.contains(QLatin1String("syntax error")))
        return DaoError::of(jet::SyntaxError, {message});
    return DaoError::of(jet::EngineError, {message});
}

} // namespace pv::dao
