// Table, field, index and query definitions: kept as SQLite tables, indexes and triggers, with the
// field types, sizes, rules and query texts the program defines them by in metadata tables of the
// same file.

#include "platform/dao/engine_p.h"

namespace pv::dao {

namespace {

// Keeps the definitions of tables, fields, indexes and queries in step between three places: the
// SQLite objects, the MSys metadata tables and the objects callers hold. loadSchema fills the
// in-memory lists from the file on first use, and invalidateSchema makes the next lookup read it
// again. A change to a stored table runs inside a savepoint that is released after its last step:
// the SQLite object is altered, then triggers and metadata are written from memory. A TableDefData
// not yet appended collects fields and indexes in memory until appendTable writes them at once.
// CatalogImpl passes the same lookups on to the dialect.
const char* const kMetadataDdl[] = {
    "CREATE TABLE IF NOT EXISTS MSysFields(TableName TEXT NOT NULL, FieldName TEXT NOT NULL, "
    "Ordinal INTEGER, Type INTEGER, Size INTEGER, Attributes INTEGER, DefaultValue TEXT, "
    "Required INTEGER, AllowZeroLength INTEGER, ValidationRule TEXT, ValidationText TEXT)",
    "CREATE TABLE IF NOT EXISTS MSysIndexes(TableName TEXT NOT NULL, IndexName TEXT NOT NULL, "
    "Fields TEXT, IsPrimary INTEGER, IsUnique INTEGER, IsRequired INTEGER, IgnoreNulls INTEGER)",
    "CREATE TABLE IF NOT EXISTS MSysQueries(Name TEXT NOT NULL, Sql TEXT)",
    "CREATE TABLE IF NOT EXISTS MSysProperties(Name TEXT PRIMARY KEY, Value TEXT)",
};

// An index name is unique per table in the program but per file in SQLite, so the table name goes
// in front: index ByDate of Orders becomes Orders$ByDate. A table rename therefore has to make its
// indexes again.
QString physicalIndexName(const QString& table, const QString& index)
{
    return table + QLatin1Char('$') + index;
}

// The Jet type of a column that was made without our definitions (SELECT ... INTO, older files).
FieldType inferType(const QString& declared, int* size)
{
    // INT is looked for first, as in SQLite's own affinity rules. INTEGER gives Long, VARCHAR(40)
    // gives Text of size 255 whatever length it declares, and REAL or an empty declaration falls
    // through to Double.
    const QString d = declared.toUpper();
    *size = 0;
    if (d.contains(QLatin1String("INT")))
        return FieldType::Long;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))) {
        *size = 255;
        return FieldType::Text;
    }
    return FieldType::Double;
}

bool hasTable(sqlite3* db, const QString& name)
{
    // The name is compared exactly, case included, so it must be given as SQLite stores it.
    Statement st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"));
    st.bind(1, Variant(name));
    return st.step();
}

} // namespace

// An index field may carry its sort order as a sign in front: -Date sorts descending, +Date and
// Date ascending. One sign is taken off, so both give Date, the name findField expects.
QString bareField(const QString& indexField)
{
    return indexField.startsWith(QLatin1Char('-')) || indexField.startsWith(QLatin1Char('+')) ? indexField.mid(1)
                                                                                            : indexField;
}

std::shared_ptr<FieldData> TableDefData::findField(const QString& name) const
{
    // Names are mostly given as stored: those are found without folding every name.
    for (const auto& f : fields)
        if (f->name == name)
            return f;
    // Second pass, without regard to case, for names spelled otherwise than stored. An exact match
    // later in the list has already won over a folded one earlier in it.
    const QString key = foldName(name);
    for (const auto& f : fields)
        if (f->folded.of(f->name) == key)
            return f;
    return {};
}

// Null when no index has the name; case does not matter.
std::shared_ptr<IndexData> TableDefData::findIndex(const QString& name) const
{
    const QString key = foldName(name);
    for (const auto& i : indexes)
        if (foldName(i->name) == key)
            return i;
    return {};
}

