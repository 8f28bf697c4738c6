/*
 * Builds the bytes of one mail with a single attachment, from the headers down to the closing
 * boundary. buildMime does the assembling and keeps no state between calls: the addresses, subject
 * and file name first pass through oneLine, and the subject and file name then go through the
 * encoding step. Boundary and date come from the options or are made on the spot, so a message
 * built twice with both options given yields the same bytes.
 */
#include "platform/mail/mime_message.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

namespace pv::mail {

namespace {

bool plainAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    // "=?" opens an encoded word, so ASCII text holding it does not count as plain; a mail reader
    // could otherwise decode it.
    return !text.contains(QLatin1String("=?"));
}

// A header address or file name must not break out of its header line.
QString oneLine(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QByteArray randomBoundary()
{
    QByteArray b = "=_pelvarik_";
    for (int i = 0; i < 4; ++i)
        b += QByteArray::number(QRandomGenerator::global()->generate(), 16);
    return b;
}

// The file name parameter: quoted ASCII, or an encoded word for other letters.
QByteArray fileNameParameter(const QString& name)
{
    const QString clean = oneLine(name);
    if (plainAscii(clean) && !clean.contains(QLatin1Char('"')) && !clean.contains(QLatin1Char('\\')))
        return '"' + clean.toLatin1() + '"';
    // A long name becomes several encoded words; the folds between them are taken out so that the
    // quoted parameter stays on one line.
    return '"' + encodeHeaderText(clean).replace("\r\n ", " ") + '"';
}

} // namespace

QByteArray rfc2822Date(const QDateTime& when)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date must be valid, since dayOfWeek() and month() give 0 for an invalid one and both
    // index a table after subtracting 1. buildMime puts the current time in place of an invalid
    // date before it calls this.
    const QDate d = when.date();
    const QTime t = when.time();
    const int offset = when.offsetFromUtc() / 60;
    // The sign is written apart from the digits: -5400 seconds gives -90 minutes, then "-", "01"
    // and "30".
    const int absOffset = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[d.dayOfWeek() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
        .arg(absOffset % 60, 2, 10, QLatin1Char('0'))
        .toLatin1();
}

QByteArray encodeHeaderText(const QString& text)
{
    if (plainAscii(text))
        return text.toLatin1();
    // At most 45 bytes of UTF-8 per word keeps "=?UTF-8?B?" + 60 + "?=" within 75 characters;
    // a word never splits a character.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        i += n - 1;
        // Fifty letters of two bytes each give words of 22, 22 and 6 letters, since a 23rd letter
        // would make 46 bytes.
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray buildMime(const MailMessage& message, const MimeOptions& options)
{
    const QByteArray boundary = options.boundary.isEmpty() ? randomBoundary() : options.boundary.toLatin1();
    const QDateTime date = options.date.isValid() ? options.date : QDateTime::currentDateTime();
    QByteArray out;
    if (!message.from.isEmpty())
        out += "From: " + oneLine(message.from).toUtf8() + "\r\n";
    out += "To: " + oneLine(message.to).toUtf8() + "\r\n";
    out += "Subject: " + encodeHeaderText(oneLine(message.subject)) + "\r\n";
    out += "Date: " + rfc2822Date(date) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    const QByteArray name = fileNameParameter(message.attachmentName);
    out += "Content-Type: application/octet-stream; name=" + name + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + name + "\r\n";
    out += "\r\n";
    const QByteArray encoded = message.attachment.toBase64();
    // Cuts the base64 text into lines of 76 characters: 100 bytes give 136 characters, so lines of
    // 76 and 60. An empty attachment gives no line at all. Base64 has no "-", so no line of it can
    // pass for the boundary.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    out += "--" + boundary + "--\r\n";
    return out;
}

} // namespace pv::mail
