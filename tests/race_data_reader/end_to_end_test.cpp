// The real kelvorGetracedata against a simulated club unit on a pseudo-terminal.

#include "race_data_reader/result_file.h"
#include "tests/race_data_reader/reader_fixtures.h"
#include "tests/support/kelvor_simulator.h"
#include "tests/support/waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::reader {
namespace {

using pv::test::KelvorSimulator;

struct ProgramRun {
    // run() sets -1 for a reader that crashed or was killed. The tests expect 0 for a written
    // file, 1 for a failed reading, 2 for a bad command line, 3 for a port that can't be opened
    // and 4 for a failed write.
    int exitCode = -1;
    QByteArray standardError;
    QByteArray standardOutput;
    // Counts the start of the process too, so the tests use it only as a lower bound.
    qint64 elapsedMs = 0;
};

// Gives each test a fresh folder and a simulated unit. A test writes CONFIG.INI, tells the unit
// how to reply, calls run() and then looks at the exit code, the output and the files in the
// folder.
class ReaderProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(unit_.ok()) << unit_.error().toStdString();
    }

    // The argument is whole lines ending in \r\n, put last under [Porte]. The COM3 in [Andet]
    // leads to /dev/null, so a reader that takes the key from the wrong section never reaches the
    // unit.
    void writeConfig(const QByteArray& porte)
    {
        ASSERT_TRUE(test::writeFile(dir_.filePath("CONFIG.INI"), "[Andet]\r\nCOM3=/dev/null\r\n[Porte]\r\n" + porte));
    }

    ProgramRun run(const QStringList& arguments)
    {
        // Started before the reader, so the unit is there when the request comes; its reply has to
        // be set before run() is called.
        unit_.start();
        QProcess process;
        // The reader finds CONFIG.INI and leaves its result file in the working directory.
        process.setWorkingDirectory(dir_.path());
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(PEL_PROGRAM_DIR "/kelvorGetracedata"), arguments);
        ProgramRun out;
        // A hung reader is killed and waited for again, so its output can still be read.
        // ADD_FAILURE doesn't return, so the unit is stopped on this path too.
        if (!process.waitForFinished(pv::test::kEventWaitMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the reader did not end";
        }
        out.elapsedMs = timer.elapsed();
        out.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        out.standardError = process.readAllStandardError();
        out.standardOutput = process.readAllStandardOutput();
        unit_.stop();
        return out;
    }

    // Hidden files count, so a temporary file with a leading dot would show. Folders are left out,
    // which FailedWriteIsReported relies on: it puts a folder in the way and still expects
    // CONFIG.INI alone.
    QStringList filesLeft() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    // The reason is one line, and nothing goes to the screen.
    static void expectOneLineReason(const ProgramRun& run)
    {
        EXPECT_TRUE(run.standardOutput.isEmpty());
        EXPECT_EQ(run.standardError.count('\n'), 1) << run.standardError.toStdString();
        // With the count of one above, this makes the newline the last byte: one whole line and
        // nothing after it.
        EXPECT_TRUE(run.standardError.endsWith('\n'));
    }

    QTemporaryDir dir_;
    KelvorSimulator unit_;
};

TEST_F(ReaderProgram, ReadsTheUnitAndLeavesTheResultFile)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    unit_.answer(test::encode(test::sampleReply()));
    const QDate before = QDate::currentDate();
    const ProgramRun result = run({" 3 "});
    const QDate after = QDate::currentDate();

    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.isEmpty());
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_EQ(unit_.received(), QByteArray(">4"));

    // The name and the "0" line follow the day of the reading (either side of midnight).
    const QStringList files = filesLeft();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    const QString name = files.contains("CONFIG.INI") ? files.filter(".d00").value(0) : QString();
    QDate day = before;
    if (name != resultFileName(test::sampleReply(), before))
        day = after;
    ASSERT_EQ(name, resultFileName(test::sampleReply(), day));

    QFile file(dir_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first line is "0" and the day: 2 June 2026 gives 0020626.
    QList<QByteArray> expected{"0" + day.toString("ddMMyy").toLatin1()};
    expected += test::sampleLines();
    EXPECT_EQ(file.readAll(), expected.join("\r\n") + "\r\n");
}

