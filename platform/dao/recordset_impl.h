#pragma once

// Internal to the recordsets: one open recordset. Its work is in three units along its seams:
// recordset_plan.cpp decides what is read and how rows are reached again (the statement, the
// row keys of its stored tables, the columns); recordset_load.cpp reads the rows and the values
// of the current one; recordset.cpp edits, finds and seeks.

#include "platform/dao/database.h"
#include "platform/dao/engine_p.h"

#include <limits>
#include <map>

namespace pv::dao {

inline constexpr std::int64_t kNoKey = std::numeric_limits<std::int64_t>::min();

class RecordsetImpl {
public:
    struct Source {
        std::shared_ptr<TableDefData> table;
        QString alias;
        std::vector<int> columns; // recordset columns read from this table
        std::unique_ptr<Statement> fetch; // all of them, by row id
        // The columns asked for so far, read together when a row becomes current: a walk that
        // reads a few fields of each row reads only those.
        std::vector<int> wanted;
        std::unique_ptr<Statement> fetchWanted;
        // The expression of the row's identity (jet_rowidentity over its key fields, or every
        // field where the table has no key) and those fields; made when first needed.
        QString identity;
        QStringList identityFields;
        std::unique_ptr<Statement> fetchIdentity;
    };
    std::shared_ptr<DatabaseImpl> db;
    RecordsetType type = RecordsetType::Dynaset;
    bool open = false;
    bool canUpdate = false;
    QString jetSql;     // the query (dynaset, snapshot)
    Parameters params;
    std::shared_ptr<TableDefData> table; // table type
    std::shared_ptr<IndexData> index;
    std::vector<ColumnInfo> columns;
    std::vector<std::shared_ptr<FieldData>> fieldDefs; // per column; null when computed
    std::vector<int> columnSource;                    // per column; -1 when stored
    std::vector<int> storedSlot;                      // per column; -1 when read from its source
    std::vector<Source> sources;
    int storedCount = 0;
    mutable QHash<QString, int> nameIndex; // folded names, built when a name is not found as written
    mutable bool nameIndexBuilt = false;
    QHash<QString, int> exactIndex; // names as written, the common case

    // Rows: the opening read takes the row keys of the stored tables and the values that have
    // none (computed columns, a snapshot's); the stored values are read when asked for.
    std::vector<std::int64_t> keys; // rows × sources
    // Each base row's identity as first read (rows × sources, 0 while not read): SQLite gives a
    // row inserted after the table's last one was deleted that row's id again, so a row id alone
    // may name another record later. A read that finds another identity under the id finds the
    // record gone; a write or delete by id asks for the identity in its own statement.
    std::vector<std::int64_t> identities;
    std::vector<Variant> stored;    // rows × storedCount
    std::vector<char> deleted;
    long rows = 0;
    long deletedCount = 0;
    long pos = -1;
    QHash<std::int64_t, long> rowOfKey; // table type, built on first use
    bool rowOfKeyBuilt = false;

    // Current row's values read so far (`known`), and the connection's change count when they
    // were read: a change made since (through this recordset, another one or Execute) makes
    // them read again.
    std::vector<Variant> current;
    std::vector<char> known;
    long currentRow = -1;
    std::int64_t currentChanges = -1;
    std::int64_t currentRollbacks = -1;

    // Editing.
    enum class Mode { None, Edit, Add } mode = Mode::None;
    std::vector<Variant> buffer;
    std::vector<char> changed;
    std::vector<Variant> newRow;     // a new row's values before any is set
    std::vector<char> clockDefault;  // defaults such as Date() that are worked out per row
    std::vector<std::vector<int>> bySource; // changed columns per source (kept for its capacity)
    std::vector<int> cacheKey;
    std::vector<std::pair<const FieldData*, Variant>> checkChanges; // kept for its capacity
    Bookmark lastModified = -1; // a row number
    bool noMatch = true;
    // Bookmarks carry the number of the reading they belong to, so one kept across a Requery
    // is refused instead of naming another row.
    std::int64_t generation = 0;
    Bookmark bookmarkOf(long row) const { return (generation << 32) | Bookmark(row); }
    long rowOfBookmark(Bookmark b) const;

