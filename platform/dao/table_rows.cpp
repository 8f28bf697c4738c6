#include "platform/dao/table_rows.h"

#include "platform/dao/engine_p.h"

#include <QUtf8StringView>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace pv::dao {

class TableRowsImpl {
public:
    std::shared_ptr<DatabaseImpl> db;
    std::shared_ptr<TableDefData> table;
    std::vector<std::shared_ptr<FieldData>> fields;
    Statement reader;
    QString readerField;
    Statement* current = nullptr; // the statement whose rows are being read, or none: the row kept
    std::vector<Variant> kept;     // the row selectFirst found
    std::int64_t keptRowId = 0;
    bool atRow = false;
    // Writers and seekers are the connection's short statements, shared with other walks of the
    // table that write the same fields or seek by the same keys.
    struct Writer {
        std::shared_ptr<Statement> statement;
        // Bit i: the i-th field written has a check a converted value can still break.
        std::uint64_t checked = 0;
    };
    std::map<std::vector<int>, Writer> writers;
    // The writer used last, as a run of rows mostly changes the same fields.
    std::vector<int> lastFields;
    Writer* lastWriter = nullptr;
    struct Seeker {
        std::shared_ptr<Statement> statement;
        std::vector<std::shared_ptr<FieldData>> keys;
    };
    std::map<QStringList, Seeker> seekers;
    // The seeker used last, and the list of fields it was asked by.
    Seeker* lastSeeker = nullptr;
    QStringList lastSeekFields;
    std::vector<std::string> seekUtf8; // the texts a seek binds, until it has read its row
    QByteArray keptUtf8;               // utf8() of a kept row

    QString columns() const
    {
        QStringList cols{QStringLiteral("rowid")};
        for (const auto& f : fields)
            cols << quoteId(f->name);
        return cols.join(QStringLiteral(", "));
    }
    std::vector<std::pair<const FieldData*, Variant>> changes; // kept for its capacity
    // The text last read from each field: rows in an index's order mostly repeat their
    // neighbour's texts (an entry's loft and clock), which are then shared, not made again.
    std::vector<Variant> lastText;
    // The connection's cache size (PRAGMA cache_size) before keepPagesFor raised it.
    std::optional<std::int64_t> cacheBefore;

    ~TableRowsImpl()
    {
        if (cacheBefore && db && db->db)
            sqlite3_exec(db->db, QByteArray("PRAGMA cache_size = " + QByteArray::number(*cacheBefore)).constData(), nullptr,
                nullptr, nullptr);
    }

