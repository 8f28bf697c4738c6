/*
 * Turns the row keys gathered at opening into field values as fields are asked for. A read goes
 * from get to currentValue, which has refreshCurrent bring the current row up to date and
 * fetchWanted select the columns in use by row id. Each such select also returns the row's
 * identity, which sameRecord compares with the one noted earlier, so a reused row id counts as a
 * deleted row. While a row is edited, get answers from the buffer or from the row as it was when
 * the edit began.
 */
#include "platform/dao/recordset_impl.h"

#include <algorithm>

namespace pv::dao {

// The upper half of a bookmark is the generation, the lower 32 bits are the row number. In
// generation 2, row 5 has the bookmark 2 * 4294967296 + 5 = 8589934597; the shift gives back 2 and
// the mask 5. Once the generation is 3 the same bookmark gives -1.
long RecordsetImpl::rowOfBookmark(Bookmark b) const
{
    if ((b >> 32) != generation)
        return -1;
    return long(b & 0xffffffff);
}

// Standing before the first or after the last row raises another error than standing on a row
// marked deleted. Once this returns, pos is a valid index into deleted and the other per-row
// arrays.
void RecordsetImpl::requireCurrent() const
{
    check();
    if (pos < 0 || pos >= rows)
        throw DaoError::of(jet::NoCurrentRecord);
    if (deleted[size_t(pos)])
        throw DaoError::of(jet::RecordDeleted);
}

// Works for any row number and leaves current and known alone. When it returns false, out is only
// partly filled.
bool RecordsetImpl::readRow(long r, std::vector<Variant>& out)
{
    out.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        if (storedSlot[i] >= 0)
            out[i] = stored[size_t(r) * size_t(storedCount) + size_t(storedSlot[i])];
    const size_t K = sources.size();
    for (size_t k = 0; k < K; ++k) {
        Source& s = sources[k];
        if (s.columns.empty())
            continue;
        // keys is one flat array with K entries per row: with two sources, row 3 has its keys at 6
        // and 7.
        const std::int64_t key = keys[size_t(r) * K + k];
        if (key == kNoKey) {
            for (int c : s.columns)
                out[size_t(c)] = Variant::null();
            continue;
        }
        if (!s.fetch)
            s.fetch = std::make_unique<Statement>(db->handle(), fetchSql(s, s.columns));
        Statement& f = *s.fetch;
        f.reset();
        sqlite3_bind_int64(f.get(), 1, key);
        // The identity follows the last column, so its index equals the number of columns.
        if (!f.step() || !sameRecord(r, k, f.int64(int(s.columns.size()))))
            return false;
        for (size_t j = 0; j < s.columns.size(); ++j) {
            const int c = s.columns[j];
            out[size_t(c)] = f.typed(int(j), fieldDefs[size_t(c)]->type);
        }
        sqlite3_reset(f.get());
    }
    return true;
}

// s must be an element of sources, not a copy, because its index is worked out from its address.
// With no columns the statement selects the identity alone, which still tells whether the row is
// there.
QString RecordsetImpl::fetchSql(Source& s, const std::vector<int>& cols)
{
    // The row's identity comes last, after the columns asked for.
    QStringList names;
    for (int c : cols)
        names << quoteId(fieldDefs[size_t(c)]->name);
    names << identityOf(size_t(&s - sources.data()));
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(names.join(QStringLiteral(", ")), quoteId(s.table->name));
}

const QString& RecordsetImpl::identityOf(size_t k)
{
    Source& s = sources[k];
    if (s.identity.isEmpty()) {
        // The primary key; else the counter, which never comes back; else a unique index;
        // else every field.
        QStringList fields;
        const auto indexFields = [&fields](const IndexData& index) {
            // A leading '-' marks a descending field and is not part of its name.
            for (const QString& f : index.fields)
                fields << (f.startsWith(QLatin1Char('-')) ? f.mid(1) : f);
        };
        for (const auto& index : s.table->indexes)
            if (index->primary && fields.isEmpty())
                indexFields(*index);
        if (fields.isEmpty())
            if (const auto counter = s.table->counterField())
                fields << counter->name;
        for (const auto& index : s.table->indexes)
            if (index->unique && fields.isEmpty())
                indexFields(*index);
        if (fields.isEmpty())
            for (const auto& f : s.table->fields)
                fields << f->name;
        QStringList quoted;
        for (const QString& f : fields)
            quoted << quoteId(f);
        s.identityFields = fields;
        s.identity = QStringLiteral("jet_rowidentity(%1)").arg(quoted.join(QStringLiteral(", ")));
    }
    return s.identity;
}

bool RecordsetImpl::sameRecord(long r, size_t k, std::int64_t read)
{
    if (read == 0)
        return false;
    const size_t at = size_t(r) * sources.size() + k;
    // The array is made at the first identity read, with 0 for "not read yet", so a recordset that
    // only walks its keys does without it.
    if (identities.size() < keys.size())
        identities.resize(keys.size(), 0);
    std::int64_t& noted = identities[at];
    if (noted == 0)
        noted = read;
    return noted == read;
}

// An identity noted earlier is returned without a read, so a nonzero result does not prove that
// the row is still there.
std::int64_t RecordsetImpl::identityAt(long r, size_t k)
{
    const size_t at = size_t(r) * sources.size() + k;
    if (at < identities.size() && identities[at] != 0)
        return identities[at];
    const std::int64_t key = keys[at];
    if (key == kNoKey)
        return 0;
    Source& s = sources[k];
    if (!s.fetchIdentity)
        s.fetchIdentity = std::make_unique<Statement>(
            db->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(identityOf(k), quoteId(s.table->name)));
    Statement& f = *s.fetchIdentity;
    f.reset();
    sqlite3_bind_int64(f.get(), 1, key);
    const std::int64_t read = f.step() ? f.int64(0) : 0;
    // A select left standing on its row would keep its read transaction open.
    sqlite3_reset(f.get());
    if (read != 0)
        sameRecord(r, k, read);
    return read;
}

// The next read notes the identity anew. Without this, a row whose key fields were just written
// would look like another record and be reported as deleted.
void RecordsetImpl::forgetIdentity(long r, size_t k)
{
    const size_t at = size_t(r) * sources.size() + k;
    if (at < identities.size())
        identities[at] = 0;
}

bool RecordsetImpl::fetchWanted(size_t k, int column)
{
    Source& s = sources[k];
    // A new column makes the prepared statement too narrow, so it is dropped and made again below.
    // With column -1 nothing is added and the row is read with the columns wanted so far.
    if (column >= 0 && !isWanted[size_t(column)]) {
        isWanted[size_t(column)] = 1;
        s.wanted.push_back(column);
        s.fetchWanted.reset();
    }
    if (!s.fetchWanted)
        s.fetchWanted = std::make_unique<Statement>(db->handle(), fetchSql(s, s.wanted));
    Statement& f = *s.fetchWanted;
    f.reset();
    sqlite3_bind_int64(f.get(), 1, keys[size_t(pos) * sources.size() + k]);
    if (!f.step() || !sameRecord(pos, k, f.int64(int(s.wanted.size()))))
        return false;
    for (size_t j = 0; j < s.wanted.size(); ++j) {
        const size_t c = size_t(s.wanted[j]);
        current[c] = f.typed(int(j), fieldDefs[c]->type);
        known[c] = 1;
    }
    sqlite3_reset(f.get());
    return true;
}

// rows and pos stay as they are, so the other rows keep their numbers and bookmarks; only the
// count of live rows drops.
void RecordsetImpl::currentGone()
{
    deleted[size_t(pos)] = 1;
    ++deletedCount;
    currentRow = -1;
    throw DaoError::of(jet::RecordDeleted);
}

void RecordsetImpl::refreshCurrent()
{
    requireCurrent();
    // SQLite's count covers the changes of this connection and does not go back on a rollback, so
    // rollbacks are compared separately. Without sources the values are a copy that cannot go
    // stale, and 0 serves as the count.
    const std::int64_t changes = sources.empty() ? 0 : sqlite3_total_changes64(db->handle());
    if (currentRow == pos && changes == currentChanges && db->rollbacks == currentRollbacks)
        return;
    current.resize(columns.size());
    known.assign(columns.size(), 0);
    // Until all sources are read the row counts as unread, so an error halfway cannot leave a
    // partial row that passes for fresh.
    currentRow = -1;
    for (size_t i = 0; i < columns.size(); ++i)
        if (storedSlot[i] >= 0) {
            current[i] = stored[size_t(pos) * size_t(storedCount) + size_t(storedSlot[i])];
            known[i] = 1;
        }
    // Every base row is read (its wanted columns, or only whether it is there), so a row
    // deleted meanwhile is reported as soon as the row is used.
    const size_t K = sources.size();
    for (size_t k = 0; k < K; ++k) {
        const Source& s = sources[k];
        if (s.columns.empty())
            continue;
        if (keys[size_t(pos) * K + k] == kNoKey) {
            for (int c : s.columns) {
                current[size_t(c)] = Variant::null();
                known[size_t(c)] = 1;
            }
        } else if (!fetchWanted(k, -1)) {
            currentGone();
        }
    }
    currentRow = pos;
    currentChanges = changes;
    currentRollbacks = db->rollbacks;
}

bool RecordsetImpl::currentStillStored()
{
    check();
    if (mode != Mode::None)
        throw DaoError::of(jet::OperationNotSupported); // the edit's copy is the row then
    if (pos < 0 || pos >= rows || deleted[size_t(pos)])
        return false;
    // What this connection read of the row says nothing of another program's writes.
    currentRow = -1;
    // Only the deleted-row error becomes false; a failure to read at all is passed on, as it says
    // nothing about the row.
    try {
        refreshCurrent();
    } catch (const DaoError& e) {
        if (e.number() != jet::RecordDeleted)
            throw;
        return false;
    }
    return true;
}

// The column joins the wanted ones before the refresh, so a row that has to be read anyway needs
// one select, not two. If the row was still fresh, the column is not known yet and is fetched
// afterwards.
const Variant& RecordsetImpl::currentValue(int i)
{
    const int k = columnSource[size_t(i)];
    if (k >= 0 && !isWanted[size_t(i)]) {
        isWanted[size_t(i)] = 1;
        sources[size_t(k)].wanted.push_back(i);
        sources[size_t(k)].fetchWanted.reset();
    }
    refreshCurrent();
    if (!known[size_t(i)] && !fetchWanted(size_t(k), i)) // first asked for on a row read before
        currentGone();
    return current[size_t(i)];
}

const Variant& RecordsetImpl::editedFrom(int i)
{
    // The row as it was when the edit began: values not yet read are read now, which gives the
    // same while the connection has written nothing (completeEditCopy runs before it does).
    if (!known[size_t(i)] && !fetchWanted(size_t(columnSource[size_t(i)]), i))
        throw DaoError::of(jet::RecordDeleted);
    return current[size_t(i)];
}

void RecordsetImpl::completeEditCopy()
{
    const size_t K = sources.size();
    for (size_t k = 0; k < K; ++k) {
        Source& s = sources[k];
        // Sources with a null key are skipped here too: their columns became known as null when
        // the row was refreshed.
        if (std::all_of(s.columns.begin(), s.columns.end(), [&](int c) { return known[size_t(c)] != 0; }))
            continue;
        if (!s.fetch)
            s.fetch = std::make_unique<Statement>(db->handle(), fetchSql(s, s.columns));
        Statement& f = *s.fetch;
        f.reset();
        sqlite3_bind_int64(f.get(), 1, keys[size_t(pos) * K + k]);
        if (!f.step() || !sameRecord(pos, k, f.int64(int(s.columns.size()))))
            continue; // gone: the update says so
        for (size_t j = 0; j < s.columns.size(); ++j) {
            const size_t c = size_t(s.columns[j]);
            // Values already read are kept, so the copy stays what the edit has seen.
            if (!known[c]) {
                current[c] = f.typed(int(j), fieldDefs[c]->type);
                known[c] = 1;
            }
        }
        sqlite3_reset(f.get());
    }
}

void DatabaseImpl::completeEdits(const RecordsetImpl* writer) noexcept
{
    // The recordsets registered by beginEdit are asked in turn; an error in one must not stop the
    // others or the write.
    for (RecordsetImpl* r : editing)
        if (r != writer) {
            try {
                r->completeEditCopy();
            } catch (...) {
                // What cannot be read now is read when asked for.
            }
        }
}

// Returns the given row if it is live. The result may be -1 or rows, which moveTo takes as before
// the first and after the last row. step must not be 0, or a deleted row would hold the loop
// forever.
long RecordsetImpl::nextLive(long from, int step) const
{
    long r = from;
    while (r >= 0 && r < rows && deleted[size_t(r)])
        r += step;
    return r;
}

// Moving gives up an edit or a new row that was begun. This also keeps pos on the edited row for
// as long as the edit lasts, which completeEditCopy relies on.
void RecordsetImpl::moveTo(long r)
{
    leaveEdit();
    pos = r < 0 ? -1 : (r >= rows ? rows : r);
}

Variant RecordsetImpl::get(int i)
{
    if (mode == Mode::Add) {
        // The counter is drawn once: after that the buffer is no longer null, and later reads
        // return the same number.
        if (buffer[size_t(i)].isNull() && fieldDefs[size_t(i)] && (fieldDefs[size_t(i)]->attributes & dbAutoIncrField) &&
            columnSource[size_t(i)] >= 0) {
            // The new counter value is there as soon as the row is begun.
            buffer[size_t(i)] = Variant::longValue(std::int32_t(nextCounter(*sources[size_t(columnSource[size_t(i)])].table)));
            changed[size_t(i)] = 1;
        }
        return buffer[size_t(i)];
    }
    if (mode == Mode::Edit)
        return changed[size_t(i)] ? buffer[size_t(i)] : editedFrom(i);
    return currentValue(i);
}

void RecordsetImpl::beginEdit()
{
    mode = Mode::Edit;
    auto& editing = db->editing;
    if (std::find(editing.begin(), editing.end(), this) == editing.end())
        editing.push_back(this);
}

// Only Edit mode is registered in db->editing, so a new row has nothing to take out.
void RecordsetImpl::leaveEdit()
{
    if (mode == Mode::Edit)
        std::erase(db->editing, this);
    mode = Mode::None;
}

// db->editing holds plain pointers, so a recordset dropped in the middle of an edit must leave the
// list here.
RecordsetImpl::~RecordsetImpl()
{
    if (db)
        std::erase(db->editing, this);
}

} // namespace pv::dao
