#pragma once

// A small club database in SQLite with a catalog of its own, for testing the dialect without
// the database engine: tables are declared as "Name TYPE, [Field name] TYPE, ..." with the DAO
// type names (TEXT, MEMO, LONG, INTEGER, BYTE, DOUBLE, CURRENCY, DATETIME, BOOLEAN).

#include "platform/dao/dialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <ostream>
#include <string>

struct sqlite3;

namespace dialect_test {

class FixtureDb : public pv::dao::Catalog {
public:
    FixtureDb();
    ~FixtureDb() override;
    FixtureDb(const FixtureDb&) = delete;
    FixtureDb& operator=(const FixtureDb&) = delete;

    void table(const QString& name, const QString& fields);
    // Rows as Jet SQL values: "(1, 'Bo', Null), (2, 'Åse', #3/5/2025#)".
    void rows(const QString& table, const QString& values);
    // The same for the named fields only: insert("Slag", "Kodenr, Navn", "(1, 'Bo'), (2, 'Åse')").
    void insert(const QString& table, const QString& fields, const QString& values);
    void query(const QString& name, const QString& jetSql);
    void sqlite(const QString& sql); // raw SQLite

    pv::dao::TranslatedStatement translate(const QString& jetSql) const;
    // The rows of a Jet SELECT as "a|b;c|d" (Null as "Null", numbers as %.15g).
    std::string select(const QString& jetSql, const QVariantMap& params = {}) const;
    // Runs an action statement; gives the number of rows changed.
    int execute(const QString& jetSql, const QVariantMap& params = {}) const;

    // Catalog
    QString tableName(const QString& name) const override;
    bool queryDef(const QString& name, QString* storedName, QString* jetSql) const override;
    QStringList fieldNames(const QString& table) const override;
    int fieldType(const QString& table, const QString& field) const override;
    QStringList columnValues(const QString& sqliteSql) const override;

    sqlite3* db() const { return db_; }

private:
    struct Table {
        QString name;
        QStringList fields;
        QList<int> types;
    };
    QString run(const pv::dao::TranslatedStatement& t, const QVariantMap& params, int* changes) const;
    const Table* findTable(const QString& name) const;

    sqlite3* db_ = nullptr;
    QList<Table> tables_;
    QList<QPair<QString, QString>> queries_;
};

} // namespace dialect_test
