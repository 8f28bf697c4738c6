#pragma once

// The floor of the database benchmarks: plain SQLite through its C API, on a connection opened as
// the program opens its own (no per-call lock), on a file on the same disk as the work's.
// Statements the program writes in the Jet dialect are translated once, outside the timed part,
// so the floor runs the same SQLite text the layer runs and nothing of the layer while timed.

#include "platform/dao/dao_types.h"
#include "platform/dao/database.h"
#include "platform/dao/dialect.h"
#include "platform/dao/tabledef.h"
#include "platform/value/variant.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace pv::bench {

// A catalog held in memory, as the engine holds its definitions: the tables with their fields'
// names and type numbers, and the saved queries. The catalogs below fill it once, before anything
// is timed.
class HeldCatalog : public dao::Catalog {
public:
    QString tableName(const QString& name) const override { return tables_.value(name.toCaseFolded()).name; }
    bool queryDef(const QString& name, QString* storedName, QString* jetSql) const override
    {
        const auto it = queries_.constFind(name.toCaseFolded());
        if (it == queries_.constEnd())
            return false;
        *storedName = it->first;
        *jetSql = it->second;
        return true;
    }
    QStringList fieldNames(const QString& table) const override
    {
        QStringList names;
        for (const auto& f : tables_.value(table.toCaseFolded()).fields)
            names << f.first;
        return names;
    }
    int fieldType(const QString& table, const QString& field) const override
    {
        for (const auto& f : tables_.value(table.toCaseFolded()).fields)
            if (f.first.compare(field, Qt::CaseInsensitive) == 0)
                return f.second;
        return 0;
    }

protected:
    struct Table {
        QString name;
        QList<QPair<QString, int>> fields;
    };
    Table& addTable(const QString& name)
    {
        Table& table = tables_[name.toCaseFolded()];
        table.name = name;
        return table;
    }
    void addQuery(const QString& name, const QString& jetSql) { queries_[name.toCaseFolded()] = qMakePair(name, jetSql); }

private:
    QHash<QString, Table> tables_;
    QHash<QString, QPair<QString, QString>> queries_;
};

// A catalog read from SQLite's own table descriptions (declared types are the engine's names);
// it has no saved queries.
class SqliteCatalog : public HeldCatalog {
public:
    explicit SqliteCatalog(sqlite3* db)
    {
        static const QHash<QString, int> dao = {{"LONG", 4}, {"INTEGER", 3}, {"DOUBLE", 7}, {"DATETIME", 8},
                                                {"TEXT", 10}, {"BOOLEAN", 1}};
        for (const QString& t : rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'", 0)) {
            const QString info = QStringLiteral("PRAGMA table_info(\"%1\")").arg(t);
            const QStringList names = rows(db, info, 1), types = rows(db, info, 2);
            Table& table = addTable(t);
            for (int i = 0; i < names.size(); ++i)
                table.fields << qMakePair(names[i], dao.value(types[i].section(u' ', 0, 0).toUpper()));
        }
    }

private:
    static QStringList rows(sqlite3* db, const QString& sql, int col)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        QStringList out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)));
        sqlite3_finalize(st);
        return out;
    }
};

// A club file's catalog as the program defines it (tables, field types, saved queries), read
// through the layer.
class DefinitionsCatalog : public HeldCatalog {
public:
    explicit DefinitionsCatalog(const dao::Database& db)
    {
        for (const QString& name : db.tableDefNames()) {
            const dao::TableDef t = db.tableDef(name);
            Table& table = addTable(t.name());
            for (int i = 0; i < t.fieldCount(); ++i)
                table.fields << qMakePair(t.field(i).name(), int(t.field(i).type()));
        }
        for (const QString& name : db.queryDefNames())
            addQuery(name, db.queryDef(name).sql());
    }
};

inline void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text + " in " + sql.toStdString());
    }
}

inline sqlite3_stmt* prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
    return st;
}

// Binds a value as the layer stores it: Null, text, a real for dates, currency and doubles, else an
// integer.
inline void bind(sqlite3_stmt* st, int i, const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        sqlite3_bind_null(st, i);
    else if (v.isText()) {
        const QByteArray utf8 = v.rawText().toUtf8();
        sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (v.type() == VarType::Double || v.type() == VarType::Date || v.type() == VarType::Currency)
        sqlite3_bind_double(st, i, v.numberValue());
    else
        sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v.numberValue()));
}

// A plain connection to the club file `db` has open, with the text order and the dialect's
// functions its translated statements call.
class PlainDatabase {
public:
    explicit PlainDatabase(const dao::Database& db) : catalog_(std::make_unique<DefinitionsCatalog>(db))
    {
        const QString path = QString::fromUtf8(sqlite3_db_filename(db.handle(), "main"));
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open " + path.toStdString());
        dao::prepareConnection(db_, catalog_.get());
    }
    ~PlainDatabase() { sqlite3_close(db_); }
    PlainDatabase(const PlainDatabase&) = delete;
    PlainDatabase& operator=(const PlainDatabase&) = delete;

    sqlite3* handle() const { return db_; }

    // A Jet statement of the program as SQLite text, with its parameters bound, ready to step.
    sqlite3_stmt* prepareJet(const QString& jetSql, const dao::Parameters& parameters = {}) const
    {
        const dao::TranslatedStatement t = dao::translateJet(jetSql, *catalog_);
        sqlite3_stmt* st = prepare(db_, t.sql);
        qsizetype positional = 0;
        for (int i = 0; i < t.parameterNames.size(); ++i) {
            const QString& name = t.parameterNames[i];
            bool isNumber = false;
            const int n = name.toInt(&isNumber);
            if (isNumber && n >= 1 && n <= parameters.positional().size()) {
                bind(st, i + 1, parameters.positional()[n - 1]);
                continue;
            }
            bool found = false;
            for (const auto& [named, value] : parameters.named())
                if (named.compare(name, Qt::CaseInsensitive) == 0) {
                    bind(st, i + 1, value);
                    found = true;
                }
            if (!found && positional < parameters.positional().size())
                bind(st, i + 1, parameters.positional()[positional++]);
        }
        return st;
    }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<DefinitionsCatalog> catalog_;
};

} // namespace pv::bench
