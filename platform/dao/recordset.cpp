// Recordsets: table (keys of one table, in the order of an index), dynaset (keys of a query's rows
// in each base table; values read from the base rows when they are asked for) and snapshot (a
// copy of the values).

#include "platform/dao/recordset_impl.h"
#include "platform/dao/row_key.h"

namespace pv::dao {

// One prepared statement is kept per SQL text and reset before it is handed out. Two callers with
// the same text share it, so a result still being read through the first reference ends with the
// second call. The map holds pointers, so the returned reference stays good when more statements
// are added.
Statement& RecordsetImpl::cached(const QString& sql)
{
    auto it = statements.find(sql);
    if (it == statements.end())
        it = statements.emplace(sql, std::make_unique<Statement>(db->handle(), sql)).first;
    Statement& st = *it->second;
    st.reset();
    return st;
}

void RecordsetImpl::check() const
{
    if (!open || !db || !db->isOpen())
        throw DaoError::of(jet::ObjectInvalid);
}

// Looks a name up from the cheapest form to the dearest: exactly as written, then trimmed,
// unbracketed and case-folded, then qualified by a table. Returns -1 for an unknown name;
// requireColumn() turns that into an error.
int RecordsetImpl::column(const QString& name) const
{
    if (auto exact = exactIndex.constFind(name); exact != exactIndex.constEnd())
        return *exact;
    // "[Name]" loses its brackets here, but "[Table].[Field]" starts and ends with brackets that
    // are not one pair. The "].[" test leaves that form whole for the qualified lookup below.
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')) && !key.contains(QStringLiteral("].[")))
        key = key.mid(1, key.size() - 2);
    // Built on the first lookup that the exact names cannot answer. When two columns fold to the
    // same name, the first one keeps it, so the second is reached only by its exact or its
    // qualified name.
    if (!nameIndexBuilt) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const QString folded = foldName(columns[i].name);
            if (!nameIndex.contains(folded))
                nameIndex.insert(folded, int(i));
        }
        nameIndexBuilt = true;
    }
    auto it = nameIndex.constFind(foldName(key));
    if (it != nameIndex.constEnd())
        return *it;
    // "Table.Field", also written "[Table].[Field]".
    QString plain = key;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The last dot separates the field, so "a.b.c" is field "c" of table "a.b". No dot, or nothing
    // before it, means the name is not qualified and cannot match.
    const qsizetype dot = plain.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return -1;
    const QString tableName = plain.left(dot);
    const QString fieldName = plain.mid(dot + 1);
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        // A query may give a table an alias, so the qualifier may be either the base table's name
        // or the alias of the column's source. The field part may likewise be the base field's
        // name or the column's name in the query.
        bool tableMatches = sameName(c.sourceTable, tableName);
        if (!tableMatches && columnSource[i] >= 0)
            tableMatches = sameName(sources[size_t(columnSource[i])].alias, tableName);
        if (tableMatches && (sameName(c.sourceField, fieldName) || sameName(c.name, fieldName)))
            return int(i);
    }
    return -1;
}

int RecordsetImpl::requireColumn(const QString& name) const
{
    check();
    const int i = column(name);
    if (i < 0)
        throw DaoError::of(jet::ItemNotFound, {name});
    return i;
}

int RecordsetImpl::requireColumn(int i) const
{
    check();
    if (i < 0 || i >= int(columns.size()))
        throw DaoError::of(jet::ItemNotFound, {QString::number(i)});
    return i;
}

// The next number is one above the larger of the recorded sequence and the highest rowid. With a
// sequence of 12 and a highest rowid of 9 the result is 13; the coalesce calls turn missing values
// into 0, so a table never used gives 1.
std::int64_t RecordsetImpl::nextCounter(const TableDefData& t)
{
    Statement& st = cached(QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name=?1), 0), "
                                          "coalesce((SELECT max(rowid) FROM %1), 0)) + 1")
                               .arg(quoteId(t.name)));
    st.bind(1, Variant(t.name));
    st.step();
    const std::int64_t next = st.int64(0);
    // Ends the read at once; a statement left on its row would keep a read transaction open on the
    // connection.
    sqlite3_reset(st.get());
    return next;
}

