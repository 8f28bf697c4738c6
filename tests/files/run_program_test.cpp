/*
 * Runs real child processes through runProgram and checks what it reports of them: outcome, exit
 * status, standard error and whether they still run. A FakeProgram in a temporary program folder
 * is scripted before each run that needs one. ScriptedLongWork stands for the caller's side of the
 * wait and can act or cancel at a chosen yield. Signals between test and program fix the order of
 * events, so the results do not hang on the machine's speed.
 */
#include "platform/files/run_program.h"

#include "tests/support/fake_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

using Outcome = ProgramResult::Outcome;

// Signal 0 sends nothing and only asks whether the process can be signalled. A child that has
// ended but not been waited for still counts as alive, so expecting false also demands that
// runProgram has reaped it.
bool alive(std::int64_t pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

class RunProgram : public ::testing::Test {
protected:
    QByteArray read(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Looks every 10 ms, and once more after the time is up, so a file that came during the last
    // sleep is still seen.
    bool waitForFile(const QString& path, int ms) const
    {
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(path) && waited.elapsed() < ms)
            QThread::msleep(10);
        return QFile::exists(path);
    }

    // Must stand before fake, which is built from its path: members are made in this order and
    // destroyed in the reverse.
    test::ProgramFolder folder;
    test::FakeProgram fake{folder.path(), "TIPESDK.EXE"};
};

TEST_F(RunProgram, GivesTheExitStatusAndStandardErrorOfAFailingProgram)
{
    fake.writeFile("DUEDATA.TXT", "half").writeError("Porten COM3 findes ikke\n").exit(3);

    // The program is stored as TIPESDK.EXE, so this also needs the name to be found in another
    // case.
    const ProgramResult result = runProgram({.program = "tipesdk.exe"});
    EXPECT_EQ(result.outcome, Outcome::Exited);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.standardError, "Porten COM3 findes ikke\n");
    EXPECT_FALSE(result.succeeded());
    EXPECT_TRUE(result.error.contains("3")) << result.error.toStdString();
    EXPECT_EQ(read(folder.filePath("DUEDATA.TXT")), "half") << "it waited for the program";
}

TEST_F(RunProgram, PassesEachArgumentAsItStandsInTheChosenFolder)
{
    QDir(folder.path()).mkdir("work dir");
    fake.recordArguments("args.txt").recordWorkingFolder("folder.txt");
    // Spaces, quotes, shell commands, a wildcard and an empty argument: each would be split, run,
    // expanded or lost if a shell read the line.
    const QStringList arguments{"3", "two words", "\"quoted\"", "it's", "$(touch hacked)", "; touch hacked2", "*", ""};

    const ProgramResult result =
        runProgram({.program = fake.path(), .arguments = arguments, .workingFolder = folder.filePath("work dir")});
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    EXPECT_TRUE(result.standardError.isEmpty());
    const QString work = folder.filePath("work dir");
    // The empty last argument shows as an empty line: the text ends "*", newline, newline.
    EXPECT_EQ(read(work + "/args.txt"), (arguments.join('\n') + '\n').toUtf8());
    EXPECT_EQ(read(work + "/folder.txt"), (QDir(work).canonicalPath() + '\n').toUtf8());
    // Both folders are searched, since a command run by mistake could have left its file in
    // either.
    EXPECT_TRUE(QDir(work).entryList({"hacked*"}).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList({"hacked*"}).isEmpty());
}

TEST_F(RunProgram, EndsAProgramThatHangsAtItsTimeOut)
{
    // The time-out runs once the program has started, however long a loaded machine takes to
    // start it: the wait's first yield holds until the program says it is running.
    fake.writeError("started\n").tell("started").hang();
    test::ScriptedLongWork work;
    work.onYield([this](int n) {
        if (n == 1) {
            EXPECT_TRUE(fake.waitUntilTold("started"));
        }
    });

    const ProgramResult result = runProgram({.program = fake.path(), .timeoutMs = 200, .work = &work});
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    EXPECT_FALSE(result.stillRunning);
    EXPECT_FALSE(alive(result.pid));
    EXPECT_EQ(result.standardError, "started\n");
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(RunProgram, CancelGivesUpTheWaitAndTheCallerChoosesWhetherTheProgramEnds)
{
    // The program writes only when the test lets it, after the cancel.
    fake.awaitSignal("write").writeFile("W01200321.D00", "0\r\n");

    test::ScriptedLongWork ended;
    ended.cancelAtYield(2);
    // whenGivenUp is left at its default, which the check on the pid below shows to be ending the
    // program.
    const ProgramResult stopped = runProgram({.program = fake.path(), .work = &ended});
    EXPECT_EQ(stopped.outcome, Outcome::Cancelled);
    EXPECT_EQ(ended.yields(), 2) << "the cancel is seen at the yield it came in";
    EXPECT_FALSE(alive(stopped.pid));

    test::ScriptedLongWork left;
    left.cancelAtYield(1);
    const ProgramResult leftRunning =
        runProgram({.program = fake.path(), .work = &left, .whenGivenUp = WhenGivenUp::LeaveRunning});
    EXPECT_EQ(leftRunning.outcome, Outcome::Cancelled);
    EXPECT_TRUE(leftRunning.stillRunning);
    // Sent only now, when the first program is gone, so the file can come from the second one
    // alone. It proves that the program was left able to work on, not merely left unkilled.
    fake.signal("write");
    EXPECT_TRUE(waitForFile(folder.filePath("W01200321.D00"), pv::test::kEventWaitMs)) << "the program went on and finished";
}

TEST_F(RunProgram, AMissingProgramOrFolderIsNotStarted)
{
    const ProgramResult missing = runProgram({.program = "PNKLOADR.EXE"});
    EXPECT_EQ(missing.outcome, Outcome::NotStarted);
    EXPECT_TRUE(missing.error.contains("PNKLOADR.EXE")) << missing.error.toStdString();

    // The program itself exists, so only the working folder can stop the start, and the error has
    // to name that folder.
    const ProgramResult noFolder = runProgram({.program = fake.path(), .workingFolder = folder.filePath("nowhere")});
    EXPECT_EQ(noFolder.outcome, Outcome::NotStarted);
    EXPECT_TRUE(noFolder.error.contains("nowhere")) << noFolder.error.toStdString();
}

} // namespace
} // namespace pv::files
