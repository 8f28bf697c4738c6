#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pv {
class LongWork;
}

namespace pv::mail {

// How a mail submission ended.
struct SendResult {
    enum class Outcome {
        Sent,
        NoServer,      // no SMTP server or no submission command set
        NoStartTls,    // the server offers no encrypted connection
        Certificate,   // the server's certificate did not check out
        AuthRefused,   // user name or password refused
        Timeout,       // the server or the command did not answer in time
        Connection,    // no connection, or it broke off
        Refused,       // the server refused the sender, the recipient or the message
        CommandFailed, // the submission command could not start or ended with a non-zero status
        Cancelled,     // the user stopped the wait (long work)
    };
    Outcome outcome = Outcome::Sent;
    QString detail; // the command's standard error, or the library's own words
    // Cancelled: the whole message had been handed over, so it may go out all the same.
    bool messageHandedOver = false;

    bool ok() const { return outcome == Outcome::Sent; }
};

// The Danish reason of a failure, for "Mailen kunne ikke sendes: " + reason.
QString failureReason(const SendResult& result);
// "Mailen kunne ikke sendes: " and the reason (empty for a sent mail).
QString failureText(const SendResult& result);

// One line for a send the user stopped: whether the mail may have gone out.
QString stoppedText(const SendResult& result);

// Hands a finished message (buildMime) to the system's submission command with "-t" on its
// standard input, so the command takes the recipient from the headers. The command is one
// program path (arguments are not split out of it); it must end within `timeoutMs`. A failure
// carries the command's standard error, or the reason it could not run. Given long work, the
// wait yields to it and a stop ends it (the command is ended).
SendResult sendWithCommand(const QString& command, const QByteArray& mime, int timeoutMs, LongWork* work = nullptr);

struct SmtpSettings {
    QString host;
    int port = 587;
    QString user;
    QString password;
    QString from;     // envelope sender
    QString to;       // the one recipient
    int connectTimeoutMs = 15000;
    int timeoutMs = 30000; // the whole exchange
};

// Submits a finished message by SMTP: STARTTLS is required, the server's certificate and host
// name are verified against the program's trusted authorities (net::setExtraAuthorities), and
// the login uses the user and password given. Given long work, the wait yields to it in slices of
// at most 50 ms and a stop ends it.
SendResult sendWithSmtp(const SmtpSettings& settings, const QByteArray& mime, LongWork* work = nullptr);

} // namespace pv::mail
