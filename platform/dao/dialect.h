#pragma once

#include "platform/value/variant.h"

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
    // The type of a stored field as a DAO type number (1 Boolean, 2 Byte, 3 Integer, 4 Long,
    // 5 Currency, 6 Single, 7 Double, 8 Date, 10 Text, 12 Memo), or 0 when unknown. The dialect
    // uses it to type result columns and to compare numbers without the text collation.
    virtual int fieldType(const QString& table, const QString& field) const
    {
        (void)table;
        (void)field;
        return 0;
    }
    // Runs an SQLite query (already translated, no parameters) and gives its first column as
    // text: the column headings of a crosstab without an In list come from the data.
    // The default refuses, so a crosstab without In list needs a catalog that implements it.
    virtual QStringList columnValues(const QString& sqliteSql) const;
};

// One Jet statement translated to SQLite.
struct TranslatedStatement {
    enum class Kind { Select, Insert, Update, Delete, SelectInto, Other };
    Kind kind = Kind::Other;
    QString sql;                // the SQLite text, with numbered placeholders ?1, ?2, ...
    QStringList parameterNames; // the parameter bound to ?n is parameterNames[n-1]: a name, or "1",
                                // "2", ... for the positional ? of the Jet text
    QStringList columnNames;    // result column names (SELECT only): the alias, else the field, as
                                // "Table.Field" when two sources give one name; Expr1000, ... for
                                // an unnamed expression
    QString intoTable;          // the target of SELECT ... INTO
    QList<int> columnTypes;     // DAO type number of each result column, 0 when not known
    bool cacheable = true;      // false when the text depends on the data (crosstab headings)
    // A select whose rows can be changed (no DISTINCT, grouping or UNION): the same select with
    // the row id of each stored table it reads once as its first columns, and those tables
    // (stored name, the name the statement uses). Empty when there are none.
    struct KeyedTable {
        QString table;
        QString ref;
    };
    QString keyedSql;
    QList<KeyedTable> keyedTables;
};

// Literals for values written into the stored text of a saved query (the print box and the race
// dialog rewrite query texts with the values chosen); everywhere else values are bound as
// parameters. A text is quoted with its quotes doubled, a date is #mm/dd/yyyy[ hh:nn:ss]#, a number
// has a decimal point, Null is Null and a Boolean True or False.
QString jetLiteral(const pv::Variant& value);

// Translates one statement of the Jet dialect. A construct the dialect cannot translate fails
// with a DaoError naming it, never with a statement that would give other results.
TranslatedStatement translateJet(const QString& jetSql, const Catalog& catalog);

// Registers the dialect's collation and SQL functions on a new connection. The domain functions
// (DCount, DLookup, ...) with a criteria computed per row translate it through the catalog,
// which must then outlive the connection; without a catalog they fail with an error.
void prepareConnection(sqlite3* db, const Catalog* catalog = nullptr);

// Prepares a connection of another SQLite tool (the loadable extension `jettext`): the dialect,
// and the functions a club file's triggers and defaults call, so that every write there is
// checked by the fields' rules as the program checks it.
void prepareOutsideConnection(sqlite3* db);

} // namespace pv::dao