    Variant text(int field)
    {
        sqlite3_value* v = sqlite3_column_value(current->get(), field + 1);
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            return current->typed(field + 1, fields[size_t(field)]->type);
        const QUtf8StringView bytes(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        Variant& last = lastText[size_t(field)];
        if (last.isText() && sameUtf8Text(bytes, last.rawText()))
            return last;
        last = Variant(QString::fromUtf8(bytes.data(), bytes.size()));
        return last;
    }
};

TableRows::TableRows(Database& db, const QString& table, const QStringList& fields) : d_(std::make_unique<TableRowsImpl>())
{
    if (!db.d_ || !db.d_->isOpen())
        throw DaoError::of(jet::ObjectInvalid);
    d_->db = db.d_;
    d_->db->refreshIfChanged();
    d_->table = d_->db->findTable(table);
    if (!d_->table)
        throw DaoError::of(jet::ItemNotFound, {table});
    for (const QString& name : fields) {
        auto f = d_->table->findField(name);
        if (!f)
            throw DaoError::of(jet::ItemNotFound, {name});
        d_->fields.push_back(f);
    }
    d_->lastText.resize(d_->fields.size());
}

TableRows::~TableRows() = default;

void TableRows::select(const QString& field, const Variant& value)
{
    auto where = d_->table->findField(field);
    if (!where)
        throw DaoError::of(jet::ItemNotFound, {field});
    if (d_->readerField != where->name || !d_->reader) {
        d_->reader = Statement(d_->db->handle(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1")
                                                     .arg(d_->columns(), quoteId(d_->table->name), quoteId(where->name)));
        d_->readerField = where->name;
    }
    d_->reader.reset();
    d_->reader.bind(1, coerceToField(value, *where));
    d_->current = &d_->reader;
    d_->atRow = false;
}

std::int64_t TableRows::count(const QString& field, const Variant& value)
{
    auto where = d_->table->findField(field);
    if (!where)
        throw DaoError::of(jet::ItemNotFound, {field});
    const std::shared_ptr<Statement> st = d_->db->shortStatement(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?1").arg(quoteId(d_->table->name), quoteId(where->name)));
    st->reset();
    st->bind(1, coerceToField(value, *where));
    const std::int64_t n = st->step() ? st->int64(0) : 0;
    st->reset();
    return n;
}

void TableRows::keepPagesFor(std::int64_t rows)
{
    if (rows <= 0 || d_->cacheBefore)
        return;
    sqlite3* h = d_->db->handle();
    const auto pragma = [&](const char* sql) {
        Statement st(h, QString::fromLatin1(sql));
        return st.step() ? st.int64(0) : 0;
    };
    const std::int64_t size = pragma("PRAGMA cache_size");
    // A negative size is in KiB, a positive one in pages.
    const std::int64_t pageSize = std::max<std::int64_t>(pragma("PRAGMA page_size"), 512);
    const std::int64_t pages = size < 0 ? -size * 1024 / pageSize : size;
    constexpr std::int64_t kMostPages = 65536;
    const std::int64_t wanted = std::min(rows, kMostPages);
    if (wanted <= pages)
        return;
    Statement(h, QStringLiteral("PRAGMA cache_size = %1").arg(wanted)).step();
    d_->cacheBefore = size;
}

bool TableRows::selectFirst(const QStringList& fields, const QList<Variant>& values)
{
    // Lookups ask by the same list of fields each time: the list they passed last is known by its
    // shared data, without comparing the names.
    TableRowsImpl::Seeker* seeker = d_->lastSeeker;
    if (!seeker || fields.constData() != d_->lastSeekFields.constData() || fields.size() != d_->lastSeekFields.size()) {
        seeker = &d_->seekers[fields];
        d_->lastSeekFields = fields;
        d_->lastSeeker = seeker;
    }
    if (!seeker->statement) {
        QStringList where, order;
        for (const QString& name : fields) {
            auto f = d_->table->findField(name);
            if (!f)
                throw DaoError::of(jet::ItemNotFound, {name});
            seeker->keys.push_back(f);
            where << quoteId(f->name) + QStringLiteral(" = ?") + QString::number(where.size() + 1);
            order << quoteId(f->name);
        }
        order << QStringLiteral("rowid");
        seeker->statement = d_->db->shortStatement(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                                            .arg(d_->columns(), quoteId(d_->table->name),
                                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                                 order.join(QStringLiteral(", "))));
    }
    Statement& st = *seeker->statement;
    const auto& keyFields = seeker->keys;
    sqlite3_reset(st.get()); // every parameter is bound below
    d_->current = nullptr; // the row is kept, and the statement let go of at once
    d_->atRow = false;
    if (d_->seekUtf8.size() < keyFields.size())
        d_->seekUtf8.resize(keyFields.size());
    try {
        for (size_t i = 0; i < keyFields.size(); ++i) {
            const Variant key = i < size_t(values.size()) ? coerceToField(values[qsizetype(i)], *keyFields[i]) : Variant::null();
            // A text is bound in place; the statement is reset, its parameters cleared, once read.
            if (key.isText())
                bindTextInPlace(st.get(), int(i) + 1, key.rawText(), d_->seekUtf8[i]);
            else
                bindVariant(st.get(), int(i) + 1, key);
        }
    } catch (const DaoError&) {
        st.reset();
        return false; // a key the field cannot hold matches no row
    }
    struct Release {
        Statement& st;
        ~Release() { st.reset(); }
    } release{st};
    if (!st.step())
        return false;
    d_->keptRowId = st.int64(0);
    d_->kept.resize(d_->fields.size());
    for (size_t i = 0; i < d_->fields.size(); ++i)
        d_->kept[i] = st.typed(int(i) + 1, d_->fields[i]->type);
    d_->atRow = true;
    return true;
}

bool TableRows::next()
{
    if (!d_->current) // nothing read, or the one row of selectFirst
        return d_->atRow = false;
    d_->atRow = d_->current->step();
    return d_->atRow;
}

std::int64_t TableRows::rowId() const
{
    if (!d_->atRow)
        throw DaoError::of(jet::NoCurrentRecord);
    return d_->current ? d_->current->int64(0) : d_->keptRowId;
}

QByteArrayView TableRows::utf8(int field) const
{
    if (!d_->atRow)
        throw DaoError::of(jet::NoCurrentRecord);
    if (field < 0 || size_t(field) >= d_->fields.size())
        throw DaoError::of(jet::ItemNotFound, {QString::number(field)});
    const FieldType type = d_->fields[size_t(field)]->type;
    if (type != FieldType::Text && type != FieldType::Memo)
        throw DaoError::of(jet::ConversionError);
    if (!d_->current) {
        const Variant& v = d_->kept[size_t(field)];
        if (!v.isText())
            return {};
        d_->keptUtf8 = v.rawText().toUtf8();
        return d_->keptUtf8;
    }
    sqlite3_value* v = sqlite3_column_value(d_->current->get(), field + 1);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return bytes ? QByteArrayView(bytes, sqlite3_value_bytes(v)) : QByteArrayView("", 0);
}

bool TableRows::isNull(int field) const
{
    if (!d_->atRow)
        throw DaoError::of(jet::NoCurrentRecord);
    if (field < 0 || size_t(field) >= d_->fields.size())
        throw DaoError::of(jet::ItemNotFound, {QString::number(field)});
    if (!d_->current)
        return d_->kept[size_t(field)].isNull();
    // The column's storage class: no value is made, and the connection takes no lock per call.
    return d_->current->isNull(field + 1);
}

std::uint64_t TableRows::nullFields(int first, int count) const
{
    if (!d_->atRow)
        throw DaoError::of(jet::NoCurrentRecord);
    if (first < 0 || count < 0 || count > 64 || size_t(first) + size_t(count) > d_->fields.size())
        throw DaoError::of(jet::ItemNotFound, {QString::number(first + count - 1)});
    std::uint64_t nulls = 0;
    if (d_->current) {
        sqlite3_stmt* st = d_->current->get();
        for (int f = 0; f < count; ++f)
            nulls |= std::uint64_t(sqlite3_column_type(st, first + f + 1) == SQLITE_NULL) << f;
    } else {
        for (int f = 0; f < count; ++f)
            nulls |= std::uint64_t(d_->kept[size_t(first + f)].isNull()) << f;
    }
    return nulls;
}

Variant TableRows::value(int field) const
{
    if (!d_->atRow)
        throw DaoError::of(jet::NoCurrentRecord);
    if (field < 0 || size_t(field) >= d_->fields.size())
        throw DaoError::of(jet::ItemNotFound, {QString::number(field)});
    if (!d_->current)
        return d_->kept[size_t(field)];
    const FieldType type = d_->fields[size_t(field)]->type;
    if (type == FieldType::Text || type == FieldType::Memo)
        return d_->text(field);
    return d_->current->typed(field + 1, type);
}

void TableRows::update(std::int64_t rowId, const std::vector<int>& fields, const std::vector<Variant>& values)
{
    if (fields.empty())
        return;
    DatabaseImpl& db = *d_->db;
    db.checkWritable();
    db.beforeCheckedUpdate(true); // before the statement is made, so it is made without them
    if (!d_->lastWriter || fields != d_->lastFields) {
        auto& slot = d_->writers[fields];
        if (!slot.statement) {
            QStringList sets;
            for (size_t i = 0; i < fields.size(); ++i) {
                const FieldData& field = *d_->fields.at(size_t(fields[i]));
                sets << quoteId(field.name) + QStringLiteral("=?");
                if (i < 64 && !db.checkedAfterConversion(*d_->table, field))
                    continue;
                slot.checked |= std::uint64_t(1) << std::min<size_t>(i, 63); // past 64, the last bit stands for all
            }
            slot.statement = db.shortStatement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                                                   .arg(quoteId(d_->table->name), sets.join(QLatin1Char(','))));
        }
        d_->lastFields = fields;
        d_->lastWriter = &slot;
    }
    Statement& st = *d_->lastWriter->statement;
    const std::uint64_t checks = d_->lastWriter->checked;
    if (sqlite3_stmt_busy(st.get())) // every run is reset below; the parameters keep their bindings
        sqlite3_reset(st.get());
    d_->changes.clear();
    if (values.size() < fields.size())
        (void)values.at(fields.size() - 1); // as a short list has always been refused
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::shared_ptr<FieldData>& field = d_->fields[size_t(fields[i])];
        const Variant& given = values[i];
        // Only the fields with a check a converted value can break are checked again.
        const bool checked = (checks >> std::min<size_t>(i, 63)) & 1u;
        // A value the statement holds from its last row (a race's count, a loft's size, most
        // prizes) is neither converted nor bound again, unless it is checked; one the field
        // stores as it is given is bound as it stands.
        const bool held = st.holds(int(i) + 1, given, field.get());
        if (!checked && (held || st.bindKeptAsGiven(int(i) + 1, given, field)))
            continue;
        Variant v = coerceToField(given, *field);
        if (!held)
            st.bindKept(int(i) + 1, given, field, v);
        if (checked)
            d_->changes.emplace_back(field.get(), std::move(v));
    }
    sqlite3_bind_int64(st.get(), int(fields.size()) + 1, rowId);
    if (checks) {
        db.checkUpdate(*d_->table, d_->changes, true);
        d_->changes.clear(); // lets go of the caller's texts, which it may write into again
    }
    const CheckedWrite checked(db);
    st.step();
    sqlite3_reset(st.get()); // done, and the connection's last error is no longer the run's end
    if (sqlite3_changes(db.handle()) == 0)
        throw DaoError::of(jet::RecordDeleted);
}

} // namespace pv::dao
