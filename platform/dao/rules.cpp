// Field validation rules and default values, written as the engine's expressions and translated by
// the dialect itself, for the triggers and column defaults that enforce them.

#include "platform/dao/engine_p.h"
#include "platform/dao/jet_translate.h"

namespace pv::dao {

namespace {

// A rule or default names no table.
class NoTables : public Catalog {
public:
    QString tableName(const QString&) const override { return {}; }
    bool queryDef(const QString&, QString*, QString*) const override { return false; }
    QStringList fieldNames(const QString&) const override { return {}; }
};

// A default the column declaration can hold as it stands: a number, a text or Null.
bool plainLiteral(const QString& sql)
{
    if (sql == QLatin1String("NULL") || (sql.startsWith(u'\'') && sql.endsWith(u'\'')))
        return true;
    bool number = false;
    sql.toDouble(&number);
    return number;
}

} // namespace

QString ruleToSql(const QString& rule, const FieldData& field, const QString& row)
{
    if (rule.trimmed().isEmpty())
        return {};
    try {
        return jet::translateRule(rule, field.name, int(field.type), row, NoTables());
    } catch (const DaoError&) {
        throw DaoError::of(jet::SyntaxError, {rule});
    }
}

QString defaultToSql(const QString& expression)
{
    if (expression.trimmed().isEmpty())
        return {};
    QString sql;
    try {
        sql = jet::translateDefault(expression, NoTables());
    } catch (const DaoError&) {
        throw DaoError::of(jet::SyntaxError, {expression});
    }
    return plainLiteral(sql) ? sql : u'(' + sql + u')';
}

bool defaultIsLiteral(const QString& expression)
{
    return !defaultToSql(expression).startsWith(u'(');
}

Variant evaluateDefault(const QString& expression, const FieldData& field, sqlite3* db)
{
    const QString sql = defaultToSql(expression);
    if (sql.isEmpty() || sql == QLatin1String("NULL"))
        return Variant::null();
    Statement st(db, QStringLiteral("SELECT ") + sql);
    if (!st.step())
        return Variant::null();
    try {
        return coerceToField(st.raw(0), field);
    } catch (const DaoError&) {
        // A default the field cannot hold leaves the new row's field Null: adding a row never fails on its
        // defaults.
        return Variant::null();
    }
}

} // namespace pv::dao