// Only changes the copy in buffer and marks the column; nothing reaches the database before
// update(). The value is converted to the field's type here, so a conversion error surfaces at the
// assignment and leaves the buffer as it was.
void RecordsetImpl::set(int i, const Variant& v)
{
    if (mode == Mode::None)
        throw DaoError::of(jet::UpdateWithoutEdit);
    // A column without a field definition has nowhere to be written, so it is refused together
    // with those marked not updatable.
    const auto& def = fieldDefs[size_t(i)];
    if (!columns[size_t(i)].updatable || !def)
        throw DaoError::of(jet::FieldNotUpdatable);
    // A counter may be given a value in a new row, but not changed in an existing one.
    if ((def->attributes & dbAutoIncrField) && mode == Mode::Edit)
        throw DaoError::of(jet::FieldNotUpdatable);
    buffer[size_t(i)] = coerceToField(v, *def);
    changed[size_t(i)] = 1;
}

// Starts a new row in the buffer only; the insert happens in update(). The defaults are there to
// be read: since changed is all zero, a default the caller does not set is not listed in the
// INSERT.
void RecordsetImpl::addNew()
{
    check();
    if (!canUpdate)
        throw db->readOnly ? db->readOnlyError() : DaoError::of(jet::ReadOnly);
    if (newRow.size() != columns.size()) {
        // The defaults of a new row, worked out once; those computed (the clock) each time.
        newRow.assign(columns.size(), Variant::null());
        clockDefault.assign(columns.size(), 0);
        for (size_t i = 0; i < columns.size(); ++i)
            if (fieldDefs[i] && columnSource[i] >= 0 && !fieldDefs[i]->defaultValue.isEmpty()) {
                newRow[i] = evaluateDefault(fieldDefs[i]->defaultValue, *fieldDefs[i], db->handle());
                // A literal default can be reused from newRow for each later row. One that must be
                // computed is flagged, and is evaluated again below so that a row added later does
                // not get the first row's time.
                clockDefault[i] = !defaultIsLiteral(fieldDefs[i]->defaultValue);
            }
    }
    buffer = newRow;
    for (size_t i = 0; i < columns.size(); ++i)
        if (clockDefault[i])
            buffer[i] = evaluateDefault(fieldDefs[i]->defaultValue, *fieldDefs[i], db->handle());
    changed.assign(columns.size(), 0);
    leaveEdit();
    mode = Mode::Add;
}

// The current row is read again before editing starts, so the edit is based on what is stored now.
// Old buffer entries may remain after the resize; the cleared changed flags keep them from being
// written.
void RecordsetImpl::edit()
{
    check();
    if (!canUpdate)
        throw db->readOnly ? db->readOnlyError() : DaoError::of(jet::ReadOnly);
    refreshCurrent(); // 3167 for a row deleted meanwhile
    // The copy holds the changed values; the others are the row's, read when asked for.
    buffer.resize(columns.size());
    changed.assign(columns.size(), 0);
    beginEdit();
}

