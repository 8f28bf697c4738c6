/*
 * Drives the backup dialog through its menu commands and buttons and checks what it tells the user
 * and what is left on disk. The fixture puts a club database in the session and installs the
 * commands; run() then works inside the modal dialog that a command opens. Message boxes go to a
 * scripted interaction, so an answer must be queued before the click that asks for it. The tests
 * that stop a total copy build the dialog directly with a copy function of their own. Zero timers
 * carry work into a modal loop or a running copy, since the statement that starts either one does
 * not return until it is over.
 */
#include "backup/ui/Backup.h"
#include "backup/total.h"
#include "backup/ui/install.h"
#include "schema/maintenance_commands.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/Filplacering.h"
#include "platform/files/disk_full.h"
#include "platform/system/clock.h"
#include "platform/system/long_work.h"
#include "platform/shell/registry.h"
#include "backup/pieces.h"
#include "tests/support/club_database.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/disk_faults.h"
#include "tests/support/event_wait.h"
#include "tests/support/fake_drive.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/window_testing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pv::backup {
namespace {

// The constructor order matters: the session gets its database before the commands are installed,
// and the inserted row gives week 7 something to back up.
class BackupDialog : public ::testing::Test {
protected:
    BackupDialog()
    {
        session().Db = club.db;
        club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (7, '9101', 'Qvn')");
        installed.emplace();
        install(*installed);
    }
    // The session is global and outlives the fixture. This body runs before the members are
    // destroyed, so the session lets go of the database while club still exists.
    ~BackupDialog() override { session().Db = dao::Database(); }

    // Finds a widget by its object name. The result is null when the name or the type does not
    // match, so a renamed control shows up as a null pointer in the test.
    template <typename W>
    static W* child(QWidget* d, const QString& name) { return d->findChild<W*>(name); }

    // Runs a menu command with `work` done inside the dialog it opens.
    void run(const QString& command, const std::function<void(Backup*)>& work)
    {
        // An ASSERT inside the lambda leaves only the lambda, and the test would go on. This flag
        // stays false in that case, and the check after the command reports it.
        bool ran = false;
        // Queued before the command is run, because runCommand blocks in the dialog's event loop.
        // The timer fires inside that loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Backup*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            work(d);
            // Closing the dialog is what lets runCommand return. It also happens after a failed
            // ASSERT in work, since that only ends work itself.
            child<QPushButton>(d, QStringLiteral("cmdLuk"))->click();
            ran = true;
        });
        installed->runCommand(command);
        EXPECT_TRUE(ran);
    }

    test::ProgramFolder program;
    test::ClubDatabase club;
    test::ScriptedInteraction ui;
    QTemporaryDir out;
    // Optional, so that the constructor decides when the registry comes into being. As the last
    // member it is also the first to be destroyed, before the database and the scripted answers.
    std::optional<shell::ScopedRegistry> installed;
};

TEST_F(BackupDialog, MenuEntriesOpenTheDialogInTheirMode)
{
    // Each row names the command, the caption, the button that must show and the one that must be
    // hidden, so both modes go through the same checks.
    for (const auto& [command, caption, button, hidden] :
         {std::tuple{"mnuGemBackup", "Gem backup", "cmdGem", "cmdIndlæs"}, {"mnuLæsBackup", "Indlæs backup", "cmdIndlæs", "cmdGem"}}) {
        run(QString::fromUtf8(command), [&](Backup* d) {
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8(caption));
            EXPECT_TRUE(child<QPushButton>(d, QString::fromUtf8(button))->isVisible());
            EXPECT_FALSE(child<QPushButton>(d, QString::fromUtf8(hidden))->isVisible());
            auto* week = child<QComboBox>(d, QStringLiteral("Uge"));
            EXPECT_EQ(week->currentText(), QStringLiteral("Total"));
            EXPECT_EQ(week->count(), 54);
            EXPECT_EQ(child<QLineEdit>(d, QStringLiteral("txtDestination"))->text(), QStringLiteral("A:\\"));
            // An empty week box is refused before anything else.
            week->setEditText(QString());
            ui.setNextAnswer(Answer::Ok);
            child<QPushButton>(d, QString::fromUtf8(button))->click();
            EXPECT_EQ(ui.last().text, QStringLiteral("Angiv uge."));
            EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        });
    }
}

