#include "tests/support/club_file_check.h"

#include "platform/dao/dialect.h"

#include <QFile>

#include <sqlite3.h>

#include <functional>

namespace pv::test {

namespace {

// The references the program keeps by its cascades: a row of `table` whose `field` is not Null
// names a row of `target` with that `key`. (Entries may outlive their pigeon: deleting a pigeon
// leaves its entries, so the ring is not among them.)
struct Reference {
    const char* table;
    const char* field;
    const char* target;
    const char* key;
};
const Reference kReferences[] = {
    {"Deltagere", "KapflyvningREF", "Kapflyvninger", "RecordCounter"},
    {"Deltagere", "SlagRef", "Slag", "Navn"},
    {"Slagspil", "KapRef", "Kapflyvninger", "RecordCounter"},
    {"KontantPræmier", "KapRef", "Kapflyvninger", "RecordCounter"},
    {"SlagPræmier", "KapRef", "Kapflyvninger", "RecordCounter"},
    {"Mesterskabsdeltagere", "MesterskabsREF", "Mesterskaber", "Recordcounter"},
    {"MesterskaberSlag", "Mesterskab", "Mesterskaber", "Recordcounter"},
    {"Duebestand", "SlagRef", "Slag", "Navn"},
    {"Afstandsliste", "SlagRef", "Slag", "Kodenr"},
    {"MesterskaberSlag", "Slag", "Slag", "Kodenr"},
};

class Connection {
public:
    explicit Connection(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            failures << QStringLiteral("the club file does not open: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_)));
        else
            dao::prepareOutsideConnection(db_);
        sqlite3_busy_timeout(db_, 2000);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs `sql`, handing each row's columns as text to `row`; false (with the error noted) when it fails.
    bool run(const QString& sql, const std::function<void(const QStringList&)>& row = {}, QString* error = nullptr)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            if ((rc = sqlite3_step(statement)) != SQLITE_ROW)
                break;
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            if (row)
                row(columns);
        }
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE)
            return true;
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
        if (error)
            *error = message;
        else
            failures << QStringLiteral("%1: %2").arg(sql, message);
        return false;
    }

    bool open() const { return failures.isEmpty(); }
    QStringList failures;

private:
    sqlite3* db_ = nullptr;
};

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QStringList checkClubFile(const QString& path)
{
    Connection c(path);
    if (!c.open())
        return c.failures;

    c.run(QStringLiteral("PRAGMA integrity_check"), [&](const QStringList& row) {
        if (row.value(0) != QLatin1String("ok"))
            c.failures << QStringLiteral("integrity check: %1").arg(row.value(0));
    });

    // Each table with rule triggers: its rows written again over an empty table, so the insert
    // trigger measures every one; the first it refuses is reported. Undone afterwards.
    QStringList ruled;
    c.run(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'trigger' AND name LIKE '%$jet_insert' "
                         "ORDER BY tbl_name"),
          [&](const QStringList& row) { ruled << row.value(0); });
    for (const QString& table : ruled) {
        if (!c.run(QStringLiteral("SAVEPOINT pel_check")))
            break;
        QString refused;
        if (c.run(QStringLiteral("CREATE TEMP TABLE pel_rows AS SELECT * FROM %1").arg(quoted(table)))
            && c.run(QStringLiteral("DELETE FROM %1").arg(quoted(table)))
            && !c.run(QStringLiteral("INSERT INTO %1 SELECT * FROM temp.pel_rows").arg(quoted(table)), {}, &refused))
            c.failures << QStringLiteral("a row of %1 breaks its table's rules: %2").arg(table, refused);
        c.run(QStringLiteral("ROLLBACK TO pel_check"));
        c.run(QStringLiteral("RELEASE pel_check"));
    }

