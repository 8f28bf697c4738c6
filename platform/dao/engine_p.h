#pragma once

// Internal to the database engine layer: the open connection and the definition data.

#include "platform/dao/dao_error.h"
#include "platform/dao/damaged_file.h"
#include "platform/dao/file_state.h"
#include "platform/dao/dao_types.h"
#include "platform/dao/dialect.h"
#include "platform/dao/sql_quoting.h"
#include "platform/dao/table_rows.h"
#include "platform/dao/tabledef.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pv::dao {

class DatabaseImpl;
class RecordsetImpl;

// Names are matched without regard to case (Danish letters included).
inline QString foldName(const QString& name) { return name.toCaseFolded(); }
inline bool sameName(const QString& a, const QString& b) { return foldName(a) == foldName(b); }

// A name case-folded once, kept while the name stays the same: the lookups of tables and saved
// queries by name compare every one of them.
class FoldedName {
public:
    const QString& of(const QString& name) const
    {
        if (from_ != name || from_.isNull() != name.isNull()) {
            from_ = name;
            folded_ = foldName(name);
        }
        return folded_;
    }

private:
    mutable QString from_, folded_;
};

struct FieldData {
    QString name;
    FoldedName folded;
    FieldType type = FieldType::Text;
    int size = 0;
    int attributes = dbVariableField;
    QString defaultValue;
    bool required = false;
    bool allowZeroLength = false;
    QString validationRule;
    QString validationText;
    int ordinal = 0;
    // Set while the field belongs to a stored table.
    std::weak_ptr<DatabaseImpl> db;
    QString table;
    bool appended = false;
};

struct IndexData {
    QString name;
    QStringList fields; // "-" prefix: descending
    bool primary = false;
    bool unique = false;
    bool required = false;
    bool ignoreNulls = false;
    std::weak_ptr<DatabaseImpl> db;
    QString table;
    bool appended = false;
};

struct TableDefData {
    QString name;
    FoldedName folded;
    std::vector<std::shared_ptr<FieldData>> fields;
    std::vector<std::shared_ptr<IndexData>> indexes;
    std::weak_ptr<DatabaseImpl> db;
    bool appended = false;

    std::shared_ptr<FieldData> findField(const QString& name) const;
    std::shared_ptr<IndexData> findIndex(const QString& name) const;
    std::shared_ptr<FieldData> counterField() const;
};

struct QueryDefData {
    QString name;
    FoldedName folded;
    QString sql;
    std::weak_ptr<DatabaseImpl> db;
    bool stored = false;
    Parameters parameters;
    long long recordsAffected = 0;
};

// The size in bytes that a field of each fixed-size type reports (Boolean 1, Long 4, Date 8, ...).
int fixedSizeOf(FieldType type);
// The SQLite column declaration of a field (type, collation, default, counter key).
QString columnDeclaration(const FieldData& field);

// Whether UTF-8 bytes spell the text: ASCII compared as it stands, anything else decoded.
bool sameUtf8Text(QUtf8StringView bytes, const QString& text);

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& o) noexcept : stmt_(o.stmt_), db_(o.db_), kept_(std::move(o.kept_)) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    void bind(int index, const Variant& value); // 1-based
    void bindAll(const QList<Variant>& values);
    bool step(); // true while a row is there; throws DaoError on failure
    void reset(); // also clears the bindings

    // For a statement run again and again (the writer of many rows), which mostly writes some of
    // the same values again: SQLite keeps a binding from one run to the next. bindKept binds
    // `stored`, what `given` became for `field`; `holds` then tells that the parameter already
    // holds what the same `given` becomes for that field, so it need not be converted nor bound
    // again. A text is kept here and bound in place. bind, bindAll and reset forget what was kept;
    // binding a kept parameter otherwise (through get()) is not allowed.
    bool holds(int index, const Variant& given, const FieldData* field) const
    {
        if (!kept_ || index < 1 || std::size_t(index) > kept_->size())
            return false;
        const Kept& k = (*kept_)[std::size_t(index) - 1];
        if (!k.valid || k.field.get() != field || k.type != given.type())
            return false;
        if (given.isText())
            return sameUtf8Text(QUtf8StringView(k.utf8.data(), qsizetype(k.utf8.size())), given.rawText());
        return k.bits == bitsOf(given);
    }
    void bindKept(int index, const Variant& given, const std::shared_ptr<FieldData>& field, const Variant& stored);
    // The same for a value `field` stores as it is given (storedAsGiven), bound without a
    // converted copy: false, with nothing bound, for any other value.
    bool bindKeptAsGiven(int index, const Variant& given, const std::shared_ptr<FieldData>& field);
    int columnCount() const { return sqlite3_column_count(stmt_); }
    std::int64_t int64(int col) const { return sqlite3_column_int64(stmt_, col); }
    QString text(int col) const;
    bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    // The column's value as stored, typed by its storage class.
    Variant raw(int col) const;
    // The column's value as a field of the given type gives it.
    Variant typed(int col, FieldType type) const;

