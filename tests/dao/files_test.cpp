/*
 * Exercises a database file as a whole: who may open it and how, what creating, compacting and
 * repairing do, and what a failed write tells and leaves behind. The fixture holds data.mdb open
 * through db, so a test that needs the file exclusively closes db first and then reopens through
 * ws. Refusals are compared by engine number through errorOf, which gives 0 when nothing was
 * thrown. Where the layer itself is under test, a raw SQLite connection reads or changes the file
 * past it.
 */
#include "tests/dao/dao_fixture.h"

#include "platform/dao/collation.h"
#include "platform/files/disk_full.h"
#include "tests/support/disk_faults.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace pv::dao::testing {
namespace {

class Files : public DaoTest {
protected:
    Workspace& ws = Workspace::defaultWorkspace();

    // Leaves data.mdb protected and closed, so callers reopen it through ws. db is closed first
    // because an exclusive open is refused with 3045 while another handle has the file, and the
    // open must be exclusive because newPassword on a shared one gives 3621. The empty first
    // argument is the old password of a file that has none.
    void protect(const QString& password)
    {
        db.close();
        Database ex = ws.openDatabase(path("data.mdb"), OpenOptions{true, false, {}});
        ex.newPassword("", password);
        ex.close();
    }
};

TEST_F(Files, PasswordDecidesWhetherTheFileOpens)
{
    makeSlag();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'A')");
    protect("qorvandel");
    // The start-up order: without a password first, then with the built-in one.
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("data.mdb")); }), 3031);
    // The password is compared with regard to case, unlike the file name on the next line.
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("data.mdb"), false, false, ";PWD=QORVANDEL"); }), 3031);
    Database ok = ws.openDatabase(path("DATA.MDB"), false, false, ";PWD=qorvandel"); // any case of the name
    EXPECT_EQ(ok.openRecordset("Slag").recordCount(), 1);
    // The old password is right here, so 3621 comes from the shared open alone.
    EXPECT_EQ(errorOf([&] { ok.newPassword("qorvandel", ""); }), 3621); // shared open
    ok.close();

    Database ex = ws.openDatabase(path("data.mdb"), true, false, ";PWD=qorvandel");
    // A wrong old password changes nothing: the next call still succeeds with the old one, and its
    // empty new password removes the protection.
    EXPECT_EQ(errorOf([&] { ex.newPassword("forkert", ""); }), 3031);
    ex.newPassword("qorvandel", "");
    ex.close();
    ws.openDatabase(path("data.mdb")).close(); // no password any more
    // A password given to an unprotected file is not checked.
    ws.openDatabase(path("data.mdb"), false, false, ";PWD=noget").close();
}

// The stored password, read past the layer as another program would.
QString storedPassword(const QString& file)
{
    // Gives an empty string when the file, the table or the row is missing. Opening without
    // SQLITE_OPEN_CREATE keeps a mistyped path from making a new file.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "SELECT Value FROM MSysProperties WHERE Name='Password'", -1, &st, nullptr);
    QString value;
    if (sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // The text was copied into value before this, since SQLite's pointer dies with the statement.
    // Finalizing must come before closing: sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return value;
}

// Replaces the value of a Password row that is already there; it adds none, so protect must have
// run first. The value is placed between quotes in the SQL text and must not contain a single
// quote itself.
void storePassword(const QString& file, const char* value)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray sql = QByteArray("UPDATE MSysProperties SET Value = '") + value + "' WHERE Name = 'Password'";
    sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

// A password is kept as the program keeps every password; one stored the earlier way (salted,
// iterated SHA-256 in hex) still opens the file and is rewritten the new way when next set.
TEST_F(Files, PasswordIsKeptAsAHashAndTheEarlierFormStillOpens)
{
    protect("qorvandel");
    const QString fresh = storedPassword(path("data.mdb"));
    EXPECT_TRUE(fresh.startsWith(QStringLiteral("pbkdf2$"))) << fresh.toStdString();
    EXPECT_FALSE(fresh.contains(QStringLiteral("qorvandel")));

    // The two literals join into one value in the earlier form, which takes the place of the fresh
    // hash, so the opens below are checked against it.
    storePassword(path("data.mdb"), "00112233445566778899aabbccddeeff$"
                                    "5c79f72d848b9124ea1b9393a0d5236e838c2d79e88c4864ae895d68f76c35b0");
    // The right password, one with another case, one a letter short and none at all: only the
    // first opens, the others give 3031.
    for (const auto& [connect, opens] : {std::pair{";PWD=qorvandel", true}, {";PWD=Qorvandel", false},
                                         {";PWD=qorvande", false}, {"", false}}) {
        SCOPED_TRACE(connect);
        // The init capture gives the lambda a real variable, as C++17 does not let it capture a
        // structured binding. Closing at once matters too, since the exclusive open after the loop
        // needs the file free.
        const int error = errorOf([&, connect = connect] { ws.openDatabase(path("data.mdb"), false, false, connect).close(); });
        EXPECT_EQ(error, opens ? 0 : 3031);
    }

    Database ex = ws.openDatabase(path("data.mdb"), true, false, ";PWD=qorvandel");
    EXPECT_EQ(errorOf([&] { ex.newPassword("forkert", "ny"); }), 3031);
    ex.newPassword("qorvandel", "ny");
    ex.close();
    EXPECT_TRUE(storedPassword(path("data.mdb")).startsWith(QStringLiteral("pbkdf2$")));
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("data.mdb"), false, false, ";PWD=qorvandel"); }), 3031);
    ws.openDatabase(path("data.mdb"), false, false, ";PWD=ny").close();
}

