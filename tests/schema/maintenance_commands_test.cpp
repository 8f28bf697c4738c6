/*
 * Runs the repair and rebuild commands on a real club folder and checks what the person is told,
 * in what order the database is closed and reopened, and which files are left. A FakeSession owns
 * the folder and the open database and hands the commands a MaintenanceContext whose callbacks
 * write to its log. A ScriptedInteraction answers the messages and records them. The log also
 * notes how many messages had been shown when the busy sign went on or off, which ties the two
 * records together. Contents are compared by bytes where the file must be untouched and by rows
 * where it may be rewritten.
 */
#include "maintenance_fixture.h"

#include "platform/shell/busy.h"
#include "platform/value/errors.h"
#include "schema/club_file_check.h"
#include "schema/club_file_swap.h"
#include "schema/maintenance_commands.h"
#include "schema/rebuild.h"
#include "platform/files/disk_full.h"
#include "schema/repair.h"
#include "tests/support/disk_faults.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"
#include "tests/support/waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <optional>

#include <unistd.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

// A file's permissions for its owner, group and others.
QFileDevice::Permissions permissionsOf(const QString& path)
{
    // QFile::permissions also reports what the current user may do. Those bits depend on who runs
    // the test, and left in they would spoil a comparison with a plain set of owner and group
    // bits.
    return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

using pv::test::ScriptedInteraction;

// The session as the commands see it: data.mdb open shared, and a log of what was done to it.
struct FakeSession {
    // Declared before db, so the folder exists when the constructor opens the file and is still
    // there when db is destroyed.
    MaintenanceFolder folder{"qorvandel"};
    dao::Database db;
    QStringList log;
    // Counted down by reopenDatabase: with 1 the first reopen throws and a second one succeeds.
    // Calling open() directly is not affected.
    int failReopens = 0; // the next reopens that fail

    FakeSession() { open(); }
    ~FakeSession()
    {
        // The indicator set by context() refers to this session and to the test's
        // ScriptedInteraction, so it must not stay installed after them.
        shell::setBusyIndicator({});
        if (db.isOpen())
            db.close();
    }
    void open()
    {
        db = dao::Workspace::defaultWorkspace().openDatabase(folder.dataPath(),
                                                              dao::OpenOptions{false, false, passwordConnect(folder.password())});
    }
    // Besides filling in the context, this installs the busy indicator for the whole process, so
    // the latest call decides which log is written. The callbacks hold this session's address and
    // the indicator also holds that of ui, so both must outlive the command.
    MaintenanceContext context(ScriptedInteraction& ui, bool childWindowOpen = false)
    {
        MaintenanceContext c;
        c.programFolder = folder.path() + "/";
        c.dbPassword = folder.password();
        c.childWindowOpen = childWindowOpen;
        // "idle after 1" means that one message had already been shown when the busy sign went
        // off; "idle after 0" means that a message, if there was one, came later.
        shell::setBusyIndicator(
            [this, &ui](bool on) { log << QString(on ? "busy" : "idle") + " after " + QString::number(ui.calls().size()); });
        c.closeDatabase = [this] {
            log << "close";
            db.close();
        };
        c.reopenDatabase = [this] {
            // Logged before the failure below, so an attempt that throws shows up as a "reopen"
            // too.
            log << "reopen";
            if (failReopens > 0) {
                --failReopens;
                // Tests look for this text after the command's own failure text, which shows that
                // the reason reaches the person.
                throw RuntimeError(3024, "Filen blev ikke fundet.");
            }
            open();
        };
        return c;
    }
};

TEST(MaintenanceCommands, RefuseWhileAChildWindowIsOpen)
{
    const struct {
        void (*command)(const MaintenanceContext&);
        QString text;
    } cases[] = {{runRepairCommand, kRepairRefused}, {runRebuildCommand, kRebuildRefused}};
    for (const auto& c : cases) {
        FakeSession s;
        const QByteArray before = s.folder.dataBytes();
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        c.command(s.context(ui, true));
        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text, c.text);
        EXPECT_EQ(ui.last().title, "Fejl");
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        // An empty log means the refusal came before the busy sign went on and before the database
        // was closed.
        EXPECT_TRUE(s.log.isEmpty());
        EXPECT_TRUE(s.db.isOpen());
        EXPECT_EQ(s.folder.dataBytes(), before);
    }
}