private:
    // Binds `stored` and, with `keep`, keeps `given` as what the parameter holds.
    void bindAndKeep(int index, const Variant& given, const std::shared_ptr<FieldData>& field, const Variant& stored, bool keep);
    struct Kept {
        std::shared_ptr<FieldData> field;
        VarType type = VarType::Empty; // of the value given
        std::uint64_t bits = 0;        // its number, to the bit
        std::string utf8;              // its text, bound in place
        bool valid = false;            // the parameter holds what that value became for `field`
    };
    void forgetKept(int index);
    static std::uint64_t bitsOf(const Variant& v)
    {
        return v.type() == VarType::Double || v.type() == VarType::Date ? std::bit_cast<std::uint64_t>(v.rawDouble())
                                                                        : std::uint64_t(v.rawInt()); // Empty and Null hold 0
    }
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    // By parameter, sized once: a text's bytes stay where SQLite was given them.
    std::unique_ptr<std::vector<Kept>> kept_;
};

// Binds a Variant to a statement's parameter.
void bindVariant(sqlite3_stmt* stmt, int index, const Variant& value);
// The same for a value that is not a text.
inline void bindNumber(sqlite3_stmt* stmt, int index, const Variant& v)
{
    switch (v.type()) {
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
    default: // Empty, Null
        sqlite3_bind_null(stmt, index);
    }
}
// Binds a text for the statement's next runs without a copy: ASCII (most texts) straight into
// `buffer`, which keeps its storage from one text to the next and must outlive the binding.
void bindTextInPlace(sqlite3_stmt* stmt, int index, const QString& text, std::string& buffer);
// Reads a column as the field type gives it.
Variant readTyped(sqlite3_stmt* stmt, int col, FieldType type);
Variant readRaw(sqlite3_stmt* stmt, int col);
// Converts a value to what a field of that type stores; raises 3421 (no conversion), 3349
// (out of the type's range) or 3163 (text too long).
Variant coerceToField(const Variant& value, const FieldData& field);
// Whether `field` stores `value` as it is given, whatever the settings: none, a value of the
// field's own type (a text within its size), or a whole number within a whole-number field's
// range. coerceToField then gives the same value (a whole number as the field's own type), and
// binding `value` binds what binding that gives.
bool storedAsGiven(const Variant& value, const FieldData& field) noexcept;

// The error of a failed SQLite call, as an engine error: trigger messages of our rules carry
// their Jet number, constraint failures become 3022, a busy file 3045, and so on.
DaoError sqliteError(sqlite3* db, int rc, const DatabaseImpl* impl = nullptr);
// The file `path` could not be opened (or made, `creating`): 3024 with the system's cause as SQLite
// met it (`systemError`, its errno), so a folder gone or made write-protected is told as such.
DaoError cannotOpenError(const QString& path, int systemError, bool creating);
// SQLite's check of `depth` on the connection `db`; a check the engine cannot finish fails.
bool passesCheck(sqlite3* db, SoundnessCheck depth);
// The reason writes to the file `path` are refused (setReadOnlyReason), empty when none is set.
QString readOnlyReasonOf(const QString& path);

// Writes into the new file `target` the definitions of `source` and every row of it the engine can
// read; the tables that lost rows. 3343 when the definitions cannot be read.
std::vector<RepairReport::Table> salvageDatabase(const QString& source, const QString& target);

// Validation rules and defaults in the dialect's expression form, as SQLite expressions; 3075 for a
// form they cannot take. The rule is a condition on the field of the row named `row` (NEW in a
// trigger).
QString ruleToSql(const QString& rule, const FieldData& field, const QString& row);
// The SQL of a default value for a column declaration, or an empty text for none.
QString defaultToSql(const QString& expression);
// True when the default is a plain number, text or Null, the same for every row.
bool defaultIsLiteral(const QString& expression);
// The value a default expression gives a new row, worked out on the connection.
Variant evaluateDefault(const QString& expression, const FieldData& field, sqlite3* db);

// The name of an index field without its "-" (descending) or "+" mark.
QString bareField(const QString& indexField);

class NumericRule;

// One check a stored table's field puts on the values written to it, with the engine error it
// raises: number, then the message's arguments.
struct FieldCheck {
    enum Kind { IsNull, LongerThan, Empty, Text, OutOfRange, BreaksRule };
    Kind kind;
    const FieldData* field;
    qint64 lo = 0, hi = 0; // OutOfRange: the range; LongerThan: the size
    QStringList message;
    // A rule's check on the layer's side, once made: worked out here for a number field compared
    // with numbers, else the rule's translation run on the connection.
    mutable std::shared_ptr<NumericRule> numeric;
    mutable std::shared_ptr<Statement> evaluator;
    // The SQL condition, true when the field of the row named `row` breaks the check.
    QString condition(const QString& row) const;
    DaoError error() const;
};
// A table's checks in the order they are made: field by field as the table lists them.
std::vector<FieldCheck> fieldChecks(const TableDefData& table);

