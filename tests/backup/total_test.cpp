/*
 * Runs the whole-club backup and restore against a real data.mdb in a temporary program folder,
 * with the clock, the message boxes and the long-work window scripted. The fixture hands the code
 * a maintenance context whose callbacks close, reopen and set the password of the fixture's own
 * database, so a test can make a reopen fail. Answers must be queued before the run that asks for
 * them, and save() and restore() queue the usual ones last. Rows in Kapflyvninger serve as the
 * measure: the fixture starts with one, and a race added after a backup tells the restored file
 * (1) from the kept one (2). Two parameterised suites then vary the passwords and the step that
 * fails.
 */
#include "backup/total.h"

#include "core/settings.h"
#include "platform/files/disk_full.h"
#include "platform/dao/database.h"
#include "platform/shell/busy.h"
#include "schema/club_file_swap.h"
#include "schema/repair.h"
#include "tests/support/club_database.h"
#include "tests/support/disk_faults.h"
#include "tests/support/fake_drive.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/system_fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::backup {
namespace {

// The first line of a failure message; the reason, when there is one, follows after an empty line.
const QString kSaveFailed = QStringLiteral("Fejl ved lagring af backup.");
const QString kReadFailed = QStringLiteral("Fejl ved læsning af backup.");

// A failure's message that says why on a second line.
::testing::AssertionResult saysWhy(const QString& text, const QString& failed)
{
    // The two line breaks are 4 characters, so a text of exactly failed.size() + 4 has an empty
    // reason and does not pass; at least one more character is needed.
    if (text.startsWith(failed + QStringLiteral("\r\n\r\n")) && text.size() > failed.size() + 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no reason in \"" << text.toStdString() << "\"";
}
const QString kRestored = QStringLiteral("Backup er nu indlæst.");

// A file that cannot be opened gives an empty array, the same as an empty file, so compare only
// files known to exist.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session of its own on 7 March: data.mdb in a program folder, closed and reopened through the
// context.
class Total : public ::testing::Test {
protected:
    Total()
    {
        data = program.filePath(QStringLiteral("data.mdb"));
        EXPECT_TRUE(QFile::copy(test::emptyClubDatabaseFile(), data));
        // QFile::copy carries the source's permissions over, and a read-only template would give a
        // data.mdb the tests cannot write to.
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        open();
        addRace(7);
        c.programFolder = program.path();
        // These callbacks act on the fixture's db, so the handle the tests use is the one the
        // backup closes and opens again.
        c.closeDatabase = [this] { db.close(); };
        c.reopenDatabase = [this] {
            // Counts down one per reopen: with 2, the next two calls throw and the third opens the
            // file.
            if (failReopens > 0) {
                --failReopens;
                throw RuntimeError(3024, QStringLiteral("kan ikke åbnes"));
            }
            open();
        };
        // Both copies must change together: open() connects with `password`, while the code under
        // test reads c.dbPassword.
        c.setDbPassword = [this](const QString& p) { password = c.dbPassword = p; };
    }
    // The body runs before any member is destroyed, so the file is closed while its folder still
    // exists.
    ~Total() override { db.close(); }
    void open() { db = dao::Workspace::defaultWorkspace().openDatabase(data, false, false, schema::passwordConnect(password)); }
    // Only the week varies, since the tests count the rows and do not read them. dbFailOnError
    // turns a refused insert into an error instead of a silently missing row.
    void addRace(int week)
    {
        db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (%1, '9101', 'Qvn')").arg(week), dao::dbFailOnError);
    }
    // Gives data.mdb the password `p` (none when empty), as the session's.
    void protect(const QString& p)
    {
        // The password can only be changed through an exclusive connection, so the session's own
        // must be closed first. The old password is still needed to open the file and to name it
        // in newPassword; the fields take the new one just before open() uses it.
        db.close();
        dao::Database alone = dao::Workspace::defaultWorkspace().openDatabase(data, dao::OpenOptions{true, false, schema::passwordConnect(password)});
        alone.newPassword(password, p);
        alone.close();
        password = c.dbPassword = p;
        open();
    }
    // Counts by walking a snapshot of the database that is open now, so it also shows that the
    // session's handle works after a run.
    long races()
    {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Kapflyvninger"), dao::RecordsetType::Snapshot);
        long n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }
    // The name follows from the fixed clock: 03 for March, 07 for the day, and 001 for the first
    // piece.
    QString piece() const { return QDir(out.path()).filePath(QStringLiteral("BKUP0307.001")); }
    // Queues the OK for one closing message. A test that expects more boxes queues their answers
    // before calling this, because answers are taken in order. The default folder ends in a
    // backslash here and has none in restore(), so both spellings are exercised.
    void save(Medium& medium = diskMedium(), const QString& folderText = {})
    {
        ui.setNextAnswer(Answer::Ok);
        totalBackup(c, medium, work, folderText.isEmpty() ? out.path() + QStringLiteral("\\") : folderText);
    }
    // Yes answers the confirmation and OK the closing message, whether that tells of success or
    // failure.
    bool restore(Medium& medium = diskMedium(), const QString& folderText = {})
    {
        ui.setNextAnswer(Answer::Yes);
        ui.setNextAnswer(Answer::Ok);
        return totalRestore(c, medium, work, folderText.isEmpty() ? out.path() : folderText);
    }

    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0))};
    test::ProgramFolder program;
    QTemporaryDir out;
    QString data;
    QString password;
    // How many of the coming reopens throw; 0 lets them through.
    int failReopens = 0;
    dao::Database db;
    schema::MaintenanceContext c;
    test::ScriptedInteraction ui;
    test::ScriptedLongWork work;
};

