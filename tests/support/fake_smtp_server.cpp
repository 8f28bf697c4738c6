/*
 * Plays a mail server for one client at a time, using blocking socket calls in a background
 * thread. The constructor opens a loopback port and starts serve(), which accepts a connection and
 * runs session() to its end before it takes the next. session() answers the client line by line
 * and gathers what it says into one mail record, which DATA adds to mails_. The test's thread and
 * the server's thread share script_ and mails_ under mutex_; the counters and stop_ are atomic.
 */
#include "tests/support/fake_smtp_server.h"

#include "tests/support/waits.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pv::test {

namespace {

// Reads one line (up to CR LF); empty on a closed peer, or one silent for longer than any client
// takes.
QByteArray readLine(QSslSocket& s, int ms = kEventWaitMs)
{
    // A line may arrive in parts. The limit starts again with each part, so it bounds the silence,
    // not the whole line.
    while (!s.canReadLine()) {
        if (s.state() != QAbstractSocket::ConnectedState || !s.waitForReadyRead(ms))
            return {};
    }
    QByteArray line = s.readLine();
    // "QUIT\r\n" becomes "QUIT". A bare line end comes back empty too, and session() ends on it as
    // on a closed peer.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

void say(QSslSocket& s, const QByteArray& text)
{
    // No event loop runs in this thread to send the bytes later, so they are written out here,
    // before the caller starts TLS or drops the connection.
    s.write(text + "\r\n");
    s.waitForBytesWritten(kEventWaitMs);
}

// " <a@b>" becomes "a@b"; an address without brackets is only trimmed.
QByteArray unquoteAddress(QByteArray a)
{
    a = a.trimmed();
    if (a.startsWith('<'))
        a = a.mid(1);
    if (a.endsWith('>'))
        a.chop(1);
    return a;
}

} // namespace

FakeSmtpServer::FakeSmtpServer(const QSslCertificate& certificate, const QSslKey& key)
    : certificate_(certificate), key_(key)
{
    // A plain listening socket: the sessions hand each accepted descriptor to a QSslSocket.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname() below reads back which, for port().
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Last, because serve() uses listenFd_ as soon as the thread runs.
    thread_ = std::make_unique<std::thread>([this] { serve(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The descriptor is closed only after the join, since serve() polls it until it sees stop_.
    stop_ = true;
    thread_->join();
    ::close(listenFd_);
}

void FakeSmtpServer::setScript(const SmtpScript& script)
{
    std::lock_guard lock(mutex_);
    script_ = script;
}

QList<ReceivedMail> FakeSmtpServer::mails() const
{
    std::lock_guard lock(mutex_);
    return mails_;
}

void FakeSmtpServer::serve()
{
    while (!stop_) {
        // The 50 ms limit lets the loop look at stop_ again while no client comes.
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++connections_;
        session(fd);
    }
}

void FakeSmtpServer::session(qintptr descriptor)
{
    SmtpScript script;
    {
        // Works on a copy, so setScript() takes effect from the next connection and the lock is
        // not held during the dialogue.
        std::lock_guard lock(mutex_);
        script = script_;
    }
    QSslSocket s;
    s.setSocketDescriptor(descriptor);
    if (script.silent) {
        // Hold the connection without a word until the client gives up.
        while (!stop_ && s.state() == QAbstractSocket::ConnectedState)
            s.waitForReadyRead(50);
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate_);
    config.setPrivateKey(key_);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    s.setSslConfiguration(config);

    // Lives as long as the session, so what STARTTLS and AUTH set is still there when DATA stores
    // the mail.
    ReceivedMail mail;
    say(s, "220 fake.local ESMTP");
    while (!stop_) {
        const QByteArray line = readLine(s);
        if (line.isEmpty())
            return;
        const QByteArray verb = line.split(' ').first().toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            // "250-" marks a line with more to follow, "250 " the last one. STARTTLS is no longer
            // offered once the connection is encrypted.
            QByteArray reply = "250-fake.local\r\n";
            if (script.offerStartTls && !s.isEncrypted())
                reply += "250-STARTTLS\r\n";
            reply += "250 AUTH PLAIN LOGIN";
            say(s, reply);
        } else if (verb == "STARTTLS" && script.offerStartTls) {
            // This answer must leave in clear text, before the handshake starts. When the script
            // offers no STARTTLS, the command falls through to the 502 at the end.
            say(s, "220 Ready to start TLS");
            s.startServerEncryption();
            if (!s.waitForEncrypted(kEventWaitMs))
                return;
            mail.encrypted = true;
        } else if (verb == "AUTH") {
            // Counted before the check, so refused logins count too.
            ++logins_;
            const QList<QByteArray> parts = line.split(' ');
            const QByteArray mechanism = parts.value(1).toUpper();
            QByteArray user, password;
            if (mechanism == "PLAIN") {
                // The client may send its response on the AUTH line or wait for the 334; both are
                // taken.
                QByteArray response = parts.value(2);
                if (response.isEmpty()) {
                    say(s, "334 ");
                    response = readLine(s);
                }
                // The decoded response is three fields parted by zero bytes: "\0klub\0hemmelig"
                // gives "", "klub" and "hemmelig", so the user is field 1 and the password field
                // 2.
                const QList<QByteArray> fields = QByteArray::fromBase64(response).split('\0');
                user = fields.value(1);
                password = fields.value(2);
            } else if (mechanism == "LOGIN") {
                QByteArray response = parts.value(2);
                if (response.isEmpty()) {
                    say(s, "334 VXNlcm5hbWU6");
                    response = readLine(s);
                }
                user = QByteArray::fromBase64(response);
                say(s, "334 UGFzc3dvcmQ6");
                password = QByteArray::fromBase64(readLine(s));
            }
            if (QString::fromUtf8(user) == script.user && QString::fromUtf8(password) == script.password) {
                mail.user = QString::fromUtf8(user);
                say(s, "235 2.7.0 Authentication successful");
            } else {
                say(s, "535 5.7.8 Authentication credentials invalid");
            }
        } else if (verb == "MAIL") {
            mail.from = unquoteAddress(line.mid(line.indexOf(':') + 1));
            say(s, "250 OK");
        } else if (verb == "RCPT") {
            mail.to << unquoteAddress(line.mid(line.indexOf(':') + 1));
            say(s, "250 OK");
            // The 250 is already written, so the client sees its recipient accepted and then loses
            // the connection.
            if (script.dropAfterRcpt) {
                s.abort();
                return;
            }
        } else if (verb == "DATA") {
            say(s, "354 End data with <CR><LF>.<CR><LF>");
            QByteArray data;
            for (;;) {
                // Not readLine(), which strips line ends and returns empty for a blank line: the
                // message must keep both.
                QByteArray raw;
                while (!s.canReadLine()) {
                    if (!s.waitForReadyRead(kEventWaitMs))
                        return;
                }
                raw = s.readLine();
                if (raw == ".\r\n")
                    break;
                // The client doubles a dot that begins a line: "..x" is stored as ".x", while a
                // lone dot has ended the message above.
                if (raw.startsWith('.'))
                    raw = raw.mid(1);
                data += raw;
            }
            mail.data = data;
            {
                // Stored before the 250 goes out, so a client that has its answer finds the mail
                // in mails().
                std::lock_guard lock(mutex_);
                mails_ << mail;
            }
            say(s, "250 OK queued");
        } else if (verb == "QUIT") {
            say(s, "221 Bye");
            s.disconnectFromHost();
            return;
        } else if (verb == "RSET" || verb == "NOOP") {
            say(s, "250 OK");
        } else {
            say(s, "502 Command not implemented");
        }
    }
}

} // namespace pv::test