// Writes the changed columns, one statement for each base table involved. If anything throws,
// leaveEdit() at the end is not reached, so the mode, the buffer and the flags survive and the
// caller can correct a value and call update() again.
void RecordsetImpl::update()
{
    check();
    if (mode == Mode::None)
        throw DaoError::of(jet::UpdateWithoutEdit);
    const size_t K = sources.size();
    // Sorts the changed columns by the table they belong to. With columns 0 and 1 from source 0
    // and column 2 from source 1, changing 0 and 2 gives the lists {0} and {2}, and touched is 2.
    bySource.resize(K);
    for (auto& b : bySource)
        b.clear();
    for (size_t i = 0; i < columns.size(); ++i)
        if (changed[i] && columnSource[i] >= 0)
            bySource[size_t(columnSource[i])].push_back(int(i));
    int touched = 0;
    for (const auto& b : bySource)
        touched += b.empty() ? 0 : 1;
    std::unique_ptr<DatabaseImpl::Savepoint> sp;
    // Writes to more than one table must succeed or fail together, so they run inside a savepoint
    // that is released only after the last of them.
    if (touched > 1 || (mode == Mode::Add && touched == 0))
        sp = std::make_unique<DatabaseImpl::Savepoint>(*db);
    if (mode == Mode::Add) {
        std::vector<std::int64_t> newKeys(K, kNoKey);
        for (size_t k = 0; k < K; ++k) {
            // A table with no changed column gets no row and its key stays kNoKey. If nothing at
            // all was set, the first table still receives a row made of its defaults.
            if (bySource[k].empty() && !(touched == 0 && k == 0))
                continue;
            newKeys[k] = insertRow(k, bySource[k]);
        }
        if (sp)
            sp->release();
        // The arrays grow only after all inserts have succeeded, so a failed insert leaves no
        // half-added row. Each row takes K consecutive entries in keys, the key for source k of
        // row r being at r * K + k.
        for (auto key : newKeys)
            keys.push_back(key);
        // stored holds one entry per row for each column with a slot, so the new row needs its
        // share, even if Null, to keep later rows aligned.
        for (size_t i = 0; i < columns.size(); ++i)
            if (storedSlot[i] >= 0)
                stored.push_back(Variant::null());
        deleted.push_back(0);
        // The map is extended only if it exists; otherwise moveToKey() builds it later from keys,
        // which already include this row.
        if (rowOfKeyBuilt && K > 0)
            rowOfKey.insert(newKeys[0], rows);
        lastModified = rows;
        ++rows;
        // rows has just grown, so rows - 1 is the old end position. With three rows and pos 3 (at
        // the end), rows becomes 4 and pos moves to 4; otherwise the recordset would suddenly
        // stand on the new row.
        if (pos >= rows - 1)
            pos = rows; // stays at the end
    } else {
        for (size_t k = 0; k < K; ++k) {
            if (bySource[k].empty())
                continue;
            // No key means that this source has no row behind the current record, so there is
            // nothing to update there.
            const std::int64_t key = keys[size_t(pos) * K + k];
            if (key == kNoKey)
                throw DaoError::of(jet::FieldNotUpdatable);
            // The statement's text depends on the source and on which columns changed, and the
            // cache key is just that: source 1 with columns 2 and 5 gives {1, 2, 5}.
            cacheKey.assign(1, int(k));
            cacheKey.insert(cacheKey.end(), bySource[k].begin(), bySource[k].end());
            auto& slot = updateStatements[cacheKey];
            if (!slot) {
                QStringList sets;
                for (int c : bySource[k])
                    sets << quoteId(fieldDefs[size_t(c)]->name) + QStringLiteral("=?");
                // Only the record that was read: another one under its id is not written.
                const int at = int(bySource[k].size()) + 1;
                // The plain ? marks take the numbers from 1, so the key and the identity follow
                // them. With two changed columns the values are ?1 and ?2, the rowid is ?3 and the
                // identity ?4. An identity of 0 turns the comparison off.
                slot = std::make_unique<Statement>(
                    db->handle(), QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3 AND (?%4=0 OR %5=?%4)")
                                      .arg(quoteId(sources[k].table->name), sets.join(QLatin1Char(',')))
                                      .arg(at)
                                      .arg(at + 1)
                                      .arg(identityOf(k)));
            }
            Statement& st = *slot;
            st.reset();
            int n = 1;
            checkChanges.clear();
            for (int c : bySource[k]) {
                const Variant& v = buffer[size_t(c)];
                st.bind(n++, v);
                // Only values that differ from what was read are passed on to be checked;
                // assigning a field its old value is still written but is not treated as a change.
                if (!sameStored(editedFrom(c), v))
                    checkChanges.emplace_back(fieldDefs[size_t(c)].get(), v);
            }
            // After the loop n is one past the last value, which is the number the SQL gave to the
            // rowid.
            sqlite3_bind_int64(st.get(), n, key);
            sqlite3_bind_int64(st.get(), n + 1, notedIdentity(pos, k));
            db->checkUpdate(*sources[k].table, checkChanges);
            db->beforeCheckedUpdate(false, this);
            // Stays in scope until this table's turn is over, and so covers the step that writes.
            const CheckedWrite checked(*db);
            st.step();
            // No row matched: it is gone, or its id now belongs to a record with another identity.
            // Both are reported as a deleted record.
            if (sqlite3_changes(db->handle()) == 0)
                throw DaoError::of(jet::RecordDeleted);
            // A key field written here gives the row its new identity, read when next asked for.
            const QStringList& identityFields = sources[k].identityFields;
            for (int c : bySource[k])
                if (identityFields.contains(fieldDefs[size_t(c)]->name, Qt::CaseInsensitive)) {
                    forgetIdentity(pos, k);
                    break;
                }
        }
        if (sp)
            sp->release();
        // The written values become the cached values of the current row. The change counter is
        // taken after the writes so that it includes them, and the cache is noted as being as new
        // as the recordset's own update.
        for (size_t i = 0; i < columns.size(); ++i)
            if (changed[i]) {
                current[i] = buffer[i];
                known[i] = 1;
            }
        currentRow = pos;
        currentChanges = sqlite3_total_changes64(db->handle());
        currentRollbacks = db->rollbacks;
        lastModified = pos;
    }
    leaveEdit();
}

