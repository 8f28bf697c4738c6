/*
 * Plays scripted replies to ReadRaceData through a fake port and checks the status, the data and
 * how many bytes were taken. readFrom() loads the bytes, opens the port and runs one dialogue; a
 * test that looks at sends, waits or consumption passes its own port. The offsets used come from
 * the layout of a reply: ">", 24 header bytes, two count bytes with the high one first, 15 clock
 * bytes, 31 bytes a record and a closing ">".
 */
#include "race_data_reader/reader_dialogue.h"
#include "race_data_reader/result_file.h"
#include "tests/race_data_reader/reader_fixtures.h"
#include "tests/support/fake_serial_transport.h"

#include <gtest/gtest.h>

#include <random>

namespace pv::reader {
namespace {

using pv::test::FakeSerialTransport;

// Only the incoming bytes are set here, so what a test has set on its port before, such as
// sendFails, still holds. Without a port a local one is used and is gone on return.
ReadResult readFrom(const QByteArray& incoming, FakeSerialTransport* port = nullptr)
{
    FakeSerialTransport local;
    FakeSerialTransport& p = port ? *port : local;
    p.incoming = incoming;
    p.open("/dev/null", SerialSettings{});
    return ReadRaceData(p);
}

TEST(ReaderDialogue, SendsTheRequestAndTakesTheWholeReply)
{
    FakeSerialTransport port;
    const RaceDataReply sample = test::sampleReply();
    const QByteArray incoming = test::encode(sample);
    const ReadResult result = readFrom(incoming, &port);

    ASSERT_EQ(result.status, ReadStatus::Complete);
    EXPECT_EQ(port.sends, (QList<QByteArray>{">", "4"})); // one byte at a time, each sent whole
    EXPECT_EQ(result.reply.header, sample.header);
    EXPECT_EQ(result.reply.clock, sample.clock);
    EXPECT_EQ(result.reply.records, sample.records);
    EXPECT_EQ(result.bytesReceived, incoming.size());
    // Every byte is waited for with the unit's limit.
    for (int limit : port.waitLimits)
        EXPECT_EQ(limit, 500);
}

TEST(ReaderDialogue, RecordCountLimits)
{
    RaceDataReply none = test::sampleReply();
    none.records.clear();
    const ReadResult empty = readFrom(test::encode(none));
    ASSERT_EQ(empty.status, ReadStatus::Complete);
    EXPECT_TRUE(empty.reply.records.empty());

    RaceDataReply full = test::sampleReply();
    full.records.assign(1000, test::record({}, 1, 1, 1, 1, 1));
    EXPECT_EQ(readFrom(test::encode(full)).status, ReadStatus::Complete);

    // Announcing 1001 fails once the 1000 have come, whatever follows.
    FakeSerialTransport port;
    const QByteArray tooMany = test::encode(full, 1001);
    // The 31 bytes and ">" supply the 1001st record, so the failure can't come from missing bytes.
    // Of the 31043 bytes of tooMany, 31042 are taken: all but its last byte.
    EXPECT_EQ(readFrom(tooMany + QByteArray(31, '\x01') + ">", &port).status, ReadStatus::TooManyRecords);
    EXPECT_EQ(port.consumed(), tooMany.size() - 1);

    // A high count byte of 128 or more is beyond the signed 16-bit count.
    QByteArray negative = test::encode(none);
    // Index 25 is past the marker and the 24 header bytes, at the high count byte.
    negative[25] = '\x80';
    const ReadResult out = readFrom(negative);
    EXPECT_EQ(out.status, ReadStatus::CountOutOfRange);
    EXPECT_EQ(out.offendingByte, 128);
}

TEST(ReaderDialogue, IncompleteOrWrongRepliesGiveNoData)
{
    // 42 bytes come before the first record, so a cut at 42 + 40 leaves one whole record and 9
    // bytes of the next.
    const QByteArray whole = test::encode(test::sampleReply());
    const struct {
        const char* what;
        QByteArray incoming;
        ReadStatus status;
    } cases[] = {
        {"silence", {}, ReadStatus::NoAnswer},
        {"wrong first byte", "<" + whole.mid(1), ReadStatus::WrongOpeningMarker},
        {"only the marker", whole.left(1), ReadStatus::StoppedAnswering},
        {"inside the header", whole.left(12), ReadStatus::StoppedAnswering},
        {"between count bytes", whole.left(26), ReadStatus::StoppedAnswering},
        {"inside the clock block", whole.left(30), ReadStatus::StoppedAnswering},
        {"inside a record", whole.left(42 + 40), ReadStatus::StoppedAnswering},
        {"closing marker missing", whole.left(whole.size() - 1), ReadStatus::StoppedAnswering},
        {"closing marker wrong", whole.left(whole.size() - 1) + "4", ReadStatus::WrongClosingMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = readFrom(c.incoming);
        EXPECT_EQ(result.status, c.status);
        // Holds even where a whole record came before the cut.
        EXPECT_TRUE(result.reply.records.empty());
        EXPECT_FALSE(readStatusText(result).isEmpty());
    }
}

TEST(ReaderDialogue, FailedSendStopsBeforeWaiting)
{
    FakeSerialTransport port;
    port.sendFails = true;
    EXPECT_EQ(readFrom(test::encode(test::sampleReply()), &port).status, ReadStatus::SendFailed);
    // An empty list shows that no byte was waited for, though a whole reply lay ready.
    EXPECT_TRUE(port.waitLimits.isEmpty());
}

// Random replies, most of them shaped enough to reach the records, must each end in a result and,
// when complete, give a well-formed file.
TEST(ReaderDialogue, RandomRepliesNeverBreakTheReader)
{
    // A fixed seed gives the same replies on every run, so a failing round can be repeated.
    std::mt19937 random(20260602);
    auto byte = [&random] { return static_cast<char>(random() & 0xff); };
    int complete = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray incoming;
        // Shape 0 is pure noise of 0 to 199 bytes; 1 is left whole, 2 is cut and 3 gets one byte
        // overwritten, perhaps with the same value.
        const int shape = static_cast<int>(random() % 4);
        if (shape == 0) {
            const int length = static_cast<int>(random() % 200);
            for (int i = 0; i < length; ++i)
                incoming += byte();
        } else {
            // ">" + header + a small count + clock + records, then a cut or a flipped byte.
            const int count = static_cast<int>(random() % 8);
            incoming += '>';
            for (int i = 0; i < 24; ++i)
                incoming += byte();
            incoming += '\0';
            incoming += static_cast<char>(count);
            for (int i = 0; i < 15 + 31 * count; ++i)
                incoming += byte();
            incoming += '>';
            // The remainder is below the size, so at least one byte is lost.
            if (shape == 2)
                incoming.truncate(static_cast<qsizetype>(random() % incoming.size()));
            if (shape == 3)
                incoming[static_cast<qsizetype>(random() % incoming.size())] = byte();
        }
        FakeSerialTransport port;
        const ReadResult result = readFrom(incoming, &port);
        ASSERT_LE(port.consumed(), incoming.size());
        if (result.status != ReadStatus::Complete)
            continue;
        ++complete;
        const QList<QByteArray> lines = resultLines(result.reply, QDate(2026, 6, 2), SexLetters{});
        // Three lines come before the records, then one for each: 7 records give 10 lines.
        ASSERT_EQ(lines.size(), 3 + static_cast<qsizetype>(result.reply.records.size()));
        for (qsizetype i = 3; i < lines.size(); ++i)
            ASSERT_GE(lines[i].size(), 35) << lines[i].toStdString();
        ASSERT_FALSE(resultFileName(result.reply, QDate(2026, 6, 2)).isEmpty());
    }
    // About a quarter of the 3000 rounds have shape 1, near 750.
    EXPECT_GT(complete, 100); // the shaped replies do reach the file
}

} // namespace
} // namespace pv::reader