// The backup repairs the club file first: a damaged one is kept whole beside the repaired one and
// the person is told what could not be read, as the repair command does; nothing is lost unsaid.
TEST_F(Total, ADamagedClubFileIsKeptAsideAndTheLostRowsAreTold)
{
    // The file is closed while its page is spoiled, and its bytes are taken before open() so that
    // they can be compared with the copy kept aside.
    db.close();
    test::addParticipants(data, 400);
    test::damageTablePage(data, QStringLiteral("Deltagere"));
    const QByteArray damaged = bytesOf(data);
    open();
    // Together with the one save() queues this makes two OKs: one for the completion message, one
    // for the report of the damage that follows it.
    ui.setNextAnswer(Answer::Ok);
    save();
    ASSERT_EQ(ui.texts().size(), 2) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(ui.texts()[0], QStringLiteral("Backup-kopiering færdig."));
    EXPECT_TRUE(ui.texts()[1].startsWith(QString::fromUtf8("Databasen '%1' var beskadiget").arg(QDir::toNativeSeparators(data))))
        << ui.texts()[1].toStdString();
    EXPECT_TRUE(ui.texts()[1].contains(QStringLiteral("Deltagere"))) << ui.texts()[1].toStdString();
    EXPECT_EQ(bytesOf(program.filePath(schema::kDamagedDataFile)), damaged) << "the damaged file, whole";
    EXPECT_TRUE(db.isOpen());
    // Only a page of Deltagere was spoiled, so the race from the fixture must come through the
    // repair.
    EXPECT_EQ(races(), 1);
}

TEST_F(Total, BackupIsOnePieceOfTheCompactedFileDatedByTheClockAndRestoresIt)
{
    save();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Backup-kopiering færdig.")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("BKUP0307.001")});
    EXPECT_GT(work.yields(), 0); // the windows paint while the pieces are copied
    // Closed so that the bytes on disk are final. The piece equals data.mdb as it is after the
    // run, which shows that the compacted file became the club file as well as the backup.
    db.close();
    EXPECT_EQ(bytesOf(piece()), bytesOf(data));
    open();

    // Added after the backup, so a count of 1 below means that the old content is back, where 2
    // would mean that nothing was restored.
    addRace(8);
    ui.clear();
    EXPECT_TRUE(restore());
    // The confirmation is the first box, and its second button, No, is the default: pressing Enter
    // does not replace the club file.
    EXPECT_EQ(ui.calls().first().defaultButton, 2);
    EXPECT_EQ(ui.last().text, kRestored);
    EXPECT_EQ(races(), 1);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    // The busy state must be balanced when the run ends, or the program would keep showing itself
    // as working.
    EXPECT_EQ(shell::busyCount(), 0);
}