// The attributes are bit flags, so the counter is found by its bit and not by comparing the whole
// value. Null for a table without one, which rebuildTable relies on to leave the sequence alone.
std::shared_ptr<FieldData> TableDefData::counterField() const
{
    for (const auto& f : fields)
        if (f->attributes & dbAutoIncrField)
            return f;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Loading

void DatabaseImpl::ensureMetadata()
{
    for (const char* ddl : kMetadataDdl)
        exec(QString::fromLatin1(ddl));
}

// Drops what was derived from the definitions but leaves the tables and queries lists in place:
// loadSchema looks through them to reuse the objects callers hold. The two last-check pointers go
// together with tableChecks so that they do not outlive it.
void DatabaseImpl::invalidateSchema()
{
    tableChecks.clear();
    lastCheckedTable = nullptr;
    lastChecks = nullptr;
    schemaLoaded = false;
    translations.clear();
    shortStatements.clear();
}

// Returns a prepared statement shared by every caller with the same text, so it may still carry
// the position and bindings of its last use: reset it before stepping, and again when done.
std::shared_ptr<Statement> DatabaseImpl::shortStatement(const QString& sql)
{
    auto it = shortStatements.constFind(sql);
    if (it != shortStatements.constEnd())
        return *it;
    // The cache is emptied as a whole once it holds more than 500 statements. A statement someone
    // still holds lives on through its shared pointer.
    if (shortStatements.size() > 500)
        shortStatements.clear();
    return *shortStatements.insert(sql, std::make_shared<Statement>(handle(), sql));
}

void DatabaseImpl::refreshIfChanged()
{
    // SQLite changes data_version when another connection has committed to the file, not for this
    // connection's own commits. The local shared pointer matters: invalidateSchema below clears
    // the cache this statement came from.
    const std::shared_ptr<Statement> st = shortStatement(QStringLiteral("PRAGMA data_version"));
    st->reset();
    st->step();
    const std::int64_t version = st->int64(0);
    // Ends the read at once; a statement left on its row would keep a read transaction open.
    st->reset();
    // A negative dataVersion means none has been read yet, so the first call just records the
    // number. Later, going from 4 to 5 discards the schema, while 4 and 4 keeps it.
    if (dataVersion >= 0 && version != dataVersion)
        invalidateSchema();
    dataVersion = version;
}

// Reads the file's definitions once, until invalidateSchema clears schemaLoaded. The table list
// and the columns come from SQLite itself; the metadata adds what SQLite does not know, such as
// sizes, rules and index options.
void DatabaseImpl::loadSchema() const
{
    if (schemaLoaded)
        return;
    sqlite3* h = handle();
    std::vector<std::shared_ptr<TableDefData>> newTables;
    std::vector<std::shared_ptr<QueryDefData>> newQueries;
    // The method is const because lookups call it, but the definition objects need a handle to a
    // database they can change.
    auto self = std::const_pointer_cast<DatabaseImpl>(shared_from_this());

    // Reuse the objects callers hold, so their handles stay current.
    auto reuseTable = [this](const QString& name) {
        for (const auto& t : tables)
            if (t->name == name)
                return t;
        return std::make_shared<TableDefData>();
    };

    const bool hasMeta = hasTable(h, QStringLiteral("MSysFields"));
    {
        // Leaves out the metadata tables, SQLite's own and the working copy rebuildTable makes.
        // The underscore is a wildcard in LIKE, hence the escape: without it, a table named
        // sqliteX1 would be left out too.
        Statement list(h, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'MSys%' "
                                         "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE '%$rebuild' ORDER BY name"));
        while (list.step()) {
            const QString name = list.text(0);
            auto td = reuseTable(name);
            // The old lists are copied before the object's own are cleared, since the fields and
            // indexes in them are looked up by name below and filled again.
            auto oldFields = td->fields;
            auto oldIndexes = td->indexes;
            td->name = name;
            td->db = self;
            td->appended = true;
            td->fields.clear();
            td->indexes.clear();
            QHash<QString, std::shared_ptr<FieldData>> meta;
            if (hasMeta) {
                Statement m(h, QStringLiteral("SELECT FieldName, Type, Size, Attributes, DefaultValue, Required, "
                                              "AllowZeroLength, ValidationRule, ValidationText FROM MSysFields "
                                              "WHERE TableName=?"));
                m.bind(1, Variant(name));
                while (m.step()) {
                    std::shared_ptr<FieldData> f;
                    for (const auto& o : oldFields)
                        if (o->name == m.text(0))
                            f = o;
                    if (!f)
                        f = std::make_shared<FieldData>();
                    f->name = m.text(0);
                    f->type = FieldType(m.int64(1));
                    f->size = int(m.int64(2));
                    f->attributes = int(m.int64(3));
                    f->defaultValue = m.text(4);
                    f->required = m.int64(5) != 0;
                    f->allowZeroLength = m.int64(6) != 0;
                    f->validationRule = m.text(7);
                    f->validationText = m.text(8);
                    // Keyed by folded name, so a column whose case differs from its metadata row
                    // still finds it.
                    meta.insert(foldName(f->name), f);
                }
            }
            // The columns SQLite reports decide what the table has and in which order. A metadata
            // row without a column is passed over, and a column without a metadata row still
            // becomes a field.
            Statement cols(h, QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
            cols.bind(1, Variant(name));
            int ordinal = 0;
            while (cols.step()) {
                const QString col = cols.text(0);
                auto f = meta.value(foldName(col));
                // No metadata for this column: the type is inferred from its declaration, and
                // zero-length text is allowed because no definition forbids it.
                if (!f) {
                    f = std::make_shared<FieldData>();
                    f->name = col;
                    f->type = inferType(cols.text(1), &f->size);
                    f->allowZeroLength = true;
                }
                // Only Text keeps the size read or inferred above; the other types take theirs
                // from the type, whatever the metadata says.
                if (f->type != FieldType::Text)
                    f->size = fixedSizeOf(f->type);
                f->ordinal = ordinal++;
                f->db = self;
                f->table = name;
                f->appended = true;
                td->fields.push_back(f);
            }
            if (hasMeta) {
                // Indexes are listed from the metadata alone, in the order writeFieldMetadata
                // inserted them. An index made directly in SQLite does not appear here.
                Statement ix(h, QStringLiteral("SELECT IndexName, Fields, IsPrimary, IsUnique, IsRequired, IgnoreNulls "
                                               "FROM MSysIndexes WHERE TableName=? ORDER BY rowid"));
                ix.bind(1, Variant(name));
                while (ix.step()) {
                    std::shared_ptr<IndexData> i;
                    for (const auto& o : oldIndexes)
                        if (o->name == ix.text(0))
                            i = o;
                    if (!i)
                        i = std::make_shared<IndexData>();
                    i->name = ix.text(0);
                    i->fields = ix.text(1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
                    i->primary = ix.int64(2) != 0;
                    i->unique = ix.int64(3) != 0;
                    i->required = ix.int64(4) != 0;
                    i->ignoreNulls = ix.int64(5) != 0;
                    i->db = self;
                    i->table = name;
                    i->appended = true;
                    td->indexes.push_back(i);
                }
            }
            newTables.push_back(td);
        }
    }
    if (hasTable(h, QStringLiteral("MSysQueries"))) {
        Statement q(h, QStringLiteral("SELECT Name, Sql FROM MSysQueries ORDER BY rowid"));
        while (q.step()) {
            std::shared_ptr<QueryDefData> d;
            for (const auto& o : queries)
                if (o->name == q.text(0))
                    d = o;
            if (!d)
                d = std::make_shared<QueryDefData>();
            d->name = q.text(0);
            d->sql = q.text(1);
            d->db = self;
            d->stored = true;
            newQueries.push_back(d);
        }
    }
    // The lists are replaced only now, because the reuse lookups above still search the old ones.
    // An object whose table or query has gone from the file drops out of the list but lives on
    // while a caller holds it.
    tables = std::move(newTables);
    queries = std::move(newQueries);
    schemaLoaded = true;
}

// Accepts a name in brackets, so [Order Details] finds Order Details. An exact match is tried
// first, then one without regard to case. Null when there is none; requireTable is the variant
// that throws.
std::shared_ptr<TableDefData> DatabaseImpl::findTable(const QString& name) const
{
    loadSchema();
    QString key = name;
    if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')))
        key = key.mid(1, key.size() - 2);
    for (const auto& t : tables)
        if (t->name == key)
            return t;
    key = foldName(key);
    for (const auto& t : tables)
        if (t->folded.of(t->name) == key)
            return t;
    return {};
}

std::shared_ptr<TableDefData> DatabaseImpl::requireTable(const QString& name) const
{
    auto t = findTable(name);
    if (!t)
        throw DaoError::of(jet::ItemNotFound, {name});
    return t;
}

// Takes brackets and any case as findTable does, but with a folded comparison from the start.
std::shared_ptr<QueryDefData> DatabaseImpl::findQuery(const QString& name) const
{
    loadSchema();
    QString key = name;
    if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')))
        key = key.mid(1, key.size() - 2);
    key = foldName(key);
    for (const auto& q : queries)
        if (q->folded.of(q->name) == key)
            return q;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Writing definitions

void DatabaseImpl::writeFieldMetadata(const TableDefData& t)
{
    definitionWritten();
    {
        Statement del(handle(), QStringLiteral("DELETE FROM MSysFields WHERE TableName=?"));
        del.bind(1, Variant(t.name));
        del.step();
        Statement ins(handle(), QStringLiteral("INSERT INTO MSysFields(TableName, FieldName, Ordinal, Type, Size, "
                                               "Attributes, DefaultValue, Required, AllowZeroLength, ValidationRule, "
                                               "ValidationText) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
        int ordinal = 0;
        for (const auto& f : t.fields) {
            ins.bindAll({Variant(t.name), Variant(f->name), Variant(ordinal), Variant(int(f->type)), Variant(f->size),
                         Variant(f->attributes), Variant(f->defaultValue), Variant(f->required ? 1 : 0),
                         Variant(f->allowZeroLength ? 1 : 0), Variant(f->validationRule), Variant(f->validationText)});
            ins.step();
            ins.reset();
            // The objects are renumbered along with the rows, which closes the gap a deleted field
            // left: 0, 1, 3 becomes 0, 1, 2.
            f->ordinal = ordinal++;
        }
    }
    Statement del(handle(), QStringLiteral("DELETE FROM MSysIndexes WHERE TableName=?"));
    del.bind(1, Variant(t.name));
    del.step();
    Statement ins(handle(), QStringLiteral("INSERT INTO MSysIndexes(TableName, IndexName, Fields, IsPrimary, IsUnique, "
                                           "IsRequired, IgnoreNulls) VALUES (?,?,?,?,?,?,?)"));
    // Insertion order counts, as loadSchema reads the indexes back by rowid. The fields keep their
    // signs and are joined with semicolons, for example -Date;Name.
    for (const auto& i : t.indexes) {
        ins.bindAll({Variant(t.name), Variant(i->name), Variant(i->fields.join(QLatin1Char(';'))),
                     Variant(i->primary ? 1 : 0), Variant(i->unique ? 1 : 0), Variant(i->required ? 1 : 0),
                     Variant(i->ignoreNulls ? 1 : 0)});
        ins.step();
        ins.reset();
    }
}

// Only the primary and unique options shape the SQLite index, and both make it UNIQUE; required
// and ignoreNulls are not part of it. A field the table lacks throws before anything is executed.
// On existing rows, a UNIQUE index fails if their keys repeat.
void DatabaseImpl::createIndexDdl(const TableDefData& t, const IndexData& i)
{
    QStringList cols;
    for (const QString& f : i.fields) {
        auto fd = t.findField(bareField(f));
        if (!fd)
            throw DaoError::of(jet::ItemNotFound, {bareField(f)});
        cols << quoteId(fd->name) + (f.startsWith(QLatin1Char('-')) ? QStringLiteral(" DESC") : QString());
    }
    exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
             .arg(i.primary || i.unique ? QStringLiteral("UNIQUE ") : QString(),
                  quoteId(physicalIndexName(t.name, i.name)), quoteId(t.name), cols.join(QStringLiteral(", "))));
}

// Builds the trigger texts without running them, so that refreshTriggers can compare them with the
// stored ones. The pairs are name and text, insert before update, or nothing for a table without
// checks. In each trigger the first condition that holds decides, so the order of the checks is
// the order in which errors are reported.
std::vector<std::pair<QString, QString>> DatabaseImpl::triggerDefinitions(const TableDefData& t) const
{
    const std::vector<FieldCheck> checks = fieldChecks(t);
    if (checks.empty())
        return {};
    auto body = [&](bool update) {
        QString sql = QStringLiteral("SELECT CASE");
        for (const FieldCheck& c : checks) {
            QString cond = c.condition(QStringLiteral("NEW"));
            // IS NOT also compares Nulls, so a field going from Null to Null counts as unchanged.
            // A row whose old value breaks a rule can thus still be updated in its other fields.
            if (update)
                cond = QStringLiteral("NEW.%1 IS NOT OLD.%1 AND (%2)").arg(quoteId(c.field->name), cond);
            // The parts are joined with backticks behind a fixed mark: parts a and b give jet`a`b,
            // which can be told from SQLite's own messages and split again.
            const QString message = QStringLiteral("jet`") + c.message.join(QLatin1Char('`'));
            // RAISE(IGNORE) skips the row and lets the statement go on with the next; RAISE(ABORT)
            // undoes the whole statement with the message. Both values go into one arg call, which
            // replaces in a single pass: a %2 inside a rule's text stays as it is.
            sql += QStringLiteral(" WHEN %1 THEN CASE WHEN jet_passover() THEN RAISE(IGNORE) ELSE RAISE(ABORT, %2) END")
                       .arg(cond, quoteText(message));
        }
        return sql + QStringLiteral(" END;");
    };
    const QString insName = t.name + QStringLiteral("$jet_insert");
    const QString updName = t.name + QStringLiteral("$jet_update");
    return {
        {insName, QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END").arg(quoteId(insName), quoteId(t.name), body(false))},
        // The layer's own updates are checked before they reach the table (checkUpdate).
        {updName, QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE ON %2 WHEN NOT jet_checked() BEGIN %3 END")
                      .arg(quoteId(updName), quoteId(t.name), body(true))},
    };
}

// Drops both triggers before making them, so it also serves a table that has lost its last check
// and needs none. The cached checks are cleared first, so that the new texts come from the
// definitions as they now stand.
void DatabaseImpl::writeTriggers(const TableDefData& t)
{
    definitionWritten();
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t.name + QStringLiteral("$jet_insert")));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t.name + QStringLiteral("$jet_update")));
    tableChecks.clear();
    lastCheckedTable = nullptr;
    lastChecks = nullptr;
    for (const auto& [name, sql] : triggerDefinitions(t))
        exec(sql);
}

// Rewrites the triggers of those tables whose stored text differs from what triggerDefinitions
// gives now. Returns whether anything was written; when nothing differs, the file is not touched.
bool DatabaseImpl::refreshTriggers()
{
    checkWritable();
    loadSchema();
    Statement described(handle(), QStringLiteral("SELECT 1 FROM MSysFields WHERE TableName = ?1 LIMIT 1"));
    // Ordering by name puts $jet_insert before $jet_update, the order triggerDefinitions returns,
    // so the two lists can be compared directly. A table without checks and without triggers gives
    // two empty lists, which match.
    Statement stored(handle(), QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 "
                                              "AND name IN (?2, ?3) ORDER BY name"));
    std::vector<std::shared_ptr<TableDefData>> stale;
    for (const auto& t : tables) {
        // Only tables the layer made: others keep what they have.
        described.reset();
        described.bind(1, Variant(t->name));
        if (!described.step())
            continue;
        QStringList want, have;
        for (const auto& [name, sql] : triggerDefinitions(*t))
            want << sql;
        stored.reset();
        stored.bindAll({Variant(t->name), Variant(t->name + QStringLiteral("$jet_insert")),
                        Variant(t->name + QStringLiteral("$jet_update"))});
        while (stored.step())
            have << stored.text(0);
        if (have != want)
            stale.push_back(t);
    }
    if (stale.empty())
        return false;
    Savepoint sp(*this);
    for (const auto& t : stale)
        writeTriggers(*t);
    sp.release();
    return true;
}