TEST(MaintenanceCommands, RepairReopensWithoutAWord)
{
    FakeSession s;
    const TableRows before = s.folder.rows();
    ScriptedInteraction ui;
    runRepairCommand(s.context(ui));
    EXPECT_TRUE(ui.calls().isEmpty());
    // The whole list is compared, so a second close, an extra reopen or a busy sign left on would
    // fail as well as a wrong order.
    EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 0"}));
    EXPECT_TRUE(s.db.isOpen());
    s.db.close();
    EXPECT_EQ(s.folder.rows(), before);
    EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb"}));
}

TEST(MaintenanceCommands, FailedRepairStillReopensTheDatabase)
{
    FakeSession s;
    // A folder with the name of a working file cannot be removed as a file, so the repair stops
    // when it tries to clear that name away.
    QDir(s.folder.path()).mkdir("tempdata.mdb");
    const QByteArray before = s.folder.dataBytes();
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    runRepairCommand(s.context(ui));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, kRepairFailed + "\r\n\r\nFilen 'tempdata.mdb' kunne ikke slettes.");
    EXPECT_EQ(ui.last().title, "Fejl");
    // Here the message is shown while the program is still busy, and the database has been
    // reopened before busy ends.
    EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 1"}));
    EXPECT_TRUE(s.db.isOpen());
    EXPECT_EQ(s.folder.dataBytes(), before);
}

TEST(MaintenanceCommands, ReopenFailureAfterTheSwapPutsTheOldFileBack)
{
    const struct {
        void (*command)(const MaintenanceContext&);
        QString failure;
        int messagesBefore; // the rebuild's own closing message comes first
    } cases[] = {{runRepairCommand, kRepairFailed, 0}, {runRebuildCommand, kRebuildFailed, 1}};
    for (const auto& c : cases) {
        FakeSession s;
        // The session lets go of the file while its bytes are taken for the comparison, and opens
        // it again so that the command starts from an open database.
        s.db.close();
        const QByteArray before = s.folder.dataBytes();
        s.open();
        // The reopen on the new file fails and the next one, on the old file put back, succeeds.
        // That gives the two "reopen" entries expected in the log.
        s.failReopens = 1;
        ScriptedInteraction ui;
        // One answer for each message before the failure and one for the failure itself: one for
        // the repair, two for the rebuild.
        for (int i = 0; i <= c.messagesBefore; ++i)
            ui.setNextAnswer(Answer::Ok);
        c.command(s.context(ui));
        ASSERT_EQ(ui.calls().size(), c.messagesBefore + 1);
        EXPECT_EQ(ui.last().text, c.failure + "\r\n\r\nFilen blev ikke fundet.") << "why the new file did not open";
        EXPECT_EQ(ui.last().title, "Fejl");
        // Busy ends before the failure is shown; the old file is reopened.
        EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "reopen",
                                      "idle after " + QString::number(c.messagesBefore)}));
        EXPECT_TRUE(s.db.isOpen());
        s.db.close();
        EXPECT_EQ(s.folder.dataBytes(), before);
        EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb"}));
    }
}

TEST(MaintenanceCommands, RebuildSaysDoneBeforeItReopens)
{
    FakeSession s;
    const TableRows before = s.folder.rows();
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    runRebuildCommand(s.context(ui));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, kRebuildDone);
    EXPECT_EQ(ui.last().title, "Info");
    EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    // The closing message is counted before "idle", so it was shown while the program was still
    // busy.
    EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 1"}));
    EXPECT_TRUE(s.db.isOpen());
    s.db.close();
    EXPECT_EQ(s.folder.rows(), before);
    EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb"}));
}

