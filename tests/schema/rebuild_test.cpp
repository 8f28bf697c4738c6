/*
 * Checks that a rebuild moves the club's rows into a fresh copy of the template, reports what that
 * copy can't hold, and leaves data.mdb untouched when it fails. Each test makes a
 * MaintenanceFolder, alters data.mdb or TOM.MDB where the case calls for it, runs GenopbygDatabase
 * and reads the result back through the fixture. Databases opened for preparation are closed
 * before the rebuild starts. Success cases look at rows, version and the list of losses; the table
 * of Stop cases compares status and file bytes.
 */
#include "maintenance_fixture.h"

#include "platform/dao/tabledef.h"
#include "platform/value/errors.h"
#include "schema/catalogue.h"
#include "schema/rebuild.h"

#include <QDir>

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

using Status = RebuildOutcome::Status;

// The value of one field of the first row of a table, read with the folder's password.
Variant firstValue(const MaintenanceFolder& f, const QString& table, const QString& field)
{
    // openData opens the file exclusively, so both handles are closed again before returning; the
    // value is taken out first. An empty table gives Empty, which stays distinct from a Null in
    // the field.
    dao::Database db = f.openData();
    dao::Recordset rs = db.openRecordset(table, dao::RecordsetType::Table);
    const Variant v = rs.eof() ? Variant::empty() : rs.value(field);
    rs.close();
    db.close();
    return v;
}

// The parameter is the file's password; an empty string means a file without one.
class RebuildPassword : public ::testing::TestWithParam<QString> {};

TEST_P(RebuildPassword, KeepsEveryRowOfEveryTableAndTheFilePassword)
{
    MaintenanceFolder folder(GetParam());
    // Must be read before the rebuild, since afterwards data.mdb is the new file.
    const TableRows before = folder.rows();

    RebuildOutcome outcome = GenopbygDatabase(folder.path(), folder.password());

    ASSERT_EQ(outcome.status, Status::Done) << outcome.errorText.toStdString();
    EXPECT_EQ(outcome.notCarriedOverCount, 0) << outcome.notCarriedOver.join("\n").toStdString();
    EXPECT_EQ(outcome.templateVersion, kCurrentVersion);
    EXPECT_FALSE(folder.exists("TEMP.MDB"));
    // Discards the set-aside old file, so the rows read below can only come from the new one.
    expectOnlyTheNewFileAfterDiscard(folder, outcome.replacement);

    const TableRows after = folder.rows();
    expectSameRows(after, before);
    // Counter keys, and the distance factors and fee marks of the copy list's end, are among them.
    EXPECT_EQ(firstValue(folder, "Kapflyvninger", "RecordCounter").numberValue(), 107);
    EXPECT_EQ(firstValue(folder, "Mesterskaber", "Recordcounter").numberValue(), 107);
    // The template has five rows of its own in this table. Three means the club's rows replaced
    // them, where adding to them would give eight.
    EXPECT_EQ(after["km_faktorer"].size(), 3);
    EXPECT_EQ(after["forfald"].size(), 3);

    if (!folder.password().isEmpty()) {
        // Opening without a password has to fail, and with the password error in particular.
        // Another error number would mean the file is unreadable for some other reason.
        try {
            dao::Workspace::defaultWorkspace().openDatabase(folder.dataPath()).close();
            ADD_FAILURE() << "the rebuilt file opened without its password";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), dao::jet::NotValidPassword);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, RebuildPassword, ::testing::Values(QString(), QString("qorvandel")));

TEST(Rebuild, CarriesTheTemplatesVersionNotTheClubs)
{
    MaintenanceFolder folder;
    {
        // This TOM.MDB is the folder's own copy, so changing its version does not reach other
        // tests.
        dao::Database tom = dao::Workspace::defaultWorkspace().openDatabase(folder.file("TOM.MDB"));
        tom.execute("Update Generelt Set Version = 90", dao::dbFailOnError);
        tom.close();
    }
    RebuildOutcome outcome = GenopbygDatabase(folder.path(), {});
    ASSERT_EQ(outcome.status, Status::Done) << outcome.errorText.toStdString();
    EXPECT_EQ(firstValue(folder, "Generelt", "Version").numberValue(), 90);
    // Every other field of the club's settings row is the club's.
    EXPECT_EQ(firstValue(folder, "Generelt", "Forening").rawText(), QString::fromUtf8("Åø1"));
}