TEST_F(Files, ExclusiveOpenKeepsOthersOut)
{
    // The fixture's db still has the file open, so the exclusive request is the one refused; after
    // db.close() the roles are turned round.
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("data.mdb"), OpenOptions{true, false, {}}); }), 3045);
    db.close();
    Database ex = ws.openDatabase(path("data.mdb"), OpenOptions{true, false, {}});
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("data.mdb")); }), 3045);
    ex.close();
    Database shared1 = ws.openDatabase(path("data.mdb"));
    Database shared2 = ws.openDatabase(path("data.mdb"));
    EXPECT_TRUE(shared2.isOpen());
}

TEST_F(Files, OpenCreateAndReadOnlyFailuresHaveEngineNumbers)
{
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("mangler.mdb")); }), 3024);
    // Differs from the existing data.mdb only in case, yet counts as the same file and is not
    // overwritten.
    EXPECT_EQ(errorOf([&] { ws.createDatabase(path("Data.MDB")); }), 3204);
    QFile junk(path("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("junk.mdb")); }), 3343);
    // SQLite by itself takes a file of zero bytes as a new, empty database; the layer must refuse
    // it like any other file that is not one.
    QFile empty(path("tom.mdb"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("TOM.MDB")); }), 3343);

    // The table is made before the read-only open, so that 3027 comes from the mode and not from a
    // missing table.
    makeSlag();
    db.close();
    Database ro = ws.openDatabase(path("data.mdb"), OpenOptions{false, true, {}});
    EXPECT_EQ(errorOf([&] { ro.execute("DELETE FROM Slag", dbFailOnError); }), 3027);
    EXPECT_FALSE(ro.openRecordset("Slag").updatable());
}

// A file that cannot be made or written says why in Danish: its folder gone, its disk
// write-protected, also when the disk became so while the file was open.
TEST_F(Files, AFileThatCannotBeMadeOrWrittenSaysWhy)
{
    // Like errorOf, but for the message. A call that does not throw gives "no error", which then
    // fails the comparison.
    const auto textOf = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const RuntimeError& e) {
            return e.text();
        }
        return QStringLiteral("no error");
    };
    const QString gone = path("mangler/BACKUP7.MDB");
    EXPECT_EQ(textOf([&] { ws.createDatabase(gone); }), QStringLiteral("Filen '%1' kunne ikke oprettes: mappen findes ikke.").arg(gone));
    EXPECT_EQ(textOf([&] { ws.openDatabase(path("mangler.mdb")); }), QStringLiteral("Filen '%1' blev ikke fundet.").arg(path("mangler.mdb")));

    // The file is created and given a table before its folder is protected, so the later INSERT
    // meets a disk that became read-only under an open connection.
    QDir(dir.path()).mkdir("bk");
    Database open = ws.createDatabase(path("bk/BACKUP8.MDB"));
    TableDef t = open.createTableDef("T");
    t.appendField(t.createField("Tekst", FieldType::Text, 50));
    open.appendTableDef(t);
    test::MountedFolder protectedFolder = test::MountedFolder::writeProtect(path("bk"));
    // Where the folder cannot be mounted this way the rest is skipped with the reason; the two
    // checks above have already run.
    if (!protectedFolder.mounted())
        GTEST_SKIP() << protectedFolder.why().toStdString();
    const QString made = path("bk/BACKUP7.MDB");
    EXPECT_EQ(textOf([&] { ws.createDatabase(made); }),
              QStringLiteral("Filen '%1' kunne ikke oprettes: disken eller mappen er skrivebeskyttet.").arg(made));
    const QString written = QFileInfo(path("bk/BACKUP8.MDB")).absoluteFilePath();
    EXPECT_EQ(textOf([&] { open.execute("INSERT INTO T (Tekst) VALUES ('x')", dbFailOnError); }),
              QStringLiteral("Filen '%1' kunne ikke skrives: disken eller mappen er skrivebeskyttet.").arg(written));
    open.close();
}