// Inserts one row into one base table and returns its rowid, with values taken from buffer for the
// given columns. Statements are cached by source and column list, as in update().
std::int64_t RecordsetImpl::insertRow(size_t sourceIndex, const std::vector<int>& cols)
{
    Source& s = sources[sourceIndex];
    cacheKey.assign(1, int(sourceIndex));
    cacheKey.insert(cacheKey.end(), cols.begin(), cols.end());
    auto& slot = insertStatements[cacheKey];
    if (!slot) {
        QString sql;
        // SQLite has no INSERT with an empty column list, so a row without set values needs the
        // DEFAULT VALUES form.
        if (cols.empty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteId(s.table->name));
        } else {
            QStringList names, marks;
            for (int c : cols) {
                names << quoteId(fieldDefs[size_t(c)]->name);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteId(s.table->name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        slot = std::make_unique<Statement>(db->handle(), sql);
    }
    Statement& st = *slot;
    st.reset();
    int n = 1;
    for (int c : cols)
        st.bind(n++, buffer[size_t(c)]);
    db->beforeUncheckedWrite(); // the insert trigger checks the new row
    st.step();
    return sqlite3_last_insert_rowid(db->handle());
}

// Deletes from the first source only, even when the recordset joins several tables. The row keeps
// its place in the arrays and is only flagged, so row numbers do not shift; pos stays on the
// deleted row, and a move goes on from there.
void RecordsetImpl::remove()
{
    requireCurrent();
    if (!canUpdate)
        throw db->readOnly ? db->readOnlyError() : DaoError::of(jet::ReadOnly);
    leaveEdit();
    const size_t K = sources.size();
    const std::int64_t key = keys[size_t(pos) * K];
    bool gone = false;
    if (key != kNoKey) {
        // Only the record that was read: another one under its id is not deleted.
        Statement& st = cached(QStringLiteral("DELETE FROM %1 WHERE rowid=?1 AND (?2=0 OR %2=?2)")
                                   .arg(quoteId(sources[0].table->name), identityOf(0)));
        sqlite3_bind_int64(st.get(), 1, key);
        sqlite3_bind_int64(st.get(), 2, notedIdentity(pos, 0));
        db->beforeUncheckedWrite();
        st.step();
        gone = sqlite3_changes(db->handle()) == 0;
    }
    // The row is flagged even if the DELETE found nothing, since the record is gone either way.
    // Only then is the error thrown, so the caller does not meet the row again.
    deleted[size_t(pos)] = 1;
    ++deletedCount;
    currentRow = -1;
    if (gone)
        throw DaoError::of(jet::RecordDeleted);
}

// True if the statement yields a row with the values bound to ?1 onwards. values must hold at
// least valueCount entries. The statement is left on its row until it is next reset.
bool RecordsetImpl::rowMatches(Statement& st, int valueCount, const std::vector<Variant>& values)
{
    st.reset();
    for (int i = 0; i < valueCount; ++i)
        bindVariant(st.get(), i + 1, values[size_t(i)]);
    return st.step();
}

// Searches from start in the direction of step (1 or -1). On a match pos moves to the row; without
// one only noMatch is set and pos stays. A start outside the rows, as in an empty recordset,
// simply finds nothing.
void RecordsetImpl::find(const QString& criteria, const Parameters& p, long start, int step)
{
    check();
    leaveEdit();
    // The criteria are evaluated against one row at a time, given as a one-row table named
    // like the recordset's first table so "Table.Field" references resolve.
    QStringList names;
    QList<int> types;
    QSet<QString> seen;
    for (const auto& c : columns) {
        QString n = c.name;
        // The columns of the one-row table need distinct names. If two tables both supply ID, the
        // first stays "ID" and the second becomes, say, "Orders.ID".
        if (seen.contains(foldName(n)))
            n = c.sourceTable + QLatin1Char('.') + c.name;
        seen.insert(foldName(n));
        names << n;
        types << int(c.type);
    }
    const QString pseudo = sources.empty() ? (table ? table->name : QStringLiteral("__row")) : sources[0].table->name;
    // A recordset over one table without computed columns is searched with one query over
    // the table; the others row by row.
    const bool wholeTable = sources.size() == 1 && storedCount == 0;
    const QString keyName = QStringLiteral("jet$key");
    // The translator resolves names against this description for the one call below. It is cleared
    // on success and on failure, so that a later statement is not translated against a table that
    // does not exist.
    db->catalog.pseudoTable = pseudo;
    db->catalog.pseudoFields = names;
    db->catalog.pseudoTypes = types;
    if (wholeTable) {
        // The rowid joins the fields under this extra name so that the translated query can select
        // it and the hits can be matched with keys.
        db->catalog.pseudoFields << keyName;
        db->catalog.pseudoTypes << int(FieldType::Long);
    }
    TranslatedStatement t;
    try {
        t = translateChecked(QStringLiteral("SELECT %1 FROM [%2] WHERE %3")
                                 .arg(wholeTable ? QLatin1Char('[') + keyName + QLatin1Char(']') : QStringLiteral("1"),
                                      pseudo, criteria),
                             db->catalog);
    } catch (...) {
        db->catalog.pseudoTable.clear();
        throw;
    }
    db->catalog.pseudoTable.clear();
    if (wholeTable) {
        QStringList cteCols, physical;
        for (int i = 0; i < names.size(); ++i) {
            cteCols << quoteId(names.at(i));
            physical << quoteId(fieldDefs[size_t(i)]->name);
        }
        cteCols << quoteId(keyName);
        physical << QStringLiteral("rowid");
        // The common table expression takes the table's own name and hides it from the criteria.
        // Inside it, "main." is what reaches the real table; the bare name would refer to the
        // expression itself.
        Statement st(db->handle(), QStringLiteral("WITH %1(%2) AS (SELECT %3 FROM main.%4) %5")
                                       .arg(quoteId(pseudo), cteCols.join(QLatin1Char(',')), physical.join(QLatin1Char(',')),
                                            quoteId(sources[0].table->name), t.sql));
        db->bindParameters(st.get(), t, p);
        // The query returns its hits in no particular order, so they are collected first and the
        // recordset is then walked in its own order. Hits that are not among its keys are ignored.
        QSet<std::int64_t> matches;
        while (st.step())
            matches.insert(st.int64(0));
        for (long r = start; r >= 0 && r < rows; r += step)
            if (!deleted[size_t(r)] && matches.contains(keys[size_t(r)])) {
                pos = r;
                noMatch = false;
                return;
            }
        noMatch = true;
        return;
    }
    // The row's values go to the placeholders after the criteria's own (?1 .. ?P).
    const int own = int(t.parameterNames.size());
    QStringList cteCols, marks;
    for (int i = 0; i < names.size(); ++i) {
        cteCols << quoteId(names.at(i));
        marks << QStringLiteral("?%1").arg(own + i + 1);
    }
    const QString sql = QStringLiteral("WITH %1(%2) AS (SELECT %3) %4")
                            .arg(quoteId(pseudo), cteCols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), t.sql);
    Statement st(db->handle(), sql);
    db->bindParameters(st.get(), t, p, own);
    std::vector<Variant> values;
    for (long r = start; r >= 0 && r < rows; r += step) {
        if (deleted[size_t(r)])
            continue;
        // A row whose values cannot be read is passed over, not counted as a match.
        if (!readRow(r, values))
            continue;
        // SQLite refuses to bind to a statement that is still running, so it must be reset before
        // the next row's values go in.
        sqlite3_reset(st.get()); // keeps the criteria's own bindings
        for (size_t i = 0; i < values.size(); ++i)
            bindVariant(st.get(), own + int(i) + 1, values[i]);
        const bool match = st.step();
        sqlite3_reset(st.get());
        if (match) {
            pos = r;
            noMatch = false;
            return;
        }
    }
    noMatch = true;
}

// Finds the first record in the current index that satisfies the comparison. Fewer values than the
// index has fields are allowed and compare its leading fields. Without a match pos stays where it
// was, though an edit in progress has already been dropped.
void RecordsetImpl::seek(const QString& op, const QList<Variant>& keyValues)
{
    check();
    if (type != RecordsetType::Table)
        throw DaoError::of(jet::OperationNotSupported);
    if (!index)
        throw DaoError::of(jet::NoCurrentIndex);
    leaveEdit();
    const QString cmp = op.trimmed();
    if (keyValues.isEmpty() || keyValues.size() > index->fields.size())
        throw DaoError::of(jet::InvalidArgument);
    if (cmp != QLatin1String("=") && cmp != QLatin1String(">=") && cmp != QLatin1String(">") &&
        cmp != QLatin1String("<=") && cmp != QLatin1String("<"))
        throw DaoError::of(jet::InvalidArgument);
    // For < and <= the index is read from its far end, so that LIMIT 1 gives the nearest record
    // below the key, not the lowest one in the table.
    const bool backwards = cmp.startsWith(QLatin1Char('<'));
    // A leading minus marks a descending index field and is not part of the name. The list is kept
    // until setIndex() clears it.
    if (seekFields.empty())
        for (const QString& f : index->fields)
            seekFields.push_back(table->findField(f.startsWith(QLatin1Char('-')) ? f.mid(1) : f));
    auto& slot = seekStatements[{cmp, int(keyValues.size())}];
    if (!slot) {
        QStringList cols, marks;
        for (int i = 0; i < keyValues.size(); ++i) {
            cols << quoteId(seekFields[size_t(i)]->name);
            marks << QStringLiteral("?");
        }
        slot = std::make_unique<Statement>(db->handle(), seekSql(cmp, cols, marks, backwards));
    }
    Statement& st = *slot;
    st.reset();
    // Keys are converted like values being stored, so that both sides of the comparison have the
    // same form.
    for (int i = 0; i < keyValues.size(); ++i)
        st.bind(i + 1, coerceToField(keyValues.at(i), *seekFields[size_t(i)]));
    if (!st.step()) {
        noMatch = true;
        return;
    }
    // Must come before currentRow is set from pos below, because it is what moves pos to the found
    // row.
    moveToKey(st.int64(0));
    // The row found is the current one: its values came with it.
    current.resize(columns.size());
    known.assign(columns.size(), 1);
    // Column 0 of the result is the rowid, so the fields start at 1.
    for (size_t c = 0; c < columns.size(); ++c)
        current[c] = st.typed(int(c) + 1, columns[c].type);
    currentRow = pos;
    currentChanges = sqlite3_total_changes64(db->handle());
    currentRollbacks = db->rollbacks;
    sqlite3_reset(st.get());
}

// Builds the query for one operator and number of keys. It selects the rowid and then all the
// table's fields in order, which seek() relies on when it fills the current row.
QString RecordsetImpl::seekSql(const QString& cmp, const QStringList& cols, const QStringList& marks, bool backwards) const
{
    QStringList order;
    for (const QString& f : index->fields) {
        const QString name = f.startsWith(QLatin1Char('-')) ? f.mid(1) : f;
        // Reading backwards flips each direction. An index on A and -B is ordered "A, B DESC,
        // rowid" forwards and "A DESC, B, rowid DESC" backwards; the rowid settles ties, so equal
        // keys give the same record each time.
        const bool desc = f.startsWith(QLatin1Char('-')) != backwards;
        order << quoteId(name) + (desc ? QStringLiteral(" DESC") : QString());
    }
    order << (backwards ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    QString where;
    // Equality is tested field by field, and a Null key therefore matches nothing. Several keys
    // with another operator are compared as a row, (A,B) >= (?,?), where B matters only if A is
    // equal.
    if (cmp == QLatin1String("=")) {
        QStringList parts;
        for (const QString& c : cols)
            parts << c + QStringLiteral(" = ?");
        where = parts.join(QStringLiteral(" AND "));
    } else if (cols.size() == 1) {
        where = cols.first() + QLatin1Char(' ') + cmp + QStringLiteral(" ?");
    } else {
        where = QStringLiteral("(%1) %2 (%3)").arg(cols.join(QLatin1Char(',')), cmp, marks.join(QLatin1Char(',')));
    }
    QStringList all;
    for (const auto& f : table->fields)
        all << quoteId(f->name);
    return QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
        .arg(all.join(QStringLiteral(", ")), quoteId(table->name), where, order.join(QStringLiteral(", ")));
}

// Turns a rowid into a row number through a map built on first use. It takes one key per row, as a
// table recordset has.
void RecordsetImpl::moveToKey(std::int64_t key)
{
    if (!rowOfKeyBuilt) {
        rowOfKey.reserve(rows);
        for (long r = 0; r < rows; ++r)
            rowOfKey.insert(keys[size_t(r)], r);
        rowOfKeyBuilt = true;
    }
    auto it = rowOfKey.constFind(key);
    if (it == rowOfKey.constEnd()) {
        // Added by another connection after this recordset was opened.
        keys.push_back(key);
        // The new row goes to the end of the arrays whatever its place in the index, so moving on
        // from it does not follow the index order.
        deleted.push_back(0);
        rowOfKey.insert(key, rows);
        it = rowOfKey.constFind(key);
        ++rows;
    }
    pos = *it;
    noMatch = false;
}

// -------------------------------------------------------------------------------------------------

Recordset Database::openRecordset(const QString& source, RecordsetType type, int options, const Parameters& parameters)
{
    if (!d_ || !d_->isOpen())
        throw DaoError::of(jet::ObjectInvalid);
    // Comes before the lookup so that findTable() works with up-to-date definitions.
    d_->refreshIfChanged();
    auto r = std::make_shared<RecordsetImpl>();
    r->db = d_;
    r->type = type;
    r->params = parameters;
    if (type == RecordsetType::Table) {
        auto t = d_->findTable(source);
        // A query's name given for a table recordset gets its own error, distinct from that for an
        // unknown name.
        if (!t)
            throw d_->findQuery(source) ? DaoError::of(jet::PropertyReadOnly) : DaoError::of(jet::ItemNotFound, {source});
        r->table = t;
    } else {
        r->jetSql = source;
    }
    r->open = true;
    r->reopen();
    // Has to follow reopen(): the new object has no columns to mark before it.
    if (options & dbReadOnly) {
        r->canUpdate = false;
        for (auto& c : r->columns)
            c.updatable = false;
    }
    return Recordset(r);
}

Recordset::Recordset() = default;

// Checks only that there is something behind the handle. Whether the recordset is still open is
// for check(), so methods that use impl() alone also answer after close().
RecordsetImpl& Recordset::impl() const
{
    if (!d_)
        throw DaoError::of(jet::ObjectInvalid);
    return *d_;
}

RecordsetType Recordset::type() const { return impl().type; }
bool Recordset::isOpen() const { return d_ && d_->open && d_->db && d_->db->isOpen(); }
void Recordset::close()
{
    if (!d_)
        return;
    d_->open = false;
    d_->statements.clear();
    for (auto& s : d_->sources) {
        s.fetch.reset();
        s.fetchWanted.reset();
    }
}
bool Recordset::updatable() const { return impl().canUpdate; }
Database Recordset::database() const { return Database(impl().db); }

bool Recordset::eof() const { impl().check(); return d_->eof(); }
bool Recordset::bof() const { impl().check(); return d_->bof(); }

void Recordset::moveFirst()
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.live() == 0)
        throw DaoError::of(jet::NoCurrentRecord);
    r.moveTo(r.nextLive(0, 1));
}

