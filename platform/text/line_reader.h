#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

class QIODevice;

namespace pv::text {

// Reads the lines of a file whose lines end at CR LF and only there: a lone CR or a lone LF is
// part of the line, as in the fields of some record files that may hold any byte. The reader
// reads the device in chunks and keeps a CR that ends one chunk until the next shows whether an
// LF follows, so a line end split across two reads is still one line end.
//
// The lines come without their CR LF. A last line without CR LF is a line too; a final CR LF
// does not start another (empty) line. (Settings files, whose lines may end in any way, use
// splitLines instead.)
class CrLfLineReader {
public:
    explicit CrLfLineReader(QIODevice& device, qint64 chunkSize = 64 * 1024);

    // The next line in *line; false when the device has no more.
    bool readLine(QByteArray* line);

private:
    // Reads one more chunk into the buffer; false at the end of the device.
    bool fill();

    QIODevice& device_;
    qint64 chunkSize_;
    QByteArray buffer_;
    qsizetype pos_ = 0; // start of the unread part of buffer_
    bool atEnd_ = false;
};

// The lines of `bytes`, ended at CR LF only (as CrLfLineReader reads them).
QList<QByteArray> splitCrLf(const QByteArray& bytes);
// The same for a text already decoded (an entry text handed over whole).
QStringList splitCrLf(const QString& text);

} // namespace pv::text
