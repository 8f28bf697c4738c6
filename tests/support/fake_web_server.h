#pragma once

#include "platform/net/http_client.h"
#include "tests/support/waits.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>

class QThread;

namespace pv::test {

// What the fake server answers to one request.
struct FakeReply {
    int status = 200;
    QByteArray reason = "OK";  // empty: a status line without a reason phrase
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers; // sent after the status line
    bool contentLength = true; // announce the body's length (else it ends with the connection)
    int delayMs = 0;           // wait this long before answering
    bool held = false;         // answer only once the test lets it (FakeWebServer::release)
    bool silent = false;       // never answer; the connection stays open until the client leaves
    qsizetype cutAfter = -1;   // send only this many body bytes, then close (length still announced)
    bool keepOpen = false;     // after sending, keep the connection open instead of closing it
    QByteArray raw;            // when not empty, sent as it is instead of the above
    // Misbehaving servers. The head is sent at once, then:
    QByteArray announcedLength; // when not empty, the Content-Length sent instead of the body's size
    bool chunked = false;       // the body goes in chunks ("Transfer-Encoding: chunked", no length)
    bool endless = false;       // the body is sent again and again until the client leaves
    int trickleMs = 0;          // the body goes one byte at a time, one every this many ms

    static FakeReply ok(const QByteArray& body) { FakeReply r; r.body = body; return r; }
    static FakeReply error(int status, const QByteArray& reason)
    {
        FakeReply r;
        r.status = status;
        r.reason = reason;
        return r;
    }
};

// One request as the fake server received it.
struct RecordedRequest {
    QByteArray head;        // everything up to and including the empty line
    QByteArray requestLine; // "GET /path HTTP/1.0"
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers; // in order, as sent
    QByteArray body;

    QByteArray header(const QByteArray& name) const; // null when absent
    int headerCount(const QByteArray& name) const;
};

// A web server on 127.0.0.1 for tests of the blocking HTTP clients. It runs in a thread of its
// own, so a client may block the test's thread while the server answers. Replies are taken from
// a queue in order; when the queue is empty the default reply (200 OK, empty body) is sent.
// Serves HTTPS instead when given a certificate and key.
class FakeWebServer {
public:
    FakeWebServer();
    FakeWebServer(const QSslCertificate& certificate, const QSslKey& key);
    ~FakeWebServer();
    FakeWebServer(const FakeWebServer&) = delete;
    FakeWebServer& operator=(const FakeWebServer&) = delete;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" (or "https://..."): a server text for the clients.
    QString baseUrl() const;

    void enqueue(const FakeReply& reply);
    void setDefaultReply(const FakeReply& reply);
    // Lets one held reply go: the first one waiting, else the next one held. A test that wants to
    // see the client at work while the server has not yet answered holds the reply until it has.
    void release();

    QList<RecordedRequest> requests() const;
    RecordedRequest lastRequest() const; // empty when none came
    int connectionCount() const;

    class Worker;

private:
    void start(const QSslCertificate* certificate, const QSslKey* key);

    std::unique_ptr<QThread> thread_;
    Worker* worker_ = nullptr; // lives in thread_
    quint16 port_ = 0;
    bool secure_ = false;
};

// The clients' time-outs in a test. One whose server answers waits patiently for it, however slow
// the machine; one that waits for a time-out itself makes only that time-out short: the idle one
// for a server that says nothing (more), the deadline for one that trickles.
inline net::Timeouts patientTimeouts() { return {kEventWaitMs, kEventWaitMs, kEventWaitMs}; }
inline net::Timeouts idleTimeouts() { return {kEventWaitMs, kNothingComesMs, kEventWaitMs}; }
inline net::Timeouts deadlineTimeouts() { return {kEventWaitMs, kEventWaitMs, kNothingComesMs}; }

// The clients' default time-outs for a scope (patient unless told otherwise), the program's own
// back after it.
class ScopedTimeouts {
public:
    explicit ScopedTimeouts(const net::Timeouts& timeouts = patientTimeouts()) : saved_(net::defaultTimeouts())
    {
        net::defaultTimeouts() = timeouts;
    }
    ~ScopedTimeouts() { net::defaultTimeouts() = saved_; }
    ScopedTimeouts(const ScopedTimeouts&) = delete;
    ScopedTimeouts& operator=(const ScopedTimeouts&) = delete;

private:
    net::Timeouts saved_;
};

} // namespace pv::test
