/*
 * Runs the whole reader against a fake serial port and a temporary folder, then checks the exit
 * status, the reported errors, the port settings and the files left behind. runWith fixes today's
 * date at 20 May 2025, so the result name is known in advance: header bytes 12 and 3 and week 21
 * give W01200321.d00.
 */
#include "race_data_reader/reader_program.h"
#include "tests/race_data_reader/reader_fixtures.h"
#include "tests/support/fake_serial_transport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::reader {
namespace {

using pv::test::FakeSerialTransport;

struct Outcome {
    int status = -1;
    QStringList errors;
};

Outcome runWith(FakeSerialTransport& port, const QString& folder, const QStringList& arguments)
{
    Outcome out;
    ReaderRun run;
    run.arguments = arguments;
    run.workingFolder = folder;
    run.today = [] { return QDate(2025, 5, 20); };
    run.reportError = [&out](const QString& line) { out.errors << line; };
    out.status = runReader(run, port);
    return out;
}

TEST(ReaderRun, PortIsSetUpAndClosedOnEveryWayOut)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::writeFile(dir.filePath("CONFIG.INI"), "[Porte]\r\nCOM5=/dev/pts/42\r\n"));

    const QByteArray whole = test::encode(test::sampleReply());
    const struct {
        const char* what;
        // What the fake port hands to the reader; the last case swaps the final byte, so all but
        // the closing marker is right.
        QByteArray incoming;
        int status;
    } cases[] = {
        {"complete", whole, ExitResultWritten},
        {"silent", {}, ExitNoResult},
        {"wrong closing marker", whole.left(whole.size() - 1) + "<", ExitNoResult},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The complete case leaves this file in the shared folder, and a later case's check that
        // no file was written would then fail.
        QFile::remove(dir.filePath("W01200321.d00"));
        FakeSerialTransport port;
        port.incoming = c.incoming;
        const Outcome out = runWith(port, dir.path(), {"COM5"});
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.errors.size(), c.status == ExitResultWritten ? 0 : 1);
        EXPECT_EQ(port.openedDevice, "/dev/pts/42");
        EXPECT_EQ(port.settings().baudRate, 9600);
        EXPECT_EQ(port.settings().parity, 'n');
        EXPECT_EQ(port.settings().dataBits, 8);
        EXPECT_EQ(port.settings().stopBits, 1);
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(QFile::exists(dir.filePath("W01200321.d00")), c.status == ExitResultWritten);
    }
}

TEST(ReaderRun, FailuresBeforeTheDialogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    FakeSerialTransport untouched;
    const Outcome bad = runWith(untouched, dir.path(), {"COM?"});
    EXPECT_EQ(bad.status, ExitBadCommandLine);
    EXPECT_TRUE(untouched.openedDevice.isEmpty());

    FakeSerialTransport busy;
    busy.openFails = true;
    // The bare number 2 stands for COM2, the name the error must show. No CONFIG.INI exists in
    // this folder.
    const Outcome closed = runWith(busy, dir.path(), {"2"});
    EXPECT_EQ(closed.status, ExitPortFailure);
    ASSERT_EQ(closed.errors.size(), 1);
    EXPECT_TRUE(closed.errors[0].contains("COM2"));

    FakeSerialTransport deaf;
    deaf.sendFails = true;
    EXPECT_EQ(runWith(deaf, dir.path(), {"2"}).status, ExitPortFailure);
    EXPECT_FALSE(deaf.isOpen());
    // Checked after all three runs: none of them may leave a file, not even an empty one.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
} // namespace pv::reader