TEST_F(ReaderProgram, CommandLineChoosesThePort)
{
    const struct {
        QStringList arguments;
        const char* key;
    } cases[] = {
        {{}, "COM1"},
        {{"COM4"}, "COM4"},
        {{"0"}, "COM1"},
        {{"12"}, "COM2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Every other port points nowhere, so only the right choice reaches the unit.
        QByteArray porte;
        // For the argument "12", COM2 gets the unit's device and the other eight lines get a path
        // that doesn't exist.
        for (int n = 1; n <= 9; ++n) {
            const QByteArray key = "COM" + QByteArray::number(n);
            porte += key + "=" + (key == c.key ? unit_.devicePath().toLocal8Bit() : "/nonexistent/tty") + "\r\n";
        }
        writeConfig(porte);
        // The result file of the round before is removed, so the one counted below is from this
        // run.
        for (const QString& f : filesLeft())
            if (f != "CONFIG.INI")
                QFile::remove(dir_.filePath(f));
        unit_.answer(test::encode(test::sampleReply()));
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        EXPECT_EQ(filesLeft().filter(".d00").size(), 1);
    }
}

TEST_F(ReaderProgram, SilentUnitEndsAfterOneLimitWithoutAFile)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    unit_.staySilent();
    const ProgramRun result = run({"3"});
    EXPECT_EQ(result.exitCode, 1);
    expectOneLineReason(result);
    EXPECT_GE(result.elapsedMs, 450); // it did wait for the unit
    EXPECT_EQ(filesLeft(), QStringList{"CONFIG.INI"});
}

// The limit is on each gap between bytes, not on the whole reply: a slow unit whose reply takes
// well over 500 ms is read whole. Its gaps are short beside the limit, so a loaded machine that
// stretches them still stays under it.
TEST_F(ReaderProgram, SlowUnitWithShortGapsIsReadWhole)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    const QByteArray reply = test::encode(test::sampleReply());
    unit_.answer(reply);
    // Rounding the piece up with + 1 keeps the reply to 13 pieces at most. Twelve pauses of 60 ms
    // add up to 720 ms, while each is far below 500 ms.
    unit_.pauseEvery(reply.size() / 13 + 1, 60); // twelve pauses
    const ProgramRun result = run({"3"});
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_GE(result.elapsedMs, 600);
    EXPECT_EQ(filesLeft().filter(".d00").size(), 1);
}

TEST_F(ReaderProgram, UnitStoppingHalfWayLeavesNoFile)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    const QByteArray reply = test::encode(test::sampleReply());
    unit_.answerPartly(reply, reply.size() / 2);
    const ProgramRun result = run({"3"});
    EXPECT_EQ(result.exitCode, 1);
    expectOneLineReason(result);
    // The reason names how many bytes came before the unit stopped.
    EXPECT_TRUE(result.standardError.contains(QByteArray::number(reply.size() / 2))) << result.standardError.toStdString();
    EXPECT_EQ(filesLeft(), QStringList{"CONFIG.INI"});
}

TEST_F(ReaderProgram, GarbageLeavesNoFile)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    QByteArray garbage;
    for (int i = 0; i < 300; ++i)
        garbage += static_cast<char>((i * 73 + 11) & 0xff);
    // The first garbage byte is 11, not ">", so the bare garbage fails at the opening marker. With
    // ">" in front, the high count byte is garbage[24], (24 * 73 + 11) & 0xff = 227, beyond the
    // 127 a signed 16-bit count allows.
    for (const QByteArray& reply : {garbage, ">" + garbage}) {
        unit_.answer(reply);
        const ProgramRun result = run({"3"});
        EXPECT_EQ(result.exitCode, 1);
        expectOneLineReason(result);
        EXPECT_EQ(filesLeft(), QStringList{"CONFIG.INI"});
    }
}

TEST_F(ReaderProgram, PortThatCannotOpenIsReported)
{
    writeConfig("COM3=/nonexistent/tty\r\n");
    const ProgramRun result = run({"3"});
    EXPECT_EQ(result.exitCode, 3);
    expectOneLineReason(result);
    // The port, its device, and the system's reason in Danish as the club program shows it.
    EXPECT_EQ(QString::fromUtf8(result.standardError),
              QStringLiteral("kelvorGetracedata: Porten COM3 (/nonexistent/tty) kunne ikke åbnes: Filen eller mappen findes ikke\n"));
    EXPECT_TRUE(unit_.received().isEmpty());
}

TEST_F(ReaderProgram, BadCommandLineOpensNothing)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    const ProgramRun result = run({"COMX"});
    EXPECT_EQ(result.exitCode, 2);
    expectOneLineReason(result);
    // COM3 leads to the unit here, so nothing received means that the reader gave up before
    // sending.
    EXPECT_TRUE(unit_.received().isEmpty());
}

TEST_F(ReaderProgram, FailedWriteIsReported)
{
    writeConfig("COM3=" + unit_.devicePath().toLocal8Bit() + "\r\n");
    // A folder in the way of the result file's name makes the rename fail.
    const QString name = resultFileName(test::sampleReply(), QDate::currentDate());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
    unit_.answer(test::encode(test::sampleReply()));
    const ProgramRun result = run({"3"});
    EXPECT_EQ(result.exitCode, 4);
    expectOneLineReason(result);
    EXPECT_EQ(filesLeft(), QStringList{"CONFIG.INI"}); // no temporary file left behind
}

} // namespace
} // namespace pv::reader
