#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace pv::dao {

// What the SQL dialect needs to know of the open database to translate a statement.
class Catalog {
public:
    virtual ~Catalog() = default;
    // The stored name of a table (matched without regard to case), or an empty text.
    virtual QString tableName(const QString& name) const = 0;
    // A saved query's stored name and Jet SQL text; false when there is none of that name.
    virtual bool queryDef(const QString& name, QString* storedName, QString* jetSql) const = 0;
    // The stored field names of a table, in order.
    virtual QStringList fieldNames(const QString& table) const = 0;
};

// One Jet statement translated to SQLite.
struct TranslatedStatement {
    enum class Kind { Select, Insert, Update, Delete, SelectInto, Other };
    Kind kind = Kind::Other;
    QString sql;                // the SQLite text, with ? placeholders
    QStringList parameterNames; // one per placeholder, in order: a name, or "1", "2", ... when positional
    QStringList columnNames;    // result columns as the original engine named them (SELECT only)
    QString intoTable;          // the target of SELECT ... INTO
};

// Translates one statement of the Jet dialect. A construct the dialect cannot translate fails
// with a DaoError naming it, never with a statement that would give other results.
TranslatedStatement translateJet(const QString& jetSql, const Catalog& catalog);

// Registers the dialect's collation and SQL functions on a new connection.
void prepareConnection(sqlite3* db);

} // namespace pv::dao
