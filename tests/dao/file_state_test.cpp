#include "tests/dao/dao_fixture.h"

#include "platform/dao/damaged_file.h"
#include "platform/dao/file_state.h"
#include "tests/support/disk_faults.h"
#include "tests/support/shipped_database.h"

#include <QFile>

#include <sqlite3.h>

#include <unistd.h>

namespace pv::dao::testing {
namespace {

class FileStates : public DaoTest {
protected:
    Workspace& ws = Workspace::defaultWorkspace();

    // Runs `sql` on the closed file `file` through SQLite alone.
    void rawExec(const QString& file, const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
};

// The quick check reads pages, cells and the free list; only the full check reads what an
// index holds against its table.
TEST_F(FileStates, QuickAndFullCheckSeeWhatTheyRead)
{
    db.close();
    const QString sound = path("sound.mdb");
    const QString badIndex = path("index.mdb");
    const QString badPages = path("pages.mdb");
    for (const QString& file : {sound, badIndex})
        rawExec(file, "CREATE TABLE t(a INTEGER, b TEXT); CREATE INDEX i ON t(a);"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500)"
                      "INSERT INTO t SELECT x, 'v' || x FROM c;");
    // The index's definition no longer says what it holds.
    rawExec(badIndex, "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'CREATE INDEX i ON t(b)' WHERE name = 'i';");
    QFile pages(badPages);
    ASSERT_TRUE(pages.open(QIODevice::WriteOnly));
    pages.write(QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(8000, '\x7f'));
    pages.close();

    const struct {
        QString file;
        bool quick;
        bool full;
    } cases[] = {{sound, true, true}, {badIndex, true, false}, {badPages, false, false}, {path("missing.mdb"), false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isSoundFile(c.file, SoundnessCheck::Quick), c.quick) << c.file.toStdString();
        EXPECT_EQ(isSoundFile(c.file, SoundnessCheck::Full), c.full) << c.file.toStdString();
    }
    Database open = ws.openDatabase(badIndex, OpenOptions{false, true, {}});
    EXPECT_TRUE(open.passesCheck(SoundnessCheck::Quick));
    EXPECT_FALSE(open.passesCheck(SoundnessCheck::Full));
    open.close();
}

// A club file with one damaged page of a table: its schema reads, so it opens, and the quick
// check, which start relies on, finds the page.
TEST_F(FileStates, QuickCheckFailsAClubFileThatOpensWithADamagedTablePage)
{
    db.close();
    const QString club = path("club.mdb");
    pv::test::writeShippedEmptyDatabase(club);
    pv::test::addParticipants(club, 400);
    ASSERT_TRUE(isSoundFile(club, SoundnessCheck::Quick));
    ASSERT_GT(pv::test::damageTablePage(club, QStringLiteral("Deltagere")), 0);

    EXPECT_FALSE(isSoundFile(club, SoundnessCheck::Quick));
    EXPECT_FALSE(isSoundFile(club, SoundnessCheck::Full));
    Database open = ws.openDatabase(club, OpenOptions{false, true, {}});
    EXPECT_EQ(recordsetRows(open, QStringLiteral("SELECT Count(*) FROM Slag")), "0") << "a table the damage spares reads";
    EXPECT_FALSE(open.passesCheck(SoundnessCheck::Quick));
    EXPECT_FALSE(open.passesCheck(SoundnessCheck::Full));
    open.close();
}

// The tables a damaged club file cannot give whole are named, and only those: none on the sound
// file, the entries where a page of theirs is damaged.
TEST_F(FileStates, TheTablesThatCannotBeReadAreNamed)
{
    db.close();
    const QString club = path("club.mdb");
    pv::test::writeShippedEmptyDatabase(club);
    pv::test::addParticipants(club, 400);
    EXPECT_EQ(unreadableTables(club), QStringList());
    ASSERT_GT(pv::test::damageTablePage(club, QStringLiteral("Deltagere")), 0);
    EXPECT_EQ(unreadableTables(club), QStringList{QStringLiteral("Deltagere")});
}

// Rows whose records are broken on a page that is itself sound: their keys read, their values do
// not, so the table is named as well.
TEST_F(FileStates, ATableWhoseRowsCannotBeReadIsNamed)
{
    db.close();
    const QString club = path("club.mdb");
    pv::test::writeShippedEmptyDatabase(club);
    pv::test::addParticipants(club, 400);
    ASSERT_GT(pv::test::damageTableRecords(club, QStringLiteral("Deltagere")), 0);
    ASSERT_FALSE(isSoundFile(club, SoundnessCheck::Quick)) << "start would open it writable";
    EXPECT_EQ(unreadableTables(club), QStringList{QStringLiteral("Deltagere")});
}

// A look at a damaged file that another program keeps from reading (its lock held past the wait)
// names nothing and is not kept: once the lock is gone, the next look names the damaged table, as
// the damage box names the lists that stay empty.
TEST_F(FileStates, ALookKeptFromReadingIsNotKept)
{
    db.close();
    const QString club = path("club.mdb");
    pv::test::writeShippedEmptyDatabase(club);
    pv::test::addParticipants(club, 400);
    ASSERT_GT(pv::test::damageTablePage(club, QStringLiteral("Deltagere")), 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(club).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(unreadableTables(club), QStringList()) << "nothing could be read";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(unreadableTables(club), QStringList{QStringLiteral("Deltagere")});
}

// The writability test says what a write would meet, whoever runs it (root writes past the bits).
TEST_F(FileStates, WritabilityIsWhatAWriteMeets)
{
    db.close();
    const QString file = path("data.mdb");
    for (const QFileDevice::Permissions bits :
         {QFileDevice::ReadOwner | QFileDevice::WriteOwner, QFileDevice::Permissions(QFileDevice::ReadOwner)}) {
        ASSERT_TRUE(QFile::setPermissions(file, bits));
        QFile write(file);
        const bool writes = write.open(QIODevice::ReadWrite);
        write.close();
        EXPECT_EQ(canWriteFile(file), writes) << "bits " << int(bits) << ", uid " << ::geteuid();
    }
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The state an open has, and the one question the windows ask of it.
TEST_F(FileStates, NothingCanBeStoredInAFileOpenedReadOnly)
{
    db.close();
    const QString file = path("data.mdb");
    const struct {
        OpenOptions options;
        bool withReason;
        FileState state;
        bool cannotBeStored;
    } cases[] = {
        {OpenOptions{false, false, {}}, false, FileState::Sound, false},
        {OpenOptions{false, false, {}}, true, FileState::Sound, false},
        {OpenOptions{false, true, {}}, false, FileState::ReadOnly, true},
        {OpenOptions{false, true, {}}, true, FileState::ReadOnly, true},
        {OpenOptions{false, true, {}, true}, true, FileState::Damaged, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        setReadOnlyReason(file, c.withReason ? QStringLiteral("Kan ikke skrives.") : QString());
        Database open = ws.openDatabase(file, c.options);
        EXPECT_EQ(open.fileState(), c.state);
        EXPECT_EQ(open.nothingCanBeStored(), c.cannotBeStored);
        Recordset rs = open.openRecordset("SELECT 1 AS x", RecordsetType::Snapshot);
        EXPECT_EQ(rs.database().nothingCanBeStored(), c.cannotBeStored);
        rs.close();
        open.close();
    }
    setReadOnlyReason(file, {});
}

} // namespace
} // namespace pv::dao::testing
