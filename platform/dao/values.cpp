// Values between the program's Variant and SQLite storage: binding, reading, and the
// conversions the fields apply when a value is assigned.

#include "platform/dao/engine_p.h"
#include "platform/dao/recordset.h"

#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"
#include "platform/value/conversions.h"

#include <QAnyStringView>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pv::dao {

// The size a field has when none is given: bytes for the number and date types, characters for
// Text. Memo's 0 means no limit, since isStoredAsGiven and coerceToField check a length only where
// the field is Text and its size is above 0.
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

// Four of the types share INTEGER and four share REAL, so the column type does not keep a Byte
// from holding 300 or a Text from growing past its size. Those limits are kept by coerceToField
// before a value is bound, and readTyped gives the value its own type back. The JETTEXT collation
// goes with the column, so a connection must have it registered before it compares or sorts these
// texts.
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
    // SQLite takes AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, which then
    // is the row's own key. The clause must therefore follow the type directly, and the field must
    // be of a type that the switch above declares INTEGER.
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
    // A constructor that throws gets no destructor call, so whatever was prepared is finalized
    // here. SQLite leaves a null statement after a failed prepare, and finalizing null does
    // nothing, so the connection still holds the error that sqliteError reads.
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw sqliteError(db, rc);
    }
}

// The statement goes before the members do: texts bound in place lie in kept_, and SQLite must be
// done with them before they are freed. A statement that was moved from is null here, which
// sqlite3_finalize accepts.
Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    // The old statement is finalized before kept_ is replaced, since it may still point at the
    // texts there. The kept values then move as one block through their pointer, so the texts stay
    // at the addresses the taken statement was bound to. Assigning a statement to itself would
    // finalize the one it is to keep, hence the test.
    if (this != &o) {
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        db_ = o.db_;
        kept_ = std::move(o.kept_);
        o.stmt_ = nullptr;
    }
    return *this;
}

void Statement::bind(int index, const Variant& value)
{
    // The slot's remembered value no longer tells what the parameter holds once this bind is done.
    // Left valid, it could make a later writer skip a bind that is needed.
    forgetKept(index);
    bindVariant(stmt_, index, value);
}

void Statement::bindAll(const QList<Variant>& values)
{
    if (kept_) // the kept texts stay where they are: the statement may still point at them
        for (Kept& k : *kept_)
            k.valid = false;
    // Parameters count from 1 and the list from 0, so value 0 goes to parameter 1. Parameters past
    // the end of a shorter list keep their earlier binding, but their kept values were marked
    // invalid above with the rest.
    for (int i = 0; i < values.size(); ++i)
        bindVariant(stmt_, i + 1, values.at(i));
}

void Statement::forgetKept(int index)
{
    // Takes the parameter number, from 1, and ignores one outside the kept slots. Just the mark is
    // cleared; the text stays, because the statement may be bound to its bytes until the next
    // bind.
    if (kept_ && index >= 1 && std::size_t(index) <= kept_->size())
        (*kept_)[std::size_t(index) - 1].valid = false;
}

static VarType storedType(FieldType t);

namespace {

// Whether converting `v` for the field gives the same whatever the settings (no regional
// number or date form in play): a value of the field's own type, or a whole number into a
// whole-number field, or none.
bool convertsAlike(const Variant& v, const FieldData& f)
{
    if (v.isNull() || v.isEmpty())
        return true;
    // Single and Double fields both have Double as their stored type, so without the exception a
    // Double would count as a Single field's own. It goes through the conversion instead.
    if (v.type() == storedType(f.type) && f.type != FieldType::Single)
        return true;
    // A whole number is alike for another whole-number field whatever its size; whether it fits is
    // asked separately in isStoredAsGiven. Into a Double, Currency or Text field it is not counted
    // here and is converted.
    const auto whole = [](VarType t) { return t == VarType::Byte || t == VarType::Integer || t == VarType::Long; };
    return whole(v.type()) && (f.type == FieldType::Byte || f.type == FieldType::Integer || f.type == FieldType::Long);
}

// storedAsGiven, inlined where a writer binds each value.
[[gnu::always_inline]] inline bool isStoredAsGiven(const Variant& v, const FieldData& f) noexcept
{
    if (!convertsAlike(v, f))
        return false;
    switch (v.type()) {
    case VarType::Text:
        // Length is counted in UTF-16 units, as QString counts it, not in the bytes bound: a text
        // of 10 letters ø fits a size of 10 though it takes 20 bytes. A Memo passes at any length.
        return f.type != FieldType::Text || f.size <= 0 || v.rawText().size() <= f.size;
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long: {
        // The range is the target field's, not the value's type. A Long 300 fits an Integer field
        // but not a Byte one, so there the answer is no and coerceToField leaves the value to
        // CByte.
        const std::int64_t n = v.rawInt();
        switch (f.type) {
        case FieldType::Long: return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
        case FieldType::Integer: return n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max();
        case FieldType::Byte: return n >= 0 && n <= 255;
        default: return true;
        }
    }
    default:
        return true;
    }
}

} // namespace