TEST_F(BackupDialog, TheDisketteDriveShowsTheFolderThatStandsForIt)
{
    run(QStringLiteral("mnuGemBackup"), [&](Backup* d) {
        auto* folder = child<QLineEdit>(d, QStringLiteral("txtDestination"));
        auto* hint = child<QLabel>(d, QStringLiteral("lblDiskFolder"));
        ASSERT_TRUE(hint);
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->text(), QStringLiteral("(mappen %1)").arg(QDir::toNativeSeparators(settings::localPath("A:\\"))));
        EXPECT_TRUE(hint->text().contains(QDir::toNativeSeparators(settings::diskFolder())));
        // The lower-case drive letter must be recognised too, and the hint has to follow the text
        // as it changes, without the box losing focus or a button being pressed.
        folder->setText(QStringLiteral("a:\\BACKUP"));
        EXPECT_TRUE(hint->text().endsWith(QStringLiteral("BACKUP)")));
        folder->setText(out.path());
        EXPECT_EQ(hint->text(), QString()) << "an ordinary folder needs no hint";
    });
}

TEST_F(BackupDialog, BrowseThenSaveAndDeclineTheOverwrite)
{
    run(QStringLiteral("mnuGemBackup"), [&](Backup* d) {
        auto* folder = child<QLineEdit>(d, QStringLiteral("txtDestination"));
        folder->setText(out.path());
        // "Gennemse" cancelled leaves the folder as it was.
        QTimer::singleShot(0, [] {
            auto* picker = qobject_cast<Filplacering*>(QApplication::activeModalWidget());
            ASSERT_TRUE(picker);
            picker->reject();
        });
        // The click blocks while the picker is open, so the timer that rejects it has to be queued
        // first.
        child<QPushButton>(d, QStringLiteral("cmdBrowse"))->click();
        EXPECT_EQ(folder->text(), out.path());

        child<QComboBox>(d, QStringLiteral("Uge"))->setEditText(QStringLiteral("7"));
        ui.setNextAnswer(Answer::Ok);
        child<QPushButton>(d, QStringLiteral("cmdGem"))->click();
        EXPECT_EQ(ui.last().text, QStringLiteral("Backup-kopiering færdig."));
        QFile f(QDir(out.path()).filePath(QStringLiteral("BACKUP7.MDB")));
        // Time and size are taken after the first save and compared after the declined one. A
        // fresh QFileInfo is made for each reading, because one object may keep the values it read
        // earlier.
        const QDateTime written = QFileInfo(f).lastModified();
        const qint64 size = f.size();
        ui.setNextAnswer(Answer::No);
        child<QPushButton>(d, QStringLiteral("cmdGem"))->click();
        // The question is still the last message, so declining leads to neither a completion
        // message nor an error.
        EXPECT_TRUE(ui.last().text.endsWith(QStringLiteral(" eksisterer allerede. Ønsker du at overskrive den.")));
        EXPECT_EQ(QFileInfo(f).lastModified(), written);
        EXPECT_EQ(f.size(), size);
    });
    // The folder is kept when the dialog closes.
    EXPECT_EQ(settings::backupFolder(), out.path());
}

