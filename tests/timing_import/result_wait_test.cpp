// Waiting for a timing program's result file: taken only when its writer is done, the program's
// failures in the user's words, and the user's cancel.

#include "platform/files/wildcard.h"
#include "tests/support/fake_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/waits.h"
#include "tests/timing_import/held_result_file.h"
#include "timing_import/import_run.h"
#include "timing_import/result_wait.h"
#include "tests/support/raised.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::timing;

namespace {

// Each test scripts the fake program first and then waits with request(), which names that
// program, its folder and the scripted long work. The yields of that work are where a test steps
// in while the wait is running, to signal the program or to cancel.
class ResultWaitTest : public ::testing::Test {
protected:
    ResultWait request()
    {
        ResultWait w;
        w.program = QStringLiteral("PNKLOADR.EXE");
        w.arguments = {QStringLiteral("DK"), QStringLiteral("1")};
        w.folder = program.path();
        w.pattern = QStringLiteral("W*.D00");
        // Only a pointer is handed over, so a request must not outlive the fixture.
        w.work = &work;
        return w;
    }
    // The message of the ImportError the wait throws, empty when it throws none.
    QString failure(const ResultWait& w)
    {
        return pv::test::errorTextOf([&] { waitForResultFile(w); });
    }

    // The order of these members matters: fake is built from program.path(), so the folder has to
    // be constructed first.
    test::ProgramFolder program;
    test::FakeProgram fake{program.path(), QStringLiteral("PNKLOADR.EXE")};
    test::ScriptedLongWork work;
};

TEST_F(ResultWaitTest, AFileThatAppearsLateIsTakenOnceItsWriterClosedIt)
{
    // The program writes once the wait is under way and goes on running: the file is taken
    // without waiting for its end.
    fake.awaitSignal(QStringLiteral("write"))
        .writeFile(QStringLiteral("W001002.d00"), "0 header\r\n")
        .awaitSignal(QStringLiteral("end"))
        .writeFile(QStringLiteral("ended.txt"), "");
    // The signal comes from inside the wait, at its fifth yield, so the file cannot be there when
    // the wait begins. Testing for exactly 5 sends it once.
    work.onYield([&](int n) {
        if (n == 5)
            fake.signal(QStringLiteral("write"));
    });
    const ResultWaitEnd end = waitForResultFile(request());
    EXPECT_EQ(end.outcome, ResultWaitEnd::Outcome::Found);
    // The pattern asks for W*.D00 and the program writes .d00, so matching ignores case, and the
    // name comes back as it is spelled on disk.
    EXPECT_EQ(end.fileName, QStringLiteral("W001002.d00"));
    EXPECT_FALSE(QFile::exists(program.filePath(QStringLiteral("ended.txt")))) << "the program's end was waited for";
    EXPECT_GT(work.yields(), 5) << "the windows kept painting";
}

TEST_F(ResultWaitTest, ASlowWriterIsNeverReadHalfWay)
{
    // A line is 38 bytes, so the file is 1520 bytes and its half is 760, exactly 20 full lines.
    // The first half therefore looks like a well-formed file, and its content alone cannot show
    // that more is coming.
    QByteArray whole;
    for (int i = 0; i < 40; ++i)
        whole += "3001012DK26 1230000001H9100105101010\r\n";
    // Half the file, held open until the wait has looked at it; the rest, closed; running on.
    fake.openFile(QStringLiteral("W001002.D00"))
        .append(whole.left(whole.size() / 2))
        .awaitSignal(QStringLiteral("rest"))
        .append(whole.mid(whole.size() / 2))
        .closeFile()
        .awaitSignal(QStringLiteral("end"));
    // If the rest were released before the wait had looked, the file would be complete at first
    // sight and the test would prove nothing.
    work.onYield(test::SignalAfterALook(fake, QStringLiteral("rest"), program.filePath(QStringLiteral("W001002.D00"))));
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
    // An empty text means that the code has no special meaning. Here only code 2 has one, matching
    // the exit(2) scripted above.
    w.exitMeaning = [](int code) { return code == 2 ? QStringLiteral("Porten kunne ikke åbnes.") : QString(); };
    // The message is built from three parts joined by CR LF: the fixed sentence, the meaning of
    // the exit code and the program's own error output, without its final line end.
    EXPECT_EQ(failure(w), QStringLiteral("Programmet PNKLOADR.EXE sluttede uden at give en resultatfil.\r\n"
                                         "Porten kunne ikke åbnes.\r\nPorten COM1 kunne ikke åbnes"));

    // With no exit meaning and no error output only the first sentence remains, with no empty
    // lines after it.
    test::FakeProgram quiet(program.path(), QStringLiteral("QUIET.EXE"));
    w = request();
    w.program = QStringLiteral("QUIET.EXE");
    EXPECT_EQ(failure(w), QStringLiteral("Programmet QUIET.EXE sluttede uden at give en resultatfil."));

    w.program = QStringLiteral("MISSING.EXE");
    EXPECT_EQ(failure(w), QStringLiteral("Programmet MISSING.EXE blev ikke fundet."));

    // The file still exists but may no longer be executed. The user gets the same message as for a
    // missing program.
    QFile::setPermissions(fake.path(), QFile::ReadOwner);
    EXPECT_EQ(failure(request()), QStringLiteral("Programmet PNKLOADR.EXE blev ikke fundet."));
}

TEST_F(ResultWaitTest, TheProgramGetsItsArgumentsAndFolder)
{
    // The result file is the last step of the script, so both recordings are already written when
    // the wait finds it.
    fake.recordArguments(QStringLiteral("args.txt")).recordWorkingFolder(QStringLiteral("folder.txt"))
        .writeFile(QStringLiteral("W001002.D00"), "0\r\n");
    const ResultWaitEnd end = waitForResultFile(request());
    EXPECT_EQ(end.outcome, ResultWaitEnd::Outcome::Found);
    EXPECT_EQ(program.read(QStringLiteral("args.txt")), QByteArray("DK\n1\n"));
    EXPECT_EQ(program.read(QStringLiteral("folder.txt")), QFile::encodeName(program.path()) + "\n");
}

TEST_F(ResultWaitTest, CancelWhileWaitingLeavesTheProgramRunning)
{
    fake.awaitSignal(QStringLiteral("write")).writeFile(QStringLiteral("W001002.D00"), "0\r\n");
    // The program is still held at its "write" signal here, so the cancel comes before any file
    // exists.
    work.cancelAtYield(5);
    EXPECT_EQ(waitForResultFile(request()).outcome, ResultWaitEnd::Outcome::Cancelled);
    const QString file = program.filePath(QStringLiteral("W001002.D00"));
    EXPECT_FALSE(QFile::exists(file)) << "the file was waited for";
    // The program is released only after the wait has returned. That the file still appears shows
    // that cancelling left the process alive.
    fake.signal(QStringLiteral("write"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }, test::kEventWaitMs)) << "the program was ended";
}

TEST_F(ResultWaitTest, CancelAsTheFileAppearsStillCancels)
{
    // The file appears while the wait is under way, and the program runs on.
    fake.awaitSignal(QStringLiteral("write"))
        .writeFile(QStringLiteral("W001002.D00"), "0\r\n")
        .awaitSignal(QStringLiteral("end"));
    const QString folder = program.path();
    // The third yield releases the program, and each yield then looks in the folder itself. As
    // soon as the file is there the cancel is requested in that same yield, so the wait meets a
    // finished file and a cancel together, and the cancel must win.
    work.onYield([&](int n) {
        if (n == 3)
            fake.signal(QStringLiteral("write"));
        if (!files::findFiles(folder, QStringLiteral("W*.D00")).isEmpty())
            work.requestCancel();
    });
    EXPECT_EQ(waitForResultFile(request()).outcome, ResultWaitEnd::Outcome::Cancelled);
}

} // namespace
