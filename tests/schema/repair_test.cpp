/*
 * Checks that a repair keeps rows and password, shrinks the file, and gives up without touching
 * data.mdb when something goes wrong. Each test prepares a MaintenanceFolder, calls
 * repairClubDatabase and inspects the outcome, the folder's file list and the data file. A
 * checkpoint function passed to the repair either throws at a stage or damages the working copy
 * there. The bytes compared in the failure cases are recorded after the preparation and before the
 * repair.
 */
#include "maintenance_fixture.h"

#include "platform/value/errors.h"
#include "schema/repair.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

class RepairPassword : public ::testing::TestWithParam<QString> {};

TEST_P(RepairPassword, KeepsEveryRowAndThePasswordAndClearsItsWorkingFiles)
{
    MaintenanceFolder folder(GetParam());
    const TableRows before = folder.rows();
    // On a file system that tells letter case apart, this name can stand beside tempdata.mdb. The
    // exact file list checked below therefore fails unless the leftover is removed whatever its
    // case.
    QFile leftover(folder.file("TEMPDATA.MDB")); // an earlier run's copy, in another letter case
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("not a database");
    leftover.close();

    RepairOutcome outcome = repairClubDatabase(folder.path(), folder.password());

    ASSERT_TRUE(outcome.ok) << outcome.errorText.toStdString();
    expectOnlyTheNewFileAfterDiscard(folder, outcome.replacement);
    const TableRows after = folder.rows();
    expectSameRows(after, before);
    if (!folder.password().isEmpty()) {
        EXPECT_THROW(dao::Workspace::defaultWorkspace().openDatabase(folder.dataPath()), RuntimeError);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, RepairPassword, ::testing::Values(QString(), QString("qorvandel")));

// Writes 100 memos of 10,000 characters, a million in all, and deletes them again. Deleting rows
// does not shrink a Jet file, so the size measured after closing still includes their space, and
// only compaction can bring it down.
TEST(Repair, CompactsAwayDeletedRows)
{
    MaintenanceFolder folder;
    {
        dao::Database db = folder.openData();
        // Grows the file, then frees most of it.
        dao::TableDef fyld = db.createTableDef("Fyld");
        fyld.appendField(fyld.createField("Tekst", dao::FieldType::Memo));
        db.appendTableDef(fyld);
        for (int i = 0; i < 100; ++i)
            db.execute("Insert Into Fyld (Tekst) Values (?)", dao::dbFailOnError, {Variant(QString(10000, 'x'))});
        db.execute("Delete From Fyld", dao::dbFailOnError);
        db.close();
    }
    const qint64 before = QFileInfo(folder.dataPath()).size();
    RepairOutcome outcome = repairClubDatabase(folder.path(), {});
    ASSERT_TRUE(outcome.ok) << outcome.errorText.toStdString();
    EXPECT_LT(QFileInfo(folder.dataPath()).size(), before);
}

TEST(Repair, RefusesACompactedCopyThatLostItsLastPage)
{
    MaintenanceFolder folder;
    const QByteArray before = folder.dataBytes();
    // Runs inside the repair once the compacted copy is written and shortens it by 4096 bytes. The
    // repair must notice this after that stage and before the swap, or a truncated file would
    // replace data.mdb.
    const auto cut = [&](const QString& stage) {
        if (stage != QStringLiteral("compacted"))
            return;
        QFile copy(folder.file(kRepairCopyFile));
        ASSERT_TRUE(copy.resize(copy.size() - 4096));
    };

    const RepairOutcome outcome = repairClubDatabase(folder.path(), {}, cut);

    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(folder.dataBytes(), before);
    EXPECT_FALSE(QFileInfo(folder.file(kRepairCopyFile)).exists());
}

// Like the rebuild's cases but without a status, as a repair reports only ok or not. The unnamed
// namespace keeps it apart from the struct of the same name in the rebuild tests.
struct Stop {
    const char* name;
    std::function<void(MaintenanceFolder&)> prepare;
    QString failAt;
};

class RepairStop : public ::testing::TestWithParam<Stop> {};

TEST_P(RepairStop, LeavesTheClubDatabaseAsItWas)
{
    MaintenanceFolder folder("qorvandel");
    if (GetParam().prepare)
        GetParam().prepare(folder);
    const QByteArray before = folder.dataBytes();

    const RepairOutcome outcome = repairClubDatabase(folder.path(), folder.password(), failingAt(GetParam().failAt));

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.errorText.isEmpty());
    EXPECT_FALSE(outcome.replacement.pending());
    EXPECT_EQ(folder.dataBytes(), before);
    // Two cases leave a directory under one of these names, so only regular files count as
    // leftovers.
    for (const char* working : {"tempdata.mdb", "tempreparer.mdb", "tempgammel.mdb"})
        EXPECT_FALSE(QFileInfo(folder.file(working)).isFile()) << working;
}

INSTANTIATE_TEST_SUITE_P(
    HalfWay, RepairStop,
    ::testing::Values(
        Stop{"CopyUnwritable", [](MaintenanceFolder& f) { QDir(f.path()).mkdir("tempdata.mdb"); }, {}},
        Stop{"WorkingCopyUnwritable", [](MaintenanceFolder& f) { QDir(f.path()).mkdir("tempreparer.mdb"); }, {}},
        Stop{"DiskFullAfterTheRepair", {}, "repaired"},
        Stop{"DiskFullAfterTheCompaction", {}, "compacted"},
        Stop{"NotADatabase",
             [](MaintenanceFolder& f) {
                 // Replaces the whole content with 8192 bytes that are no database. The test then
                 // expects exactly these bytes to be left in place.
                 QFile data(f.dataPath());
                 ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 data.write(QByteArray(8192, 'x'));
             },
             {}},
        Stop{"WrongPassword",
             [](MaintenanceFolder& f) {
                 dao::Database db = f.openData();
                 // Changes the password in the file only. The folder still reports the old one, so
                 // the repair is called with a password that no longer fits; openData would fail
                 // from here on too.
                 db.newPassword("qorvandel", "andet");
                 db.close();
             },
             {}}),
    [](const ::testing::TestParamInfo<Stop>& i) { return std::string(i.param.name); });

} // namespace
} // namespace pv::schema::test