// The folder as it is when the week backup is written: removed, made write-protected or filled
// while the overwrite question is up, the failure names that, not a file the question just named;
// an older backup still there stays as it was, and nothing is left beside it.
TEST_F(BackupDialog, AFolderChangedWhileTheOverwriteQuestionIsUpIsToldAsItIsWhenTheBackupIsWritten)
{
    const QString failed = QStringLiteral("Fejl ved lagring af backup.\r\n\r\n");
    // Both mounts are declared outside the loop because they must last longer than the callbacks
    // that create them: the folder is still inspected after the dialog has closed.
    std::optional<test::MountedFolder> disk;
    std::optional<test::MountedFolder> writeProtection;
    const struct {
        const char* what;
        // Called once per case, when its turn comes: the full case mounts its disk here, which the
        // earlier cases must not depend on.
        std::function<QString()> folder;
        // Runs while the overwrite question is up, after the dialog has found the older file and
        // before the new backup is written.
        std::function<void(const QString&)> meanwhile;
        std::function<QString(const QString&)> why;
        // File names expected in the folder afterwards, in the name order that entryList gives. A
        // temporary or half-written file would appear as an extra name.
        QStringList left;
    } cases[] = {
        {"removed", [&] { return out.filePath(QStringLiteral("fjernes")); },
         [](const QString& folder) { ASSERT_TRUE(QDir(folder).removeRecursively()); },
         [](const QString& folder) { return QStringLiteral("Mappen %1 findes ikke.").arg(folder); }, {}},
        {"write-protected", [&] { return out.filePath(QStringLiteral("beskyttes")); },
         [&](const QString& folder) { writeProtection.emplace(test::MountedFolder::writeProtect(folder)); },
         [](const QString& folder) {
             return QStringLiteral("Der kan ikke skrives i mappen %1: disken eller mappen er skrivebeskyttet. "
                                   "Vælg en anden mappe til backuppen.").arg(folder);
         },
         {QStringLiteral("BACKUP7.MDB")}},
        {"full", [&] { disk.emplace(test::MountedFolder::smallDisk(256 * 1024)); return disk->path(); },
         [](const QString& folder) {
             QFile filler(QDir(folder).filePath(QStringLiteral("fyld")));
             // Unbuffered, so that each write reaches the disk at once and a full disk shows as a
             // short or failed write. With buffering the loop could go on after the space was
             // gone.
             ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
             const QByteArray block(4096, 'x');
             // The disk is 256 * 1024 = 262144 bytes, so at most 64 blocks of 4096 fit, and the
             // loop ends at the first block that is not written whole.
             while (filler.write(block) == block.size()) {
             }
         },
         [](const QString& folder) { return files::diskFullText(QDir(folder).filePath(QStringLiteral("BACKUP7.MDB"))); },
         {QStringLiteral("BACKUP7.MDB"), QStringLiteral("fyld")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = c.folder();
        // Not every machine allows the test to mount a disk. The test is then skipped, with the
        // reason, instead of failing.
        if (disk && !disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile older(QDir(folder).filePath(QStringLiteral("BACKUP7.MDB")));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older backup");
        older.close();
        const QString question = QStringLiteral("Filen %1/BACKUP7.MDB eksisterer allerede. Ønsker du at overskrive den.").arg(folder);
        ui.clear();
        // The callback sees each message, the failure text included, so it compares with the
        // question to change the folder only at that moment.
        ui.setShowOnScreen([&](const test::ScriptedInteraction::Call& call) {
            if (call.text == question)
                c.meanwhile(folder);
        });
        run(QStringLiteral("mnuGemBackup"), [&](Backup* d) {
            child<QComboBox>(d, QStringLiteral("Uge"))->setEditText(QStringLiteral("7"));
            child<QLineEdit>(d, QStringLiteral("txtDestination"))->setText(folder);
            // Answers are used in the order they are queued: Yes to the overwrite, then Ok to the
            // failure message.
            ui.setNextAnswer(Answer::Yes);
            ui.setNextAnswer(Answer::Ok);
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("cmdGem")), Qt::LeftButton);
        });
        // The callback holds references to this round's case, question and folder, so it is
        // removed before they go out of scope.
        ui.setShowOnScreen({});
        // The write protection is made inside the callback, so whether it could be mounted is
        // known only after the dialog has run.
        if (writeProtection && !writeProtection->mounted())
            GTEST_SKIP() << writeProtection->why().toStdString();
        EXPECT_EQ(ui.texts(), (QStringList{question, failed + c.why(folder)}));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), c.left);
        // In the removed case the file went with its folder, and there is nothing to compare. In
        // the other two its text must be unchanged.
        if (older.exists()) {
            ASSERT_TRUE(older.open(QIODevice::ReadOnly));
            EXPECT_EQ(older.readAll(), QByteArray("older backup"));
            older.close();
        }
        writeProtection.reset();
    }
}

