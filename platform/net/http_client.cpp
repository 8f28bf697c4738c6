#include "platform/net/http_client.h"

#include "platform/system/long_work.h"

#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace pv::net {

Timeouts& defaultTimeouts()
{
    static Timeouts timeouts;
    return timeouts;
}

namespace {
LongWork*& currentWork();
}

LongWorkScope::LongWorkScope(LongWork* work)
    : previous_(currentWork())
{
    currentWork() = work;
}

LongWorkScope::~LongWorkScope() { currentWork() = previous_; }

namespace {

LongWork*& currentWork()
{
    thread_local LongWork* work = nullptr;
    return work;
}

// One wait of up to `ms`: in one piece without long work; with it, in slices of at most 50 ms
// with a yield between them, ending early (cancelled) when the user asks the work to stop.
// `step(slice)` waits one slice and returns true when the awaited thing happened; `pending()`
// tells whether it may still happen.
template <typename Step, typename Pending>
bool waitFor(int ms, bool& cancelled, Step step, Pending pending)
{
    LongWork* work = currentWork();
    if (!work)
        return step(ms);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = ms - int(clock.elapsed());
        if (step(qBound(1, left, 50)))
            return true;
        work->yield();
        if (work->cancelRequested()) {
            cancelled = true;
            return false;
        }
        if (!pending() || clock.elapsed() >= ms)
            return false;
    }
}

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr int kMaxRedirects = 5;

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

bool usableHostName(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (isControl(c) || c.isSpace() || QStringLiteral("/\\?#@:[]%").contains(c))
            return false;
    }
    return true;
}

bool usableIpv6Literal(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (QChar c : host) {
        if (!(c.isDigit() || QStringLiteral("abcdefABCDEF:.").contains(c)))
            return false;
    }
    return true;
}

std::optional<quint16> parsePort(QStringView text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535 || !text.front().isDigit())
        return std::nullopt;
    return static_cast<quint16>(port);
}

// Splits "host", "host:port", "[v6]" or "[v6]:port".
bool splitHostPort(const QString& text, Endpoint& endpoint)
{
    QString host = text;
    QStringView portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = text.mid(1, close - 1);
        const QStringView rest = QStringView(text).mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return false;
            portText = rest.mid(1);
            if (portText.isEmpty())
                return false;
        }
        if (!usableIpv6Literal(host))
            return false;
    } else {
        const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            host = text.left(colon);
            portText = QStringView(text).mid(colon + 1);
            if (portText.isEmpty())
                return false;
        }
        if (!usableHostName(host))
            return false;
    }
    if (!portText.isEmpty()) {
        const auto port = parsePort(portText);
        if (!port)
            return false;
        endpoint.port = *port;
    }
    endpoint.host = host;
    return true;
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return true;
}

