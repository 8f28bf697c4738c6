#include "backup/pieces.h"

#include "platform/files/disk_full.h"
#include "tests/support/fake_drive.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/system_fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace pv::backup {
namespace {

QByteArray fileOf(int blocks, int rest = 0)
{
    QByteArray data;
    for (int i = 0; i < blocks * kBlockSize + rest; ++i)
        data += char((i * 7 + i / kBlockSize) % 251);
    return data;
}

// The scripted answers, and a hand that swaps the diskette when a message asks for one.
class Hands : public Interaction {
public:
    explicit Hands(test::ScriptedInteraction& script) : script_(script) {}
    std::function<void(const QString&, Answer)> onMessage;
    Answer message(const Message& m) override
    {
        const Answer a = script_.message(m);
        if (onMessage)
            onMessage(m.text, a);
        return a;
    }
    std::optional<QString> input(const InputRequest& r) override { return script_.input(r); }
    std::optional<QString> openFile(const FileRequest& r) override { return script_.openFile(r); }
    std::optional<QString> saveFile(const FileRequest& r) override { return script_.saveFile(r); }
    std::optional<QString> folder(const FolderRequest& r) override { return script_.folder(r); }
    bool printerSetup(QPrinter* p) override { return script_.printerSetup(p); }

private:
    test::ScriptedInteraction& script_;
};

class Pieces : public ::testing::Test {
protected:
    // Every "Indsæt" prompt puts the next diskette in.
    void swapOnPrompt(test::FakeDrive& drive)
    {
        hands.onMessage = [&drive](const QString& text, Answer a) {
            if (text.startsWith(QStringLiteral("Indsæt")) && a == Answer::Ok)
                drive.insert(drive.current() + 1);
        };
    }
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(23, 59))};
    test::ScriptedInteraction ui;
    Hands hands{ui};
    test::ScriptedLongWork work;
};

TEST_F(Pieces, AFixedFolderGetsOnePieceWithoutMarker)
{
    QTemporaryDir dir;
    const QByteArray data = fileOf(3, 100);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(writePieces(hands, diskMedium(), work, dir.path() + QStringLiteral("\\"), dir.path(), data), PiecesOutcome::Done);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Backup-kopiering færdig.")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("BKUP0307.001")});
    ui.clear();
    EXPECT_EQ(assemblePieces(hands, diskMedium(), work, dir.path()), std::optional<QByteArray>(data));

    // An empty folder asks for another diskette; No gives up.
    QTemporaryDir empty;
    ui.setNextAnswer(Answer::No);
    EXPECT_EQ(assemblePieces(hands, diskMedium(), work, empty.path()), std::nullopt);
    EXPECT_EQ(ui.last().text, QStringLiteral("Ingen backupfil fundet på diskette 1. Vil du prøve med en anden diskette."));
}

TEST_F(Pieces, ADisketteFolderHoldingTheClubDatabaseIsNeverEmptied)
{
    QTemporaryDir dir;
    for (const char* name : {"data.mdb", "my_letter.odt"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(writePieces(hands, diskMedium(), work, QStringLiteral("A:\\"), dir.path(), fileOf(1)), PiecesOutcome::Stopped);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"data.mdb", "my_letter.odt"}));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Mappen ") + dir.path())) << ui.last().text.toStdString();
}

TEST_F(Pieces, DiskettesAreEmptiedFilledAndJoinedByteForByte)
{
    test::FakeDrive drive(2 * kBlockSize + 10, 3); // two blocks and the marker fit
    drive.diskette(0)[QStringLiteral("gammel.txt")] = {"x", QDateTime()};
    swapOnPrompt(drive);
    const QByteArray data = fileOf(5, 1);
    ui.setNextAnswer(Answer::Yes); // clear diskette 1
    ui.setNextAnswer(Answer::Ok);  // diskette 2
    ui.setNextAnswer(Answer::Ok);  // diskette 3
    ui.setNextAnswer(Answer::Ok);  // done
    EXPECT_EQ(writePieces(hands, drive, work, QStringLiteral("a:\\"), QStringLiteral("/disk"), data), PiecesOutcome::Done);
    EXPECT_EQ(ui.texts(), (QStringList{QString::fromUtf8("Drev a: er ikke tomt. Ønskes alle filer på drev a: slettet?\r\n\r\n"
                                                         "Som diskette bruges mappen /disk.\r\nJa sletter 1 fil i den."),
                                       QStringLiteral("Indsæt ny diskette."), QStringLiteral("Indsæt ny diskette."),
                                       QStringLiteral("Backup-kopiering færdig.")}));
    EXPECT_EQ(ui.calls().at(1).title, QStringLiteral("Diskette 2"));
    EXPECT_EQ(drive.diskette(0).keys(), (QStringList{"BKUP.CNT", "BKUP0307.001"}));
    EXPECT_EQ(drive.diskette(1).keys(), (QStringList{"BKUP.CNT", "BKUP0307.002"}));
    EXPECT_EQ(drive.diskette(2).keys(), QStringList{"BKUP0307.003"});
    EXPECT_EQ(drive.diskette(0)["BKUP0307.001"].bytes.size(), 2 * kBlockSize);

    ui.clear();
    drive.insert(0);
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(assemblePieces(hands, drive, work, QStringLiteral("/disk")), std::optional<QByteArray>(data));
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Indsæt backup-diskette 2."), QStringLiteral("Indsæt backup-diskette 3.")}));
}