    QStringList tables;
    c.run(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
          [&](const QStringList& row) { tables << row.value(0).toLower(); });
    for (const Reference& r : kReferences) {
        const QString table = QString::fromUtf8(r.table), field = QString::fromUtf8(r.field);
        const QString target = QString::fromUtf8(r.target), key = QString::fromUtf8(r.key);
        if (!tables.contains(table.toLower()) || !tables.contains(target.toLower()))
            continue;
        c.run(QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 IS NOT NULL AND %2 NOT IN "
                             "(SELECT %4 FROM %3 WHERE %4 IS NOT NULL) LIMIT 5")
                  .arg(quoted(table), quoted(field), quoted(target), quoted(key)),
              [&](const QStringList& row) {
                  c.failures << QStringLiteral("%1.%2 = '%3' names no row of %4").arg(table, field, row.value(0), target);
              });
    }
    // The rules the windows hold a row to as it is typed: a row its own window would refuse.
    const struct {
        const char* rule;
        const char* table;
        const char* sql; // the rows that break it, each as one text
    } kEntryRules[] = {
        {"a clock number is two digits", "Deltagere",
         "SELECT [Ring nummer] || ' in race ' || KapflyvningREF || ': clock ' || quote([Ur nr]) FROM Deltagere "
         "WHERE [Ur nr] IS NOT NULL AND [Ur nr] <> '' AND NOT [Ur nr] GLOB '[0-9][0-9]' LIMIT 5"},
        // The arrival grid asks for the clock's information before it stores a row with a clock,
        // and the clock tab keeps a clock that has arrivals.
        {"an arrival's clock has its information for the week", "Deltagere",
         "SELECT d.[Ring nummer] || ' in race ' || d.KapflyvningREF || ': clock ' || d.[Ur nr] || ' of ' || "
         "d.SlagRef || ' in week ' || k.Uge FROM Deltagere d JOIN Kapflyvninger k ON k.RecordCounter = "
         "d.KapflyvningREF WHERE d.HjemKomst IS NOT NULL AND d.[Ur nr] IS NOT NULL AND d.[Ur nr] <> '' AND NOT "
         "EXISTS (SELECT 1 FROM Uroplysninger u WHERE u.Slag = d.SlagRef AND u.[Ur nr] = d.[Ur nr] AND "
         "u.UgeRef = k.Uge) LIMIT 5"},
        {"a ring has nine digits", "Duebestand",
         "SELECT quote([Ring nummer]) FROM Duebestand WHERE NOT [Ring nummer] GLOB "
         "'[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]' LIMIT 5"},
        {"a ring has nine digits", "Deltagere",
         "SELECT quote([Ring nummer]) || ' in race ' || KapflyvningREF FROM Deltagere WHERE NOT [Ring nummer] GLOB "
         "'[0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]' LIMIT 5"},
    };
    for (const auto& r : kEntryRules) {
        if (!tables.contains(QString::fromUtf8(r.table).toLower()))
            continue;
        c.run(QString::fromUtf8(r.sql), [&](const QStringList& row) {
            c.failures << QStringLiteral("a row of %1 its window refuses (%2): %3")
                              .arg(QString::fromUtf8(r.table), QString::fromUtf8(r.rule), row.value(0));
        });
    }

    // Dates are dates: a date field holds a day the calendar has (years 100 to 9999), or nothing.
    QList<QPair<QString, QString>> dateFields;
    if (tables.contains(QStringLiteral("msysfields")))
        c.run(QStringLiteral("SELECT TableName, FieldName FROM MSysFields WHERE Type = 8 ORDER BY TableName, FieldName"),
              [&](const QStringList& row) { dateFields << qMakePair(row.value(0), row.value(1)); });
    for (const auto& [table, field] : dateFields) {
        if (!tables.contains(table.toLower()))
            continue;
        c.run(QStringLiteral("SELECT quote(%2) FROM %1 WHERE %2 IS NOT NULL AND (typeof(%2) NOT IN ('real', "
                             "'integer') OR %2 < -657434 OR %2 >= 2958466) LIMIT 5")
                  .arg(quoted(table), quoted(field)),
              [&](const QStringList& row) {
                  c.failures << QStringLiteral("%1.%2 = %3 is no date").arg(table, field, row.value(0));
              });
    }
    return c.failures;
}

} // namespace pv::test