TEST(MaintenanceCommands, RebuildFailuresShowTheirTextAndReopen)
{
    struct Case {
        const char* name;
        // Brings the folder into the state that makes the rebuild fail. It runs before the bytes
        // are taken, so the comparison at the end covers the command alone.
        std::function<void(FakeSession&)> prepare;
        QString title;
        Icon icon;
    };
    const Case cases[] = {
        {"no template", [](FakeSession& s) { QFile::remove(s.folder.file("TOM.MDB")); }, "Fejl", Icon::Exclamation},
        {"table copy",
         [](FakeSession& s) {
             // Without Statistik in the template, the rows of that table have nowhere to go and
             // the rebuild fails during the copying, later than when the template itself is gone.
             dao::Database tom = dao::Workspace::defaultWorkspace().openDatabase(s.folder.file("TOM.MDB"));
             tom.deleteTableDef("Statistik");
             tom.close();
         },
         QString(), Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession s;
        c.prepare(s);
        s.db.close();
        const QByteArray before = s.folder.dataBytes();
        s.open();
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        runRebuildCommand(s.context(ui));
        ASSERT_EQ(ui.calls().size(), 1);
        // The wording is left open here; the title and icon tell the two kinds of failure apart.
        EXPECT_FALSE(ui.last().text.isEmpty());
        EXPECT_EQ(ui.last().title, c.title);
        EXPECT_EQ(ui.last().icon, c.icon);
        EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 1"}));
        EXPECT_TRUE(s.db.isOpen());
        s.db.close();
        EXPECT_EQ(s.folder.dataBytes(), before);
    }
}

TEST(MaintenanceCommands, RebuildThatLeftValuesOutKeepsTheOldFile)
{
    FakeSession s;
    {
        // The session's connection is closed while another one changes the table, and opened again
        // so that the command meets the usual state.
        s.db.close();
        dao::Database db = s.folder.openData();
        dao::TableDef slag = db.tableDef("Slag");
        slag.appendField(slag.createField("Ekstra", dao::FieldType::Text, 20));
        // Each row of Slag gets a value in a field that the template lacks, so the loss reported
        // is the number of rows, 3 in this folder.
        db.execute("Update Slag Set Ekstra = 'x'", dao::dbFailOnError);
        db.close();
        s.open();
    }
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    runRebuildCommand(s.context(ui));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(ui.last().text.contains(QString::fromUtf8("Slag, feltet Ekstra findes ikke i den nye database: 3 værdier")));
    EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb", "data_gammel.mdb"}));
    // The kept file still opens with the club file's password, and the field that was left out can
    // be found in it.
    dao::Database old = dao::Workspace::defaultWorkspace().openDatabase(s.folder.file("data_gammel.mdb"),
                                                                          dao::OpenOptions{false, true, ";PWD=qorvandel"});
    EXPECT_TRUE(old.tableDef("Slag").hasField("Ekstra"));
    old.close();
}

// Another copy of the program holds data.mdb: a second connection in this process, or another
// process with the file open and idle. Both commands refuse and change nothing.
TEST(MaintenanceCommands, RefusedWhileAnotherCopyHasTheClubFileOpen)
{
    const struct {
        void (*command)(const MaintenanceContext&);
        const char* name;
    } commands[] = {{runRepairCommand, "repair"}, {runRebuildCommand, "rebuild"}};
    const struct {
        const char* name;
        // The returned function owns what holds the file open, so the hold lasts until release is
        // called. A shared pointer is used because std::function needs a target that can be
        // copied, which a QProcess cannot be.
        std::function<std::function<void()>(const MaintenanceFolder&)> hold; // returns the release
    } holders[] = {
        {"second connection",
         [](const MaintenanceFolder& f) {
             auto db = std::make_shared<dao::Database>(dao::Workspace::defaultWorkspace().openDatabase(
                 f.dataPath(), dao::OpenOptions{false, false, passwordConnect(f.password())}));
             return std::function<void()>([db] { db->close(); });
         }},
        {"other process",
         [](const MaintenanceFolder& f) {
             auto p = std::make_shared<QProcess>();
             // The sleeping process has the file as its standard input: it holds an open
             // descriptor but neither reads nor writes. The 30 seconds are an upper bound, since
             // the release kills it.
             p->setStandardInputFile(f.dataPath());
             p->start("sleep", {"30"});
             // The command may not run before the process has started, or there would be no other
             // holder to find.
             EXPECT_TRUE(p->waitForStarted(pv::test::kEventWaitMs));
             return std::function<void()>([p] {
                 p->kill();
                 // Waits until the process has ended, so that its hold on the file is gone when
                 // release returns.
                 p->waitForFinished(pv::test::kEventWaitMs);
             });
         }},
    };
    for (const auto& c : commands) {
        for (const auto& h : holders) {
            SCOPED_TRACE(std::string(c.name) + ", " + h.name);
            FakeSession s;
            const std::function<void()> release = h.hold(s.folder);
            const QByteArray before = s.folder.dataBytes();
            ScriptedInteraction ui;
            ui.setNextAnswer(Answer::Ok);
            c.command(s.context(ui));
            ASSERT_EQ(ui.calls().size(), 1);
            EXPECT_EQ(ui.last().text, kClubFileInUse);
            EXPECT_EQ(ui.last().title, "Fejl");
            // The session's own connection is closed before the refusal and opened again after it,
            // and the message is shown once the program is no longer busy.
            EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 0"}));
            EXPECT_TRUE(s.db.isOpen());
            release();
            s.db.close();
            EXPECT_EQ(s.folder.dataBytes(), before);
            EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb"}));
        }
    }
}

// Whenever the session's file does not open again the person is told so, with the reason, or the
// program ends where the caller cannot go on without it; nothing is reported as done.
TEST(MaintenanceCommands, AFileThatDoesNotOpenAgainIsTold)
{
    const QString notReopened = kReopenFailed + "\r\n\r\nFilen blev ikke fundet.";
    const struct {
        const char* name;
        bool inUse;       // another connection holds the file: the work is refused
        int failReopens;
        // Passed on in FrameOptions. When it is empty the caller can go on without the database
        // and gets the ordinary text; otherwise this text is shown last and the program ends.
        QString endProgramText;
        QStringList texts;
    } cases[] = {
        {"refused, reopened", true, 0, {}, {kClubFileInUse}},
        {"refused, not reopened", true, 1, {}, {kClubFileInUse, notReopened}},
        {"refused, not reopened, the caller ends", true, 1, "Slut.", {kClubFileInUse, "Slut."}},
        {"worked, the file not reopened", false, 1, {}, {kRepairFailed + "\r\n\r\nFilen blev ikke fundet.", notReopened}},
        {"worked, the file not reopened, the caller ends", false, 1, "Slut.",
         {kRepairFailed + "\r\n\r\nFilen blev ikke fundet.", "Slut."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession s;
        std::optional<dao::Database> holder;
        if (c.inUse)
            holder = dao::Workspace::defaultWorkspace().openDatabase(
                s.folder.dataPath(), dao::OpenOptions{false, false, passwordConnect(s.folder.password())});
        // One failure is enough to leave the database closed in these cases. The work returns an
        // empty ClubFileReplacement, so no old file is put back and no second reopen is tried,
        // unlike after a real swap.
        s.failReopens = c.failReopens;
        ScriptedInteraction ui;
        for (int i = 0; i < c.texts.size(); ++i)
            ui.setNextAnswer(Answer::Ok);
        // Lets the end of the program be caught below as a ProgramEnded exception, so the test can
        // go on and look at what was said.
        pv::test::ProgramEndTrap trap;
        bool worked = false, ended = false, reported = false;
        try {
            reported = runWithClosedDatabase(s.context(ui), kRepairRefused, kRepairFailed, [&](bool&) {
                worked = true;
                return ClubFileReplacement();
            }, FrameOptions{c.endProgramText, {}});
        } catch (const pv::test::ProgramEnded&) {
            ended = true;
        }
        // It stays false when the call ends in ProgramEnded, so this check covers both ways out.
        EXPECT_FALSE(reported);
        // When another connection holds the file, the work itself must not be started.
        EXPECT_EQ(worked, !c.inUse);
        EXPECT_EQ(ended, !c.endProgramText.isEmpty());
        // Joined into one string, the texts are compared in number, order and wording at once, and
        // a failure prints them readably.
        EXPECT_EQ(ui.texts().join(" | ").toStdString(), c.texts.join(" | ").toStdString());
        EXPECT_EQ(s.db.isOpen(), c.failReopens == 0);
        if (holder)
            holder->close();
    }
}

// The club file is refused when this process cannot write it: a cleared owner bit for an ordinary
// user, a read-only file system for root (whom the bits do not stop).
TEST(MaintenanceCommands, ReadOnlyClubFileIsRefusedAndKeepsItsPermissions)
{
    for (auto command : {runRepairCommand, runRebuildCommand}) {
        FakeSession s;
        // Mode 0440: no one has a write bit, but the owner can still read the file.
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
        ASSERT_TRUE(QFile::setPermissions(s.folder.dataPath(), readOnly));
        const QByteArray before = s.folder.dataBytes();
        std::optional<pv::test::MountedFolder> view;
        QString programFolder = s.folder.path();
        if (::geteuid() == 0) {
            // For root the command is pointed at a read-only view of the same folder, because the
            // cleared bits would not make the writing fail.
            view.emplace(pv::test::MountedFolder::readOnlyView(s.folder.path()));
            if (!view->mounted())
                GTEST_SKIP() << view->why().toStdString();
            programFolder = view->path();
        }
        const QString dataPath = QDir(programFolder).filePath("data.mdb");
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        MaintenanceContext c = s.context(ui);
        // Replaces the folder set by context(), so the command works through the view when there
        // is one. The callbacks still open and close the session's own path.
        c.programFolder = programFolder + "/";
        command(c);
        ASSERT_EQ(ui.calls().size(), 1);
        // The message names the path the command was given, which for root is the one inside the
        // view.
        EXPECT_EQ(ui.last().text, readOnlyClubFileText(dataPath));
        s.db.close();
        view.reset();
        EXPECT_EQ(permissionsOf(s.folder.dataPath()), readOnly);
        EXPECT_EQ(s.folder.dataBytes(), before);
    }
}

// Only the real test decides: a file whose owner bit is cleared is still written by root.
TEST(MaintenanceCommands, ClubFileRootCanWriteIsRepairedWhateverItsBits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the owner bit stops an ordinary user";
    FakeSession s;
    const QFileDevice::Permissions bits = QFileDevice::ReadOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(s.folder.dataPath(), bits));
    ScriptedInteraction ui;
    runRepairCommand(s.context(ui));
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 0"}));
    // The repaired file has the mode 0440 of the file it replaced, although it had to be written
    // first.
    EXPECT_EQ(permissionsOf(s.folder.dataPath()), bits);
}

TEST(MaintenanceCommands, ReplacedClubFileKeepsItsPermissions)
{
    FakeSession s;
    // Mode 0640. A new file under the common umask 022 would get 0644, so permissions that were
    // not carried over would show.
    const QFileDevice::Permissions perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(s.folder.dataPath(), perms));
    ScriptedInteraction ui;
    runRepairCommand(s.context(ui));
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(permissionsOf(s.folder.dataPath()), perms);
}

// What a killed repair or rebuild leaves behind goes at the next run; the club's files stay.
TEST(MaintenanceCommands, StaleWorkingFilesGoBeforeTheNextRun)
{
    // Plain files with a few bytes of text, not databases: the commands must remove them, not try
    // to open or continue them.
    const QStringList stale{"TEMP.MDB", "TEMP.MDB-journal", "tempgammel.mdb", "tempdata.mdb", "tempreparer.mdb",
                            "tempreparer.mdb-journal"};
    for (auto command : {runRepairCommand, runRebuildCommand}) {
        FakeSession s;
        for (const QString& name : stale) {
            QFile f(s.folder.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left by a stopped run");
        }
        // The kept old club file is not a working file. It is put there to show that clearing up
        // leaves it alone, so it is expected in the list at the end.
        ASSERT_TRUE(QFile::copy(s.folder.file("TOM.MDB"), s.folder.file(kOldDataFile)));
        ScriptedInteraction ui;
        // A repair that succeeds on a sound file says nothing, so an answer is queued for the
        // rebuild alone.
        if (command == runRebuildCommand)
            ui.setNextAnswer(Answer::Ok); // its closing message
        command(s.context(ui));
        ASSERT_LE(ui.calls().size(), 1);
        if (!ui.calls().isEmpty()) {
            EXPECT_EQ(ui.last().text, kRebuildDone);
        }
        s.db.close();
        EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb", kOldDataFile}));
    }
}

// A club file with a damaged page of Deltagere: the repair keeps every row it can read, keeps
// the damaged file beside the repaired one, and counts what it lost, naming only the club file.
TEST(MaintenanceCommands, RepairOfADamagedFileKeepsWhatCanBeReadAndTheOriginal)
{
    FakeSession s;
    s.db.close();
    // With 400 more rows the table spreads over several pages, so damaging one loses some
    // participants and leaves others to be rescued.
    pv::test::addParticipants(s.folder.dataPath(), 400);
    const TableRows before = s.folder.rows();
    // Gives the number of rows on the damaged page. The message and the row count after the repair
    // are both checked against it.
    const int lost = pv::test::damageTablePage(s.folder.dataPath(), "Deltagere");
    ASSERT_GT(lost, 0);
    // Taken after the damage, since the file kept beside the repaired one must be the damaged file
    // byte for byte.
    const QByteArray damaged = s.folder.dataBytes();
    s.open();

    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    runRepairCommand(s.context(ui));

    const QString data = QDir::toNativeSeparators(QDir(s.folder.path()).filePath("data.mdb"));
    const QString kept = QDir::toNativeSeparators(QDir(s.folder.path()).filePath(kDamagedDataFile));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Databasen '%1' var beskadiget og er repareret. Den beskadigede fil er "
                                                "gemt som '%2'.\r\n\r\nRækker, der ikke kunne læses:\r\nDeltagere: %3")
                                  .arg(data, kept)
                                  .arg(lost));
    EXPECT_EQ(s.log, QStringList({"busy after 0", "close", "reopen", "idle after 0"}));
    s.db.close();
    EXPECT_EQ(s.folder.files(), QStringList({"TOM.MDB", "data.mdb", kDamagedDataFile}));
    QFile original(s.folder.file(kDamagedDataFile));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), damaged);

    TableRows after = s.folder.rows();
    // take() removes the participants from both sets, so the comparison of the rest demands that
    // no other table lost or gained a row.
    const QStringList participants = after.take("deltagere");
    TableRows others = before;
    const QStringList allParticipants = others.take("deltagere");
    expectSameRows(after, others);
    // The count shows that no more was lost than reported, and the loop below that no row was
    // altered or made up.
    EXPECT_EQ(participants.size(), allParticipants.size() - lost);
    for (const QString& row : participants)
        EXPECT_TRUE(allParticipants.contains(row)) << row.toStdString();
}