void DatabaseImpl::appendTable(const std::shared_ptr<TableDefData>& t)
{
    checkWritable();
    if (t->appended)
        throw DaoError::of(jet::TableExists, {t->name});
    // Tables and queries share one set of names, so both are searched. The search also loads the
    // schema, which the push_back at the end needs: a list loaded afterwards would replace it.
    if (findTable(t->name))
        throw DaoError::of(jet::TableExists, {t->name});
    if (findQuery(t->name))
        throw DaoError::of(jet::ObjectExists, {t->name});
    if (t->fields.empty())
        throw DaoError::of(jet::NoFieldDefined);
    QStringList decls;
    for (const auto& f : t->fields)
        decls << columnDeclaration(*f);
    Savepoint sp(*this);
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(t->name), decls.join(QStringLiteral(", "))));
    for (const auto& i : t->indexes)
        createIndexDdl(*t, *i);
    // Comes after the table and its indexes exist. The objects are marked as appended only once
    // the savepoint is released, so a failure before that leaves them unmarked.
    writeTriggers(*t);
    writeFieldMetadata(*t);
    sp.release();
    auto self = shared_from_this();
    t->db = self;
    t->appended = true;
    for (const auto& f : t->fields) {
        f->db = self;
        f->table = t->name;
        f->appended = true;
    }
    for (const auto& i : t->indexes) {
        i->db = self;
        i->table = t->name;
        i->appended = true;
    }
    tables.push_back(t);
    translations.clear();
}

