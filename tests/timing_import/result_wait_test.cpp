// Waiting for a timing program's result file: taken only when its writer is done, the program's
// failures in the user's words, and the user's cancel.

#include "platform/files/wildcard.h"
#include "tests/support/fake_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_long_work.h"
#include "timing_import/import_run.h"
#include "timing_import/result_wait.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::timing;

namespace {

class ResultWaitTest : public ::testing::Test {
protected:
    ResultWait request()
    {
        ResultWait w;
        w.program = QStringLiteral("PNKLOADR.EXE");
        w.arguments = {QStringLiteral("DK"), QStringLiteral("1")};
        w.folder = program.path();
        w.pattern = QStringLiteral("W*.D00");
        w.work = &work;
        return w;
    }
    // The message of the ImportError the wait throws, empty when it throws none.
    QString failure(const ResultWait& w)
    {
        try {
            waitForResultFile(w);
        } catch (const ImportError& e) {
            return e.text();
        }
        return QString();
    }

    test::ProgramFolder program;
    test::FakeProgram fake{program.path(), QStringLiteral("PNKLOADR.EXE")};
    test::ScriptedLongWork work;
};

TEST_F(ResultWaitTest, AFileThatAppearsLateIsTakenOnceItsWriterClosedIt)
{
    // The program writes late and goes on running: the file is taken without waiting for its end.
    fake.wait(300).writeFile(QStringLiteral("W001002.d00"), "0 header\r\n").wait(60000);
    QElapsedTimer timer;
    timer.start();
    const ResultWaitEnd end = waitForResultFile(request());
    EXPECT_EQ(end.outcome, ResultWaitEnd::Outcome::Found);
    EXPECT_EQ(end.fileName, QStringLiteral("W001002.d00"));
    EXPECT_LT(timer.elapsed(), 30000) << "the program's end was waited for";
    EXPECT_GT(work.yields(), 5) << "the windows kept painting";
}

TEST_F(ResultWaitTest, ASlowWriterIsNeverReadHalfWay)
{
    QByteArray whole;
    for (int i = 0; i < 40; ++i)
        whole += "3001012DK26 1230000001H9100105101010\r\n";
    fake.writeSlowly(QStringLiteral("W001002.D00"), whole, 8, 80).wait(3000);
    const ResultWaitEnd end = waitForResultFile(request());
    ASSERT_EQ(end.outcome, ResultWaitEnd::Outcome::Found);
    QFile f(program.filePath(end.fileName));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), whole);
}

TEST_F(ResultWaitTest, AProgramThatEndsWithoutAFileSaysSo)
{
    fake.writeError("Porten COM1 kunne ikke åbnes\n").exit(2);
    ResultWait w = request();
    w.exitMeaning = [](int code) { return code == 2 ? QStringLiteral("Porten kunne ikke åbnes.") : QString(); };
    EXPECT_EQ(failure(w), QStringLiteral("Programmet PNKLOADR.EXE sluttede uden at give en resultatfil.\r\n"
                                         "Porten kunne ikke åbnes.\r\nPorten COM1 kunne ikke åbnes"));

    test::FakeProgram quiet(program.path(), QStringLiteral("QUIET.EXE"));
    w = request();
    w.program = QStringLiteral("QUIET.EXE");
    EXPECT_EQ(failure(w), QStringLiteral("Programmet QUIET.EXE sluttede uden at give en resultatfil."));

    w.program = QStringLiteral("MISSING.EXE");
    EXPECT_EQ(failure(w), QStringLiteral("Programmet MISSING.EXE blev ikke fundet."));

    QFile::setPermissions(fake.path(), QFile::ReadOwner);
    EXPECT_EQ(failure(request()), QStringLiteral("Programmet PNKLOADR.EXE blev ikke fundet."));
}

TEST_F(ResultWaitTest, TheProgramGetsItsArgumentsAndFolder)
{
    fake.recordArguments(QStringLiteral("args.txt")).recordWorkingFolder(QStringLiteral("folder.txt"))
        .writeFile(QStringLiteral("W001002.D00"), "0\r\n");
    const ResultWaitEnd end = waitForResultFile(request());
    EXPECT_EQ(end.outcome, ResultWaitEnd::Outcome::Found);
    EXPECT_EQ(program.read(QStringLiteral("args.txt")), QByteArray("DK\n1\n"));
    EXPECT_EQ(program.read(QStringLiteral("folder.txt")), QFile::encodeName(program.path()) + "\n");
}

TEST_F(ResultWaitTest, CancelWhileWaitingLeavesTheProgramRunning)
{
    fake.wait(60000).writeFile(QStringLiteral("W001002.D00"), "0\r\n");
    work.cancelAtYield(5);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(waitForResultFile(request()).outcome, ResultWaitEnd::Outcome::Cancelled);
    EXPECT_LT(timer.elapsed(), 30000) << "the file was waited for";
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("W001002.D00"))));
}

TEST_F(ResultWaitTest, CancelAsTheFileAppearsStillCancels)
{
    fake.wait(200).writeFile(QStringLiteral("W001002.D00"), "0\r\n").wait(2000);
    const QString folder = program.path();
    work.onYield([&](int) {
        if (!files::findFiles(folder, QStringLiteral("W*.D00")).isEmpty())
            work.requestCancel();
    });
    EXPECT_EQ(waitForResultFile(request()).outcome, ResultWaitEnd::Outcome::Cancelled);
}

} // namespace
