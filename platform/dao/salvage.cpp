// The repair of a damaged file: every row the engine can still read, table by table, into a new
// file with the old one's definitions.

#include "platform/dao/damaged_file.h"
#include "platform/dao/database.h"

#include "platform/dao/dialect.h"
#include "platform/dao/engine_p.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <set>

#include <sqlite3.h>

namespace pv::dao {

namespace {

struct Connection {
    sqlite3* h = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close_v2(h); }
};

struct Query {
    sqlite3_stmt* st = nullptr;
    Query(sqlite3* db, const QString& sql)
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query() { sqlite3_finalize(st); }
    bool ok() const { return st != nullptr; }
};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void run(sqlite3* db, const QString& sql)
{
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
}

// Adds the first column of every row `sql` returns to `ids`; the rows it gave and whether it
// went to the end without meeting a damaged page.
struct Walk {
    long long rows = 0;
    bool complete = false;
};
Walk collect(sqlite3* db, const QString& sql, std::set<sqlite3_int64>& ids)
{
    Walk walk;
    Query q(db, sql);
    if (!q.ok())
        return walk;
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
        ids.insert(sqlite3_column_int64(q.st, 0));
        ++walk.rows;
    }
    walk.complete = rc == SQLITE_DONE;
    return walk;
}

// What a walk of `sql` to its end met: nothing, a damaged page, or something else that kept it
// from reading (a lock another program held), which says nothing of the damage. A statement that
// cannot be prepared tells nothing, and counts as read.
enum class Read { Whole, Damaged, NotLooked };
Read readToTheEnd(sqlite3* db, const QString& sql)
{
    Query q(db, sql);
    if (!q.ok())
        return Read::Whole;
    int rc;
    while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE)
        return Read::Whole;
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB ? Read::Damaged : Read::NotLooked;
}

QStringList columnsOf(sqlite3* db, const QString& table)
{
    QStringList names;
    Query q(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    sqlite3_bind_text(q.st, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q.st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0)));
    return names;
}

QStringList indexesOf(sqlite3* db, const QString& table)
{
    QStringList names;
    Query q(db, QStringLiteral("SELECT name FROM pragma_index_list(?)"));
    if (!q.ok())
        return names;
    sqlite3_bind_text(q.st, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q.st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0)));
    return names;
}

// The rows of one table the engine can read, by row id: those the table's own tree gives from
// either end up to a damaged page, and those its indexes name. A row an index names but the
// table cannot give is lost; so are rows an intact index counts beyond those found.
RepairReport::Table salvageTable(sqlite3* in, sqlite3* out, const QString& table)
{
    RepairReport::Table result{table, 0, true};
    const QString q = quoted(table);
    std::set<sqlite3_int64> ids;
    const Walk forward = collect(in, QStringLiteral("SELECT rowid FROM %1 NOT INDEXED ORDER BY rowid").arg(q), ids);
    long long expected = forward.complete ? forward.rows : -1;
    if (!forward.complete) {
        collect(in, QStringLiteral("SELECT rowid FROM %1 NOT INDEXED ORDER BY rowid DESC").arg(q), ids);
        for (const QString& index : indexesOf(in, table)) {
            const Walk byIndex = collect(in, QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(q, quoted(index)), ids);
            if (byIndex.complete)
                expected = std::max(expected, byIndex.rows);
        }
    }
    const QStringList columns = columnsOf(out, table);
    QStringList names{QStringLiteral("rowid")};
    QStringList marks{QStringLiteral("?")};
    for (const QString& column : columns) {
        names << quoted(column);
        marks << QStringLiteral("?");
    }
    Query read(in, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1Char(',')), q));
    Query write(out, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q, names.join(QLatin1Char(',')),
                                                                         marks.join(QLatin1Char(','))));
    if (!read.ok() || !write.ok())
        throw DaoError::of(jet::EngineError, {QString::fromUtf8(sqlite3_errmsg(read.ok() ? out : in))});
    long long copied = 0;
    for (const sqlite3_int64 id : ids) {
        sqlite3_reset(read.st);
        sqlite3_bind_int64(read.st, 1, id);
        if (sqlite3_step(read.st) != SQLITE_ROW)
            continue;
        sqlite3_reset(write.st);
        for (int i = 0; i < sqlite3_column_count(read.st); ++i)
            sqlite3_bind_value(write.st, i + 1, sqlite3_column_value(read.st, i));
        const int rc = sqlite3_step(write.st);
        if (rc == SQLITE_DONE)
            ++copied;
        else if ((rc & 0xff) == SQLITE_FULL)
            throw sqliteError(out, rc);
    }
    result.countKnown = expected >= 0;
    result.unreadable = std::max<long long>(expected, static_cast<long long>(ids.size())) - copied;
    return result;
}

} // namespace