bool storedAsGiven(const Variant& v, const FieldData& f) noexcept
{
    return isStoredAsGiven(v, f);
}

// The converted value is what gets bound, but the given one is what is remembered, since the next
// write is compared by what the caller hands in, before any conversion.
void Statement::bindKept(int index, const Variant& given, const std::shared_ptr<FieldData>& field, const Variant& stored)
{
    // Kept only where the same value always converts alike (and a text only where it was bound
    // as one, its bytes being what `holds` compares).
    bindAndKeep(index, given, field, stored, convertsAlike(given, *field) && given.isText() == stored.isText());
}

bool Statement::bindKeptAsGiven(int index, const Variant& given, const std::shared_ptr<FieldData>& field)
{
    // On false nothing has been bound and the kept slot is untouched, so the caller has to convert
    // the value and bind the result.
    if (!isStoredAsGiven(given, *field))
        return false;
    bindAndKeep(index, given, field, given, true);
    return true;
}

void Statement::bindAndKeep(int index, const Variant& given, const std::shared_ptr<FieldData>& field, const Variant& stored, bool keep)
{
    // One slot for each parameter, made at the first kept bind. The vector is not resized
    // afterwards, which matters because SQLite points straight into the texts of its slots;
    // growing it could move them.
    if (!kept_)
        kept_ = std::make_unique<std::vector<Kept>>(std::size_t(std::max(sqlite3_bind_parameter_count(stmt_), 0)));
    if (index < 1 || std::size_t(index) > kept_->size()) {
        bindVariant(stmt_, index, stored); // past the statement's parameters: SQLite says so
        return;
    }
    Kept& k = (*kept_)[std::size_t(index) - 1];
    // If the bind throws, or the value is not to be kept, the slot must not pass for a match on
    // the next run.
    k.valid = false; // until bound
    // The text goes into the slot's own buffer even when it is not kept for comparing, because the
    // in-place bind needs bytes that last as long as the binding.
    if (stored.isText())
        bindTextInPlace(stmt_, index, stored.rawText(), k.utf8);
    else
        bindNumber(stmt_, index, stored);
    if (!keep)
        return;
    // Assigning a shared pointer costs two counter updates, which is spared when the same field is
    // bound run after run. Holding the pointer also keeps the field alive, so another field cannot
    // turn up at the same address and be taken for it.
    if (k.field != field)
        k.field = field;
    k.type = given.type();
    k.bits = bitsOf(given);
    k.valid = true;
}

bool sameUtf8Text(QUtf8StringView bytes, const QString& text)
{
    // Compares stored bytes with a text without converting either. An ASCII letter is one byte and
    // one unit, ø is two bytes for one unit, and a pair of surrogates is four bytes for two units,
    // so fewer bytes than units cannot be the same text.
    if (bytes.size() < text.size()) // UTF-8 takes at least a byte for each UTF-16 unit
        return false;
    // With equal lengths an all-ASCII text is settled here, unit by unit, and two empty texts are
    // equal at once. The first byte from 0x80 up ends the short way and leaves the answer to the
    // full comparison below.
    if (bytes.size() == text.size()) {
        const char* b = bytes.data();
        const QChar* c = text.constData();
        qsizetype i = 0;
        for (; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(b[i]);
            if (byte >= 0x80)
                break;
            if (c[i].unicode() != byte)
                return false;
        }
        if (i == text.size())
            return true;
    }
    return QAnyStringView::equal(bytes, text);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run so that it holds no lock while the error travels up. The bindings
    // survive a reset, and so the kept values still tell the truth. After a row or the end there
    // is no reset here, and SQLite refuses new bindings on a stepped statement until it is reset.
    sqlite3_reset(stmt_);
    throw sqliteError(db_, rc);
}

