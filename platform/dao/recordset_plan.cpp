/*
 * Works out which rows a recordset holds and where the value of each column comes from. reopen
 * clears what an earlier reading left, then openTable or openQuery fills the parallel per-column
 * vectors and reads the rows. For each column exactly one of columnSource and storedSlot is 0 or
 * more: its value is either fetched later from a base table by row id, or kept in stored from this
 * read. Both open methods append, so they need those vectors empty.
 */
#include "platform/dao/recordset_impl.h"

namespace pv::dao {

// A table recordset has a single source, number 0, and nothing in stored. Its keys are therefore
// simply one row id per row.
void RecordsetImpl::openTable(const std::shared_ptr<TableDefData>& t)
{
    table = t;
    canUpdate = !db->readOnly;
    Source src;
    src.table = t;
    src.alias = t->name;
    for (const auto& f : t->fields) {
        ColumnInfo c;
        c.name = f->name;
        c.sourceTable = t->name;
        c.sourceField = f->name;
        c.type = f->type;
        c.size = f->type == FieldType::Text ? f->size : fixedSizeOf(f->type);
        c.updatable = canUpdate;
        src.columns.push_back(int(columns.size()));
        columns.push_back(c);
        fieldDefs.push_back(f);
        columnSource.push_back(0);
        storedSlot.push_back(-1);
    }
    sources.push_back(std::move(src));
    loadTableKeys();
}

// Fills the row list again without touching the columns. Row numbers may mean other rows
// afterwards, so all that is kept by row number, and the map from row id to row, is cleared first.
void RecordsetImpl::loadTableKeys()
{
    keys.clear();
    identities.clear();
    stored.clear();
    deleted.clear();
    rowOfKey.clear();
    rowOfKeyBuilt = false;
    QString sql = QStringLiteral("SELECT rowid FROM ") + quoteId(table->name);
    if (index) {
        QStringList order;
        // Index fields Uge and -Dato give the order Uge, Dato DESC, rowid. The row id at the end
        // puts rows with equal keys in a fixed order.
        for (const QString& f : index->fields)
            order << (f.startsWith(QLatin1Char('-')) ? quoteId(f.mid(1)) + QStringLiteral(" DESC") : quoteId(f));
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(", rowid");
    } else {
        sql += QStringLiteral(" ORDER BY rowid"); // the table's own order, not an index's
    }
    Statement st(db->handle(), sql);
    while (st.step())
        keys.push_back(st.int64(0));
    rows = long(keys.size());
    deleted.assign(size_t(rows), 0);
    deletedCount = 0;
}

void RecordsetImpl::openQuery()
{
    QString sql;
    TranslatedStatement t;
    QString keyedSql;
    QList<TranslatedStatement::KeyedTable> keyed;
    // jetSql may be the name of a table, the name of a stored query or a statement, tried in that
    // order. For a table, t stays empty and the column names come from SQLite.
    if (auto td = db->findTable(jetSql)) {
        sql = QStringLiteral("SELECT * FROM ") + quoteId(td->name);
        keyedSql = QStringLiteral("SELECT rowid AS jet_key0, * FROM ") + quoteId(td->name);
        keyed.append({td->name, td->name});
    } else {
        QString text = jetSql;
        if (auto q = db->findQuery(jetSql))
            text = q->sql;
        t = db->translate(text);
        if (t.kind != TranslatedStatement::Kind::Select)
            throw DaoError::of(jet::PropertyReadOnly);
        sql = t.sql;
        keyedSql = t.keyedSql;
        keyed = t.keyedTables;
    }
    // A dynaset reaches the rows of the stored tables it reads once by their row ids.
    const bool byKey = type == RecordsetType::Dynaset && !db->readOnly && !keyedSql.isEmpty();
    // Without keys K is 0 and no column gets a source, so the whole result is copied into stored.
    // This holds for snapshots, for a read-only database and for queries that have no keyed form.
    if (!byKey)
        keyed.clear();
    const QString run = byKey ? keyedSql : sql;
    Statement st(db->handle(), run);
    db->bindParameters(st.get(), t, params);
    const int K = int(keyed.size());
    for (const auto& s : keyed) {
        Source src;
        src.table = db->findTable(s.table);
        src.alias = s.ref;
        sources.push_back(std::move(src));
    }
    // The keyed statement puts its K row ids before the query's own columns. With two keyed tables
    // and five result columns, n is 3 and recordset column 0 is statement column 2.
    const int n = st.columnCount() - K;
    std::vector<char> knownType(size_t(std::max(n, 0)), 0);
    for (int i = 0; i < n; ++i) {
        const int col = i + K;
        ColumnInfo c;
        c.name = i < t.columnNames.size() ? t.columnNames.at(i) : QString::fromUtf8(sqlite3_column_name(st.get(), col));
        const char* tn = sqlite3_column_table_name(st.get(), col);
        const char* on = sqlite3_column_origin_name(st.get(), col);
        std::shared_ptr<FieldData> def;
        int source = -1;
        if (tn && on) {
            const QString tname = QString::fromUtf8(tn);
            if (auto td = db->findTable(tname)) {
                def = td->findField(QString::fromUtf8(on));
                c.sourceTable = td->name;
                c.sourceField = def ? def->name : QString();
            }
            // A column can come from a stored table that is not among the keyed ones. It then has
            // a field definition but no source: its value is copied and it cannot be updated.
            for (int k = 0; k < K; ++k)
                if (sources[size_t(k)].table->name == tname || sameName(sources[size_t(k)].table->name, tname))
                    source = k;
        }
        if (!def)
            source = -1;
        // Records whether the type is certain. A type guessed from the declaration below describes
        // the column only; its values are read raw, so a wrong guess does not convert them.
        knownType[size_t(i)] = def || (i < t.columnTypes.size() && t.columnTypes.at(i) > 0);
        if (def) {
            c.type = def->type;
            c.size = def->type == FieldType::Text ? def->size : fixedSizeOf(def->type);
        } else if (i < t.columnTypes.size() && t.columnTypes.at(i) > 0) {
            c.type = FieldType(t.columnTypes.at(i));
            c.size = fixedSizeOf(c.type);
        } else {
            const char* decl = sqlite3_column_decltype(st.get(), col);
            c.type = decl && QByteArray(decl).toUpper().contains("INT") ? FieldType::Long : FieldType::Double;
        }
        c.updatable = source >= 0;
        if (source >= 0)
            sources[size_t(source)].columns.push_back(i);
        columns.push_back(c);
        fieldDefs.push_back(def);
        columnSource.push_back(type == RecordsetType::Snapshot ? -1 : source);
        storedSlot.push_back(-1);
    }
    if (type == RecordsetType::Snapshot) {
        sources.clear();
        for (auto& c : columns)
            c.updatable = false;
    }
    // Slots are numbered in column order: if columns 1 and 3 of four have no source, they get
    // slots 0 and 1, and each row takes two entries in stored.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columnSource[i] < 0)
            storedSlot[i] = storedCount++;
    canUpdate = type == RecordsetType::Dynaset && !sources.empty();
    // Read the rows: keys, and the values that have no base row. The base rows' values are
    // read when asked for; when every column has one, only the keys are read, so SQLite sorts
    // and hands over nothing else (an outer select without an order of its own keeps the
    // inner one's).
    const int keyCount = int(sources.size());
    if (keyCount > 0 && storedCount == 0) {
        QStringList keyColumns;
        for (int k = 0; k < keyCount; ++k)
            keyColumns << QStringLiteral("jet_key%1").arg(k);
        Statement keysOnly(db->handle(), QStringLiteral("SELECT %1 FROM (%2)").arg(keyColumns.join(QStringLiteral(", ")), run));
        // Parameters belong to one prepared statement, so the new one needs them bound again.
        db->bindParameters(keysOnly.get(), t, params);
        st = std::move(keysOnly);
    }
    while (st.step()) {
        // A row id is null where an outer join found no partner; kNoKey keeps its place, so that
        // each row still has keyCount entries.
        for (int k = 0; k < keyCount; ++k)
            keys.push_back(st.isNull(k) ? kNoKey : st.int64(k));
        for (size_t i = 0; i < columns.size(); ++i)
            if (storedSlot[i] >= 0)
                stored.push_back(knownType[i] ? st.typed(int(i) + K, columns[i].type) : st.raw(int(i) + K));
    }
    // Six keys from two tables are three rows. Without keys, twelve stored values in four columns
    // are three rows as well.
    rows = keyCount ? long(keys.size() / size_t(keyCount)) : (storedCount ? long(stored.size() / size_t(storedCount)) : 0);
    if (keyCount == 0 && storedCount == 0) {
        // No columns: count the rows only.
        Statement again(db->handle(), run);
        db->bindParameters(again.get(), t, params);
        while (again.step())
            ++rows;
    }
    deleted.assign(size_t(rows), 0);
    deletedCount = 0;
}

// If two columns share a name, the first one keeps it.
void RecordsetImpl::buildNames()
{
    nameIndex.clear();
    nameIndexBuilt = false;
    exactIndex.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        if (!exactIndex.contains(columns[i].name))
            exactIndex.insert(columns[i].name, int(i));
}

// The prepared statements go as well, since they were made for the old columns. table, index,
// jetSql and params stay: they say what to read again, and in which order.
void RecordsetImpl::reopen()
{
    columns.clear();
    fieldDefs.clear();
    columnSource.clear();
    storedSlot.clear();
    sources.clear();
    storedCount = 0;
    keys.clear();
    identities.clear();
    stored.clear();
    statements.clear();
    insertStatements.clear();
    updateStatements.clear();
    newRow.clear();
    seekStatements.clear();
    seekFields.clear();
    if (type == RecordsetType::Table)
        openTable(table);
    else
        openQuery();
    // Names and wanted flags are sized by the new columns, so they follow the opening.
    buildNames();
    isWanted.assign(columns.size(), 0);
    // From here on the bookmarks of the earlier reading are refused, as their row numbers may now
    // name other rows.
    ++generation;
    lastModified = -1;
    currentRow = -1;
    leaveEdit();
    pos = rows > 0 ? 0 : -1;
}

} // namespace pv::dao
