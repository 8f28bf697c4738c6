#include "backup/total.h"

#include "core/settings.h"
#include "platform/dao/database.h"
#include "platform/shell/busy.h"
#include "schema/club_file_swap.h"
#include "tests/support/club_database.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::backup {
namespace {

const QDate kMarch7(2026, 3, 7);

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A session of its own: data.mdb in a program folder, closed and reopened through the context.
class Total : public ::testing::Test {
protected:
    Total()
    {
        data = program.filePath(QStringLiteral("data.mdb"));
        EXPECT_TRUE(QFile::copy(test::emptyClubDatabaseFile(), data));
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
        open();
        db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (7, '9101', 'Qvn')"), dao::dbFailOnError);
        c.programFolder = program.path();
        c.closeDatabase = [this] { db.close(); };
        c.reopenDatabase = [this] {
            if (failReopens > 0) {
                --failReopens;
                throw RuntimeError(3024, QStringLiteral("kan ikke åbnes"));
            }
            open();
        };
        c.setDbPassword = [this](const QString& p) { password = p; };
    }
    ~Total() override { db.close(); }
    void open() { db = dao::Workspace::defaultWorkspace().openDatabase(data, false, false, schema::passwordConnect(password)); }
    long races()
    {
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM Kapflyvninger"), dao::RecordsetType::Snapshot);
        long n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }
    QString piece() const { return QDir(out.path()).filePath(QStringLiteral("BKUP0307.001")); }
    void save()
    {
        ui.setNextAnswer(Answer::Ok);
        totalBackup(c, diskMedium(), out.path() + QStringLiteral("\\"), out.path(), kMarch7);
    }

    test::ProgramFolder program;
    QTemporaryDir out;
    QString data;
    QString password;
    int failReopens = 0;
    dao::Database db;
    schema::MaintenanceContext c;
    test::ScriptedInteraction ui;
};

TEST_F(Total, BackupIsOnePieceOfTheCompactedFileAndRestoresIt)
{
    save();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Backup-kopiering færdig.")});
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("BKUP0307.001")});
    db.close();
    EXPECT_EQ(bytesOf(piece()), bytesOf(data));
    open();

    db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (8, '9101', 'Qvn')"), dao::dbFailOnError);
    ui.clear();
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(totalRestore(c, diskMedium(), out.path()));
    EXPECT_EQ(ui.calls().first().defaultButton, 2);
    EXPECT_EQ(ui.last().text, QStringLiteral("Backup er nu indlæst."));
    EXPECT_EQ(races(), 1);
    EXPECT_TRUE(password.isEmpty());
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    EXPECT_EQ(shell::busyCount(), 0);
}

TEST_F(Total, ATruncatedOrForeignBackupIsRefusedAndLosesNothing)
{
    save();
    db.execute(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (8, '9101', 'Qvn')"), dao::dbFailOnError);
    const QByteArray whole = bytesOf(piece());
    for (const QByteArray& bad : {whole.left(whole.size() / 2), QByteArray(16384, 'x')}) {
        QFile f(piece());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        ui.clear();
        ui.setNextAnswer(Answer::Yes);
        ui.setNextAnswer(Answer::Ok);
        EXPECT_FALSE(totalRestore(c, diskMedium(), out.path()));
        EXPECT_EQ(ui.last().text, QStringLiteral("Fejl ved læsning af backup."));
        EXPECT_TRUE(db.isOpen());
        EXPECT_EQ(races(), 2);
        EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("tempdata.mdb"))));
    }
}

TEST_F(Total, RefusedWithAWindowOpenAndAFailedReopenEndsTheProgram)
{
    c.childWindowOpen = true;
    ui.setNextAnswer(Answer::Ok);
    totalBackup(c, diskMedium(), QString(), out.path(), kMarch7);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(totalRestore(c, diskMedium(), out.path()));
    EXPECT_EQ(ui.texts(), (QStringList{kTotalRefused, kTotalRefused}));
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files).isEmpty());

    c.childWindowOpen = false;
    ui.clear();
    failReopens = 2;
    test::ProgramEndTrap trap;
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_THROW(save(), test::ProgramEnded); // done, the reopen failed, then the put-back file too
    EXPECT_EQ(ui.texts().mid(1), (QStringList{QStringLiteral("Fejl ved lagring af backup."), QStringLiteral("Fejl ved åbning af databasen.")}));
    failReopens = 0;
    open();
    EXPECT_EQ(races(), 1);
}

} // namespace
} // namespace pv::backup
