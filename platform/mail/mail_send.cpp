/*
 * Sends one finished mail either through a local command or over SMTP with libcurl, and turns the
 * result into Danish text. Both routes return a SendResult: a default-made one means sent, and any
 * failure gets an outcome that failureReason() puts into words. The SMTP route feeds the message
 * to libcurl through readMessage(), whose offset also tells, after a stop, whether the whole
 * message had left. Without long work the transfer blocks in one call; with it, a loop runs the
 * same handle in slices.
 */
#include "platform/mail/mail_send.h"

#include "platform/files/run_program.h"
#include "platform/net/curl_easy.h"
#include "platform/system/long_work.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace pv::mail {

namespace {

// The read position in a message during one transfer. It only points at the bytes, so the
// QByteArray must live until the transfer ends.
struct Upload {
    const QByteArray* data;
    qsizetype offset = 0;
};

// libcurl calls this whenever it wants more of the message. With 100 bytes to send and room for
// 64, the calls return 64, then 36, then 0, and 0 tells libcurl that the upload is complete.
size_t readMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype n = qMin(room, upload->data->size() - upload->offset);
    memcpy(buffer, upload->data->constData() + upload->offset, size_t(n));
    upload->offset += n;
    return size_t(n);
}

SendResult::Outcome outcomeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return SendResult::Outcome::Sent;
    case CURLE_USE_SSL_FAILED:
        return SendResult::Outcome::NoStartTls;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return SendResult::Outcome::Certificate;
    case CURLE_LOGIN_DENIED:
        return SendResult::Outcome::AuthRefused;
    case CURLE_OPERATION_TIMEDOUT:
        return SendResult::Outcome::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
        return SendResult::Outcome::Connection;
    // A code without a case of its own still becomes a failure, never Sent.
    default:
        return SendResult::Outcome::Refused;
    }
}

} // namespace

// Each reason starts in lower case and ends with a full stop because failureText() puts it after a
// colon. `detail` is shown for CommandFailed alone; the other outcomes have fixed texts.
QString failureReason(const SendResult& result)
{
    switch (result.outcome) {
    case SendResult::Outcome::Sent:
        return {};
    case SendResult::Outcome::NoServer:
        return QStringLiteral("der er ikke angivet nogen mailserver.");
    case SendResult::Outcome::NoStartTls:
        return QStringLiteral("serveren tilbyder ikke krypteret forbindelse.");
    case SendResult::Outcome::Certificate:
        return QStringLiteral("serverens certifikat kunne ikke godkendes.");
    case SendResult::Outcome::AuthRefused:
        return QStringLiteral("brugernavn eller adgangskode blev afvist.");
    case SendResult::Outcome::Timeout:
        return QStringLiteral("der kom ikke svar i tide.");
    case SendResult::Outcome::Connection:
        return QStringLiteral("forbindelsen til mailserveren kunne ikke oprettes eller blev afbrudt.");
    case SendResult::Outcome::Refused:
        return QStringLiteral("mailserveren afviste mailen.");
    case SendResult::Outcome::Cancelled:
        return QStringLiteral("afsendelsen blev afbrudt.");
    case SendResult::Outcome::CommandFailed:
        return result.detail.trimmed().isEmpty()
                   ? QStringLiteral("mailprogrammet meldte fejl.")
                   : QStringLiteral("mailprogrammet meldte fejl: ") + result.detail.trimmed();
    }
    return {};
}

QString failureText(const SendResult& result)
{
    if (result.ok())
        return {};
    return QStringLiteral("Mailen kunne ikke sendes: ") + failureReason(result);
}

// Meant for a Cancelled result only: it looks at messageHandedOver and not at the outcome, and the
// flag is false by default, so even a sent mail would be described as not sent.
QString stoppedText(const SendResult& result)
{
    return result.messageHandedOver
               ? QStringLiteral("Afsendelsen blev afbrudt, efter at mailen var afleveret: den kan være sendt.")
               : QStringLiteral("Afsendelsen blev afbrudt, før mailen var afleveret: intet er sendt.");
}