void Recordset::moveLast()
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.live() == 0)
        throw DaoError::of(jet::NoCurrentRecord);
    r.moveTo(r.nextLive(r.rows - 1, -1));
}

void Recordset::moveNext()
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.eof())
        throw DaoError::of(jet::NoCurrentRecord);
    r.moveTo(r.nextLive(r.pos + 1, 1));
}

void Recordset::movePrevious()
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.bof())
        throw DaoError::of(jet::NoCurrentRecord);
    r.moveTo(r.nextLive(r.pos - 1, -1));
}

// Takes count steps over live rows and stops early at either end. With rows 0 to 4, row 2 deleted
// and pos 1, move(2) goes to 3 and then 4. A start before the first or after the last row is an
// error, except for a count of 0.
void Recordset::move(int count)
{
    RecordsetImpl& r = impl();
    r.check();
    if (count == 0)
        return;
    if (r.pos < 0 || r.pos >= r.rows)
        throw DaoError::of(jet::NoCurrentRecord);
    const int step = count > 0 ? 1 : -1;
    long p = r.pos;
    for (int left = count > 0 ? count : -count; left > 0 && p >= 0 && p < r.rows; --left)
        p = r.nextLive(p + step, step);
    r.moveTo(p);
}

long Recordset::recordCount() const { impl().check(); return d_->live(); }

