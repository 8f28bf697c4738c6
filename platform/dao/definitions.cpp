// The definition handles (Field, Index, TableDef, QueryDef): in memory until appended, and changing
// the database at once afterwards.

#include "platform/dao/database.h"
#include "platform/dao/engine_p.h"

namespace pv::dao {

namespace {

// Fields, indexes, tables and queries are handles over shared data records, so copies of a handle
// see each other's changes. Methods reach the record through need, which raises ObjectInvalid for
// a handle that holds none. A change to a definition then depends on the record's appended or
// stored flag: before it is set only the record is edited, afterwards the change goes through
// liveDb to the open database or is refused with PropertyReadOnly. Plain getters answer from the
// record without asking the database.
template <typename D>
D& need(const std::shared_ptr<D>& d)
{
    if (!d)
        throw DaoError::of(jet::ObjectInvalid);
    return *d;
}

// A database that is gone and one that was closed give the same error. The returned pointer keeps
// the connection object alive until the caller's statement or scope ends.
std::shared_ptr<DatabaseImpl> liveDb(const std::weak_ptr<DatabaseImpl>& w)
{
    auto db = w.lock();
    if (!db || !db->isOpen())
        throw DaoError::of(jet::ObjectInvalid);
    return db;
}

// Sets a property of a field; on an appended field the database changes at once, and a refused
// change leaves the field as it was.
template <typename T>
void setFieldProperty(FieldData& f, T FieldData::*member, const T& value, bool isDefault = false)
{
    if (!f.appended) {
        f.*member = value;
        return;
    }
    auto db = liveDb(f.db);
    const T old = f.*member;
    // An unchanged value costs no database work, but a closed database has already raised its
    // error above.
    if (old == value)
        return;
    // fieldChanged is handed the whole record, so the new value must be in it before the call; the
    // handler below puts the old one back if the call throws.
    f.*member = value;
    try {
        db->fieldChanged(f, isDefault);
    } catch (...) {
        f.*member = old;
        throw;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

Field::Field() = default;
QString Field::name() const { return need(d_).name; }
void Field::setName(const QString& name)
{
    FieldData& f = need(d_);
    if (!f.appended) {
        f.name = name;
        return;
    }
    if (f.name == name)
        return;
    // The record still holds the old name here, so renameField receives both the old and the new
    // one.
    liveDb(f.db)->renameField(f, name);
}
FieldType Field::type() const { return need(d_).type; }
int Field::size() const
{
    const FieldData& f = need(d_);
    // Only a Text field has a size of its own; for the other types the size follows from the type.
    return f.type == FieldType::Text ? f.size : fixedSizeOf(f.type);
}
int Field::attributes() const { return need(d_).attributes; }
void Field::setAttributes(int attributes)
{
    if (need(d_).appended)
        throw DaoError::of(jet::PropertyReadOnly);
    d_->attributes = attributes;
}
int Field::ordinalPosition() const { return need(d_).ordinal; }
QString Field::defaultValue() const { return need(d_).defaultValue; }
void Field::setDefaultValue(const QString& expression)
{
    // The converted text is discarded: the call is made for its exception, before the record or
    // the database is touched, and so also guards fields not yet appended.
    defaultToSql(expression); // refuses an expression it cannot apply
    setFieldProperty(need(d_), &FieldData::defaultValue, expression, true);
}
bool Field::required() const { return need(d_).required; }
void Field::setRequired(bool required) { setFieldProperty(need(d_), &FieldData::required, required); }
bool Field::allowZeroLength() const { return need(d_).allowZeroLength; }
void Field::setAllowZeroLength(bool allow) { setFieldProperty(need(d_), &FieldData::allowZeroLength, allow); }
QString Field::validationRule() const { return need(d_).validationRule; }
void Field::setValidationRule(const QString& rule)
{
    // NEW is the name SQLite triggers use for the row being written.
    ruleToSql(rule, need(d_), QStringLiteral("NEW")); // refuses a rule it cannot apply
    setFieldProperty(need(d_), &FieldData::validationRule, rule);
}
QString Field::validationText() const { return need(d_).validationText; }
void Field::setValidationText(const QString& text) { setFieldProperty(need(d_), &FieldData::validationText, text); }

// ---------------------------------------------------------------------------------------------
// Index

Index::Index() = default;
QString Index::name() const { return need(d_).name; }
QStringList Index::fields() const { return need(d_).fields; }
void Index::addField(const QString& fieldName, bool descending)
{
    if (need(d_).appended)
        throw DaoError::of(jet::PropertyReadOnly);
    // A descending field is stored with a leading minus, which is stripped before comparing. After
    // addField("Dato", true) the list holds "-Dato", so adding "Dato" in either direction raises
    // FieldDefinedTwice.
    for (const QString& f : d_->fields)
        if (sameName(f.startsWith(QLatin1Char('-')) ? f.mid(1) : f, fieldName))
            throw DaoError::of(jet::FieldDefinedTwice, {fieldName});
    d_->fields << (descending ? QStringLiteral("-") : QString()) + fieldName;
}
// The index flags share this one path, chosen by member pointer; they can be set only until the
// index is appended.
static void setIndexFlag(IndexData& i, bool IndexData::*member, bool value)
{
    if (i.appended)
        throw DaoError::of(jet::PropertyReadOnly);
    i.*member = value;
}
bool Index::primary() const { return need(d_).primary; }
void Index::setPrimary(bool primary) { setIndexFlag(need(d_), &IndexData::primary, primary); }
// A primary index counts as unique whatever its own flag says. The stored flag is not altered, so
// taking primary away again reveals the value set by setUnique.
bool Index::unique() const { return need(d_).unique || d_->primary; }
void Index::setUnique(bool unique) { setIndexFlag(need(d_), &IndexData::unique, unique); }
bool Index::required() const { return need(d_).required || d_->primary; }
void Index::setRequired(bool required) { setIndexFlag(need(d_), &IndexData::required, required); }
bool Index::ignoreNulls() const { return need(d_).ignoreNulls; }
void Index::setIgnoreNulls(bool ignore) { setIndexFlag(need(d_), &IndexData::ignoreNulls, ignore); }

// ---------------------------------------------------------------------------------------------
// TableDef

TableDef::TableDef() = default;
QString TableDef::name() const { return need(d_).name; }
void TableDef::setName(const QString& name)
{
    if (!need(d_).appended) {
        d_->name = name;
        return;
    }
    liveDb(d_->db)->renameTable(d_->name, name);
}
bool TableDef::isAppended() const { return need(d_).appended; }

Field TableDef::createField(const QString& name, FieldType type, int size) const
{
    // Only checks that the handle is valid. The new field belongs to no table until it is passed
    // to appendField.
    need(d_);
    auto f = std::make_shared<FieldData>();
    f->name = name;
    f->type = type;
    // For Text a size of 40 is kept, 300 is cut to 255, and 0 or less gives kDefaultTextSize. For
    // other types the size argument is ignored.
    f->size = type == FieldType::Text ? (size > 0 ? std::min(size, 255) : kDefaultTextSize) : fixedSizeOf(type);
    f->attributes = type == FieldType::Text || type == FieldType::Memo ? dbVariableField : dbFixedField;
    return Field(f);
}

void TableDef::appendField(const Field& field)
{
    TableDefData& t = need(d_);
    if (!field.d_)
        throw DaoError::of(jet::ObjectInvalid);
    if (t.appended)
        liveDb(t.db)->appendField(t, field.d_);
    else {
        if (t.findField(field.d_->name) || field.d_->appended)
            throw DaoError::of(jet::FieldDefinedTwice, {field.d_->name});
        // The table takes the same record, not a copy, so later changes through the caller's
        // handle show up in the table's definition.
        t.fields.push_back(field.d_);
        // Ordinals count from zero: the third field appended gets 2.
        field.d_->ordinal = int(t.fields.size()) - 1;
    }
}

void TableDef::deleteField(const QString& name)
{
    TableDefData& t = need(d_);
    if (t.appended)
        liveDb(t.db)->deleteField(t, name);
    else {
        auto f = t.findField(name);
        if (!f)
            throw DaoError::of(jet::ItemNotFound, {name});
        // findField returned the very pointer kept in the list, so the search matches by identity
        // and the name rules are not applied twice.
        t.fields.erase(std::find(t.fields.begin(), t.fields.end(), f));
    }
}

Field TableDef::field(const QString& name) const
{
    auto f = need(d_).findField(name);
    if (!f)
        throw DaoError::of(jet::ItemNotFound, {name});
    // The handle shares the table's record, so setting a property on it changes the table's own
    // field.
    return Field(f);
}

Field TableDef::field(int index) const
{
    // Valid indexes run from 0 to the field count minus 1. Negatives must be turned away before
    // the cast to size_t below, where they would become huge.
    if (index < 0 || index >= int(need(d_).fields.size()))
        throw DaoError::of(jet::ItemNotFound, {QString::number(index)});
    return Field(d_->fields[size_t(index)]);
}

bool TableDef::hasField(const QString& name) const { return need(d_).findField(name) != nullptr; }
int TableDef::fieldCount() const { return int(need(d_).fields.size()); }
QStringList TableDef::fieldNames() const
{
    QStringList names;
    for (const auto& f : need(d_).fields)
        names << f->name;
    return names;
}

Index TableDef::createIndex(const QString& name) const
{
    need(d_);
    auto i = std::make_shared<IndexData>();
    i->name = name;
    return Index(i);
}

void TableDef::appendIndex(const Index& index)
{
    TableDefData& t = need(d_);
    if (!index.d_)
        throw DaoError::of(jet::ObjectInvalid);
    if (t.appended)
        liveDb(t.db)->appendIndex(t, index.d_);
    else {
        // Checked again when the table is appended; the errors are the same as on a stored table.
        if (t.findIndex(index.d_->name))
            throw DaoError::of(jet::IndexExists, {index.d_->name});
        // A table has at most one primary index, so the others are searched only when the new one
        // is primary.
        if (index.d_->primary)
            for (const auto& other : t.indexes)
                if (other->primary)
                    throw DaoError::of(jet::PrimaryKeyExists);
        t.indexes.push_back(index.d_);
    }
}

void TableDef::deleteIndex(const QString& name)
{
    TableDefData& t = need(d_);
    if (t.appended)
        liveDb(t.db)->deleteIndex(t, name);
    else {
        auto i = t.findIndex(name);
        if (!i)
            throw DaoError::of(jet::ItemNotFound, {name});
        t.indexes.erase(std::find(t.indexes.begin(), t.indexes.end(), i));
    }
}

Index TableDef::index(const QString& name) const
{
    auto i = need(d_).findIndex(name);
    if (!i)
        throw DaoError::of(jet::ItemNotFound, {name});
    return Index(i);
}

bool TableDef::hasIndex(const QString& name) const { return need(d_).findIndex(name) != nullptr; }
QStringList TableDef::indexNames() const
{
    QStringList names;
    for (const auto& i : need(d_).indexes)
        names << i->name;
    return names;
}

// ---------------------------------------------------------------------------------------------
// QueryDef

QueryDef::QueryDef() = default;
QString QueryDef::name() const { return need(d_).name; }
QString QueryDef::sql() const { return need(d_).sql; }
void QueryDef::setSql(const QString& jetSql)
{
    QueryDefData& q = need(d_);
    const QString old = q.sql;
    q.sql = jetSql;
    if (!q.stored)
        return;
    // The lookup of the database lies inside the try, so a closed database also leaves the query
    // with its old text. A query that is not stored has returned above and needs no database.
    try {
        liveDb(q.db)->storeQuerySql(q);
    } catch (...) {
        q.sql = old;
        throw;
    }
}
void QueryDef::setParameter(const QString& name, const Variant& value)
{
    QueryDefData& q = need(d_);
    Parameters p;
    // Setting a name again replaces its value: with A=1 and B=2 held, setting A to 5 copies only B
    // and then adds A=5.
    for (const auto& nv : q.parameters.named())
        if (!sameName(nv.first, name))
            p.set(nv.first, nv.second);
    p.set(name, value);
    q.parameters = p;
}
void QueryDef::clearParameters() { need(d_).parameters = Parameters(); }
void QueryDef::execute(int options)
{
    QueryDefData& q = need(d_);
    // The count is assigned only when execution returns, so a statement that throws leaves the
    // previous count in place.
    q.recordsAffected = liveDb(q.db)->execute(q.sql, options, q.parameters);
}
long long QueryDef::recordsAffected() const { return need(d_).recordsAffected; }
Recordset QueryDef::openRecordset(RecordsetType type, int options)
{
    QueryDefData& q = need(d_);
    // Wraps the connection the query already belongs to; no second one is opened.
    Database db(liveDb(q.db));
    return db.openRecordset(q.sql, type, options, q.parameters);
}

} // namespace pv::dao
