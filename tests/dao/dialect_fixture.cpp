/*
 * Runs Jet SQL on an in-memory SQLite database, so that the translation can be tested by its
 * results. table() and query() record names, types and query texts, and the lookup methods answer
 * from those lists. select() and execute() pass the fixture itself to translateJet() and hand the
 * translated statement to run(), which binds the parameters and writes the rows as text. Tables
 * and queries must therefore be declared before a statement uses them.
 */
#include "dialect_fixture.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <stdexcept>

namespace dialect_test {

namespace {

// Gives the DAO number of a type name in any case, or 0 for an unknown one, which table() turns
// into an exception.
int daoType(const QString& t)
{
    static const QHash<QString, int> types = {
        {QStringLiteral("BOOLEAN"), 1}, {QStringLiteral("BYTE"), 2}, {QStringLiteral("INTEGER"), 3},
        {QStringLiteral("LONG"), 4}, {QStringLiteral("CURRENCY"), 5}, {QStringLiteral("DOUBLE"), 7},
        {QStringLiteral("DATETIME"), 8}, {QStringLiteral("TEXT"), 10}, {QStringLiteral("MEMO"), 12},
    };
    return types.value(t.toUpper(), 0);
}

// Names are compared through case folding, which also covers letters such as Æ and Ø that an ASCII
// comparison would keep apart.
QString fold(const QString& s)
{
    return s.toCaseFolded();
}

} // namespace

FixtureDb::FixtureDb()
{
    sqlite3_open(":memory:", &db_);
    pv::dao::prepareConnection(db_, this);
}

FixtureDb::~FixtureDb()
{
    // The destructor body runs before the members go, so the connection is closed while the table
    // and query lists still exist.
    sqlite3_close(db_);
}

void FixtureDb::sqlite(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied into a string first, because SQLite owns the buffer and
        // sqlite3_free() releases it.
        const std::string msg = std::string(err ? err : "?") + " in: " + sql.toStdString();
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

// Takes the fields as "name TYPE" pairs with commas between, with brackets around names that hold
// spaces and no size after the type. "[Ring nummer] TEXT, Uge INTEGER" gives the fields Ring
// nummer with type 10 and Uge with type 3. Text and memo columns get the JETTEXT collation in
// place of SQLite's bytewise order.
void FixtureDb::table(const QString& name, const QString& fields)
{
    static const QRegularExpression field(QStringLiteral(R"(\s*(\[[^\]]+\]|[^\s,]+)\s+(\w+)\s*(?:,|$))"));
    Table t;
    t.name = name;
    QStringList ddl;
    auto it = field.globalMatch(fields);
    while (it.hasNext()) {
        const auto m = it.next();
        QString f = m.captured(1);
        if (f.startsWith(u'['))
            f = f.mid(1, f.size() - 2);
        const int type = daoType(m.captured(2));
        if (!type)
            throw std::runtime_error("unknown type " + m.captured(2).toStdString());
        t.fields << f;
        t.types << type;
        ddl << u'"' + f + QStringLiteral("\" ") + m.captured(2).toUpper()
                   + (type == 10 || type == 12 ? QStringLiteral(" COLLATE JETTEXT") : QString());
    }
    // The table is listed only after SQLite has created it; if that throws, the lookups do not
    // know the name.
    sqlite(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, ddl.join(QStringLiteral(", "))));
    tables_ << t;
}

void FixtureDb::rows(const QString& table, const QString& values)
{
    insert(table, QString(), values);
}

// The pattern takes quoted text whole and allows one level of inner parentheses. "(1, 'a)b'), (2,
// Date())" gives two statements, with the values 1, 'a)b' and 2, Date(). They go through
// execute(), so the values may be Jet expressions.
void FixtureDb::insert(const QString& table, const QString& fields, const QString& values)
{
    // One INSERT per row, as Jet takes one row per VALUES.
    static const QRegularExpression row(QStringLiteral(R"(\(((?:[^()']|'[^']*'|\([^()]*\))*)\))"));
    const QString target = fields.isEmpty() ? QStringLiteral("[%1]").arg(table) : QStringLiteral("[%1] (%2)").arg(table, fields);
    auto it = row.globalMatch(values);
    while (it.hasNext())
        execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(target, it.next().captured(1)));
}

