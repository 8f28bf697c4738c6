/*
 * Checks how a decoded reply becomes the text file for the importer: its name, its lines and the
 * write to disk. resultLines gives a date line, a header line, a clock line and then one line for
 * each pigeon, so the first pigeon is at index 3. The importer reads by position, which is why
 * many tests cut a line at fixed offsets.
 */
#include "race_data_reader/result_file.h"
#include "tests/race_data_reader/reader_fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::reader {
namespace {

using test::record;

// The "3" line of one pigeon, with the control on 2 June.
QByteArray pigeonLine(const RaceDataReply::Record& pigeon)
{
    // Bytes 5 and 6 of the clock are the day and month of the control, from which the arrival's
    // month is worked out.
    RaceDataReply reply;
    reply.clock[5] = 2;
    reply.clock[6] = 6;
    reply.records.push_back(pigeon);
    return resultLines(reply, QDate(2026, 6, 2), SexLetters{})[3];
}

// A year can reach week 54: 1 January 2028 is a Saturday and fills week 1 alone, week 2 starts the
// next day, and 31 December is a Sunday that opens week 54.
TEST(ResultFile, WeeksStartOnSundayAndWeekOneHoldsTheFirstOfJanuary)
{
    const struct {
        QDate date;
        int week;
    } cases[] = {
        {QDate(2025, 1, 1), 1},   // a Wednesday
        {QDate(2025, 1, 4), 1},
        {QDate(2025, 1, 5), 2},   // the first Sunday
        {QDate(2025, 5, 20), 21},
        {QDate(2023, 1, 1), 1},   // a Sunday
        {QDate(2023, 1, 8), 2},
        {QDate(2028, 12, 31), 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(sundayWeek(c.date), c.week);
    }
}

// The name is W, two header bytes as three digits each and the week as two, so 255, 0 and week 1
// give W25500001.
TEST(ResultFile, NameCarriesHeaderBytesAndWeek)
{
    RaceDataReply reply;
    reply.header[1] = 12;
    reply.header[2] = 3;
    EXPECT_EQ(resultFileName(reply, QDate(2025, 5, 20)), QStringLiteral("W01200321.d00"));
    reply.header[1] = 255;
    reply.header[2] = 0;
    EXPECT_EQ(resultFileName(reply, QDate(2025, 1, 1)), QStringLiteral("W25500001.d00"));
}

TEST(ResultFile, LinesOfASampleReply)
{
    const QList<QByteArray> lines = resultLines(test::sampleReply(), QDate(2026, 6, 2), SexLetters{});
    QList<QByteArray> expected{"0020626"};
    expected += test::sampleLines();
    EXPECT_EQ(lines, expected);
    // The last line ends in a line break too, which join alone would not add.
    EXPECT_EQ(resultFileContents(lines), expected.join("\r\n") + "\r\n");
}

TEST(ResultFile, ReplyWithoutPigeonsGivesThreeLines)
{
    RaceDataReply reply = test::sampleReply();
    reply.records.clear();
    const QList<QByteArray> lines = resultLines(reply, QDate(2026, 6, 2), SexLetters{});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1].mid(7, 3), QByteArray("000"));
}

// The count is padded to three digits but not cut. With 1000 pigeons it takes four, the line grows
// from 30 to 31 characters, and the header text after it starts at 11 instead of 10.
TEST(ResultFile, ThousandPigeonsWidenTheCount)
{
    RaceDataReply reply = test::sampleReply();
    reply.records.assign(1000, record({}, 1, 1, 1, 1, 1));
    const QList<QByteArray> lines = resultLines(reply, QDate(2026, 6, 2), SexLetters{});
    ASSERT_EQ(lines.size(), 1003);
    EXPECT_EQ(lines[1].size(), 31);
    EXPECT_EQ(lines[1].mid(7, 4), QByteArray("1000"));
    EXPECT_EQ(lines[1].mid(11), QByteArray("ABCDEFGHIJKLMNOPQRST"));
}