void DatabaseImpl::deleteTable(const QString& name)
{
    definitionWritten();
    checkWritable();
    auto t = requireTable(name);
    Savepoint sp(*this);
    // SQLite drops the table's indexes and triggers with it. The metadata rows are ordinary rows
    // and have to be deleted by hand.
    exec(QStringLiteral("DROP TABLE ") + quoteId(t->name));
    for (const char* meta : {"MSysFields", "MSysIndexes"}) {
        Statement del(handle(), QStringLiteral("DELETE FROM %1 WHERE TableName=?").arg(QLatin1String(meta)));
        del.bind(1, Variant(t->name));
        del.step();
    }
    sp.release();
    t->appended = false;
    t->db.reset();
    invalidateSchema();
}

void DatabaseImpl::renameTable(const QString& oldName, const QString& newName)
{
    definitionWritten();
    checkWritable();
    auto t = requireTable(oldName);
    // Finding the table itself is no clash: that is how renaming orders to Orders gets through.
    if (auto other = findTable(newName); other && other != t)
        throw DaoError::of(jet::TableExists, {newName});
    if (findQuery(newName))
        throw DaoError::of(jet::ObjectExists, {newName});
    Savepoint sp(*this);
    // Index and trigger names contain the table's name, so they are dropped under the old one here
    // and made again under the new one below. This has to happen while t->name is still the old
    // name.
    for (const auto& i : t->indexes)
        exec(QStringLiteral("DROP INDEX IF EXISTS ") + quoteId(physicalIndexName(t->name, i->name)));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t->name + QStringLiteral("$jet_insert")));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t->name + QStringLiteral("$jet_update")));
    if (t->name != newName) {
        // A change of case only goes through a temporary name.
        const QString temp = newName + QStringLiteral("$rename");
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(t->name), quoteId(temp)));
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(temp), quoteId(newName)));
    }
    // Must run before t->name changes, since the old name selects the rows.
    for (const char* meta : {"MSysFields", "MSysIndexes"}) {
        Statement upd(handle(), QStringLiteral("UPDATE %1 SET TableName=? WHERE TableName=?").arg(QLatin1String(meta)));
        upd.bindAll({Variant(newName), Variant(t->name)});
        upd.step();
    }
    t->name = newName;
    for (const auto& f : t->fields)
        f->table = newName;
    for (const auto& i : t->indexes) {
        i->table = newName;
        createIndexDdl(*t, *i);
    }
    writeTriggers(*t);
    sp.release();
    translations.clear();
}