// A table absent from the old file is no error: the template's content for it stays, five rows in
// one case and none in the other. Slag, present in both files, still gets the club's three rows.
TEST(Rebuild, OldFileWithoutSomeTablesKeepsTheTemplatesRowsThere)
{
    MaintenanceFolder folder;
    {
        dao::Database db = folder.openData();
        db.deleteTableDef("KM_faktorer");
        db.deleteTableDef("Fodringsserier");
        db.close();
    }
    RebuildOutcome outcome = GenopbygDatabase(folder.path(), {});
    ASSERT_EQ(outcome.status, Status::Done) << outcome.errorText.toStdString();
    const TableRows after = folder.rows();
    EXPECT_EQ(after["km_faktorer"].size(), 5); // the template's own rows
    EXPECT_TRUE(after["fodringsserier"].isEmpty());
    EXPECT_EQ(after["slag"].size(), 3);
}

// Sets up one loss of each kind, each with a single value or row, so the expected total is 3. The
// rebuild still ends as Done; losses like these are listed and do not stop it.
TEST(Rebuild, ListsWhatTheNewFileDoesNotTake)
{
    MaintenanceFolder folder;
    {
        dao::Database db = folder.openData();
        // A field the template lacks, a field wider than the template's, and a table it lacks.
        dao::TableDef slag = db.tableDef("Slag");
        slag.appendField(slag.createField("Ekstra", dao::FieldType::Text, 20));
        // Kodenr 11 is row 1 (1 + 10). The other two rows keep Null in Ekstra, and the message
        // accordingly counts one value.
        db.execute("Update Slag Set Ekstra = 'x' Where Kodenr = 11", dao::dbFailOnError);
        dao::TableDef due = db.tableDef("Duebestand");
        // Deleting and re-creating the field widens it but drops its old values. Only the row with
        // Kode1 '2', which is row 2, gets a new one, and its six letters are too many for the
        // template's field.
        due.deleteField(QString::fromUtf8("Køn"));
        due.appendField(due.createField(QString::fromUtf8("Køn"), dao::FieldType::Text, 20));
        db.execute(QString::fromUtf8("Update Duebestand Set Køn = 'Hunnen' Where Kode1 = '2'"), dao::dbFailOnError);
        dao::TableDef egen = db.createTableDef("EgneNoter");
        egen.appendField(egen.createField("Note", dao::FieldType::Text, 50));
        db.appendTableDef(egen);
        db.execute("Insert Into EgneNoter (Note) Values ('husk')", dao::dbFailOnError);
        db.close();
    }
    RebuildOutcome outcome = GenopbygDatabase(folder.path(), {});
    ASSERT_EQ(outcome.status, Status::Done) << outcome.errorText.toStdString();
    ASSERT_EQ(outcome.notCarriedOverCount, 3) << outcome.notCarriedOver.join("\n").toStdString();
    const QString listed = outcome.notCarriedOver.join("\n");
    EXPECT_TRUE(listed.contains(QString::fromUtf8("Duebestand, række 2, feltet Køn: værdien 'Hunnen'")));
    EXPECT_TRUE(listed.contains(QString::fromUtf8("Slag, feltet Ekstra findes ikke i den nye database: 1 værdier")));
    EXPECT_TRUE(listed.contains(QString::fromUtf8("Tabellen EgneNoter findes ikke i den nye database: 1 rækker")));
    // The refused value alone is left out: its row is there.
    EXPECT_EQ(folder.rows()["duebestand"].size(), 3);

    const QString text = rebuildDoneText(outcome, kOldDataFile);
    EXPECT_TRUE(text.startsWith(kRebuildDone + "\r\n\r\n"));
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("Den gamle database gemmes som data_gammel.mdb.")));
    // With nothing lost and no name for the old file, the message is the bare first line, without
    // the blank line and what follows it.
    EXPECT_EQ(rebuildDoneText(RebuildOutcome{}, {}), kRebuildDone);
}

// Every way the rebuild can stop half-way leaves data.mdb byte for byte as it was.
struct Stop {
    // Becomes the last part of the test's name through the generator below, so it may hold only
    // letters, digits and underscores, and must be unique in the list.
    const char* name;
    Status status;
    // Changes the folder before its bytes are recorded; empty when the case needs only a
    // checkpoint.
    std::function<void(MaintenanceFolder&)> prepare;
    QString failAt; // checkpoint that throws; empty for none
};

class RebuildStop : public ::testing::TestWithParam<Stop> {};

