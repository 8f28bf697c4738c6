/*
 * Builds the folders, databases and row snapshots that the rebuild and repair tests run on. One
 * template is written per process and copied into each MaintenanceFolder, both as TOM.MDB and as
 * data.mdb, and data.mdb is then filled with rows computed from the row number. Because the values
 * are predictable, a test can name an expected key or text outright. A test takes a snapshot with
 * readAllRows before the operation and another after it, and expectSameRows compares the two. The
 * function from failingAt goes into the operation itself and throws at one named stage.
 */
#include "maintenance_fixture.h"

#include "platform/dao/tabledef.h"
#include "platform/value/errors.h"
#include "schema/catalogue.h"
#include "schema/club_file_swap.h"
#include "schema/club_files.h"
#include "platform/dao/transaction.h"
#include "platform/files/files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pv::schema::test {

namespace {

// System tables start with MSys and belong to the engine, so they are neither filled nor compared.
QStringList userTables(dao::Database& db)
{
    QStringList names;
    for (const QString& n : db.tableDefNames())
        if (!n.startsWith("MSys", Qt::CaseInsensitive))
            names << n;
    return names;
}

// Depends only on the field's type, its size and the row number. Row 2 gives 207 in a counter, 12
// in a whole number, 2.25 in a decimal, "2" in a one-character text and "12" in a two-character
// one. The tests pick rows by these values, so a change here breaks their Where clauses and
// expected texts.
Variant sampleValue(const dao::Field& f, int row)
{
    if (f.isAutoIncrement())
        return Variant::longValue(100 * row + 7);
    switch (f.type()) {
    case dao::FieldType::Boolean:
        return Variant(row % 2 == 1);
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
        return Variant::longValue(row + 10); // inside the week rule too
    case dao::FieldType::Currency:
    case dao::FieldType::Single:
    case dao::FieldType::Double:
        return Variant(row + 0.25);
    case dao::FieldType::Date:
        return row == 3 ? Variant::null() : Variant::date(45000 + row + 0.5);
    case dao::FieldType::Memo:
        return Variant(QString::fromUtf8("Æblegrød og øl på Ærø nr. %1").arg(row));
    case dao::FieldType::Text:
        if (f.size() == 1)
            return Variant(QString::number(row));
        if (f.size() == 2)
            return Variant(QString::number(row + 10));
        // Cut to the field's size, so a three-character field still holds the whole of "Åø1" and
        // the row numbers 1 to 9 stay distinct.
        return Variant((QString::fromUtf8("Åø") + QString::number(row)).left(f.size()));
    }
    return Variant::null();
}

} // namespace

QString templateFile()
{
    // Static, so the folder outlives the first caller and the path stays valid for later tests in
    // the process.
    static QTemporaryDir dir;
    // The initialiser runs on the first call only, so errors from writing the template are
    // reported in whichever test asks for it first.
    static const QString path = [] {
        const QString p = dir.filePath("TOM.MDB");
        const QStringList errors = writeTemplate(p);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        return p;
    }();
    return path;
}

void fillEveryTable(dao::Database& db, int rows)
{
    pv::dao::Transaction tx(db);
    for (const QString& name : userTables(db)) {
        // The template brings rows of its own in some tables, five in KM_faktorer for instance.
        // Without the delete they would add to the counts the tests expect.
        db.execute("DELETE FROM [" + name + "]", dao::dbFailOnError);
        const dao::TableDef def = db.tableDef(name);
        const bool settings = name.compare("Generelt", Qt::CaseInsensitive) == 0;
        dao::Recordset rs = db.openRecordset(name, dao::RecordsetType::Table);
        for (int row = 1; row <= (settings ? 1 : rows); ++row) {
            rs.addNew();
            for (int i = 0; i < def.fieldCount(); ++i)
                rs.setValue(i, sampleValue(def.field(i), row));
            // Must follow the field loop, which has just put an ordinary sample number in Version.
            if (settings)
                rs.setValue("Version", Variant::longValue(kCurrentVersion));
            rs.update();
        }
    }
    tx.commit();
}

// Field names are sorted without regard to case and the rows are sorted as text, so neither column
// order nor storage order affects a comparison. Duplicate rows stay in the list and still count.
// Table names become lower-case keys, which is why tests look up "km_faktorer".
TableRows readAllRows(const QString& path, const QString& password)
{
    TableRows all;
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path, dao::OpenOptions{false, true, passwordConnect(password)});
    for (const QString& name : userTables(db)) {
        dao::Recordset rs = db.openRecordset(name, dao::RecordsetType::Table);
        QStringList names;
        for (int i = 0; i < rs.fieldCount(); ++i)
            names << rs.fieldName(i);
        QStringList order = names;
        std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (const QString& n : order)
                cells << n.toLower() + "=" + rs.value(n).debugString();
            rows << cells.join(" | ");
        }
        rows.sort();
        all.insert(name.toLower(), rows);
    }
    db.close();
    return all;
}

void expectSameRows(const TableRows& actual, const TableRows& expected)
{
    // Stops here when the sets of tables differ, since looking up a missing table would just give
    // an empty list. An ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.keys(), expected.keys());
    for (const QString& table : expected.keys())
        EXPECT_EQ(actual[table], expected[table]) << table.toStdString();
}

void expectOnlyTheNewFileAfterDiscard(const MaintenanceFolder& folder, ClubFileReplacement& replacement)
{
    ASSERT_TRUE(replacement.pending());
    replacement.discard();
    EXPECT_EQ(folder.files(), QStringList({"TOM.MDB", "data.mdb"}));
}

// The stage is captured by value because the returned function outlives the argument. Stages are
// matched by exact text, and one that is not reached throws nothing.
std::function<void(const QString&)> failingAt(const QString& stage)
{
    if (stage.isEmpty())
        return {};
    return [stage](const QString& reached) {
        if (reached == stage)
            throw RuntimeError(61, "Disken er fuld.");
    };
}

MaintenanceFolder::MaintenanceFolder(const QString& password) : password_(password)
{
    EXPECT_TRUE(QFile::copy(templateFile(), file("TOM.MDB")));
    EXPECT_TRUE(QFile::copy(templateFile(), dataPath()));
    // QFile::copy carries permissions over, so a write-protected template would give copies the
    // tests could not change.
    for (const QString& f : {file("TOM.MDB"), dataPath()})
        QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner);
    // Opened exclusively, as the engine requires for setting a password. The password comes last,
    // so the filling works on a file that has none yet.
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(dataPath(), dao::OpenOptions{true, false, {}});
    fillEveryTable(db);
    if (!password.isEmpty())
        db.newPassword({}, password);
    db.close();
}

// Gives an empty array when the file can't be opened.
QByteArray MaintenanceFolder::dataBytes() const
{
    QFile f(dataPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

dao::Database MaintenanceFolder::openData() const
{
    return dao::Workspace::defaultWorkspace().openDatabase(dataPath(), dao::OpenOptions{true, false, passwordConnect(password_)});
}

bool MaintenanceFolder::exists(const QString& name) const
{
    return QFile::exists(files::resolve({}, file(name)));
}

QStringList MaintenanceFolder::files() const
{
    QStringList names = QDir(path()).entryList(QDir::Files);
    // Sorts by character code, which puts capitals first: TOM.MDB comes before data.mdb, the order
    // the expected lists are written in.
    names.sort();
    return names;
}

} // namespace pv::schema::test