// Adds the field to memory only for a table not yet appended, otherwise to the file as well. A
// stored table takes the field in place where SQLite can do it, or by rebuildTable where it
// cannot.
void DatabaseImpl::appendField(TableDefData& t, const std::shared_ptr<FieldData>& f)
{
    if (f->appended || t.findField(f->name))
        throw DaoError::of(jet::FieldDefinedTwice, {f->name});
    if (f->name.trimmed().isEmpty())
        throw DaoError::of(jet::SyntaxError, {f->name});
    // Validate the rule and default now: a faulty one is refused when the field is appended, not
    // at the first write to the table.
    ruleToSql(f->validationRule, *f, QStringLiteral("NEW"));
    const QString def = defaultToSql(f->defaultValue);
    if (!t.appended) {
        t.fields.push_back(f);
        f->ordinal = int(t.fields.size()) - 1;
        return;
    }
    checkWritable();
    Savepoint sp(*this);
    t.fields.push_back(f);
    try {
        // defaultToSql puts a computed default in parentheses and leaves a literal bare: 0, 'abc'
        // and NULL pass to ADD COLUMN, while an expression goes the other way.
        if ((f->attributes & dbAutoIncrField) || def.startsWith(QLatin1Char('('))) {
            // SQLite adds neither a key column nor a computed default in place.
            rebuildTable(t);
        } else {
            exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteId(t.name), columnDeclaration(*f)));
            if (!def.isEmpty()) {
                // The default is for new rows; the rows already there hold Null, where ADD COLUMN
                // would give them the default.
                exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t.name + QStringLiteral("$jet_update")));
                exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(quoteId(t.name), quoteId(f->name)));
            }
            // Follows the fill: the new triggers may refuse Null in this field, which is what the
            // rows already there have just been given.
            writeTriggers(t);
        }
        writeFieldMetadata(t);
        sp.release();
    } catch (...) {
        // The field was put into the list early because rebuildTable and the writers work from it;
        // on failure it comes out again and the caller gets the error.
        t.fields.pop_back();
        throw;
    }
    f->db = shared_from_this();
    f->table = t.name;
    f->appended = true;
    if (f->type != FieldType::Text)
        f->size = fixedSizeOf(f->type);
    translations.clear();
}