TEST_F(Pieces, ManyBlocksGoInACallAndAFullMediumStillTakesEveryWholeBlockThatFits)
{
    // 300 blocks and a short one over media of 280 blocks: the first call's blocks fit, the
    // second's do not all fit, yet each medium is filled to its last whole block.
    test::FakeDrive drive(280 * kBlockSize + 10, 2);
    swapOnPrompt(drive);
    const QByteArray data = fileOf(300, 5);
    ui.setNextAnswer(Answer::Ok); // diskette 2
    ui.setNextAnswer(Answer::Ok); // done
    EXPECT_EQ(writePieces(hands, drive, work, QStringLiteral("A:\\"), QStringLiteral("/a"), data), PiecesOutcome::Done);
    EXPECT_EQ(drive.diskette(0)[QStringLiteral("BKUP0307.001")].bytes, data.first(280 * kBlockSize));
    EXPECT_EQ(drive.diskette(1)[QStringLiteral("BKUP0307.002")].bytes, data.sliced(280 * kBlockSize));
    EXPECT_EQ(drive.synced, (QStringList{"BKUP0307.001", "BKUP0307.002"}));
    EXPECT_LT(drive.appends, 100); // not a call per block while they fit
}

const QString kRetry = QStringLiteral("Fejl ved kopiering til backup. Vil du prøve igen eventuelt med en ny diskette.");

// The retry question says why on a line of its own, so the person knows whether another diskette
// can help.
TEST_F(Pieces, FullBeforeTheFirstBlockAndAReadBackThatDiffersAskToRetry)
{
    test::FakeDrive drive(kBlockSize - 1);
    ui.setNextAnswer(Answer::No);
    EXPECT_EQ(writePieces(hands, drive, work, QStringLiteral("C:\\BK\\"), QStringLiteral("/bk"), fileOf(1)), PiecesOutcome::Stopped);
    EXPECT_EQ(ui.texts(), QStringList{kRetry + QStringLiteral("\r\n\r\n") + files::diskFullText(QStringLiteral("/bk/BKUP0307.001"))});
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().defaultButton, 1);
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    // No leaves the piece and the marker.
    EXPECT_EQ(drive.diskette(0).keys(), (QStringList{"BKUP.CNT", "BKUP0307.001"}));

    ui.clear();
    test::FakeDrive roomy(10 * kBlockSize);
    roomy.corruptReadBack = true;
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    const QByteArray data = fileOf(2);
    EXPECT_EQ(writePieces(hands, roomy, work, QStringLiteral("C:\\BK\\"), QStringLiteral("/bk"), data), PiecesOutcome::Done);
    EXPECT_EQ(ui.texts().first(), kRetry + QStringLiteral("\r\n\r\nFilen /bk/BKUP0307.001 kunne ikke læses tilbage, som den blev skrevet."));
    EXPECT_EQ(roomy.diskette(0)["BKUP0307.001"].bytes, data);
    EXPECT_EQ(roomy.diskette(0).keys(), QStringList{"BKUP0307.001"});
}