// The twenty header bytes may hold a zero or a value above 127. They must pass through as raw
// bytes, since a zero handled as the end of a string would cut the line short.
TEST(ResultFile, HeaderBytesAreCopiedUnchanged)
{
    RaceDataReply reply;
    for (int n = 5; n <= 24; ++n)
        reply.header[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(n == 24 ? 0xE6 : n - 5);
    const QByteArray line = resultLines(reply, QDate(2026, 6, 2), SexLetters{})[1];
    QByteArray raw;
    for (int b = 0; b <= 18; ++b)
        raw += static_cast<char>(b);
    raw += '\xE6';
    EXPECT_EQ(line.mid(10), raw);
}

TEST(ResultFile, ClockDatesUseLowFiveBitsAndTimesModulo100)
{
    RaceDataReply reply;
    // 0xE5 keeps its low five bits and gives 05, and 0xFF gives 31. The others are taken modulo
    // 100, so 112 gives 12 and 255 gives 55. The two sevens at bytes 10 and 11 do not appear in
    // the line.
    reply.clock = {0xE5, 112, 23, 59, 200, 0xFF, 12, 105, 0, 1, 7, 7, 255, 99, 100};
    EXPECT_EQ(resultLines(reply, QDate(2026, 6, 2), SexLetters{})[2],
        QByteArray("2000000" "1" "05" "12" "23" "59" "00" "31" "12" "05" "00" "01" "55" "99" "00"));
}

// The unit sends an arrival day without a month. A day up to and including the control day belongs
// to the control's month, and a later day to the month before: day 31 with a control on 2 June is
// 31 May.
TEST(ResultFile, ArrivalMonthRule)
{
    const struct {
        int arrivalDay, controlDay, controlMonth;
        const char* month;
    } cases[] = {
        {31, 2, 6, "05"},
        {2, 2, 6, "06"},
        {15, 3, 1, "12"},  // before a control in January: December
        {30, 2, 7, "06"},
        {28, 3, 1, "12"},
        {1, 31, 8, "08"},
        {0, 2, 6, "00"},   // not arrived
        {0xE2, 2, 6, "06"}, // the day is the low five bits only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arrivalDay << " " << c.controlDay << " " << c.controlMonth);
        RaceDataReply reply;
        // The extra high bits show that the control day, too, is read from its low five bits.
        reply.clock[5] = static_cast<std::uint8_t>(0x60 | c.controlDay);
        reply.clock[6] = static_cast<std::uint8_t>(c.controlMonth);
        reply.records.push_back(record({}, 1, c.arrivalDay, 8, 9, 10));
        const QByteArray line = resultLines(reply, QDate(2026, 6, 2), SexLetters{})[3];
        EXPECT_EQ(line.mid(27, 2), QByteArray(c.month));
    }
}

TEST(ResultFile, PigeonThatHasNotArrivedShowsZerosWhereTheImporterLooks)
{
    const QByteArray line = pigeonLine(record({}, 3, 0, 0, 0, 0));
    ASSERT_EQ(line.size(), 35);
    EXPECT_EQ(line.mid(22, 2), QByteArray("03"));
    // The arrival flag, 0 here and 1 for a pigeon that was clocked. Day, month, hour, minute and
    // second follow as two digits each.
    EXPECT_EQ(line.mid(24, 1), QByteArray("0"));
    EXPECT_EQ(line.mid(25, 10), QByteArray("0000000000"));
}

// A race code above 99 is written in full, so the arrival flag moves from position 24 to 25 and
// the line is 36 characters long.
TEST(ResultFile, WideRaceCodeMovesTheRestOfTheLine)
{
    const QByteArray line = pigeonLine(record({}, 123, 1, 12, 0, 5));
    EXPECT_EQ(line.size(), 36);
    EXPECT_EQ(line.mid(22), QByteArray("1231" "01" "06" "12" "00" "05"));
}

TEST(ResultFile, BlankClubPartBecomesFourBlanks)
{
    // A Dutch ring without letters: ring text positions 8 to 10 are blank.
    const QByteArray line = pigeonLine(record({.country = 9, .serial = 1234}, 1, 0, 0, 0, 0));
    // The serial is padded with zeros to six digits although the ring's fill flag is off.
    EXPECT_EQ(line.mid(7, 15), QByteArray("NL14    001234 "));
}

TEST(ResultFile, WrittenWholeUnderItsNameAndNothingElseLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(test::writeFile(dir.filePath("W01200321.d00"),
        "an older and much longer file that must not leave a tail behind\r\n"));

    QString error;
    ASSERT_TRUE(writeResultFile(dir.path(), "W01200321.d00", "0020626\r\n", &error)) << error.toStdString();
    // Hidden files are listed as well, so a temporary file left by the write would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"W01200321.d00"});
    QFile written(dir.filePath("W01200321.d00"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("0020626\r\n"));
}

TEST(ResultFile, WriteFailureIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(writeResultFile(dir.filePath("missing-folder"), "W01200321.d00", "0\r\n", &error));
    EXPECT_FALSE(error.isEmpty());
    // The missing folder is not created on the way; the caller gets false and a message.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing-folder/W01200321.d00")));
}

} // namespace
} // namespace pv::reader
