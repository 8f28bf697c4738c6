#include "platform/dao/recordset_impl.h"

namespace pv::dao {

long RecordsetImpl::rowOfBookmark(Bookmark b) const
{
    if ((b >> 32) != generation)
        return -1;
    return long(b & 0xffffffff);
}

void RecordsetImpl::requireCurrent() const
{
    check();
    if (pos < 0 || pos >= rows)
        throw DaoError::of(jet::NoCurrentRecord);
    if (deleted[size_t(pos)])
        throw DaoError::of(jet::RecordDeleted);
}

bool RecordsetImpl::readRow(long r, std::vector<Variant>& out)
{
    out.resize(columns.size());
    const bool cached = size_t(r) < baseCached.size() && baseCached[size_t(r)] && baseFresh();
    for (size_t i = 0; i < columns.size(); ++i)
        if (storedSlot[i] >= 0)
            out[i] = stored[size_t(r) * size_t(storedCount) + size_t(storedSlot[i])];
        else if (cached)
            out[i] = baseValues[size_t(r) * columns.size() + i];
    if (cached)
        return true;
    const size_t K = sources.size();
    for (size_t k = 0; k < K; ++k) {
        Source& s = sources[k];
        if (s.columns.empty())
            continue;
        const std::int64_t key = keys[size_t(r) * K + k];
        if (key == kNoKey) {
            for (int c : s.columns)
                out[size_t(c)] = Variant::null();
            continue;
        }
        if (!s.fetch) {
            QStringList cols;
            for (int c : s.columns)
                cols << quoteId(fieldDefs[size_t(c)]->name);
            s.fetch = std::make_unique<Statement>(
                db->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(cols.join(QStringLiteral(", ")), quoteId(s.table->name)));
        }
        Statement& f = *s.fetch;
        f.reset();
        sqlite3_bind_int64(f.get(), 1, key);
        if (!f.step())
            return false;
        for (size_t j = 0; j < s.columns.size(); ++j) {
            const int c = s.columns[j];
            out[size_t(c)] = f.typed(int(j), fieldDefs[size_t(c)]->type);
        }
        sqlite3_reset(f.get());
    }
    return true;
}

const std::vector<Variant>& RecordsetImpl::currentValues()
{
    requireCurrent();
    const std::int64_t changes = sources.empty() ? 0 : sqlite3_total_changes64(db->handle());
    if (currentRow != pos || changes != currentChanges || db->rollbacks != currentRollbacks) {
        currentChanges = changes;
        currentRollbacks = db->rollbacks;
        if (!readRow(pos, current)) {
            deleted[size_t(pos)] = 1;
            ++deletedCount;
            currentRow = -1;
            throw DaoError::of(jet::RecordDeleted);
        }
        currentRow = pos;
    }
    return current;
}

long RecordsetImpl::nextLive(long from, int step) const
{
    long r = from;
    while (r >= 0 && r < rows && deleted[size_t(r)])
        r += step;
    return r;
}

void RecordsetImpl::moveTo(long r)
{
    leaveEdit();
    pos = r < 0 ? -1 : (r >= rows ? rows : r);
}

Variant RecordsetImpl::get(int i)
{
    if (mode != Mode::None) {
        if (mode == Mode::Add && buffer[size_t(i)].isNull() && fieldDefs[size_t(i)] &&
            (fieldDefs[size_t(i)]->attributes & dbAutoIncrField) && columnSource[size_t(i)] >= 0) {
            // The new counter value is there as soon as the row is begun.
            buffer[size_t(i)] = Variant::longValue(std::int32_t(nextCounter(*sources[size_t(columnSource[size_t(i)])].table)));
            changed[size_t(i)] = 1;
        }
        return buffer[size_t(i)];
    }
    return currentValues()[size_t(i)];
}

void RecordsetImpl::keepBaseFresh(bool wasFresh, long row, bool valuesKnown)
{
    // Over a join one stored row stands in several rows of the recordset: read them again.
    if (!wasFresh || sources.size() != 1)
        return;
    baseStamp = db->stamp();
    if (row < 0 || size_t(row) >= baseCached.size())
        return;
    baseCached[size_t(row)] = valuesKnown ? 1 : 0;
    if (valuesKnown)
        for (size_t i = 0; i < columns.size(); ++i)
            if (storedSlot[i] < 0)
                baseValues[size_t(row) * columns.size() + i] = buffer[i];
}

} // namespace pv::dao