// A disk too small for the repair's copies: the repair says the club file's disk is full, in
// Danish, and the club file stays as it was; whether the first copy fails (QFile gives no reason
// for it) or the compaction.
TEST(MaintenanceCommands, RepairOnAFullDiskNamesTheClubFileAndKeepsIt)
{
    FakeSession s;
    s.db.close();
    const qint64 size = QFileInfo(s.folder.dataPath()).size();
    for (const auto& [room, name] : {std::pair{3, "no room for the copy"}, std::pair{5, "no room to compact"}}) {
        SCOPED_TRACE(name);
        // The factor is halved, giving one and a half or two and a half times the file's size,
        // plus 256 KiB. For a file of 400 KiB the disks would be 856 and 1256 KiB.
        pv::test::MountedFolder disk = pv::test::MountedFolder::smallDisk(size * room / 2 + 256 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        // The club file grows on that disk until it fills more than a third of it (the half, with
        // no room for its copy).
        ASSERT_TRUE(QFile::copy(s.folder.dataPath(), disk.filePath("data.mdb")));
        pv::test::addParticipants(disk.filePath("data.mdb"), 2000);
        // If the file cannot be read this gives an empty array, and the size check below then
        // stops the test.
        const QByteArray before = [&] {
            QFile f(disk.filePath("data.mdb"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Confirms that the added rows made the file larger than the one the disk was measured
        // for; otherwise the repair might find room enough.
        ASSERT_GT(before.size(), size);

        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        MaintenanceContext c = s.context(ui);
        c.programFolder = disk.path() + "/";
        // The command works on the copy on the small disk, so the session's own file is not opened
        // again.
        c.reopenDatabase = [] {};
        runRepairCommand(c);

        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text.toStdString(),
                  (kRepairFailed + "\r\n\r\n" + files::diskFullText(disk.filePath("data.mdb"))).toStdString());
        QFile after(disk.filePath("data.mdb"));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), before);
        // The half-written copies must be gone too, or they would go on filling the disk.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList({"data.mdb"}));
    }
}

} // namespace
} // namespace pv::schema::test
