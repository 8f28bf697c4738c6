#include "platform/text/line_reader.h"

#include <QIODevice>

namespace pv::text {

CrLfLineReader::CrLfLineReader(QIODevice& device, qint64 chunkSize)
    : device_(device)
    , chunkSize_(chunkSize > 0 ? chunkSize : 1)
{
}

bool CrLfLineReader::fill()
{
    if (atEnd_)
        return false;
    // Drop what was handed out already before the buffer grows.
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray chunk = device_.read(chunkSize_);
    if (chunk.isEmpty()) {
        // A sequential device may have nothing yet without being at its end; the files read
        // here are complete, so an empty read is the end.
        atEnd_ = true;
        return false;
    }
    buffer_ += chunk;
    return true;
}

bool CrLfLineReader::readLine(QByteArray* line)
{
    qsizetype from = pos_;
    for (;;) {
        const qsizetype cr = buffer_.indexOf("\r\n", from);
        if (cr >= 0) {
            *line = buffer_.mid(pos_, cr - pos_);
            pos_ = cr + 2;
            return true;
        }
        // A CR at the very end may be the first half of a line end: look at it again after the
        // next read.
        const qsizetype scanned = buffer_.size() - pos_;
        if (!fill()) {
            if (pos_ >= buffer_.size())
                return false;
            *line = buffer_.mid(pos_);
            pos_ = buffer_.size();
            return true;
        }
        from = pos_ + (scanned > 0 ? scanned - 1 : 0);
    }
}

namespace {

template <typename Text>
QList<Text> splitAtCrLf(const Text& text, const Text& crLf)
{
    QList<Text> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype end = text.indexOf(crLf, pos);
        if (end < 0) {
            lines.append(text.mid(pos));
            break;
        }
        lines.append(text.mid(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

} // namespace

QList<QByteArray> splitCrLf(const QByteArray& bytes)
{
    return splitAtCrLf(bytes, QByteArrayLiteral("\r\n"));
}

QStringList splitCrLf(const QString& text)
{
    return splitAtCrLf(text, QStringLiteral("\r\n"));
}

} // namespace pv::text