class CatalogImpl : public Catalog {
public:
    explicit CatalogImpl(const DatabaseImpl& db) : db_(db) {}
    QString tableName(const QString& name) const override;
    bool queryDef(const QString& name, QString* storedName, QString* jetSql) const override;
    QStringList fieldNames(const QString& table) const override;
    int fieldType(const QString& table, const QString& field) const override;
    QStringList columnValues(const QString& sqliteSql) const override;
    // A pseudo-table (the row a criteria text is evaluated against).
    QString pseudoTable;
    QStringList pseudoFields;
    QList<int> pseudoTypes;

private:
    const DatabaseImpl& db_;
};

class DatabaseImpl : public std::enable_shared_from_this<DatabaseImpl> {
public:
    DatabaseImpl() : catalog(*this) {}
    ~DatabaseImpl();

    // row_key.h, through this friend of Recordset.
    static QList<std::int64_t> rowKeyOf(const Recordset& recordset);

    void open(const QString& path, int flags);
    void close();
    bool isOpen() const { return db != nullptr; }
    sqlite3* handle() const;
    void exec(const QString& sql);

    // Metadata tables.
    void ensureMetadata();
    void loadSchema() const;
    void invalidateSchema();
    // Called by every change of a stored definition (a table, field, index or saved query).
    void definitionWritten() { ++definitionWrites; }
    // Drops the cached definitions when another connection has committed changes since.
    void refreshIfChanged();
    std::shared_ptr<TableDefData> findTable(const QString& name) const;
    std::shared_ptr<TableDefData> requireTable(const QString& name) const;
    std::shared_ptr<QueryDefData> findQuery(const QString& name) const;

    // Definition changes.
    void appendTable(const std::shared_ptr<TableDefData>& table);
    void deleteTable(const QString& name);
    void renameTable(const QString& oldName, const QString& newName);
    void appendField(TableDefData& table, const std::shared_ptr<FieldData>& field);
    void deleteField(TableDefData& table, const QString& name);
    void renameField(FieldData& field, const QString& newName);
    // Applies a change of a field's properties (the field is changed already in memory).
    void fieldChanged(FieldData& field, bool defaultChanged);
    void appendIndex(TableDefData& table, const std::shared_ptr<IndexData>& index);
    void deleteIndex(TableDefData& table, const QString& name);
    void rebuildTable(const TableDefData& table);
    void writeTriggers(const TableDefData& table);
    // The rule triggers of a table as the layer writes them now: name and CREATE statement, the
    // insert trigger first.
    std::vector<std::pair<QString, QString>> triggerDefinitions(const TableDefData& table) const;
    // Rewrites the rule triggers of the layer's tables whose stored ones differ from those it
    // writes now; true when any was.
    bool refreshTriggers();
    void writeFieldMetadata(const TableDefData& table);
    void createIndexDdl(const TableDefData& table, const IndexData& index);

    std::shared_ptr<QueryDefData> createQuery(const QString& name, const QString& sql);
    void storeQuerySql(QueryDefData& query);
    void deleteQuery(const QString& name);

    // Statements.
    const TranslatedStatement& translate(const QString& jetSql);
    // Binds the statement's parameters (the first `count`, or all when -1) from names and
    // positions; 3061 when a value is missing.
    void bindParameters(sqlite3_stmt* stmt, const TranslatedStatement& t, const Parameters& p,
                        int count = -1) const;
    long long execute(const QString& jetSql, int options, const Parameters& parameters);
    void selectInto(const TranslatedStatement& t, const Parameters& parameters);

    // Transactions.
    void beginTrans();
    void commitTrans();
    void rollback();
    // A savepoint around one operation that must apply completely or not at all.
    class Savepoint {
    public:
        explicit Savepoint(DatabaseImpl& db);
        ~Savepoint();
        void release();

    private:
        DatabaseImpl& db_;
        QString name_;
        bool done_ = false;
    };

    void checkWritable() const;

    // What a rollback compares to know whether it undoes a definition: this connection's
    // definition writes and the file's schema version (which any DDL moves) at each level's start.
    struct LevelStart {
        std::int64_t definitionWrites = 0;
        std::int64_t schemaVersion = 0;
        bool operator==(const LevelStart&) const = default;
    };
    LevelStart definitionState();
    std::int64_t definitionWrites = 0;
    std::vector<LevelStart> levelStarts;
    std::unique_ptr<Statement> schemaVersion_;

