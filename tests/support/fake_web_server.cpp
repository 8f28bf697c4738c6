/*
 * Answers HTTP or HTTPS requests on a loopback port with replies the test sets up, and records
 * what was asked. FakeWebServer is called from the test's thread and passes the work to a Worker,
 * which lives in a thread with an event loop and owns the listening server and its sockets. There
 * a connection goes from accept(), which collects the request, to answer(), which records it,
 * picks a reply and sends it at once, after a delay, or when release() is called. Replies that go
 * on over time are continued by stream().
 */
#include "tests/support/fake_web_server.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QQueue>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <functional>

namespace pv::test {

// The name matches in any case and the first match wins. A header that is there without a value
// gives an empty but non-null array, so isNull() tells it from a missing one.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v.isNull() ? QByteArray("") : v;
    }
    return {};
}

// Shows a header sent twice, which header() hides by returning the first.
int RecordedRequest::headerCount(const QByteArray& name) const
{
    int count = 0;
    for (const auto& h : headers)
        count += h.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

namespace {

// For these replies replyBytes() gives the head alone and stream() sends the body.
bool streams(const FakeReply& reply)
{
    return reply.endless || reply.trickleMs > 0;
}

QByteArray headBytes(const FakeReply& reply)
{
    // Chunked coding came with HTTP/1.1; the other replies say 1.0, where closing the connection
    // can end the body.
    QByteArray out = (reply.chunked ? "HTTP/1.1 " : "HTTP/1.0 ") + QByteArray::number(reply.status);
    out += reply.reason.isEmpty() ? QByteArray() : ' ' + reply.reason;
    out += "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // At most one of these lines is added. announcedLength goes out as it stands, so it may differ
    // from the body. The computed length is that of the whole body even when cutAfter shortens it:
    // 10 bytes cut after 4 announce 10 and send 4.
    if (reply.chunked)
        out += "Transfer-Encoding: chunked\r\n";
    else if (!reply.announcedLength.isEmpty())
        out += "Content-Length: " + reply.announcedLength + "\r\n";
    else if (reply.contentLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    return out + "\r\n";
}

// The size is in hexadecimal: 26 bytes begin with "1a". Empty data would give "0\r\n\r\n", which
// ends the whole body, so callers pass only data that has bytes.
QByteArray chunk(const QByteArray& data)
{
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

QByteArray replyBytes(const FakeReply& reply)
{
    // A raw reply replaces everything, head included; the other fields that shape head and body
    // are ignored.
    if (!reply.raw.isEmpty())
        return reply.raw;
    QByteArray out = headBytes(reply);
    if (streams(reply))
        return out;
    const QByteArray body = reply.cutAfter >= 0 ? reply.body.left(reply.cutAfter) : reply.body;
    if (!reply.chunked)
        return out + body;
    // A cut reply leaves out the closing zero chunk, so the client can tell that the body is
    // unfinished.
    return out + (body.isEmpty() ? QByteArray() : chunk(body)) + (reply.cutAfter >= 0 ? "" : "0\r\n\r\n");
}

// After the head: the body byte by byte on a timer, or again and again as fast as the client
// reads, until the body ends (trickling once) or the client leaves.
void stream(QTcpSocket* socket, const FakeReply& reply)
{
    // An empty piece would never raise bytesToWrite(), and the loop further down would not end.
    if (reply.body.isEmpty())
        return;
    if (reply.trickleMs > 0) {
        // A child of the socket, so the ticking ends when the socket is deleted. The position is
        // shared because it must last from one tick to the next.
        auto* timer = new QTimer(socket);
        auto at = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, reply, timer, at] {
            // The end is noticed one tick after the last byte: with "ab" and 20 ms, the bytes go
            // at about 20 and 40 ms, and the tick at 60 closes the connection, or, when endless,
            // starts over with "a".
            if (*at == reply.body.size()) {
                if (!reply.endless) {
                    timer->stop();
                    if (reply.chunked)
                        socket->write("0\r\n\r\n");
                    socket->disconnectFromHost();
                    return;
                }
                *at = 0;
            }
            const QByteArray one = reply.body.mid((*at)++, 1);
            socket->write(reply.chunked ? chunk(one) : one);
        });
        timer->start(reply.trickleMs);
        return;
    }
    const QByteArray piece = reply.chunked ? chunk(reply.body) : reply.body;
    // Filling stops at 256 KiB waiting, so a slow client does not make memory grow; each
    // bytesWritten tops it up again.
    const auto more = [socket, piece] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 256 * 1024)
            socket->write(piece);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

// Parses a complete head; false while it is incomplete.
bool parseHead(const QByteArray& buffer, RecordedRequest& request, qsizetype& headEnd)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Just past the blank line, where the body begins.
    headEnd = end + 4;
    request.head = buffer.left(headEnd);
    // The lines keep their CR, except the last, whose line end was cut off with the blank line.
    // value() gives an empty array for a missing part of the request line.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    request.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = request.requestLine.split(' ');
    request.method = parts.value(0);
    request.target = parts.value(1);
    request.version = parts.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return true;
}

} // namespace

