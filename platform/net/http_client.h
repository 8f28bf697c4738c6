#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace pv {
class LongWork;
}

namespace pv::net {

// The largest reply (head and body) any exchange takes: 64 MiB. The largest real file the program
// fetches, a section's statistics of a season, is a few megabytes; a club's season start is well
// under one. A reply is held whole in memory and then decoded to text (twice its size), so this
// bounds what one misbehaving server can make the program hold to a few hundred megabytes.
inline constexpr qint64 kMaxReplyBytes = qint64(64) << 20;

// The bounds of one exchange. Each wait for the peer (connect with TLS handshake, each write, each
// read) is bounded, so a silent server ends the call instead of hanging the program; the whole
// exchange is bounded too, so a server that trickles a byte now and then cannot hold it forever;
// and a reply larger than maxReplyBytes is refused (an announced length at once, an unannounced
// or chunked body as soon as it passes the ceiling).
struct Timeouts {
    int connectMs = 15000;
    int readMs = 30000;
    int totalMs = 120000; // two minutes: the largest real file takes seconds even on a slow line
    qint64 maxReplyBytes = kMaxReplyBytes;
};

// The time-outs every client of the program uses unless it passes its own; tests shorten them.
Timeouts& defaultTimeouts();

struct Endpoint {
    QString host;
    quint16 port = 0;
    bool secure = false;
};

// The server text of the federation's services: "http://" (exactly, in lower case) is plain
// HTTP on port 80; anything else loses its first eight characters and is HTTPS on port 443.
// The rest is the host name, optionally followed by ":port" (an IPv6 literal in brackets).
// No value when no usable host and port remain.
std::optional<Endpoint> endpointFromServer(const QString& server);

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The value of the first header of that name (compared without regard to case), or null.
QByteArray headerValue(const HeaderList& headers, const QByteArray& name);

struct HttpRequest {
    Endpoint endpoint;
    QByteArray method = "GET";
    QByteArray target = "/";           // begins with "/"
    QByteArray version = "HTTP/1.0";   // or "HTTP/1.1" (sent with "Connection: close")
    QByteArray userAgent = "Pelvarik";
    HeaderList headers;                // besides Host, User-Agent, Content-Length and Connection
    QByteArray body;                   // sent with a Content-Length when not empty
};

enum class HttpFailure {
    None,
    InvalidRequest, // method, target, header or host unfit for the wire: nothing was sent
    Connect,        // name lookup, refused connection, TLS handshake or certificate, time-out
    Send,           // the request could not be written
    NoReply,        // the connection ended, timed out or sent garbage before a whole reply head
    Body,           // the head arrived but the body did not: cut off before its announced
                    // length, broken chunking, or a read timed out
    Cancelled,      // the user stopped the long work the exchange was given
};

// What ended a failed exchange, as far as the user can act on it.
enum class HttpCause {
    None,
    Certificate,  // the server's certificate was refused
    NoConnection, // no connection could be made (name lookup, refused, TLS handshake)
    NotSent,      // the request could not be written
    Idle,         // the peer stayed silent for the connect or read time-out (waitedMs)
    Deadline,     // the exchange as a whole took longer than its deadline (waitedMs)
    TooLarge,     // the reply announced or reached more than the ceiling (the body is dropped)
    CutOff,       // the connection ended before the reply was whole
    Unreadable,   // what came back is no HTTP reply
    Cancelled,
};

struct HttpReply {
    HttpFailure failure = HttpFailure::None;
    HttpCause cause = HttpCause::None;
    int waitedMs = 0;     // Idle, Deadline: the wait that ran out
    QString errorDetail;  // what went wrong, in English, for logs and tests
    int status = 0;       // set once the final reply's status line has arrived (also with failure Body)
    QByteArray reason;    // the reason phrase, possibly empty
    HeaderList headers;
    QByteArray body;      // decoded from chunked transfer coding where used
    Endpoint server;      // the server the exchange was with (after redirects, the last)
    QByteArray target;    // the request's target on that server
    qint64 bodyBytesSent = 0; // of the request's body: all of it may have reached the server only when whole

    bool ok() const { return failure == HttpFailure::None; }
    bool headArrived() const { return status != 0; }
};

// One request on a connection of its own (through libcurl, no proxy), blocking the calling thread
// until the reply has been read completely or the exchange failed. The connection is closed
// before it returns. TLS peers are verified against the program's trusted authorities (the
// system's, and those of net::setExtraAuthorities) and the host name. Redirects are not followed.
// Given long work, the exchange waits in slices of at most 50 ms and yields to it between them,
// so the window keeps painting, and ends with HttpFailure::Cancelled when the user stops it.
HttpReply httpExchange(const HttpRequest& request, const Timeouts& timeouts = defaultTimeouts(),
                       LongWork* work = nullptr);

// Whether a whole reply moves the resource elsewhere (301, 302, 303, 307, 308).
bool isMove(const HttpReply& reply);
// Where a move sends the request: its Location as a full address, resolved against the request's
// own; empty when the reply is no move or names no place.
QString movedTo(const HttpReply& reply);

// One line in Danish saying why an exchange brought no usable reply: its cause, or for a whole
// reply its HTTP status when that is not 200; a move says that the address has moved and where to.
// Empty for a reply with status 200.
QString failureLine(const HttpReply& reply);
// The same line naming the server it speaks of: "Der kunne ikke oprettes forbindelse til serveren
// (host:port).", so a wrong address can be told from a server that is down. A move names the new
// address instead.
QString failureLineNamingServer(const HttpReply& reply);

// A plain download: GET of a full address ("http://host[:port]/path" or "https://..."; spaces
// and letters outside ASCII in it are percent-encoded), HTTP/1.1, following
// up to five redirects, never from HTTPS to plain HTTP. A redirect that cannot be followed is
// returned as the reply it is.
HttpReply httpGet(const QString& url, const Timeouts& timeouts = defaultTimeouts(), LongWork* work = nullptr);

} // namespace pv::net