// A request target may carry anything but what would end the request line or smuggle a header.
bool isTarget(const QByteArray& text)
{
    if (!text.startsWith('/'))
        return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

bool isHeaderValue(const QByteArray& text)
{
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

QByteArray hostHeader(const Endpoint& endpoint)
{
    QByteArray host = endpoint.host.contains(QLatin1Char(':'))
        ? "[" + endpoint.host.toLatin1() + "]"
        : QUrl::toAce(endpoint.host);
    const quint16 standard = endpoint.secure ? 443 : 80;
    if (endpoint.port != standard)
        host += ':' + QByteArray::number(endpoint.port);
    return host;
}

HttpReply failed(HttpFailure failure, const QString& detail, HttpReply reply = {})
{
    reply.failure = failure;
    reply.errorDetail = detail;
    return reply;
}

// Buffered reading with one time-out per wait.
class Reader {
public:
    Reader(QTcpSocket& socket, int readMs) : socket_(socket), readMs_(readMs) {}

    // True once the user stopped the long work while a read waited.
    bool cancelled() const { return cancelled_; }

    enum class Fill { Data, Closed, TimedOut, TooLong };

    Fill fill()
    {
        if (socket_.bytesAvailable() == 0) {
            if (socket_.state() != QAbstractSocket::ConnectedState)
                return Fill::Closed;
            const bool ready = waitFor(readMs_, cancelled_, [this](int ms) { return socket_.waitForReadyRead(ms); },
                                       [this] { return socket_.state() == QAbstractSocket::ConnectedState; });
            if (cancelled_)
                return Fill::Closed;
            if (!ready && socket_.bytesAvailable() == 0) {
                return socket_.state() == QAbstractSocket::ConnectedState ? Fill::TimedOut
                                                                          : Fill::Closed;
            }
        }
        buffer_ += socket_.readAll();
        return Fill::Data;
    }

    // Waits until at least n unread bytes are buffered.
    Fill ensure(qsizetype n)
    {
        while (available() < n) {
            const Fill f = fill();
            if (f != Fill::Data)
                return f;
        }
        return Fill::Data;
    }

    // One line without its CR LF (a bare LF is accepted).
    Fill line(QByteArray& out, qsizetype limit)
    {
        for (;;) {
            const qsizetype lf = buffer_.indexOf('\n', pos_);
            if (lf >= 0) {
                out = buffer_.mid(pos_, lf - pos_);
                if (out.endsWith('\r'))
                    out.chop(1);
                pos_ = lf + 1;
                return Fill::Data;
            }
            if (available() > limit)
                return Fill::TooLong;
            const Fill f = fill();
            if (f != Fill::Data)
                return f;
        }
    }

    QByteArray take(qsizetype n)
    {
        QByteArray out = buffer_.mid(pos_, n);
        pos_ += out.size();
        return out;
    }

    QByteArray takeAll() { return take(available()); }
    qsizetype available() const { return buffer_.size() - pos_; }

private:
    QTcpSocket& socket_;
    int readMs_;
    bool cancelled_ = false;
    QByteArray buffer_;
    qsizetype pos_ = 0;
};

QString fillText(Reader::Fill f)
{
    switch (f) {
    case Reader::Fill::TimedOut: return QStringLiteral("read timed out");
    case Reader::Fill::TooLong: return QStringLiteral("line too long");
    default: return QStringLiteral("connection closed");
    }
}

// Reads one reply head into reply; false on failure (reply says why).
bool readHead(Reader& reader, HttpReply& reply)
{
    QByteArray statusLine;
    qsizetype used = 0;
    if (const auto f = reader.line(statusLine, kMaxHeadBytes); f != Reader::Fill::Data) {
        reply = failed(HttpFailure::NoReply, fillText(f) + QStringLiteral(" before the reply head"));
        return false;
    }
    used += statusLine.size();
    // "HTTP/1.1 404 Not Found", the reason phrase possibly missing.
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = parts.size() >= 2 && parts[0].startsWith("HTTP/") && parts[1].size() == 3;
    const int status = ok ? parts[1].toInt(&ok) : 0;
    if (!ok || status < 100) {
        reply = failed(HttpFailure::NoReply, QStringLiteral("malformed status line"));
        return false;
    }
    reply.reason = parts.size() > 2 ? statusLine.mid(parts[0].size() + parts[1].size() + 2).trimmed()
                                    : QByteArray();
    reply.headers.clear();
    for (;;) {
        QByteArray line;
        if (const auto f = reader.line(line, kMaxHeadBytes - used); f != Reader::Fill::Data) {
            reply = failed(HttpFailure::NoReply, fillText(f) + QStringLiteral(" inside the reply head"));
            return false;
        }
        used += line.size() + 2;
        if (used > kMaxHeadBytes) {
            reply = failed(HttpFailure::NoReply, QStringLiteral("reply head too long"));
            return false;
        }
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            reply = failed(HttpFailure::NoReply, QStringLiteral("malformed header line"));
            return false;
        }
        reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    reply.status = status;
    return true;
}

bool readChunked(Reader& reader, HttpReply& reply)
{
    for (;;) {
        QByteArray sizeLine;
        if (const auto f = reader.line(sizeLine, 1024); f != Reader::Fill::Data) {
            reply = failed(HttpFailure::Body, fillText(f) + QStringLiteral(" inside chunked body"), reply);
            return false;
        }
        const qsizetype semicolon = sizeLine.indexOf(';');
        bool ok = false;
        const qlonglong size = sizeLine.left(semicolon < 0 ? sizeLine.size() : semicolon)
                                   .trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0) {
            reply = failed(HttpFailure::Body, QStringLiteral("malformed chunk size"), reply);
            return false;
        }
        if (size == 0)
            return true; // trailers, if any, are of no interest
        if (const auto f = reader.ensure(size + 2); f != Reader::Fill::Data) {
            reply = failed(HttpFailure::Body, fillText(f) + QStringLiteral(" inside a chunk"), reply);
            return false;
        }
        reply.body += reader.take(size);
        reader.take(2);
    }
}

bool readBody(Reader& reader, const QByteArray& method, HttpReply& reply)
{
    reply.body.clear();
    if (method == "HEAD" || reply.status == 204 || reply.status == 304)
        return true;
    if (headerValue(reply.headers, "Transfer-Encoding").toLower().contains("chunked"))
        return readChunked(reader, reply);
    const QByteArray lengthText = headerValue(reply.headers, "Content-Length");
    if (!lengthText.isNull()) {
        bool ok = false;
        const qlonglong length = lengthText.toLongLong(&ok);
        if (!ok || length < 0) {
            reply = failed(HttpFailure::Body, QStringLiteral("malformed Content-Length"), reply);
            return false;
        }
        if (const auto f = reader.ensure(length); f != Reader::Fill::Data) {
            reply.body = reader.takeAll();
            reply = failed(HttpFailure::Body,
                QStringLiteral("reply cut off after %1 of %2 bytes (%3)")
                    .arg(reply.body.size()).arg(length).arg(fillText(f)),
                reply);
            return false;
        }
        reply.body = reader.take(length);
        return true;
    }
    // Without a length the body ends when the server closes the connection.
    for (;;) {
        const auto f = reader.fill();
        if (f == Reader::Fill::Closed)
            break;
        if (f == Reader::Fill::TimedOut) {
            reply.body = reader.takeAll();
            reply = failed(HttpFailure::Body, QStringLiteral("read timed out inside the body"), reply);
            return false;
        }
    }
    reply.body = reader.takeAll();
    return true;
}

QByteArray requestBytes(const HttpRequest& request)
{
    QByteArray out = request.method + ' ' + request.target + ' ' + request.version + "\r\n";
    out += "Host: " + hostHeader(request.endpoint) + "\r\n";
    out += "User-Agent: " + request.userAgent + "\r\n";
    for (const auto& [name, value] : request.headers)
        out += name + ": " + value + "\r\n";
    if (!request.body.isEmpty() || (request.method != "GET" && request.method != "HEAD"))
        out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    if (request.version == "HTTP/1.1")
        out += "Connection: close\r\n";
    out += "\r\n";
    return out + request.body;
}

QString validationError(const HttpRequest& request)
{
    const Endpoint& e = request.endpoint;
    if (e.port == 0 || !(usableHostName(e.host) || usableIpv6Literal(e.host)))
        return QStringLiteral("unusable host or port");
    if (!isToken(request.method))
        return QStringLiteral("unusable method");
    if (!isTarget(request.target))
        return QStringLiteral("unusable request target");
    if (request.version != "HTTP/1.0" && request.version != "HTTP/1.1")
        return QStringLiteral("unsupported HTTP version");
    if (!isHeaderValue(request.userAgent))
        return QStringLiteral("unusable user agent");
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isHeaderValue(value))
            return QStringLiteral("unusable header");
    }
    return {};
}

} // namespace