TEST_F(Files, CompactCopiesDataAndPasswordAndRepairChecksTheFile)
{
    makeSlag();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'A')");
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (2, 'B')");
    db.execute("DELETE FROM Slag WHERE Kodenr = 2");
    protect("qorvandel");
    // The target is occupied first: even with the right password compacting refuses to overwrite
    // it (3204). Once it is removed, leaving out the password gives 3031.
    QFile::copy(path("data.mdb"), path("tempdata.mdb"));
    EXPECT_EQ(errorOf([&] { ws.compactDatabase(path("data.mdb"), path("tempdata.mdb"), ";PWD=qorvandel"); }), 3204);
    QFile::remove(path("tempdata.mdb"));
    EXPECT_EQ(errorOf([&] { ws.compactDatabase(path("data.mdb"), path("tempdata.mdb")); }), 3031);
    ws.repairDatabase(path("data.mdb"));
    ws.compactDatabase(path("data.mdb"), path("tempdata.mdb"), ";PWD=qorvandel");
    // The copy asks for the same password, holds only the undeleted row and keeps its unique
    // index.
    EXPECT_EQ(errorOf([&] { ws.openDatabase(path("tempdata.mdb")); }), 3031);
    Database copy = ws.openDatabase(path("tempdata.mdb"), false, false, ";PWD=qorvandel");
    Recordset rs = copy.openRecordset("Slag", RecordsetType::Table);
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_TRUE(copy.tableDef("Slag").index("Navn").unique());

    QFile broken(path("broken.mdb"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // A correct 16-byte SQLite header (15 characters and a zero byte) followed by junk: the file
    // looks right at its start, so repair has to read further to refuse it.
    broken.write(QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(8000, '\x7f'));
    broken.close();
    EXPECT_EQ(errorOf([&] { ws.repairDatabase(path("broken.mdb")); }), 3343);
}

TEST_F(Files, WorkspaceTransactionsCoverItsDatabases)
{
    makeSlag();
    // The transaction is begun on the workspace, not on db, yet it decides whether db's insert
    // stays: no rows after the rollback, one after the commit.
    Workspace::defaultWorkspace().beginTrans();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'A')");
    Workspace::defaultWorkspace().rollback();
    EXPECT_EQ(db.openRecordset("Slag").recordCount(), 0);
    Workspace::defaultWorkspace().beginTrans();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'A')");
    Workspace::defaultWorkspace().commitTrans();
    EXPECT_EQ(db.openRecordset("Slag").recordCount(), 1);
}

// A write that finds the disk full (here the file's page limit, which SQLite reports as a full
// disk) is refused in Danish naming the file, and what was written before stays whole.
TEST_F(Files, FullDiskIsToldInDanishAndTheFileStaysWhole)
{
    TableDef fyld = db.createTableDef("Fyld");
    fyld.appendField(fyld.createField("Tekst", FieldType::Memo));
    db.appendTableDef(fyld);
    db.execute("INSERT INTO Fyld (Tekst) VALUES ('kort')", dbFailOnError);
    // SQLite does not set this limit below the pages already in use, so 1 means the present size.
    // It must follow the short insert, which may still need room.
    sqlite3_exec(db.handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr); // no page more
    try {
        db.execute("INSERT INTO Fyld (Tekst) VALUES (?)", dbFailOnError, {Variant(QString(20000, 'x'))});
        ADD_FAILURE() << "the file grew";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 3026);
        EXPECT_TRUE(files::isDiskFull(e.number()));
        EXPECT_EQ(e.text(), files::diskFullText(QFileInfo(path("data.mdb")).absoluteFilePath()));
    }
    db.close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path("data.mdb")).constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // A raw connection does not know the layer's collation, and the integrity check needs it to
    // compare the order of indexes that use it.
    registerJetCollation(raw);
    sqlite3_stmt* st = nullptr;
    // Any trace of the refused row would show in the joined text, which must be exactly "kort".
    sqlite3_prepare_v2(raw, "SELECT (SELECT group_concat(Tekst) FROM Fyld), (SELECT integrity_check FROM pragma_integrity_check)",
                       -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "kort");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// Looking at a file in WAL mode read-only leaves nothing beside it.
TEST_F(Files, ReadOnlyOpenOfAWalFileLeavesNothingBesideIt)
{
    db.close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("wal.mdb")).constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA journal_mode=WAL; CREATE TABLE Kunder (Navn TEXT); INSERT INTO Kunder VALUES ('Hansen')",
                 nullptr, nullptr, nullptr);
    // Closing the last connection writes the log back and removes the -wal and -shm files, while
    // the file stays in WAL mode. The pattern wal.mdb* would list them, so the same check before
    // and after shows what the read-only open leaves.
    sqlite3_close(raw);
    ASSERT_EQ(QDir(dir.path()).entryList({"wal.mdb*"}, QDir::Files), QStringList{"wal.mdb"});
    Database ro = ws.openDatabase(path("wal.mdb"), OpenOptions{false, true, {}});
    EXPECT_EQ(ro.openRecordset("SELECT Navn FROM Kunder", RecordsetType::Snapshot).value(0).rawText(), "Hansen");
    ro.close();
    EXPECT_EQ(QDir(dir.path()).entryList({"wal.mdb*"}, QDir::Files), QStringList{"wal.mdb"});
}

} // namespace
} // namespace pv::dao::testing