TEST_F(Total, ATruncatedOrForeignBackupIsRefusedAndLosesNothing)
{
    save();
    addRace(8);
    const QByteArray whole = bytesOf(piece());
    const QByteArray club = test::fileHash(data);
    // One bad piece starts like the real one but ends half-way; the other is 16384 bytes with no
    // database structure at all.
    for (const QByteArray& bad : {whole.left(whole.size() / 2), QByteArray(16384, 'x')}) {
        QFile f(piece());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        ui.clear();
        EXPECT_FALSE(restore());
        // The piece chosen is named, not the program's working file, and what to do.
        const QString told = ui.last().text;
        EXPECT_TRUE(saysWhy(told, kReadFailed));
        EXPECT_TRUE(told.contains(QDir::toNativeSeparators(piece()))) << told.toStdString();
        // The assembled copy is what gets checked, but its working name would mean nothing to the
        // person who chose the piece.
        EXPECT_FALSE(told.contains(schema::kRepairCopyFile)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("\r\n\r\nBackuppen er beskadiget eller ikke hel. Indlæs en anden backup.")))
            << told.toStdString();
        EXPECT_TRUE(db.isOpen());
        // The fixture's race and week 8 are both there: the refusal came before data.mdb was
        // replaced, as the equal hash confirms.
        EXPECT_EQ(races(), 2);
        EXPECT_EQ(test::fileHash(data), club);
        EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    }
}

TEST_F(Total, RefusedWithAWindowOpenAndAFailedReopenEndsTheProgram)
{
    // An open child window refuses both runs at the start: one message each, and nothing in the
    // backup folder.
    c.childWindowOpen = true;
    ui.setNextAnswer(Answer::Ok);
    totalBackup(c, diskMedium(), work, out.path());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(totalRestore(c, diskMedium(), work, out.path()));
    EXPECT_EQ(ui.texts(), (QStringList{kTotalRefused, kTotalRefused}));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());

    c.childWindowOpen = false;
    ui.clear();
    // The first failure hits the reopen after the compacted file has taken its place, the second
    // the reopen after the former file is put back. With no file left to open the program has to
    // end.
    failReopens = 2;
    // Turns the end of the program into an exception the test can catch.
    test::ProgramEndTrap trap;
    // Two OKs here and one in save() cover the three boxes: backup done, reopen failed, database
    // cannot be opened. The check below skips the first with mid(1).
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_THROW(save(), test::ProgramEnded); // done, the reopen failed, then the put-back file too
    EXPECT_EQ(ui.texts().mid(1), (QStringList{kSaveFailed + QString::fromUtf8("\r\n\r\nkan ikke åbnes"),
                                              QStringLiteral("Fejl ved åbning af databasen.")}));
    failReopens = 0;
    // Both failures are used up, so this opens for real and shows that the file itself was intact
    // all along.
    open();
    EXPECT_EQ(races(), 1);
}