// Deleted rows do not count: with row 1 deleted, row 3 has position 2. Gives -1 when there is no
// live current row. With nothing deleted the row number is the answer and the count is skipped.
long Recordset::absolutePosition() const
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.pos < 0 || r.pos >= r.rows || r.deleted[size_t(r.pos)])
        return -1;
    if (r.deletedCount == 0)
        return r.pos;
    long n = 0;
    for (long i = 0; i < r.pos; ++i)
        n += r.deleted[size_t(i)] ? 0 : 1;
    return n;
}

// The inverse of absolutePosition(): n advances only on live rows, so with row 1 deleted position
// 2 leads to row 3.
void Recordset::setAbsolutePosition(long position)
{
    RecordsetImpl& r = impl();
    r.check();
    if (position < 0 || position >= r.live())
        throw DaoError::of(jet::InvalidArgument);
    long n = -1;
    for (long i = 0; i < r.rows; ++i)
        if (!r.deleted[size_t(i)] && ++n == position) {
            r.moveTo(i);
            return;
        }
}

Bookmark Recordset::bookmark() const
{
    impl().requireCurrent();
    return d_->bookmarkOf(d_->pos);
}

void Recordset::setBookmark(Bookmark bookmark)
{
    RecordsetImpl& r = impl();
    r.check();
    const long row = r.rowOfBookmark(bookmark);
    if (row < 0 || row >= r.rows || r.deleted[size_t(row)])
        throw DaoError::of(jet::NotABookmark);
    r.moveTo(row);
}