TEST_F(Pieces, CancelAtANewDisketteRemovesThatPieceAndTheRestoreAsksForMore)
{
    test::FakeDrive drive(kBlockSize + 1, 3);
    swapOnPrompt(drive);
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Cancel);
    EXPECT_EQ(writePieces(hands, drive, work, QStringLiteral("B:\\"), QStringLiteral("/b"), fileOf(3)), PiecesOutcome::Stopped);
    EXPECT_EQ(drive.diskette(0).keys(), (QStringList{"BKUP.CNT", "BKUP0307.001"}));
    EXPECT_EQ(drive.diskette(1).keys(), QStringList{"BKUP.CNT"});

    // The restore finds the marker on the last diskette and asks for one more.
    ui.clear();
    drive.insert(0);
    ui.setNextAnswer(Answer::Ok);     // diskette 2 in
    ui.setNextAnswer(Answer::Yes);    // no piece 2: try another
    ui.setNextAnswer(Answer::No);     // still none: give up
    EXPECT_EQ(assemblePieces(hands, drive, work, QStringLiteral("/b")), std::nullopt);
    EXPECT_EQ(ui.texts().mid(1), (QStringList{QStringLiteral("Ingen backupfil fundet på diskette 2. Vil du prøve med en anden diskette."),
                                              QStringLiteral("Ingen backupfil fundet på diskette 2. Vil du prøve med en anden diskette.")}));

    // A drive that is not ready fails the first listing.
    drive.notReady = true;
    EXPECT_THROW(assemblePieces(hands, drive, work, QStringLiteral("/b")), RuntimeError);
    EXPECT_THROW(writePieces(hands, drive, work, QStringLiteral("A:\\"), QStringLiteral("/a"), fileOf(1)), RuntimeError);
}

TEST_F(Pieces, TheNewestFirstPieceWinsByItsTimeAndItsStemSelectsTheRest)
{
    test::FakeDrive drive(100 * kBlockSize, 2);
    swapOnPrompt(drive);
    const QDateTime newYear(QDate(2026, 1, 1), QTime(9, 0));
    drive.diskette(0)[QStringLiteral("BKUP1231.001")] = {"old", newYear.addDays(-1)};
    drive.diskette(0)[QStringLiteral("BKUP0101.001")] = {"new", newYear};
    drive.diskette(0)[QStringLiteral("BKUP0102.001")] = {"same", newYear}; // not strictly later
    drive.diskette(0)[QStringLiteral("BKUP.CNT")] = {{}, newYear};
    drive.diskette(1)[QStringLiteral("BKUP1231.002")] = {"-old", newYear.addDays(-1)};
    drive.diskette(1)[QStringLiteral("BKUP0101.002")] = {"-new", newYear};
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(assemblePieces(hands, drive, work, QStringLiteral("/x")), std::optional<QByteArray>("new-new"));
}

TEST_F(Pieces, StoppedMidPieceLeavesOnlyWholePiecesThatAskForMore)
{
    // Yields 1 and 2 write piece 1 (two blocks, one by one once the medium cannot take them all),
    // yield 3 reads it back; yields 4 and 5 come after piece 2's first and second block.
    test::FakeDrive drive(2 * kBlockSize + 10, 3);
    swapOnPrompt(drive);
    work.cancelAtYield(5);
    ui.setNextAnswer(Answer::Ok); // diskette 2
    ui.setNextAnswer(Answer::Ok); // the stop
    EXPECT_EQ(writePieces(hands, drive, work, QStringLiteral("A:\\"), QStringLiteral("/a"), fileOf(5)), PiecesOutcome::Stopped);
    EXPECT_EQ(work.yields(), 5);
    // Once stopped, it says so: no new backup was made.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Indsæt ny diskette."), kBackupStopped}));
    EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
    EXPECT_EQ(drive.diskette(0).keys(), (QStringList{"BKUP.CNT", "BKUP0307.001"}));
    EXPECT_EQ(drive.diskette(1).keys(), QStringList{"BKUP.CNT"});
    // While it ran, the status named the piece and its step; the stop cleared it.
    EXPECT_EQ(work.statuses(), (QStringList{QStringLiteral("Skriver BKUP0307.001 ..."), QStringLiteral("Kontrollerer BKUP0307.001 ..."),
                                            QStringLiteral("Skriver BKUP0307.002 ..."), QString()}));

    // Stopped in its first piece, a run leaves nothing behind.
    test::FakeDrive folder(100 * kBlockSize);
    test::ScriptedLongWork stopAtOnce;
    stopAtOnce.cancelAtYield(1);
    ui.setNextAnswer(Answer::Ok); // the stop
    EXPECT_EQ(writePieces(hands, folder, stopAtOnce, QStringLiteral("C:\\BK\\"), QStringLiteral("/bk"), fileOf(3)), PiecesOutcome::Stopped);
    EXPECT_TRUE(folder.diskette(0).isEmpty());
    EXPECT_EQ(ui.last().text, kBackupStopped);
}

} // namespace
} // namespace pv::backup