TEST_F(Total, StoppedCopiesLeaveTheClubFileOpenAndNoBackupThatLooksWhole)
{
    work.cancelAtYield(1);
    ui.setNextAnswer(Answer::Ok); // the stop
    totalBackup(c, diskMedium(), work, out.path() + QStringLiteral("\\"));
    EXPECT_EQ(ui.texts(), QStringList{kBackupStopped}); // no completion message: the stop is told
    EXPECT_EQ(work.statuses().value(0), QStringLiteral("Reparerer og komprimerer databasen ..."));
    EXPECT_EQ(work.statuses().last(), QString()) << "the stop's line replaces the status";
    // A piece cut short by the stop would look like a usable backup in the folder, so it must be
    // gone.
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(races(), 1);
    EXPECT_EQ(shell::busyCount(), 0);

    // A fresh object leaves the scripted stop behind, so this backup runs to its end and gives the
    // restore something to read.
    work = test::ScriptedLongWork();
    save();
    addRace(8);
    ui.clear();
    // Replaced again because the backup has yielded too; the stop is meant for the first yield of
    // the restore.
    work = test::ScriptedLongWork();
    work.cancelAtYield(1);
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok); // the stop
    EXPECT_FALSE(totalRestore(c, diskMedium(), work, out.path()));
    EXPECT_EQ(ui.texts().size(), 2); // the confirmation, then the stop
    EXPECT_EQ(ui.last().text, kRestoreStopped);
    EXPECT_TRUE(db.isOpen());
    // Week 8 was added after the backup, so 2 means that the stopped restore never touched the
    // club file.
    EXPECT_EQ(races(), 2);
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    EXPECT_EQ(shell::busyCount(), 0);
}

TEST_F(Total, AnEmptyFolderAsksForDiskette1AndNoRestoresNothing)
{
    // A leftover working copy must not be taken for an assembled backup, and it has to be gone
    // even when nothing is restored.
    program.write(QStringLiteral("tempdata.mdb"), "left by an earlier run");
    // Yes confirms the restore, No declines to try another diskette.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::No);
    EXPECT_FALSE(totalRestore(c, diskMedium(), work, out.path()));
    EXPECT_EQ(ui.last().text, QStringLiteral("Ingen backupfil fundet på diskette 1. Vil du prøve med en anden diskette."));
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(races(), 1);
}

TEST_F(Total, DriveBIsNotReadyUntilItHasAFolder)
{
    test::FakeDrive drive(1 << 26);
    drive.mountedAt = program.filePath(QStringLiteral("B"));
    // An old file on the diskette shows whether a run that fails erases anything.
    drive.diskette(0)[QStringLiteral("GAMMEL.TXT")] = {"x", {}};
    save(drive, QStringLiteral("b:\\"));
    EXPECT_EQ(ui.texts(), QStringList{kSaveFailed + QStringLiteral("\r\n\r\nDisken er ikke klar.")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(drive.diskette(0).keys(), QStringList{"GAMMEL.TXT"});
    ui.clear();
    EXPECT_FALSE(restore(drive, QStringLiteral("b:\\")));
    EXPECT_TRUE(saysWhy(ui.last().text, kReadFailed));

    // Drive b: becomes ready once the setting names a folder for it; the medium is the same as
    // before.
    program.write(QStringLiteral("CONFIG.INI"), "[Diskette]\r\nFolderB=" + drive.mountedAt.toUtf8() + "\r\n");
    ui.clear();
    // Taken by the question about erasing the diskette, which comes before the completion message
    // that save() answers.
    ui.setNextAnswer(Answer::Yes);
    save(drive, QStringLiteral("b:\\"));
    EXPECT_EQ(ui.texts(), (QStringList{QString::fromUtf8("Drev b: er ikke tomt. Ønskes alle filer på drev b: slettet?\r\n\r\n"
                                                         "Som diskette bruges mappen %1.\r\nJa sletter 1 fil i den.")
                                           .arg(drive.mountedAt),
                                       QStringLiteral("Backup-kopiering færdig.")}));
    // The old file was erased after the Yes, and only the single piece remains.
    EXPECT_EQ(drive.diskette(0).keys(), QStringList{"BKUP0307.001"});
    addRace(8);
    ui.clear();
    EXPECT_TRUE(restore(drive, QStringLiteral("b:\\")));
    EXPECT_EQ(races(), 1);
}

// A copy that fails asks whether to try again with the reason on a line of its own: a folder that
// is not there (another diskette cannot help, and each "Ja" meets it again), a disk that is full
// (another can). The paths have the system's one separator.
TEST_F(Total, TheRetryQuestionSaysWhyTheCopyFailed)
{
    const QString retry = QStringLiteral("Fejl ved kopiering til backup. Vil du prøve igen eventuelt med en ny diskette.\r\n\r\n");
    const QString missing = out.path() + QStringLiteral("/mangler");
    // Yes tries again and meets the same missing folder, No gives up, which is why the same text
    // is expected twice.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::No);
    totalBackup(c, diskMedium(), work, missing + QStringLiteral("\\"));
    EXPECT_EQ(ui.texts(), QStringList(2, retry + QStringLiteral("Mappen %1 findes ikke.").arg(missing)));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().defaultButton, 1);
    EXPECT_TRUE(db.isOpen());

    test::MountedFolder disk = test::MountedFolder::smallDisk(64 * 1024);
    // A small disk cannot be mounted on every machine. The missing-folder half has already been
    // checked when the rest is skipped.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    QFile filler(disk.filePath(QStringLiteral("fyld")));
    // Unbuffered, so that a full disk shows at once as a short write and ends the loop; a buffer
    // would accept the bytes and fail later.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(1024, 'x')) == 1024) {
    }
    filler.close();
    ui.clear();
    ui.setNextAnswer(Answer::No);
    totalBackup(c, diskMedium(), work, disk.path() + QStringLiteral("\\"));
    EXPECT_EQ(ui.texts(), QStringList{retry + files::diskFullText(disk.filePath(QStringLiteral("BKUP0307.001")))});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(races(), 1);
}