// A field that an index uses is refused, so the index must be deleted first. For a stored table
// the field is taken out of the list and the table rebuilt from what remains, which leaves the
// column's values behind.
void DatabaseImpl::deleteField(TableDefData& t, const QString& name)
{
    auto f = t.findField(name);
    if (!f)
        throw DaoError::of(jet::ItemNotFound, {name});
    for (const auto& i : t.indexes)
        for (const QString& fi : i->fields)
            if (sameName(bareField(fi), f->name))
                throw DaoError::of(jet::FieldInIndex, {f->name});
    auto it = std::find(t.fields.begin(), t.fields.end(), f);
    if (!t.appended) {
        t.fields.erase(it);
        return;
    }
    checkWritable();
    Savepoint sp(*this);
    // Kept as a number because erase invalidates the iterator; on failure the field goes back to
    // the same place, and so keeps its ordinal.
    const auto position = it - t.fields.begin();
    t.fields.erase(it);
    try {
        rebuildTable(t);
        writeFieldMetadata(t);
        sp.release();
    } catch (...) {
        t.fields.insert(t.fields.begin() + position, f);
        throw;
    }
    f->appended = false;
    f->db.reset();
    translations.clear();
}

void DatabaseImpl::renameField(FieldData& f, const QString& newName)
{
    auto t = requireTable(f.table);
    // The field may find itself, which allows a change of case only.
    if (auto other = t->findField(newName); other && other.get() != &f)
        throw DaoError::of(jet::FieldDefinedTwice, {newName});
    checkWritable();
    Savepoint sp(*this);
    const QString old = f.name;
    // RENAME COLUMN adjusts column references inside triggers but not their string literals, such
    // as messages. They are therefore dropped and generated again from the new name.
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t->name + QStringLiteral("$jet_insert")));
    exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + quoteId(t->name + QStringLiteral("$jet_update")));
    exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(quoteId(t->name), quoteId(old), quoteId(newName)));
    f.name = newName;
    // SQLite renames the column in its indexes by itself; only our own lists need it. -Old becomes
    // -New, while +Old becomes New, which createIndexDdl also takes as ascending.
    for (const auto& i : t->indexes)
        for (QString& fi : i->fields)
            if (sameName(bareField(fi), old))
                fi = (fi.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) + newName;
    try {
        writeTriggers(*t);
        writeFieldMetadata(*t);
        sp.release();
    } catch (...) {
        f.name = old;
        throw;
    }
    translations.clear();
}