// With a child window open, the total copies are refused, and so is a week's restore: the windows
// would go on showing their old rows and store them over the week put back. Nothing changes.
TEST_F(BackupDialog, TotalAndWeekRestoreWithAWindowOpenAreRefused)
{
    // Stands in for a main window that reports an open child window each time a command asks.
    installed->addHost(schema::MaintenanceHost{[] {
        schema::MaintenanceContext c;
        c.childWindowOpen = true;
        return c;
    }});
    ui.setNextAnswer(Answer::Ok);
    // Made by a direct call, so that a valid week 7 backup exists. The rows are then deleted, and
    // a restore that ran after all would show as a count above 0.
    ASSERT_TRUE(weekBackup(club.db, ui, folderText(out.path()), QStringLiteral("7")));
    club.exec("DELETE FROM Kapflyvninger");
    for (const auto& [command, button, week] : {std::tuple{"mnuGemBackup", "cmdGem", "Total"},
                                                {"mnuLæsBackup", "cmdIndlæs", "Total"},
                                                {"mnuLæsBackup", "cmdIndlæs", "7"}}) {
        run(QString::fromUtf8(command), [&](Backup* d) {
            child<QComboBox>(d, QStringLiteral("Uge"))->setEditText(QString::fromUtf8(week));
            child<QLineEdit>(d, QStringLiteral("txtDestination"))->setText(out.path());
            // Cleared just before the click, so the refusal must be the only message: no question
            // comes first and no completion message follows.
            ui.clear();
            ui.setNextAnswer(Answer::Ok);
            child<QPushButton>(d, QString::fromUtf8(button))->click();
            EXPECT_EQ(ui.texts(), QStringList{kTotalRefused}) << command << " " << week;
            EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
            EXPECT_EQ(ui.last().icon, Icon::Exclamation);
        });
    }
    EXPECT_TRUE(session().Db.isOpen());
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 0) << "the week was not put back";
}

TEST_F(BackupDialog, LukEscAndTheCloseBoxStopATotalCopyAndTheDialogStays)
{
    Backup* dialog = nullptr;
    std::function<void()> press;
    int stopped = 0;
    // The copy function replaces the real copying. It queues the key press and then yields, which
    // lets the event loop deliver the press in the middle of the copy.
    Backup d(Backup::Mode::Save, [&](Backup::Mode, const QString&, LongWork& work) {
        QTimer::singleShot(0, press);
        // The limit of 1000 rounds makes a stop that is not noticed end as a failed count, not as
        // a test that hangs.
        for (int i = 0; i < 1000 && !work.cancelRequested(); ++i)
            work.yield();
        stopped += work.cancelRequested();
        EXPECT_TRUE(dialog->isVisible());
    });
    dialog = &d;
    d.show();
    auto* luk = child<QPushButton>(&d, QStringLiteral("cmdLuk"));
    // Three ways to stop. During a copy, close() must return false, because the dialog turns the
    // request into a stop and stays open.
    for (const std::function<void()>& key : std::initializer_list<std::function<void()>>{
             [luk] { luk->click(); }, [&d] { QTest::keyClick(&d, Qt::Key_Escape); }, [&d] { EXPECT_FALSE(d.close()); }}) {
        press = key;
        child<QPushButton>(&d, QStringLiteral("cmdGem"))->click();
    }
    // One is added for each copy that saw its stop, so 3 means that Luk, Esc and close() all
    // worked.
    EXPECT_EQ(stopped, 3);
    EXPECT_TRUE(d.isVisible());
    luk->click(); // no copy runs: it closes
    EXPECT_FALSE(d.isVisible());
}