void Statement::reset()
{
    // The bindings are cleared before the kept texts are freed, or the statement would point at
    // freed memory. Nothing is remembered afterwards, so each value must be bound again before the
    // next run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    kept_.reset();
}

QString Statement::text(int col) const
{
    // The text is asked for before its length, since that call may convert the column to UTF-8 and
    // the byte count is that of the converted text. Null gives a null QString, an empty text an
    // empty one.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col)) : QString();
}

Variant Statement::raw(int col) const { return readRaw(stmt_, col); }
Variant Statement::typed(int col, FieldType type) const { return readTyped(stmt_, col, type); }

// ---------------------------------------------------------------------------------------------
// Binding and reading

void bindVariant(sqlite3_stmt* stmt, int index, const Variant& v)
{
    if (v.isText()) {
        // These bytes end with this block, so SQLITE_TRANSIENT has SQLite take its own copy.
        const QByteArray utf8 = v.rawText().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    bindNumber(stmt, index, v);
}

void bindTextInPlace(sqlite3_stmt* stmt, int index, const QString& text, std::string& buffer)
{
    // Sized for one byte per unit, which is exact for ASCII. At the first other letter the whole
    // text is converted again: for "Sø" the buffer starts at 2 bytes, S is written, and ø then has
    // it replaced by the 3 bytes of the full conversion.
    buffer.resize(std::size_t(text.size()));
    const QChar* from = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = from[i].unicode();
        if (c >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            buffer.assign(utf8.constData(), std::size_t(utf8.size()));
            break;
        }
        buffer[std::size_t(i)] = char(c);
    }
    // SQLITE_STATIC makes no copy: the caller must leave the buffer unchanged and in place until
    // the parameter is bound again or cleared, or the statement is finalized. An empty buffer
    // still has an address, so an empty text is bound as empty and not as Null.
    sqlite3_bind_text(stmt, index, buffer.data(), int(buffer.size()), SQLITE_STATIC);
}

// A column is read through its value, which takes the connection's lock once (each
// sqlite3_column_* call takes it again); a connection is used by one thread at a time.
static QString valueText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

static Variant rawValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER: {
        const std::int64_t n = sqlite3_value_int64(v);
        // Long holds 32 bits, so a larger whole number comes back as a Double: 2147483647 is a
        // Long, 2147483648 a Double.
        if (n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max())
            return Variant::longValue(std::int32_t(n));
        return Variant(double(n));
    }
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    default:
        return Variant(valueText(v));
    }
}

Variant readRaw(sqlite3_stmt* stmt, int col)
{
    return rawValue(sqlite3_column_value(stmt, col));
}

Variant readTyped(sqlite3_stmt* stmt, int col, FieldType type)
{
    sqlite3_value* v = sqlite3_column_value(stmt, col);
    const int storage = sqlite3_value_type(v);
    if (storage == SQLITE_NULL)
        return Variant::null();
    // Where the stored kind does not suit the field's type, the cases below break out to rawValue,
    // which gives the value as it is stored. A text in a Long field is read as that text, and 2.5
    // in an Integer field as the Double 2.5, rather than being cut to fit.
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return Variant(valueText(v));
    case FieldType::Boolean:
        if (!numeric)
            break;
        return Variant(sqlite3_value_int64(v) != 0);
    case FieldType::Byte:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::byte(std::uint8_t(sqlite3_value_int64(v)));
    case FieldType::Integer:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::integer(std::int16_t(sqlite3_value_int64(v)));
    case FieldType::Long:
        if (storage != SQLITE_INTEGER)
            break;
        return Variant::longValue(std::int32_t(sqlite3_value_int64(v)));
    case FieldType::Currency:
        if (!numeric)
            break;
        // Currency is stored as a floating number but counted in units of a ten-thousandth. The
        // product may land just beside the whole number, so it is rounded: 12.34 gives 123400
        // units, where cutting off could give one less.
        return Variant::currencyUnits(std::llround(sqlite3_value_double(v) * 10000.0));
    case FieldType::Single:
    case FieldType::Double:
        if (!numeric)
            break;
        return Variant(sqlite3_value_double(v));
    case FieldType::Date:
        if (!numeric)
            break;
        return Variant::date(sqlite3_value_double(v));
    }
    return rawValue(v);
}

