#include "race_data_reader/result_file.h"

#include "platform/files/atomic_write.h"
#include "race_data_reader/ring_decoding.h"

#include <QDir>

namespace pv::reader {

namespace {

// A number right-aligned in `width` digits filled with "0"; a longer number keeps all its digits
// (and moves the rest of its line), a negative one is its digits so filled behind a minus sign
// (-5 in two digits is "-05").
QByteArray num(int value, int width)
{
    if (value < 0)
        return '-' + num(-value, width);
    const QByteArray digits = QByteArray::number(value);
    return digits.size() >= width ? digits : QByteArray(width - digits.size(), '0') + digits;
}

// Dates and times of the clock line: the byte's value modulo 100.
QByteArray twoDigits(std::uint8_t byte)
{
    return num(byte % 100, 2);
}

int dayBits(std::uint8_t byte)
{
    return byte & 0x1f;
}

} // namespace

int sundayWeek(const QDate& date)
{
    const QDate jan1(date.year(), 1, 1);
    const int jan1Offset = jan1.dayOfWeek() % 7; // Sunday 0 .. Saturday 6
    return (date.dayOfYear() - 1 + jan1Offset) / 7 + 1;
}

QString resultFileName(const RaceDataReply& reply, const QDate& readingDate)
{
    return QString::fromLatin1("W" + num(reply.h(2), 3) + num(reply.h(3), 3) + num(sundayWeek(readingDate), 2) + ".d00");
}

QList<QByteArray> resultLines(const RaceDataReply& reply, const QDate& readingDate, const SexLetters& sex)
{
    const QByteArray unit = num(reply.h(1), 3) + num(reply.h(4), 3); // identifier and loft
    QList<QByteArray> lines;
    lines.reserve(3 + static_cast<qsizetype>(reply.records.size()));

    lines << "0" + num(readingDate.day(), 2) + num(readingDate.month(), 2) + num(readingDate.year() % 100, 2);

    QByteArray header = "1" + unit + num(static_cast<int>(reply.records.size()), 3);
    for (int n = 5; n <= 24; ++n)
        header += static_cast<char>(reply.h(n));
    lines << header;

    lines << "2" + unit + "1" + num(dayBits(reply.b(1)) % 100, 2) + twoDigits(reply.b(2)) + twoDigits(reply.b(3))
            + twoDigits(reply.b(4)) + twoDigits(reply.b(5)) + num(dayBits(reply.b(6)) % 100, 2) + twoDigits(reply.b(7))
            + twoDigits(reply.b(8)) + twoDigits(reply.b(9)) + twoDigits(reply.b(10)) + twoDigits(reply.b(13))
            + twoDigits(reply.b(14)) + twoDigits(reply.b(15));

    const QByteArray controlDay = num(dayBits(reply.b(6)) % 100, 2);
    const int controlMonth = reply.b(7) % 100;

    for (const RaceDataReply::Record& r : reply.records) {
        const QByteArray ring = DecodeRingNumber(RingCode::fromRecord(r), sex);
        const QByteArray serial = ring.mid(10, 6).replace(' ', '0');
        const QByteArray club = ring.mid(7, 3).trimmed().rightJustified(4, ' ');
        const QByteArray ringBlock = ring.mid(0, 2) + ring.mid(4, 2) + club + serial + ring.mid(16, 1);

        const int arrivalDay = dayBits(r[8]);
        const QByteArray arrivalDayText = num(arrivalDay, 2);
        // A day after the control day must lie in the month before it.
        int month = arrivalDayText > controlDay ? controlMonth - 1 : controlMonth;
        if (month == 0)
            month = 12;
        if (arrivalDay == 0)
            month = 0;

        lines << "3" + unit + ringBlock + num(r[7], 2) + (arrivalDay != 0 ? "1" : "0") + arrivalDayText
                + num(month, 2) + num(r[9], 2) + num(r[10], 2) + num(r[11], 2);
    }
    return lines;
}

QByteArray resultFileContents(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

bool writeResultFile(const QString& folder, const QString& fileName, const QByteArray& contents, QString* error)
{
    return files::writeFileAtomic(QDir(folder).filePath(fileName), contents, error);
}

} // namespace pv::reader