    std::map<QString, std::unique_ptr<Statement>> statements;
    // INSERT and UPDATE statements by source and changed columns.
    std::map<std::vector<int>, std::unique_ptr<Statement>> insertStatements;
    std::map<std::vector<int>, std::unique_ptr<Statement>> updateStatements;
    std::map<std::pair<QString, int>, std::unique_ptr<Statement>> seekStatements;
    std::vector<std::shared_ptr<FieldData>> seekFields; // the current index's fields

    Statement& cached(const QString& sql);
    void check() const;

    // ---- opening

    void openTable(const std::shared_ptr<TableDefData>& t);
    void loadTableKeys();
    void openQuery();
    void buildNames();
    void reopen();

    // ---- rows

    long live() const { return rows - deletedCount; }
    bool eof() const { return live() == 0 || pos >= rows; }
    bool bof() const { return live() == 0 || pos < 0; }

    void requireCurrent() const;

    // Reads all of a row's values; false when one of its base rows is gone.
    bool readRow(long r, std::vector<Variant>& out);
    // The current row's value of column i, read when first asked for; 3167 when its row is gone.
    const Variant& currentValue(int i);
    // Reads the current row again if the connection changed data since it was read; 3167 when
    // one of its base rows is gone.
    void refreshCurrent();
    // Reads the current row again whatever was read of it; false when one of its base rows is gone.
    bool currentStillStored();
    // Reads the wanted columns of source k for the current row (after adding `column` to them);
    // false when its row is gone.
    bool fetchWanted(size_t k, int column);
    QString fetchSql(Source& s, const std::vector<int>& cols);
    // The identity expression of source k (see identities).
    const QString& identityOf(size_t k);
    // Whether the identity `read` (0: the row is gone) is that of row r's base row k as first
    // read; the first read notes it. False for a row another record now holds.
    bool sameRecord(long r, size_t k, std::int64_t read);
    // Row r's base row k's identity as first read, read now where it was not yet (0: gone).
    std::int64_t identityAt(long r, size_t k);
    // Row r's base row k's identity as first read; 0 where it was not read.
    std::int64_t notedIdentity(long r, size_t k) const
    {
        const size_t at = size_t(r) * sources.size() + k;
        return at < identities.size() ? identities[at] : 0;
    }
    // Forgets what was noted of row r's base row k (its key fields written by this recordset).
    void forgetIdentity(long r, size_t k);
    [[noreturn]] void currentGone();
    std::vector<char> isWanted; // per column
    // While editing: the value a column had when the edit began.
    const Variant& editedFrom(int i);
    // Reads what the edit's copy of the row lacks, before the connection writes (see editing).
    void completeEditCopy();
    void beginEdit();
    void leaveEdit();
    ~RecordsetImpl();

    long nextLive(long from, int step) const;
    void moveTo(long r);
    int column(const QString& name) const;
    int requireColumn(const QString& name) const;
    int requireColumn(int i) const;
    Variant get(int i);

    // ---- editing

    std::int64_t nextCounter(const TableDefData& t);
    void set(int i, const Variant& v);
    void addNew();
    void edit();
    void update();
    std::int64_t insertRow(size_t sourceIndex, const std::vector<int>& cols);
    void remove();

    // ---- finding

    bool rowMatches(Statement& st, int valueCount, const std::vector<Variant>& values);
    void find(const QString& criteria, const Parameters& p, long start, int step);

    // ---- seek

    void seek(const QString& op, const QList<Variant>& keyValues);
    QString seekSql(const QString& cmp, const QStringList& cols, const QStringList& marks, bool backwards) const;
    void moveToKey(std::int64_t key);
};

} // namespace pv::dao
