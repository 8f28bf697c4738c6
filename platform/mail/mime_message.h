#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pv::mail {

// One mail as the exports send it: one recipient, a subject, one attached file and no body text.
struct MailMessage {
    QString from; // empty: no From header (the submission command fills it in)
    QString to;
    QString subject;
    QString attachmentName;  // the file name the recipient sees
    QByteArray attachment;   // the file's bytes
};

// What varies between two builds of the same message; tests fix both.
struct MimeOptions {
    QString boundary;  // empty: a random one
    QDateTime date;    // invalid: now
};

// The message in MIME form: headers (the subject as RFC 2047 encoded words when it is not plain
// ASCII), multipart/mixed with the attachment in base64, every line ended by CR LF. Both ways of
// sending send exactly these bytes.
QByteArray buildMime(const MailMessage& message, const MimeOptions& options = {});

// The date as a mail header gives it ("Thu, 06 Jun 2024 10:15:00 +0200"), in English whatever
// the locale.
QByteArray rfc2822Date(const QDateTime& when);

// The text as one or more RFC 2047 encoded words (UTF-8, base64), each at most 75 characters,
// folded with CR LF and a space; plain ASCII text without "=?" stays as it is.
QByteArray encodeHeaderText(const QString& text);

} // namespace pv::mail