// ---------------------------------------------------------------------------------------------
// Conversions on assignment

// The variant type a field's values have.
static VarType storedType(FieldType t)
{
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo: return VarType::Text;
    case FieldType::Boolean: return VarType::Boolean;
    case FieldType::Byte: return VarType::Byte;
    case FieldType::Integer: return VarType::Integer;
    case FieldType::Long: return VarType::Long;
    case FieldType::Currency: return VarType::Currency;
    case FieldType::Single:
    case FieldType::Double: return VarType::Double;
    case FieldType::Date: return VarType::Date;
    }
    return VarType::Empty;
}

Variant valueForField(const Variant& value, FieldType type, int size)
{
    // A field with just a type and a size is enough, as coerceToField looks at nothing else.
    FieldData f;
    f.type = type;
    f.size = size;
    return coerceToField(value, f);
}

Variant coerceToField(const Variant& v, const FieldData& f)
{
    // A value the field stores as it is given needs no conversion (most writes); a whole number
    // of another whole-number type (a count into an Integer field) becomes the field's own.
    if (isStoredAsGiven(v, f)) {
        if (v.isNull() || v.isEmpty())
            return Variant::null();
        if (v.type() == storedType(f.type))
            return v;
        // The casts lose nothing, since the range was checked above. Only the three whole-number
        // fields come this far, so the last choice is Byte; a Long 7 for an Integer field becomes
        // the Integer 7.
        const std::int64_t n = v.rawInt();
        return f.type == FieldType::Long ? Variant::longValue(std::int32_t(n))
            : f.type == FieldType::Integer ? Variant::integer(std::int16_t(n))
                                           : Variant::byte(std::uint8_t(n));
    }
    // The runtime's own conversions (regional number and date forms); their type mismatch
    // becomes the engine's conversion error and their overflow its numeric overflow.
    try {
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo: {
            Variant s(CStr(v));
            // The length is that of the converted text, so the number 12345 is refused by a Text
            // field of size 4. A text too long is refused, not cut.
            if (f.type == FieldType::Text && f.size > 0 && s.rawText().size() > f.size)
                throw DaoError::of(jet::FieldTooSmall);
            return s;
        }
        case FieldType::Boolean:
            return Variant(CBool(v));
        case FieldType::Byte:
            return Variant::byte(CByte(v));
        case FieldType::Integer:
            return Variant::integer(CInt(v));
        case FieldType::Long:
            return Variant::longValue(CLng(v));
        case FieldType::Currency:
            return CCur(v);
        case FieldType::Single:
        case FieldType::Double:
            return Variant(CDbl(v));
        case FieldType::Date:
            return CDate(v);
        }
    } catch (const DaoError&) {
        // The size error thrown above already is the engine's own and keeps its number; the
        // handler below is for the runtime's conversions.
        throw;
    } catch (const pv::RuntimeError& e) {
        throw DaoError::of(e.number() == err::Overflow ? jet::NumericOverflow : jet::ConversionError);
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// Errors

DaoError sqliteError(sqlite3* db, int rc, const DatabaseImpl* impl)
{
    // Message and extended code are read first, before any further call can replace them on the
    // connection. Without a connection the message is empty and rc alone decides.
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Our rule triggers raise "jet`<number>`<argument>`<argument>".
    if (message.startsWith(QLatin1String("jet`"))) {
        // Part 0 is the mark, part 1 the error number, and the rest are the arguments of its text,
        // in order.
        const QStringList parts = message.split(QLatin1Char('`'));
        const int number = parts.value(1).toInt();
        return DaoError::of(number, parts.mid(2));
    }
    // The extended code comes first because the low byte is the same for every constraint: a
    // unique violation is 2067, whose low byte 19 does not say which kind failed. Other constraint
    // failures go on to the end and are reported with SQLite's own message.
    switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DaoError::of(jet::DuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL:
        return DaoError::of(jet::NullInIndex);
    default:
        break;
    }
    // Masking gives the primary code whether or not the connection reports extended ones: 266, a
    // failed read, becomes 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_MISMATCH:
        return DaoError::of(jet::ConversionError);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DaoError::of(jet::FileInUse, {db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()});
    case SQLITE_READONLY:
        return impl ? impl->readOnlyError() : DaoError::of(jet::ReadOnly);
    case SQLITE_FULL:
        return DaoError(files::EngineDiskFull, files::diskFullText(db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString()));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: {
        const QString path = db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
        // A file opened read-only for its damage says so again where a read meets the damage.
        if (const QString reason = path.isEmpty() ? QString() : readOnlyReasonOf(path); !reason.isEmpty())
            return DaoError::damagedRead(path, reason);
        return DaoError::of(jet::UnrecognizedFormat, {path});
    }
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: {
        // The system's refusal of a read or a write (its journal not made, a disk made write-protected
        // or gone meanwhile), named in Danish rather than as SQLite's "disk I/O error".
        const QString path = db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
        const bool reading = ext == SQLITE_IOERR_READ || ext == SQLITE_IOERR_SHORT_READ;
        // A write's journal beside the file is made in its folder: what stands in its way there.
        int system = reading || path.isEmpty() ? 0 : files::writeRefusalOf(path + QStringLiteral("-journal"));
        if (system == 0 && db)
            system = sqlite3_system_errno(db);
        const files::FileCause cause = files::causeOf(system, path);
        if (cause == files::FileCause::Full)
            return DaoError(files::EngineDiskFull, files::diskFullText(path));
        if (cause != files::FileCause::None && cause != files::FileCause::Other) {
            return DaoError((rc & 0xff) == SQLITE_CANTOPEN ? jet::CannotOpenFile : jet::EngineError,
                            QStringLiteral("Filen '%1' kunne ikke %2: %3.")
                                .arg(path, reading ? QStringLiteral("læses") : QStringLiteral("skrives"),
                                     files::causeText(system, path)));
        }
        if ((rc & 0xff) == SQLITE_CANTOPEN)
            return DaoError::of(jet::CannotOpenFile, {path});
        // An input or output error without a known cause is not settled here; it goes on to the
        // message tests and ends as the general engine error.
        break;
    }
    default:
        break;
    }
    // The table's name starts after the 15 characters of this prefix.
    if (message.startsWith(QLatin1String("no such table: ")))
        return DaoError(3078, QStringLiteral("Tabellen eller forespørgslen '%1' blev ikke fundet.")
                                  .arg(message.mid(15)));
    // Jet takes a name it does not know for a parameter without a value, so an unknown column is
    // reported as one parameter missing.
    if (message.startsWith(QLatin1String("no such column: ")))
        return DaoError::of(jet::TooFewParameters, {QStringLiteral("1")});
    if (message.contains(QLatin1String("syntax error")))
        return DaoError::of(jet::SyntaxError, {message});
    return DaoError::of(jet::EngineError, {message});
}