void FixtureDb::query(const QString& name, const QString& jetSql)
{
    for (auto& q : queries_)
        if (fold(q.first) == fold(name)) {
            // A second query of the same name replaces the text but keeps the spelling and place
            // of the first.
            q.second = jetSql;
            return;
        }
    queries_ << qMakePair(name, jetSql);
}

// The pointer leads into tables_, so it holds only until table() appends another entry.
const FixtureDb::Table* FixtureDb::findTable(const QString& name) const
{
    for (const Table& t : tables_)
        if (fold(t.name) == fold(name))
            return &t;
    return nullptr;
}

// Returns the spelling given to table(), or a null string when there is no such table.
QString FixtureDb::tableName(const QString& name) const
{
    const Table* t = findTable(name);
    return t ? t->name : QString();
}

// The two output strings are written only when the query is found.
bool FixtureDb::queryDef(const QString& name, QString* storedName, QString* jetSql) const
{
    for (const auto& q : queries_)
        if (fold(q.first) == fold(name)) {
            *storedName = q.first;
            *jetSql = q.second;
            return true;
        }
    return false;
}

QStringList FixtureDb::fieldNames(const QString& table) const
{
    const Table* t = findTable(table);
    return t ? t->fields : QStringList();
}

int FixtureDb::fieldType(const QString& table, const QString& field) const
{
    const Table* t = findTable(table);
    if (!t)
        return 0;
    for (int i = 0; i < t->fields.size(); ++i)
        if (fold(t->fields[i]) == fold(field))
            return t->types[i];
    return 0;
}

// The SQL is already SQLite's and skips the translation. The values come back by splitting the
// text from run() at semicolons, so the statement should select one column whose values hold none.
QStringList FixtureDb::columnValues(const QString& sqliteSql) const
{
    pv::dao::TranslatedStatement t;
    t.sql = sqliteSql;
    const QString all = run(t, {}, nullptr);
    return all.isEmpty() ? QStringList() : all.split(u';');
}

pv::dao::TranslatedStatement FixtureDb::translate(const QString& jetSql) const
{
    return pv::dao::translateJet(jetSql, *this);
}

std::string FixtureDb::select(const QString& jetSql, const QVariantMap& params) const
{
    return run(translate(jetSql), params, nullptr).toStdString();
}

int FixtureDb::execute(const QString& jetSql, const QVariantMap& params) const
{
    int changes = 0;
    run(translate(jetSql), params, &changes);
    return changes;
}

QString FixtureDb::run(const pv::dao::TranslatedStatement& t, const QVariantMap& params, int* changes) const
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = t.sql.toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + t.sql.toStdString());
    // The position of a name in parameterNames decides its place, and SQLite counts from 1. A
    // parameter without a value in params is bound as Null. Text is bound with SQLITE_TRANSIENT
    // because the UTF-8 bytes are a temporary that is gone after the call, so SQLite must take its
    // own copy.
    for (int i = 0; i < t.parameterNames.size(); ++i) {
        QVariant v;
        for (auto it = params.begin(); it != params.end(); ++it)
            if (fold(it.key()) == fold(t.parameterNames[i]))
                v = it.value();
        const int index = i + 1;
        if (!v.isValid() || v.isNull())
            sqlite3_bind_null(st, index);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(st, index, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, index, v.toDouble());
        else
            sqlite3_bind_text(st, index, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL: cells << QStringLiteral("Null"); break;
            case SQLITE_INTEGER: cells << QString::number(sqlite3_column_int64(st, c)); break;
            // Fifteen digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
            case SQLITE_FLOAT: cells << QString::number(sqlite3_column_double(st, c), 'g', 15); break;
            default: cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            }
        }
        rows << cells.join(u'|');
    }
    if (rc != SQLITE_DONE) {
        // The message is read before the statement is finalized, and the statement is released on
        // this path too, since an open one would keep the connection from closing.
        const std::string msg = std::string(sqlite3_errmsg(db_)) + " in: " + t.sql.toStdString();
        sqlite3_finalize(st);
        throw std::runtime_error(msg);
    }
    sqlite3_finalize(st);
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE, so it means
    // something only after such a statement; select() passes null and skips it.
    if (changes)
        *changes = sqlite3_changes(db_);
    return rows.join(u';');
}

} // namespace dialect_test