// The restored file opens without a password, else with the configured one, and DbPassword
// becomes the one that opened it; a file with any other password is refused.
struct Passwords {
    const char* name;
    QString saved;    // the password of the file the backup was made of
    QString session;  // the session's password when restoring
    QString setting;  // [Database] Kodeord; empty for its default
    // An empty string and no value differ: the first means that the file opened without a
    // password, the second that the restore was refused.
    std::optional<QString> opened; // DbPassword after the restore; nothing when refused
};

class TotalPasswords : public Total, public ::testing::WithParamInterface<Passwords> {};

TEST_P(TotalPasswords, RestoreOpensWithTheEmptyOrTheConfiguredPassword)
{
    const Passwords& p = GetParam();
    // Without this file the setting keeps its default, which is what the rows with an empty
    // `setting` test.
    if (!p.setting.isEmpty())
        program.write(QStringLiteral("CONFIG.INI"), "[Database]\r\nKodeord=" + p.setting.toLatin1() + "\r\n");
    // The order matters: the piece carries the password set here, and the club file gets the
    // session's only after the backup, so the two can differ when the restore runs.
    protect(p.saved);
    save();
    addRace(8);
    protect(p.session);
    ui.clear();
    EXPECT_EQ(restore(), p.opened.has_value());
    EXPECT_TRUE(db.isOpen());
    if (p.opened) {
        EXPECT_EQ(ui.last().text, kRestored);
        EXPECT_EQ(password, *p.opened);
        EXPECT_EQ(races(), 1);
    } else {
        EXPECT_TRUE(saysWhy(ui.last().text, kReadFailed));
        // A refused restore must leave the session's password alone, or the unchanged data.mdb
        // could no longer be opened with it.
        EXPECT_EQ(password, p.session);
        EXPECT_EQ(races(), 2);
    }
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
}

// The first row needs QString(), since {} would mean a refusal. The second leaves the setting
// empty and still expects the backup's password to open it, so that password is the setting's
// default. The last matches neither the empty password nor the default.
INSTANTIATE_TEST_SUITE_P(
    Restore, TotalPasswords,
    ::testing::Values(Passwords{"NoneIntoAProtectedSession", {}, "qorvandel", {}, QString()},
                      Passwords{"DefaultIntoAnOpenSession", "qorvandel", {}, {}, QStringLiteral("qorvandel")},
                      Passwords{"ConfiguredPassword", "hemmelig", {}, "hemmelig", QStringLiteral("hemmelig")},
                      Passwords{"ForeignPassword", "andet", {}, {}, std::nullopt}),
    [](const ::testing::TestParamInfo<Passwords>& i) { return std::string(i.param.name); });