DaoError cannotOpenError(const QString& path, int systemError, bool creating)
{
    // What stands in the way of making the file, seen now; SQLite's own errno may be that of its
    // read-only try after the read-write one was refused.
    if (const int refusal = creating ? files::writeRefusalOf(path) : 0; refusal != 0)
        systemError = refusal;
    const files::FileCause cause = files::causeOf(systemError, path);
    if (cause == files::FileCause::Full)
        return DaoError(files::EngineDiskFull, files::diskFullText(path));
    // A missing file is plain enough when opening, so it gets the ordinary text with the path.
    // When creating, it is a cause worth naming and goes on below.
    if (cause == files::FileCause::None || cause == files::FileCause::Other
        || (cause == files::FileCause::Missing && !creating))
        return creating ? DaoError(jet::CannotOpenFile, QStringLiteral("Filen '%1' kunne ikke oprettes.").arg(path))
                        : DaoError::of(jet::CannotOpenFile, {path});
    // A new file's missing part is its folder.
    const QString why = cause == files::FileCause::Missing ? QStringLiteral("mappen findes ikke")
                                                           : files::causeText(systemError, path);
    return DaoError(jet::CannotOpenFile, QStringLiteral("Filen '%1' kunne ikke %2: %3.")
                                             .arg(path, creating ? QStringLiteral("oprettes") : QStringLiteral("åbnes"), why));
}

} // namespace pv::dao
