/*
 * Checks that the line reader cuts at CR LF pairs and nowhere else, however the chunk size divides
 * the input, and that splitCrLf agrees with it on bytes and on text. One table of cases feeds all
 * three.
 */
#include "platform/text/line_reader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace pv::text {
namespace {

QList<QByteArray> readAll(const QByteArray& bytes, qint64 chunkSize)
{
    // QBuffer works on this array without copying it; declared first, it outlives the device and
    // the reader.
    QByteArray data = bytes;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    CrLfLineReader reader(device, chunkSize);
    QList<QByteArray> lines;
    QByteArray line;
    while (reader.readLine(&line))
        lines.append(line);
    return lines;
}

TEST(CrLfLineReader, EndsLinesAtCrLfOnlyWhateverTheReadBoundaries)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"lone CR and LF are data", "1ab\rcd\nef\r\n2x\r\n", {"1ab\rcd\nef", "2x"}},
        {"last line without line end", "a\r\nb", {"a", "b"}},
        {"final line end starts no line", "a\r\n", {"a"}},
        {"empty lines kept", "\r\n\r\na\r\n", {"", "", "a"}},
        {"CR before CR LF", "a\r\r\nb\r\n", {"a\r", "b"}},
        {"LF CR is no line end", "a\n\rb\r\n", {"a\n\rb"}},
        {"lone CR at the end is data", "a\r\nb\r", {"a", "b\r"}},
        {"empty file", "", {}},
    };
    // Chunk sizes of 1 to 7 put a read boundary between every CR and its LF somewhere.
    for (const auto& c : cases) {
        // 4096 is longer than any of the inputs, so it covers a file that fits in one read.
        for (qint64 chunk : {1, 2, 3, 4, 5, 7, 4096}) {
            EXPECT_EQ(readAll(c.bytes, chunk), c.lines) << c.name << ", chunk " << chunk;
        }
        EXPECT_EQ(splitCrLf(c.bytes), c.lines) << c.name;
        QStringList texts;
        for (const QByteArray& line : c.lines)
            texts << QString::fromLatin1(line);
        EXPECT_EQ(splitCrLf(QString::fromLatin1(c.bytes)), texts) << c.name;
    }
}

// The second read starts with the LF, so the reader must remember the CR before it, and still keep
// the CR inside "3\rX" as data.
TEST(CrLfLineReader, CrAtTheEndOfOneReadAndLfAtTheStartOfTheNextIsOneLineEnd)
{
    // "1HEAD\r" fills the first read exactly.
    EXPECT_EQ(readAll("1HEAD\r\n3\rX\r\n", 6), (QList<QByteArray>{"1HEAD", "3\rX"}));
}

} // namespace
} // namespace pv::text