// While a total copy runs, the dialog says what it does and greys all but "&Luk"; a person's stop
// (Esc, or the close box through the window manager's Alt+F4) says that no new backup was made.
TEST_F(BackupDialog, AStoppedTotalCopySaysSoAndWhileItRunsTheDialogSaysWhatItDoes)
{
    const QByteArray data(16 * 256 * kBlockSize, 'x'); // many calls to the medium, each a yield
    test::FakeDrive drive(2 * data.size());
    // Points to the copy's work object only while writePieces runs, so that the code on the timer
    // can see whether a stop has been asked for.
    LongWork* running = nullptr;
    std::function<void()> during;
    Backup d(Backup::Mode::Save, [&](Backup::Mode, const QString&, LongWork& work) {
        running = &work;
        QTimer::singleShot(0, &d, during);
        writePieces(interaction(), drive, work, QStringLiteral("C:\\BK\\"), QStringLiteral("/bk"), data);
        running = nullptr;
    });
    // The keys are sent through the desktop and not straight to the widget, so the dialog must be
    // the active window before any copy starts.
    ASSERT_TRUE(test::showActive(&d));
    auto* status = child<QLabel>(&d, QStringLiteral("lblStatus"));
    const QList<QWidget*> greyed{child<QWidget>(&d, QStringLiteral("Uge")), child<QWidget>(&d, QStringLiteral("txtDestination")),
                                 child<QWidget>(&d, QStringLiteral("cmdBrowse")), child<QWidget>(&d, QStringLiteral("cmdGem"))};
    auto* luk = child<QPushButton>(&d, QStringLiteral("cmdLuk"));
    for (const char* key : {"Escape", "alt+F4"}) {
        SCOPED_TRACE(key);
        ui.clear();
        QString shown;
        QList<bool> enabled;
        // Runs from a yield in the middle of the copy. It only notes the text and the enabled
        // states, which are compared once the click has returned.
        during = [&] {
            shown = status->text();
            for (QWidget* w : greyed)
                enabled << w->isEnabled();
            enabled << luk->isEnabled();
            // Waits for the window manager's own view of the active window. A key sent earlier
            // could go to another window.
            ASSERT_TRUE(test::waitForEvent([&] { return test::windowManagerNamesActive(&d); }));
            ASSERT_TRUE(test::pressOnDesktop(QString::fromUtf8(key)));
            // A key the window manager binds itself is now and then lost on a loaded desktop:
            // a person presses it again.
            if (!QTest::qWaitFor([&] { return running->cancelRequested(); }, test::kNothingComesMs)) {
                ASSERT_TRUE(test::pressOnDesktop(QString::fromUtf8(key)));
            }
            EXPECT_TRUE(test::waitForEvent([&] { return running->cancelRequested(); }));
        };
        ui.setNextAnswer(Answer::Ok);
        QTest::mouseClick(child<QPushButton>(&d, QStringLiteral("cmdGem")), Qt::LeftButton);
        EXPECT_EQ(shown, QString::fromUtf8("Skriver BKUP%1.001 ...").arg(Clock::today().toString(QStringLiteral("MMdd"))));
        // Four greyed controls in the order of the list, then Luk, which must stay enabled because
        // it is one of the ways to stop.
        EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, true}));
        EXPECT_EQ(ui.texts(), QStringList{kBackupStopped});
        // A stopped copy must leave no piece on the diskette, not even the one it was writing.
        EXPECT_TRUE(drive.diskette(0).isEmpty());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(status->text(), QString());
        for (QWidget* w : greyed)
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
}

} // namespace
} // namespace pv::backup