// The list holds the K rowids first and then the K identities, so a row from two tables gives
// {id0, id1, identity0, identity1}.
QList<std::int64_t> DatabaseImpl::rowKeyOf(const Recordset& recordset)
{
    RecordsetImpl& r = recordset.impl();
    r.requireCurrent();
    const size_t K = r.sources.size();
    QList<std::int64_t> key;
    key.reserve(qsizetype(2 * K));
    for (size_t k = 0; k < K; ++k)
        key.append(r.keys[size_t(r.pos) * K + k]);
    // The ids alone may come back for another record; the identities as first read do not.
    for (size_t k = 0; k < K; ++k)
        key.append(r.identityAt(r.pos, k));
    return key;
}

QList<std::int64_t> rowKey(const Recordset& recordset)
{
    return DatabaseImpl::rowKeyOf(recordset);
}

Bookmark Recordset::lastModified() const
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.lastModified < 0)
        throw DaoError::of(jet::NoCurrentRecord);
    return r.bookmarkOf(long(r.lastModified));
}

void Recordset::findFirst(const QString& criteria, const Parameters& p) { impl().find(criteria, p, 0, 1); }
void Recordset::findLast(const QString& criteria, const Parameters& p) { impl().find(criteria, p, impl().rows - 1, -1); }
// Starts after the current row, so repeated calls walk through the matches. Before the first row
// it starts at row 0; at the end the start lies past the rows and nothing is found.
void Recordset::findNext(const QString& criteria, const Parameters& p)
{
    RecordsetImpl& r = impl();
    r.find(criteria, p, r.pos < 0 ? 0 : r.pos + 1, 1);
}
// From the end it begins with the last row; otherwise with the one before the current row.
void Recordset::findPrevious(const QString& criteria, const Parameters& p)
{
    RecordsetImpl& r = impl();
    r.find(criteria, p, r.pos >= r.rows ? r.rows - 1 : r.pos - 1, -1);
}
bool Recordset::noMatch() const { return impl().noMatch; }