TEST_P(RebuildStop, LeavesTheClubDatabaseAsItWas)
{
    MaintenanceFolder folder("qorvandel");
    if (GetParam().prepare)
        GetParam().prepare(folder);
    // Taken after the preparation, because some cases change data.mdb themselves. What must
    // survive is the file as the rebuild found it.
    const QByteArray before = folder.dataBytes();

    RebuildOutcome outcome = GenopbygDatabase(folder.path(), folder.password(), failingAt(GetParam().failAt));

    EXPECT_EQ(outcome.status, GetParam().status) << outcome.errorText.toStdString();
    EXPECT_FALSE(outcome.errorText.isEmpty());
    EXPECT_FALSE(outcome.replacement.pending());
    EXPECT_EQ(folder.dataBytes(), before);
    // Asks for a file rather than for mere existence, since one case puts a directory of this name
    // in the folder and it may still be there.
    EXPECT_FALSE(QFileInfo(folder.file("TEMP.MDB")).isFile());
    EXPECT_FALSE(folder.exists("tempgammel.mdb"));
}

// A directory occupying a working file's name makes creating that file fail, with no need for
// permissions or a full disk.
void makeDir(MaintenanceFolder& f, const QString& name) { QDir(f.path()).mkdir(name); }

// The checkpoint texts must match the rebuild's stage names exactly. With a misspelt one nothing
// would throw, the rebuild would finish, and the case would fail on its status. Failed covers
// trouble around the copying as well as a checkpoint's error, while TableCopyFailed is expected
// where a particular table can't be copied.
INSTANTIATE_TEST_SUITE_P(
    HalfWay, RebuildStop,
    ::testing::Values(
        Stop{"WorkingCopyUnwritable", Status::Failed, [](MaintenanceFolder& f) { makeDir(f, "TEMP.MDB"); }, {}},
        Stop{"TemplateMissing", Status::Failed, [](MaintenanceFolder& f) { QFile::remove(f.file("TOM.MDB")); }, {}},
        Stop{"DiskFullWhileCopying", Status::Failed, {}, "copied Deltagere"},
        Stop{"DiskFullBeforeTheSwap", Status::Failed, {}, "written"},
        Stop{"RowRefusedAsAWhole", Status::TableCopyFailed,
             [](MaintenanceFolder& f) {
                 // A race week the template's rule refuses, made possible by lifting the rule here.
                 dao::Database db = f.openData();
                 // Lifts the rule in data.mdb only; the template keeps its own, so the value is
                 // accepted here and refused during the copy.
                 db.tableDef("Kapflyvninger").field("Uge").setValidationRule({});
                 // Week 12 is row 2 (2 + 10), and 60 lies outside the 1 to 53 that the template
                 // accepts.
                 db.execute("Update Kapflyvninger Set Uge = 60 Where Uge = 12", dao::dbFailOnError);
                 db.close();
             },
             {}},
        Stop{"ListedTableMissingFromTheTemplate", Status::TableCopyFailed,
             [](MaintenanceFolder& f) {
                 // Statistik still exists in data.mdb, so the rebuild has rows to copy and no
                 // table to put them in. Compare a table missing from the old file, which is
                 // accepted.
                 dao::Database tom = dao::Workspace::defaultWorkspace().openDatabase(f.file("TOM.MDB"));
                 tom.deleteTableDef("Statistik");
                 tom.close();
             },
             {}},
        Stop{"TemplateWithoutSettingsRow", Status::Failed,
             [](MaintenanceFolder& f) {
                 dao::Database tom = dao::Workspace::defaultWorkspace().openDatabase(f.file("TOM.MDB"));
                 tom.execute("Delete From Generelt", dao::dbFailOnError);
                 tom.close();
             },
             {}}),
    [](const ::testing::TestParamInfo<Stop>& i) { return std::string(i.param.name); });

// Uses the same refused week as the stop case but looks at the message: the rule's own text comes
// first, the table and row last. Rows are counted from 1, so the row with week 12 is number 2.
TEST(Rebuild, RowRefusedAsAWholeNamesTableAndRow)
{
    MaintenanceFolder folder;
    {
        dao::Database db = folder.openData();
        db.tableDef("Kapflyvninger").field("Uge").setValidationRule({});
        db.execute("Update Kapflyvninger Set Uge = 60 Where Uge = 12", dao::dbFailOnError);
        db.close();
    }
    const RebuildOutcome outcome = GenopbygDatabase(folder.path(), {});
    ASSERT_EQ(outcome.status, Status::TableCopyFailed);
    EXPECT_TRUE(outcome.errorText.startsWith(QString::fromUtf8("Uge skal være mellem 1 og 53"))) << outcome.errorText.toStdString();
    EXPECT_TRUE(outcome.errorText.endsWith(QString::fromUtf8("Tabel: Kapflyvninger, række 2")));
}

} // namespace
} // namespace pv::schema::test
