#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace pv::test {

// What the fake SMTP server does in one session.
struct SmtpScript {
    bool offerStartTls = true;
    QString user = QStringLiteral("klub");
    QString password = QStringLiteral("hemmelig");
    bool dropAfterRcpt = false; // close the connection after answering RCPT TO
    bool silent = false;        // accept the connection and never say anything
};

// One mail as the server received it.
struct ReceivedMail {
    QByteArray from;    // MAIL FROM argument, without the angle brackets
    QList<QByteArray> to;
    QByteArray data;    // the message, dot-stuffing undone, ending in CR LF
    QString user;       // the user name that logged in
    bool encrypted = false;
};

// A submission server on 127.0.0.1 that speaks enough ESMTP for the mail layer: EHLO, STARTTLS
// with the certificate it was given, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, QUIT. It serves one
// connection at a time in a thread of its own.
class FakeSmtpServer {
public:
    FakeSmtpServer(const QSslCertificate& certificate, const QSslKey& key);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    quint16 port() const { return port_; }
    void setScript(const SmtpScript& script);

    QList<ReceivedMail> mails() const;
    int loginAttempts() const { return logins_; }
    int connections() const { return connections_; }

private:
    void serve();
    void session(qintptr descriptor);

    QSslCertificate certificate_;
    QSslKey key_;
    mutable std::mutex mutex_;
    SmtpScript script_;
    QList<ReceivedMail> mails_;
    std::atomic<int> logins_{0};
    std::atomic<int> connections_{0};
    std::atomic<bool> stop_{false};
    quint16 port_ = 0;
    std::unique_ptr<std::thread> thread_;
    int listenFd_ = -1;
};

} // namespace pv::test