// Changes the order of a table recordset; an empty name goes back to no index. The keys are loaded
// again, so row numbers change and the position returns to the first row, or to -1 if there is
// none.
void Recordset::setIndex(const QString& indexName)
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.type != RecordsetType::Table)
        throw DaoError::of(jet::OperationNotSupported);
    r.leaveEdit();
    if (indexName.isEmpty()) {
        r.index.reset();
    } else {
        auto i = r.table->findIndex(indexName);
        if (!i)
            throw DaoError::of(jet::NotAnIndex, {indexName});
        r.index = i;
    }
    // The seek SQL and its field list were made for the old index, and must go before the next
    // seek().
    r.seekStatements.clear();
    r.seekFields.clear();
    r.loadTableKeys();
    r.currentRow = -1;
    r.pos = r.rows > 0 ? 0 : -1;
}

QString Recordset::index() const { return impl().index ? d_->index->name : QString(); }
void Recordset::seek(const QString& comparison, const QList<Variant>& keys) { impl().seek(comparison, keys); }

int Recordset::fieldCount() const { return int(impl().columns.size()); }
QString Recordset::fieldName(int index) const { return impl().columns[size_t(impl().requireColumn(index))].name; }
const ColumnInfo& Recordset::columnInfo(int index) const { return impl().columns[size_t(impl().requireColumn(index))]; }
// Gives -1 for an unknown name where value() and setValue() throw, so it can be used to test for a
// field.
int Recordset::fieldIndex(const QString& name) const { return impl().column(name); }
Variant Recordset::value(const QString& name) const { return impl().get(impl().requireColumn(name)); }
Variant Recordset::value(int index) const { return impl().get(impl().requireColumn(index)); }
bool Recordset::currentStillStored() const { return impl().currentStillStored(); }
void Recordset::setValue(const QString& name, const Variant& value) { impl().set(impl().requireColumn(name), value); }
void Recordset::setValue(int index, const Variant& value) { impl().set(impl().requireColumn(index), value); }

void Recordset::addNew() { impl().addNew(); }
void Recordset::edit() { impl().edit(); }
void Recordset::update() { impl().update(); }
// Nothing has been written since addNew() or edit(), so leaving the edit is all it takes; there is
// no change in the database to undo.
void Recordset::cancelUpdate()
{
    RecordsetImpl& r = impl();
    r.check();
    if (r.mode == RecordsetImpl::Mode::None)
        throw DaoError::of(jet::UpdateWithoutEdit);
    r.leaveEdit();
}
void Recordset::remove() { impl().remove(); }
bool Recordset::editing() const { return d_ && d_->mode != RecordsetImpl::Mode::None; }
void Recordset::requery()
{
    RecordsetImpl& r = impl();
    r.check();
    r.reopen();
}

} // namespace pv::dao