    // What the connection has seen of the file's data: its row changes, its rollbacks and the
    // file's version (which other connections move). Equal stamps: no data changed in between.
    struct DataStamp {
        std::int64_t changes = -1;
        std::int64_t rollbacks = 0;
        std::int64_t version = 0;
        bool inTransaction = false;
        bool operator==(const DataStamp&) const = default;
    };
    DataStamp stamp();
    std::int64_t rollbacks = 0;
    std::unique_ptr<Statement> dataVersion_;

    // Checks the new values of an update of the layer's own as the table's update trigger would,
    // in its order, and raises the first check broken. Only fields whose value changes count.
    // With `coerced`, the values came from coerceToField, which gives each the field's type and
    // refuses one out of its range or longer than its size: only the checks left (a required
    // value, an empty text, a validation rule) are tested.
    void checkUpdate(const TableDefData& table, const std::vector<std::pair<const FieldData*, Variant>>& changes,
        bool coerced = false);
    struct TableChecks {
        bool built = false;
        std::vector<FieldCheck> checks;
        std::map<const FieldData*, std::vector<const FieldCheck*>> byField;
        // The same by the fields' places in the table, looked up first.
        std::vector<const FieldData*> fieldAt;
        std::vector<std::vector<const FieldCheck*>> byOrdinal;
        std::vector<std::vector<const FieldCheck*>> byOrdinalCoerced; // the checks a coerced value can break
    };
    const TableChecks& checksOf(const TableDefData& table);
    // Whether the field has a check that a value coerceToField made can still break.
    bool checkedAfterConversion(const TableDefData& table, const FieldData& field);
    bool breaks(const FieldCheck& check, const Variant& value);
    // While set, the update triggers stand aside: the layer has checked the values itself.
    int checkedWrite = 0;
    // After a run of updates the layer checked itself (a walk that edits rows), the connection's
    // triggers are switched off: SQLite then builds no old and new row and no statement journal
    // for each update. Any other write, and the raw handle, switch them on again first. A batch
    // writer (TableRows) switches them off at its first update.
    void beforeCheckedUpdate(bool batch = false, const RecordsetImpl* writer = nullptr);
    void beforeUncheckedWrite();
    // Recordsets being edited read the rest of their copy of the row before the connection
    // writes or rolls back (the writer's own edit excepted), so an edit keeps the row as it was.
    std::vector<RecordsetImpl*> editing;
    void completeEdits(const RecordsetImpl* writer = nullptr) noexcept;
    int checkedRun = 0;
    bool triggersOff = false;
    std::map<const TableDefData*, TableChecks> tableChecks;
    // The table whose checks were asked for last, with them: a run of updates asks for the same.
    const TableDefData* lastCheckedTable = nullptr;
    const TableChecks* lastChecks = nullptr;

    sqlite3* db = nullptr;
    QString path;
    bool exclusive = false;
    bool readOnly = false;
    bool damaged = false; // opened read-only for a failed soundness check
    // A write's refusal on a read-only open: the file's reason (setReadOnlyReason) or the
    // engine's general text.
    DaoError readOnlyError() const;
    bool registered = false; // counted among the files open in this process
    int transactionLevel = 0;
    bool startedTransaction = false; // the outermost level began the file's transaction
    int savepointCounter = 0;
    long long recordsAffected = 0;
    int passOver = 0; // rows breaking a rule are passed over while set
    mutable CatalogImpl catalog;

    mutable bool schemaLoaded = false;
    std::int64_t dataVersion = -1;
    mutable std::vector<std::shared_ptr<TableDefData>> tables;
    mutable std::vector<std::shared_ptr<QueryDefData>> queries;
    QHash<QString, TranslatedStatement> translations;
    TranslatedStatement uncached; // the last translation that depends on the data

    // A statement that is bound, stepped and reset within one call (a write by row, the read of
    // one row), kept by its text while the schema stands: short jobs run one after another (a
    // race's calculation after another's) prepare each statement once. Never one that is left
    // between calls with rows still to read.
    std::shared_ptr<Statement> shortStatement(const QString& sql);
    QHash<QString, std::shared_ptr<Statement>> shortStatements;
};

// Marks the statements run while it lives as updates the layer has checked itself.
class CheckedWrite {
public:
    explicit CheckedWrite(DatabaseImpl& db) : db_(db) { ++db_.checkedWrite; }
    ~CheckedWrite() { --db_.checkedWrite; }
    CheckedWrite(const CheckedWrite&) = delete;
    CheckedWrite& operator=(const CheckedWrite&) = delete;

private:
    DatabaseImpl& db_;
};

// translateJet, with the dialect's errors raised as engine errors.
TranslatedStatement translateChecked(const QString& jetSql, const Catalog& catalog);

// Opens the given path with the engine's connection set-up (collation, functions, metadata).
void configureConnection(DatabaseImpl& impl);

} // namespace pv::dao