QStringList unreadableTables(const QString& path)
{
    const QFileInfo info(path);
    const QString version = info.canonicalFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                            + QString::number(info.lastModified().toMSecsSinceEpoch());
    static QMutex mutex;
    static QHash<QString, QStringList> looked;
    {
        QMutexLocker lock(&mutex);
        if (const auto it = looked.constFind(version); it != looked.constEnd())
            return *it;
    }
    QStringList unreadable;
    // A look kept from reading (the file not opened, its tables not listed, a lock another program
    // held past the wait) is not kept for this version: the next damaged read looks again.
    bool looked_whole = false;
    Connection in;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &in.h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        prepareOutsideConnection(in.h);
        sqlite3_busy_timeout(in.h, 1000); // as the program's own connections wait
        QStringList tables;
        {
            Query q(in.h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
            int rc = SQLITE_ERROR;
            while (q.ok() && (rc = sqlite3_step(q.st)) == SQLITE_ROW)
                tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0)));
            looked_whole = rc == SQLITE_DONE;
        }
        for (const QString& table : tables) {
            if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            const QString q = quoted(table);
            // Every value, not only the row keys: a row whose record is broken on a sound page is
            // met only when its values are read, as a window's list reads them.
            QList<Read> reads{readToTheEnd(in.h, QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(q))};
            for (const QString& index : indexesOf(in.h, table))
                reads << readToTheEnd(in.h, QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2").arg(q, quoted(index)));
            if (reads.contains(Read::Damaged))
                unreadable << table;
            else if (reads.contains(Read::NotLooked))
                looked_whole = false;
        }
    }
    if (!looked_whole)
        return unreadable;
    QMutexLocker lock(&mutex);
    looked.insert(version, unreadable);
    return unreadable;
}

std::vector<RepairReport::Table> salvageDatabase(const QString& source, const QString& target)
{
    Connection in;
    Connection out;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &in.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(QFile::encodeName(target).constData(), &out.h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr)
               != SQLITE_OK)
        throw DaoError::of(jet::UnrecognizedFormat, {source});
    prepareOutsideConnection(in.h);
    prepareOutsideConnection(out.h);

    struct Definition {
        QString type, name, sql;
    };
    std::vector<Definition> definitions;
    {
        Query q(in.h, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        if (!q.ok())
            throw DaoError::of(jet::UnrecognizedFormat, {source});
        int rc;
        while ((rc = sqlite3_step(q.st)) == SQLITE_ROW) {
            const auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q.st, i))); };
            definitions.push_back({text(0), text(1), text(2)});
        }
        if (rc != SQLITE_DONE)
            throw DaoError::of(jet::UnrecognizedFormat, {source});
    }
    for (const char* pragma : {"user_version", "application_id"}) {
        Query q(in.h, QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
        if (q.ok() && sqlite3_step(q.st) == SQLITE_ROW)
            run(out.h, QStringLiteral("PRAGMA %1 = %2").arg(QLatin1String(pragma)).arg(sqlite3_column_int64(q.st, 0)));
    }
    const auto internal = [](const Definition& d) { return d.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); };

    // Tables first and filled without their triggers and indexes, which come after the rows.
    run(out.h, QStringLiteral("BEGIN"));
    std::vector<RepairReport::Table> lost;
    for (const Definition& d : definitions)
        if (d.type == QLatin1String("table") && !internal(d))
            run(out.h, d.sql);
    for (const Definition& d : definitions)
        if (d.type == QLatin1String("table") && !internal(d)) {
            RepairReport::Table table = salvageTable(in.h, out.h, d.name);
            if (table.unreadable > 0 || !table.countKnown)
                lost.push_back(table);
        }
    {
        // The copied rows moved the counters; the old file's own values are the ones to keep.
        // (No table with a counter: no sqlite_sequence, nothing to keep.)
        sqlite3_exec(out.h, "DELETE FROM sqlite_sequence", nullptr, nullptr, nullptr);
        Query counters(in.h, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        Query keep(out.h, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
        if (counters.ok() && keep.ok())
            while (sqlite3_step(counters.st) == SQLITE_ROW) {
                sqlite3_reset(keep.st);
                sqlite3_bind_value(keep.st, 1, sqlite3_column_value(counters.st, 0));
                sqlite3_bind_value(keep.st, 2, sqlite3_column_value(counters.st, 1));
                sqlite3_step(keep.st);
            }
    }
    for (const char* type : {"index", "view", "trigger"})
        for (const Definition& d : definitions)
            if (d.type == QLatin1String(type) && !internal(d))
                run(out.h, d.sql);
    run(out.h, QStringLiteral("COMMIT"));
    return lost;
}

} // namespace pv::dao