// The part that lives in the server's thread. Members the test's thread also reaches are guarded
// by mutex_; server_, held_ and released_ are used in the server's thread alone and need no lock.
class FakeWebServer::Worker : public QObject {
public:
    // Must run in the server's thread, so that the server and its sockets belong to that event
    // loop. Without a certificate it serves plain HTTP.
    quint16 listen(const QSslCertificate* certificate, const QSslKey* key)
    {
        if (certificate) {
            auto* ssl = new QSslServer(this);
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(*certificate);
            config.setPrivateKey(*key);
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(config);
            server_ = ssl;
        } else {
            server_ = new QTcpServer(this);
        }
        QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection())
                accept(socket);
        });
        if (!server_->listen(QHostAddress::LocalHost, 0))
            qFatal("fake web server cannot listen: %s", qPrintable(server_->errorString()));
        return server_->serverPort();
    }

    void enqueue(const FakeReply& reply)
    {
        QMutexLocker lock(&mutex_);
        queue_.enqueue(reply);
    }

    void setDefaultReply(const FakeReply& reply)
    {
        QMutexLocker lock(&mutex_);
        default_ = reply;
    }

    QList<RecordedRequest> requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

    int connectionCount() const
    {
        QMutexLocker lock(&mutex_);
        return connections_;
    }

    // In the server's thread, as the answers are.
    void release()
    {
        // With no reply waiting, the release is saved for the next held one, so the test need not
        // know whether the request has arrived yet.
        if (held_.isEmpty())
            ++released_;
        else
            held_.takeFirst()();
    }

private:
    void accept(QTcpSocket* socket)
    {
        {
            QMutexLocker lock(&mutex_);
            ++connections_;
        }
        // Taken over from the listening server, so the socket is deleted with the Worker if the
        // client has not left before.
        socket->setParent(this);
        // Shared by the calls of the handler below, as a request may come in several parts. Each
        // connection gets one answer; bytes after that are read but start no other.
        auto buffer = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, answered] {
            *buffer += socket->readAll();
            if (*answered)
                return;
            RecordedRequest request;
            qsizetype headEnd = 0;
            if (!parseHead(*buffer, request, headEnd))
                return;
            // A request without the header counts as length 0 and has an empty body. With a head
            // of 100 bytes and a length of 20, the answer waits for 120 bytes.
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (buffer->size() - headEnd < length)
                return;
            request.body = buffer->mid(headEnd, length);
            *answered = true;
            answer(socket, request);
        });
    }

    void answer(QTcpSocket* socket, const RecordedRequest& request)
    {
        FakeReply reply;
        {
            // Recorded before anything is sent, so a client that has its reply finds the request
            // in requests(). Queued replies are used up in order; the default serves whenever the
            // queue is empty.
            QMutexLocker lock(&mutex_);
            requests_.append(request);
            reply = queue_.isEmpty() ? default_ : queue_.dequeue();
        }
        // The connection stays open without a word, and a queued silent reply is still used up.
        if (reply.silent)
            return;
        // A held reply can outlast its client; the guard turns null when the socket is deleted,
        // and the sending then does nothing.
        QPointer<QTcpSocket> guarded(socket);
        auto send = [guarded, reply] {
            if (!guarded)
                return;
            guarded->write(replyBytes(reply));
            if (reply.raw.isEmpty() && streams(reply))
                stream(guarded, reply);
            else if (!reply.keepOpen)
                guarded->disconnectFromHost(); // flushes what was written, then closes
        };
        if (reply.held) {
            if (released_ == 0) {
                held_.append(send);
                return;
            }
            --released_;
        }
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    QTcpServer* server_ = nullptr;
    mutable QMutex mutex_;
    QQueue<FakeReply> queue_;
    FakeReply default_;
    QList<RecordedRequest> requests_;
    int connections_ = 0;
    QList<std::function<void()>> held_; // the held replies' sending, first come first
    int released_ = 0;                  // releases given before their reply was held
};

FakeWebServer::FakeWebServer()
{
    start(nullptr, nullptr);
}

FakeWebServer::FakeWebServer(const QSslCertificate& certificate, const QSslKey& key)
{
    start(&certificate, &key);
}

void FakeWebServer::start(const QSslCertificate* certificate, const QSslKey* key)
{
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("FakeWebServer"));
    worker_ = new Worker;
    // Possible because the Worker has no parent.
    worker_->moveToThread(thread_.get());
    thread_->start();
    // Blocks until listen() is done: port_ is then set, and the pointers to the caller's
    // certificate and key are not used after it returns. The thread must already be running, or
    // this would wait for ever.
    QMetaObject::invokeMethod(worker_, [this, certificate, key] { port_ = worker_->listen(certificate, key); },
        Qt::BlockingQueuedConnection);
    secure_ = certificate != nullptr;
}

FakeWebServer::~FakeWebServer()
{
    Worker* worker = worker_;
    // The Worker's sockets and timers must be deleted in the thread they live in. The call blocks,
    // so this is done before quit() ends the event loop.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

QString FakeWebServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(secure_ ? "https" : "http").arg(port_);
}

void FakeWebServer::enqueue(const FakeReply& reply)
{
    worker_->enqueue(reply);
}

void FakeWebServer::setDefaultReply(const FakeReply& reply)
{
    worker_->setDefaultReply(reply);
}

QList<RecordedRequest> FakeWebServer::requests() const
{
    return worker_->requests();
}

RecordedRequest FakeWebServer::lastRequest() const
{
    const QList<RecordedRequest> all = requests();
    return all.isEmpty() ? RecordedRequest{} : all.last();
}

void FakeWebServer::release()
{
    Worker* worker = worker_;
    // Only queued: this returns before the reply is sent.
    QMetaObject::invokeMethod(worker, [worker] { worker->release(); }, Qt::QueuedConnection);
}

int FakeWebServer::connectionCount() const
{
    return worker_->connectionCount();
}

} // namespace pv::test