void DatabaseImpl::fieldChanged(FieldData& f, bool defaultChanged)
{
    auto t = requireTable(f.table);
    checkWritable();
    Savepoint sp(*this);
    // A default is part of the column's declaration, which SQLite cannot alter in place, so the
    // table is rebuilt, triggers included. Other changes need just new triggers and metadata.
    if (defaultChanged)
        rebuildTable(*t);
    else
        writeTriggers(*t);
    writeFieldMetadata(*t);
    sp.release();
}

// A table takes one primary index at most, and each field must exist in it. For a table not yet
// appended the index waits in the list until appendTable creates it.
void DatabaseImpl::appendIndex(TableDefData& t, const std::shared_ptr<IndexData>& i)
{
    if (i->appended || t.findIndex(i->name))
        throw DaoError::of(jet::IndexExists, {i->name});
    if (i->primary)
        for (const auto& other : t.indexes)
            if (other->primary)
                throw DaoError::of(jet::PrimaryKeyExists);
    if (i->fields.isEmpty())
        throw DaoError::of(jet::NoFieldDefined);
    for (const QString& f : i->fields)
        if (!t.findField(bareField(f)))
            throw DaoError::of(jet::ItemNotFound, {bareField(f)});
    if (!t.appended) {
        t.indexes.push_back(i);
        return;
    }
    checkWritable();
    Savepoint sp(*this);
    t.indexes.push_back(i);
    // Creating the index can fail on the rows already there, for instance on repeated keys in a
    // unique one; the list then loses it again.
    try {
        createIndexDdl(t, *i);
        writeTriggers(t);
        writeFieldMetadata(t);
        sp.release();
    } catch (...) {
        t.indexes.pop_back();
        throw;
    }
    i->db = shared_from_this();
    i->table = t.name;
    i->appended = true;
}

void DatabaseImpl::deleteIndex(TableDefData& t, const QString& name)
{
    auto i = t.findIndex(name);
    if (!i)
        throw DaoError::of(jet::ItemNotFound, {name});
    auto it = std::find(t.indexes.begin(), t.indexes.end(), i);
    if (!t.appended) {
        t.indexes.erase(it);
        return;
    }
    checkWritable();
    Savepoint sp(*this);
    const auto position = it - t.indexes.begin();
    t.indexes.erase(it);
    try {
        // IF EXISTS lets an index that is only in the metadata be deleted too.
        exec(QStringLiteral("DROP INDEX IF EXISTS ") + quoteId(physicalIndexName(t.name, i->name)));
        writeTriggers(t);
        writeFieldMetadata(t);
        sp.release();
    } catch (...) {
        t.indexes.insert(t.indexes.begin() + position, i);
        throw;
    }
    i->appended = false;
    i->db.reset();
}

// Makes the table anew under a working name, copies the rows, drops the old table and takes over
// its name. Call it within a savepoint, as the callers here do: between the drop and the rename
// there is no table of that name.
void DatabaseImpl::rebuildTable(const TableDefData& t)
{
    // The new table takes the definition as it stands in memory; rows keep their row ids (and so
    // their counter values), and the counter's high-water mark survives.
    const QString temp = t.name + QStringLiteral("$rebuild");
    // Asked of the file, because t already holds the changed definition and no longer tells which
    // columns the old table had.
    QStringList oldColumns;
    {
        Statement cols(handle(), QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        cols.bind(1, Variant(t.name));
        while (cols.step())
            oldColumns << cols.text(0);
    }
    // Read before the drop, which also removes the table's row from sqlite_sequence. That table
    // exists only once some table has had an AUTOINCREMENT column, hence the check before
    // preparing the query.
    Variant sequence = Variant::null();
    if (hasTable(handle(), QStringLiteral("sqlite_sequence"))) {
        Statement seq(handle(), QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"));
        seq.bind(1, Variant(t.name));
        if (seq.step())
            sequence = seq.raw(0);
    }
    QStringList decls, common;
    bool counterKept = false;
    for (const auto& f : t.fields) {
        decls << columnDeclaration(*f);
        for (const QString& c : oldColumns)
            if (sameName(c, f->name)) {
                common << quoteId(f->name);
                if (f->attributes & dbAutoIncrField)
                    counterKept = true;
            }
    }
    exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoteId(temp));
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteId(temp), decls.join(QStringLiteral(", "))));
    const QString cols = common.join(QStringLiteral(", "));
    // A counter column is the row id under another name, so copying it keeps the ids. Otherwise
    // rowid is copied by name: with columns a and b the list reads rowid, "a", "b", and with no
    // common column just rowid.
    if (counterKept)
        exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(quoteId(temp), cols, quoteId(t.name)));
    else
        exec(QStringLiteral("INSERT INTO %1 (rowid%2) SELECT rowid%2 FROM %3")
                 .arg(quoteId(temp), cols.isEmpty() ? QString() : QStringLiteral(", ") + cols, quoteId(t.name)));
    // The old indexes and triggers go with the table, which frees their names for the ones made at
    // the end.
    exec(QStringLiteral("DROP TABLE ") + quoteId(t.name));
    exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteId(temp), quoteId(t.name)));
    if (!sequence.isNull() && t.counterField()) {
        // The copy sets the counter to the highest id copied, which may be lower than before. With
        // rows up to 7 and an old value of 12, max keeps 12 and the next row gets 13, so the id of
        // a deleted row is not given out again.
        Statement upd(handle(), QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name=?"));
        upd.bindAll({sequence, Variant(t.name)});
        upd.step();
    }
    for (const auto& i : t.indexes)
        createIndexDdl(t, *i);
    writeTriggers(t);
}