SendResult sendWithCommand(const QString& command, const QByteArray& mime, int timeoutMs, LongWork* work)
{
    if (command.trimmed().isEmpty())
        return {SendResult::Outcome::NoServer, {}};
    files::ProgramRun run;
    run.program = command;
    run.arguments = {QStringLiteral("-t")};
    run.timeoutMs = timeoutMs;
    run.standardInput = mime;
    run.work = work;
    const files::ProgramResult result = files::runProgram(run);
    // The command had the whole message on its standard input from its start.
    if (result.outcome == files::ProgramResult::Outcome::Cancelled)
        return {SendResult::Outcome::Cancelled, {}, true};
    if (result.succeeded())
        return {};
    if (result.outcome == files::ProgramResult::Outcome::TimedOut)
        return {SendResult::Outcome::Timeout, {}};
    // What the command itself wrote explains more than the runner's error, which steps in when
    // standard error is blank, as when the program never started.
    const QString err = QString::fromLocal8Bit(result.standardError).trimmed();
    return {SendResult::Outcome::CommandFailed, err.isEmpty() ? result.error : err};
}

SendResult sendWithSmtp(const SmtpSettings& s, const QByteArray& mime, LongWork* work)
{
    if (s.host.trimmed().isEmpty())
        return {SendResult::Outcome::NoServer, {}};
    const net::CurlEasy easy;
    if (!easy.ok())
        return {SendResult::Outcome::Connection, QStringLiteral("libcurl")};
    CURL* curl = easy.get();

    const QByteArray url = "smtp://" + s.host.trimmed().toUtf8() + ':' + QByteArray::number(s.port);
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    const QByteArray from = '<' + s.from.toUtf8() + '>';
    const QByteArray to = '<' + s.to.toUtf8() + '>';
    // libcurl keeps a pointer to this list instead of copying it, so the list has to stay alive
    // until the transfer is over; `rcpt` below frees it on every return path.
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    Upload upload{&mime};
    // Zeroed so that an empty first character later means libcurl wrote no message of its own, and
    // the general text for the code is used instead.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // The smtp scheme connects in plain text; this setting makes libcurl give up with
    // CURLE_USE_SSL_FAILED when the connection cannot be upgraded, before any login or mail is
    // sent.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // With no user name, no credentials are set and the mail is submitted without a login.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(s.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> rcpt(recipients, curl_slist_free_all);
    if (!work) {
        const CURLcode code = curl_easy_perform(curl);
        if (code == CURLE_OK)
            return {};
        return {outcomeOf(code), QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code))};
    }
    // With long work the transfer runs in slices, yielding between them, as the HTTP exchange does.
    const std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi)
        return {SendResult::Outcome::Connection, QStringLiteral("libcurl")};
    curl_multi_add_handle(multi.get(), curl);
    bool cancelled = false;
    for (int running = 1;;) {
        curl_multi_perform(multi.get(), &running);
        // Tested before the stop request, so a transfer that finished in this slice reports its
        // real result and not Cancelled.
        if (!running)
            break;
        // Waits up to 50 ms but returns sooner when the connection has activity, so slicing does
        // not slow the transfer down.
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
        work->yield();
        if (work->cancelRequested()) {
            cancelled = true;
            // Leaving a session closes it with a QUIT that waits for the server; a server that
            // says nothing must not hold the stop for the whole time-out.
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 1L);
            break;
        }
    }
    // Runs after a stop as well, while `multi` still exists; the code it returns then goes unused,
    // as Cancelled takes precedence.
    const CURLcode code = net::takeOutFinished(multi.get(), curl);
    if (cancelled)
        return {SendResult::Outcome::Cancelled, {}, upload.offset >= mime.size()};
    if (code == CURLE_OK)
        return {};
    return {outcomeOf(code), QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code))};
}

} // namespace pv::mail