// A step that fails half-way through either run leaves data.mdb open with the rows it had.
struct Failure {
    const char* name;
    bool restore;
    QString stage;                              // the checkpoint where `act` runs
    std::function<void(const QString& programFolder)> act; // makes the step fail
    // With 1 the reopen after the swap fails and the one after putting the former file back
    // succeeds, so the club file ends up open.
    int failReopens = 0;
    bool failReads = false;
    bool cutPiece = false; // the piece loses its second half
};

class TotalFailure : public Total, public ::testing::WithParamInterface<Failure> {};

TEST_P(TotalFailure, LeavesTheClubFileOpenWithTheSameRows)
{
    const Failure& f = GetParam();
    test::FakeDrive drive(1 << 26);
    const QString folder = QStringLiteral("C:\\BK\\");
    // A restore needs a good backup first. It is made before any failure is armed and before the
    // second race, so 2 rows at the end mean the club file and 1 would mean the backup.
    if (f.restore) {
        save(drive, folder);
        ui.clear();
    }
    addRace(8);
    // Compares stage names, so a row with an empty stage and no `act` relies on no checkpoint
    // having an empty name; calling an empty std::function throws.
    c.checkpoint = [&](const QString& stage) {
        if (stage == f.stage)
            f.act(program.path());
    };
    failReopens = f.failReopens;
    drive.failReads = f.failReads;
    if (f.cutPiece) {
        QByteArray& bytes = drive.diskette(0)[QStringLiteral("BKUP0307.001")].bytes;
        bytes.truncate(bytes.size() / 2);
    }
    // The step's failure says why, also a file that does not open for the session: the frame's
    // message names the reopen's reason.
    const QString notReopened = QString::fromUtf8("\r\n\r\nkan ikke åbnes");
    if (f.restore) {
        EXPECT_FALSE(restore(drive, folder));
        EXPECT_TRUE(f.failReopens ? ui.last().text == kReadFailed + notReopened : saysWhy(ui.last().text, kReadFailed)) << ui.last().text.toStdString();
    } else {
        // The pieces are complete before the reopen fails, so the completion message comes first
        // and takes an OK of its own.
        if (f.failReopens)
            ui.setNextAnswer(Answer::Ok); // the pieces were written
        save(drive, folder);
        EXPECT_TRUE(f.failReopens ? ui.last().text == kSaveFailed + notReopened : saysWhy(ui.last().text, kSaveFailed)) << ui.last().text.toStdString();
    }
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(races(), 2);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    EXPECT_EQ(shell::busyCount(), 0);
}

// Stands in for a disk that fills up while the club file is compacted.
void diskFull(const QString&) { throw RuntimeError(kMediumFull, QStringLiteral("Disken er fuld.")); }
void spoilCopy(const QString& folder)
{
    // Overwrites the compacted copy with bytes that are no database, so that the check made before
    // the swap has to catch it.
    QFile copy(QDir(folder).filePath(QStringLiteral("tempdata.mdb")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write(QByteArray(16384, 'x'));
}
// The rename finds nothing to move.
void loseCopy(const QString& folder) { QFile::remove(QDir(folder).filePath(QStringLiteral("tempdata.mdb"))); }

// The trailing values are failReopens, failReads and cutPiece in that order: "0, true" makes the
// drive fail to read, "0, false, true" cuts the piece in half. The names become parts of test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    HalfWay, TotalFailure,
    ::testing::Values(Failure{"BackupCompaction", false, "compacted", diskFull},
                      Failure{"BackupCheck", false, "compacted", spoilCopy},
                      Failure{"BackupRename", false, "renaming", loseCopy},
                      Failure{"BackupReopen", false, {}, {}, 1},
                      Failure{"RestoreAssembly", true, {}, {}, 0, true},
                      Failure{"RestoreCheck", true, {}, {}, 0, false, true},
                      Failure{"RestoreRename", true, "renaming", loseCopy},
                      Failure{"RestoreReopen", true, {}, {}, 1}),
    [](const ::testing::TestParamInfo<Failure>& i) { return std::string(i.param.name); });

} // namespace
} // namespace pv::backup