std::optional<Endpoint> endpointFromServer(const QString& server)
{
    Endpoint endpoint;
    QString rest;
    if (server.startsWith(QLatin1String("http://"))) {
        rest = server.mid(7);
        endpoint.port = 80;
    } else {
        rest = server.mid(8);
        endpoint.port = 443;
        endpoint.secure = true;
    }
    if (!splitHostPort(rest, endpoint))
        return std::nullopt;
    return endpoint;
}

QByteArray headerValue(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v.isNull() ? QByteArray("") : v;
    }
    return {};
}

HttpReply httpExchange(const HttpRequest& request, const Timeouts& timeouts)
{
    if (const QString error = validationError(request); !error.isEmpty())
        return failed(HttpFailure::InvalidRequest, error);

    std::unique_ptr<QTcpSocket> socket;
    bool cancelled = false;
    const Endpoint& e = request.endpoint;
    if (e.secure) {
        if (!QSslSocket::supportsSsl())
            return failed(HttpFailure::Connect, QStringLiteral("no TLS support on this system"));
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->connectToHostEncrypted(e.host, e.port);
        QSslSocket* raw = ssl.get();
        const bool encrypted = waitFor(timeouts.connectMs, cancelled, [raw](int ms) { return raw->waitForEncrypted(ms); },
                                       [raw] { return raw->state() != QAbstractSocket::UnconnectedState; });
        if (cancelled)
            return failed(HttpFailure::Cancelled, QStringLiteral("cancelled"));
        if (!encrypted) {
            QStringList reasons;
            for (const QSslError& err : ssl->sslHandshakeErrors())
                reasons.append(err.errorString());
            reasons.removeDuplicates();
            return failed(HttpFailure::Connect, reasons.isEmpty() ? ssl->errorString() : reasons.join(QStringLiteral("; ")));
        }
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(e.host, e.port);
        QTcpSocket* raw = socket.get();
        const bool connected = waitFor(timeouts.connectMs, cancelled, [raw](int ms) { return raw->waitForConnected(ms); },
                                       [raw] { return raw->state() != QAbstractSocket::UnconnectedState; });
        if (cancelled)
            return failed(HttpFailure::Cancelled, QStringLiteral("cancelled"));
        if (!connected)
            return failed(HttpFailure::Connect, socket->errorString());
    }

    socket->write(requestBytes(request));
    while (socket->bytesToWrite() > 0) {
        QTcpSocket* raw = socket.get();
        const bool written = waitFor(timeouts.readMs, cancelled, [raw](int ms) { return raw->waitForBytesWritten(ms); },
                                     [raw] { return raw->state() == QAbstractSocket::ConnectedState; });
        if (cancelled)
            return failed(HttpFailure::Cancelled, QStringLiteral("cancelled"));
        if (!written)
            return failed(HttpFailure::Send, socket->errorString());
    }

    HttpReply reply;
    Reader reader(*socket, timeouts.readMs);
    do {
        if (!readHead(reader, reply))
            return reader.cancelled() ? failed(HttpFailure::Cancelled, QStringLiteral("cancelled"), reply) : reply;
    } while (reply.status < 200); // interim replies such as 100 Continue
    readBody(reader, request.method, reply);
    socket->abort();
    if (reader.cancelled())
        return failed(HttpFailure::Cancelled, QStringLiteral("cancelled"), reply);
    return reply;
}