// ---------------------------------------------------------------------------------------------
// Saved queries

std::shared_ptr<QueryDefData> DatabaseImpl::createQuery(const QString& name, const QString& sql)
{
    auto q = std::make_shared<QueryDefData>();
    q->name = name;
    q->sql = sql;
    q->db = shared_from_this();
    if (name.isEmpty())
        return q; // temporary: never stored
    checkWritable();
    if (findQuery(name) || findTable(name))
        throw DaoError::of(jet::ObjectExists, {name});
    definitionWritten();
    Statement ins(handle(), QStringLiteral("INSERT INTO MSysQueries(Name, Sql) VALUES (?, ?)"));
    ins.bindAll({Variant(name), Variant(sql)});
    ins.step();
    q->stored = true;
    queries.push_back(q);
    translations.clear();
    return q;
}

void DatabaseImpl::storeQuerySql(QueryDefData& q)
{
    definitionWritten();
    checkWritable();
    Statement upd(handle(), QStringLiteral("UPDATE MSysQueries SET Sql=? WHERE Name=?"));
    upd.bindAll({Variant(q.sql), Variant(q.name)});
    upd.step();
    // A translation may have been built from this query's old text, since queryDef hands that text
    // to the dialect.
    translations.clear();
}

void DatabaseImpl::deleteQuery(const QString& name)
{
    definitionWritten();
    checkWritable();
    auto q = findQuery(name);
    if (!q)
        throw DaoError::of(jet::ItemNotFound, {name});
    Statement del(handle(), QStringLiteral("DELETE FROM MSysQueries WHERE Name=?"));
    // Uses the stored spelling: findQuery ignores case, but this comparison does not.
    del.bind(1, Variant(q->name));
    del.step();
    q->stored = false;
    queries.erase(std::find(queries.begin(), queries.end(), q));
    translations.clear();
}

// ---------------------------------------------------------------------------------------------
// Catalog for the dialect

QString CatalogImpl::tableName(const QString& name) const
{
    if (!pseudoTable.isEmpty() && sameName(name, pseudoTable))
        return pseudoTable;
    auto t = db_.findTable(name);
    return t ? t->name : QString();
}

// Either output pointer may be null when the caller does not need that value; neither is written
// when the query is not found.
bool CatalogImpl::queryDef(const QString& name, QString* storedName, QString* jetSql) const
{
    auto q = db_.findQuery(name);
    if (!q)
        return false;
    if (storedName)
        *storedName = q->name;
    if (jetSql)
        *jetSql = q->sql;
    return true;
}

// Returns 0 for an unknown table or field. A pseudo field without an entry in pseudoTypes also
// gives 0, as value() returns a default past the end of the list.
int CatalogImpl::fieldType(const QString& table, const QString& field) const
{
    if (!pseudoTable.isEmpty() && sameName(table, pseudoTable)) {
        for (int i = 0; i < pseudoFields.size(); ++i)
            if (sameName(pseudoFields.at(i), field))
                return pseudoTypes.value(i);
        return 0;
    }
    if (auto t = db_.findTable(table))
        if (auto f = t->findField(field))
            return int(f->type);
    return 0;
}

// Takes SQL already in SQLite's dialect, runs it to the end and returns the first column of each
// row as text.
QStringList CatalogImpl::columnValues(const QString& sqliteSql) const
{
    QStringList values;
    Statement st(db_.handle(), sqliteSql);
    while (st.step())
        values << st.text(0);
    return values;
}

// Names come in column order. An unknown table gives an empty list and no error.
QStringList CatalogImpl::fieldNames(const QString& table) const
{
    if (!pseudoTable.isEmpty() && sameName(table, pseudoTable))
        return pseudoFields;
    QStringList names;
    if (auto t = db_.findTable(table))
        for (const auto& f : t->fields)
            names << f->name;
    return names;
}

} // namespace pv::dao