HttpReply httpGet(const QString& url, const Timeouts& timeouts)
{
    // Addresses typed by people may hold spaces or Danish letters: they are percent-encoded.
    QUrl current(url, QUrl::TolerantMode);
    for (int hop = 0;; ++hop) {
        const QString scheme = current.scheme().toLower();
        if (!current.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || current.host().isEmpty()) {
            return failed(HttpFailure::InvalidRequest, QStringLiteral("unusable address"));
        }
        HttpRequest request;
        request.version = "HTTP/1.1";
        request.endpoint.secure = scheme == QLatin1String("https");
        request.endpoint.host = current.host();
        request.endpoint.port = static_cast<quint16>(current.port(request.endpoint.secure ? 443 : 80));
        request.target = current.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (request.target.isEmpty())
            request.target = "/";
        HttpReply reply = httpExchange(request, timeouts);

        const bool redirect = reply.ok()
            && (reply.status == 301 || reply.status == 302 || reply.status == 303
                || reply.status == 307 || reply.status == 308);
        const QByteArray location = headerValue(reply.headers, "Location");
        if (!redirect || location.isEmpty() || hop == kMaxRedirects)
            return reply;
        const QUrl next = current.resolved(QUrl::fromEncoded(location));
        if (request.endpoint.secure && next.scheme().toLower() != QLatin1String("https"))
            return reply;
        current = next;
    }
}

} // namespace pv::net
