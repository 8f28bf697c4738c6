/*
 * Runs HTTP exchanges over libcurl and turns their outcome into a reply with a failure, a cause
 * and, on request, a Danish line for the user. httpGet follows redirects itself, one httpExchange
 * per hop; that calls exchangeOnce, which checks the request, drives the transfer in a polling
 * loop and sorts out how it ended. While the loop runs, libcurl hands head lines and body pieces
 * to onHeaderLine and onBody, which gather them in one Transfer and stop it at the size ceiling.
 * The loop itself watches the idle time, the total time and cancellation. failureLine and movedTo
 * work only from the finished reply, including the server and target that httpExchange writes into
 * it.
 */
#include "platform/net/http_client.h"

#include "platform/net/curl_easy.h"
#include "platform/system/long_work.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>

namespace pv::net {

// One set for the whole process, made on first use. The caller gets a reference, so a change made
// through it is what later readers of the set see.
Timeouts& defaultTimeouts()
{
    static Timeouts timeouts;
    return timeouts;
}

namespace {

// httpGet makes at most six exchanges, the first and five redirects; a sixth redirect is handed
// back as the reply.
constexpr int kMaxRedirects = 5;

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// Refuses characters that would change how the address is split once urlOf puts the host into it:
// with "a@b" the part before "@" would become a user name. Letters outside ASCII pass here and are
// converted by QUrl::toAce later.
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
    // toUInt also takes a leading sign, so the first character has to be a digit: "8080" passes,
    // while "+80", "0" and "65536" do not. Empty text has already failed in toUInt, so front() is
    // not reached for it.
    if (!ok || port == 0 || port > 65535 || !text.front().isDigit())
        return std::nullopt;
    return static_cast<quint16>(port);
}

// Splits "host", "host:port", "[v6]" or "[v6]:port".
bool splitHostPort(const QString& text, Endpoint& endpoint)
{
    // The endpoint is written only after the checks have passed, so a refused text leaves it as it
    // was. Without a port in the text, the port the caller set beforehand stays.
    QString host = text;
    QStringView portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // For "[::1]:8080" the bracket closes at index 4, so the host is the three characters
        // "::1" and the rest is ":8080".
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
        // An IPv6 address without brackets is refused: "::1" splits at its last colon into ":" and
        // "1", and usableHostName takes no colon.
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

// Used for the method and for header names, which must be a non-empty run of visible ASCII without
// separators; a colon or a space would end the name early.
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
        // Where char is signed, bytes from 0x80 up would be negative and be refused as control
        // characters; as unsigned values they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

// An empty value is allowed. Zero bytes are refused because headers reach libcurl as C strings,
// which would end there.
bool isHeaderValue(const QByteArray& text)
{
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

// Takes the reply by value, so a caller can pass what had arrived before the failure, and its
// status, headers and sent byte count stay in the result.
HttpReply failed(HttpFailure failure, const QString& detail, HttpReply reply = {}, HttpCause cause = HttpCause::None)
{
    reply.failure = failure;
    reply.cause = cause;
    reply.errorDetail = detail;
    return reply;
}

// Returns the first problem found, or an empty string for a usable request. exchangeOnce calls
// this before any part of the request is joined into a URL or a header line.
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

// What one exchange gathers from libcurl's callbacks.
struct Transfer {
    HttpReply reply;
    // exchangeOnce replaces this with the limit from the time-outs it was given.
    qint64 ceiling = kMaxReplyBytes;
    qint64 received = 0;     // head and body bytes so far
    bool tooLarge = false;   // the reply passed (or announced more than) the ceiling: stopped
    bool headDone = false;   // a final reply head has been read whole
    QElapsedTimer idle;      // since the peer last did something
};

// Counts what arrived against the ceiling; false (and the transfer stopped) once it is passed.
bool withinCeiling(Transfer& t, size_t n)
{
    // Head and body share one count. With a ceiling of 100, 60 bytes and then 40 are accepted,
    // while 60 and then 41 are not; once set, tooLarge stays set.
    t.received += qint64(n);
    t.tooLarge = t.tooLarge || t.received > t.ceiling;
    return !t.tooLarge;
}

// An announced length above the ceiling (also one too long to be a number) is refused before the
// body is read.
bool announcesTooMuch(const QByteArray& value, qint64 ceiling)
{
    const QByteArray digits = value.trimmed();
    bool ok = false;
    const qint64 length = digits.toLongLong(&ok);
    if (ok)
        return length > ceiling;
    // toLongLong also fails on a number too large for it, and a value made of digits alone can
    // have failed only for that reason. Other unreadable values, and an empty one, do not count as
    // an announcement.
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A reply head arrives line by line: the status line starts it (an interim 1xx head is followed
// by another), an empty line ends it.
size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->idle.restart();
    // Returning fewer bytes than were handed over makes libcurl end the transfer with a write
    // error; exchangeOnce tells this case from a broken connection by tooLarge.
    if (!withinCeiling(*t, n))
        return 0;
    QByteArray line(data, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        bool ok = parts.size() >= 2 && parts[1].size() == 3;
        const int status = ok ? parts[1].toInt(&ok) : 0;
        // Drops the fields of an interim head, so the reply keeps only those that follow the last
        // status line.
        t->reply.headers.clear();
        // A final status counts as arrived at once: a head that then breaks fails as its body.
        if (ok && status >= 200) {
            t->reply.status = status;
            // The reason is what follows the first two parts and their two spaces: in "HTTP/1.1
            // 404 Not Found" it starts at 8 + 3 + 2 = 13. Taking it from the line keeps the spaces
            // inside it.
            t->reply.reason = parts.size() > 2 ? line.mid(parts[0].size() + parts[1].size() + 2).trimmed()
                                               : QByteArray();
        }
    } else if (line.isEmpty()) {
        // The status is still 0 after an interim head, so the empty line ending that one does not
        // count as the end of the final head.
        t->headDone = t->reply.status != 0;
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A length in an interim head is not looked at, as the status is still 0 there.
        if (t->reply.status != 0 && name.compare("Content-Length", Qt::CaseInsensitive) == 0
            && announcesTooMuch(value, t->ceiling)) {
            t->tooLarge = true;
            return 0;
        }
        t->reply.headers.append({name, value});
    }
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->idle.restart();
    if (!withinCeiling(*t, size * count))
        return 0;
    t->reply.body.append(data, qsizetype(size * count));
    return size * count;
}

// The peer's part has begun once the connection (with its TLS handshake) stands; from then on each
// wait for it is bounded by the read time-out.
bool connected(CURL* curl, bool secure)
{
    // libcurl leaves these times at 0 until the step is done. For https the end of the TLS
    // handshake counts, not that of the TCP connection, so a slow handshake still falls under the
    // connect time-out.
    curl_off_t at = 0;
    curl_easy_getinfo(curl, secure ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T, &at);
    return at > 0;
}

// Says why a transfer ended, where failureOf says how far it got. headArrived matters only for a
// send error: once a reply head is there, the connection counts as cut off rather than the request
// as not sent.
HttpCause causeOf(CURLcode code, bool headArrived)
{
    switch (code) {
    case CURLE_OK:
        return HttpCause::None;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpCause::Certificate;
    case CURLE_URL_MALFORMAT:
        return HttpCause::None; // an invalid request, said as such
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return HttpCause::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        // The connect time-out is the only time limit exchangeOnce gives libcurl, so this code
        // means that no connection was made in time. The read and total limits are kept by its own
        // loop and do not come through here.
        return HttpCause::Idle;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpCause::TooLarge;
    case CURLE_SEND_ERROR:
        return headArrived ? HttpCause::CutOff : HttpCause::NotSent;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_CONTENT_ENCODING:
        return HttpCause::Unreadable;
    default:
        return HttpCause::CutOff;
    }
}

HttpFailure failureOf(CURLcode code, bool headArrived)
{
    switch (code) {
    case CURLE_OK:
        return HttpFailure::None;
    case CURLE_URL_MALFORMAT:
        return HttpFailure::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return HttpFailure::Connect;
    case CURLE_SEND_ERROR:
        return headArrived ? HttpFailure::Body : HttpFailure::Send;
    default:
        // Codes without a case of their own are split by the head: with one the body was cut
        // short, without one there was no reply.
        return headArrived ? HttpFailure::Body : HttpFailure::NoReply;
    }
}

QByteArray urlOf(const HttpRequest& request)
{
    const Endpoint& e = request.endpoint;
    const QByteArray host = e.host.contains(QLatin1Char(':')) ? "[" + e.host.toLatin1() + "]" : QUrl::toAce(e.host);
    return (e.secure ? "https://" : "http://") + host + ':' + QByteArray::number(e.port) + request.target;
}

// The request's own headers, and none of libcurl's that the request did not ask for.
curl_slist* headerList(const HttpRequest& request)
{
    curl_slist* list = nullptr;
    const auto add = [&list](const QByteArray& line) { list = curl_slist_append(list, line.constData()); };
    for (const QByteArray& own : {QByteArray("Accept"), QByteArray("Expect"), QByteArray("Content-Type")}) {
        // To libcurl a line "Name:" means that its own header of that name is left out. isNull()
        // is the right test because headerValue gives a null value for a missing header and an
        // empty, non-null one for a header present without text.
        if (headerValue(request.headers, own).isNull())
            add(own + ':');
    }
    for (const auto& [name, value] : request.headers)
        add(value.isEmpty() ? name + ';' : name + ": " + value);
    if (request.version == "HTTP/1.1")
        add("Connection: close");
    // The caller owns the list and must free it, but not before the transfer has ended, since
    // libcurl does not copy it.
    return list;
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
        // The first header of that name wins, whatever its case. A null value is turned into an
        // empty one so that callers can tell a present header from a missing one.
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v.isNull() ? QByteArray("") : v;
    }
    return {};
}

namespace {

HttpReply exchangeOnce(const HttpRequest& request, const Timeouts& timeouts, LongWork* work)
{
    if (const QString error = validationError(request); !error.isEmpty())
        return failed(HttpFailure::InvalidRequest, error);
    // toAce gives an empty result for a name it cannot convert, and urlOf would then build an
    // address without a host. IPv6 addresses have no such form and skip the test.
    if (!request.endpoint.host.contains(QLatin1Char(':')) && QUrl::toAce(request.endpoint.host).isEmpty())
        return failed(HttpFailure::InvalidRequest, QStringLiteral("unusable host name"));
    const QByteArray url = urlOf(request);

    CurlEasy easy;
    if (!easy.ok())
        return failed(HttpFailure::Connect, QStringLiteral("libcurl could not start a transfer"));
    CURL* curl = easy.get();
    Transfer t;
    t.ceiling = timeouts.maxReplyBytes;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Held here so that the list outlives the transfer and is freed on each way out of the
    // function.
    const std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(headerList(request), curl_slist_free_all);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl would otherwise resolve "/./" and "/../" in the path, and the target would not go
    // out as the caller gave it.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION,
                     request.version == "HTTP/1.1" ? long(CURL_HTTP_VERSION_1_1) : long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (!request.body.isEmpty() || request.method != "GET") {
        // The size is given explicitly because the body may hold zero bytes, where libcurl would
        // otherwise stop counting. libcurl keeps only the pointer to the body, so the request must
        // stay unchanged until the transfer is over.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    }
    // Setting post fields makes libcurl send a POST. Other methods, and a GET that carries a body,
    // therefore need their name put back, while a plain GET, HEAD or POST already goes out under
    // its own.
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    else if (request.method == "GET" && !request.body.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connectMs));
    // Replaces the program-wide limit CurlEasy has set with the one for this exchange.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(timeouts.maxReplyBytes));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi)
        return failed(HttpFailure::Connect, QStringLiteral("libcurl could not start a transfer"));
    curl_multi_add_handle(multi.get(), curl);
    // Without long work the exchange waits in slices of its own; with it, in slices of at most
    // 50 ms with a yield between them, ending early when the user asks the work to stop.
    bool peerStarted = false;
    enum class Stop { Finished, Cancelled, TimedOut, PastDeadline } stop = Stop::Finished;
    QElapsedTimer whole;
    whole.start();
    curl_off_t sent = 0;
    for (int running = 1;;) {
        // The callbacks run inside this call, on this thread, so the loop and the callbacks can
        // share t without a lock.
        curl_multi_perform(multi.get(), &running);
        if (!running)
            break;
        if (!peerStarted && connected(curl, request.endpoint.secure)) {
            peerStarted = true;
            t.idle.start();
        }
        curl_off_t nowSent = 0;
        curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &nowSent);
        // Bytes going out count as a sign of life, so a long upload does not hit the read time-out
        // as long as it moves.
        if (peerStarted && nowSent != sent) {
            sent = nowSent;
            t.idle.restart();
        }
        if (peerStarted && t.idle.elapsed() >= timeouts.readMs) {
            stop = Stop::TimedOut;
            break;
        }
        if (whole.elapsed() >= timeouts.totalMs) {
            stop = Stop::PastDeadline;
            break;
        }
        // Waits no longer than the nearest limit: with 20 ms of read time and 5000 ms of total
        // time left, the wait is 20 ms. The lower bound of 1 keeps a limit that has just run out
        // from giving a zero or negative wait; the next round then stops the exchange.
        const int left = std::min(peerStarted ? timeouts.readMs - int(t.idle.elapsed()) : timeouts.connectMs,
                                  timeouts.totalMs - int(whole.elapsed()));
        curl_multi_poll(multi.get(), nullptr, 0, std::clamp(left, 1, work ? 50 : 200), nullptr);
        if (work) {
            work->yield();
            if (work->cancelRequested()) {
                stop = Stop::Cancelled;
                break;
            }
        }
    }
    // Read once more because the last perform may have sent bytes after the loop last looked, and
    // before the handle is taken out of the multi handle.
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    const CURLcode code = takeOutFinished(multi.get(), curl);

    HttpReply reply = std::move(t.reply);
    reply.bodyBytesSent = qint64(sent);
    const HttpFailure unfinished = reply.headArrived() ? HttpFailure::Body : HttpFailure::NoReply;
    // A transfer stopped by the loop has no result of its own, and takeOutFinished then gives
    // CURLE_OK. The reason for stopping must therefore be looked at before the code.
    switch (stop) {
    case Stop::Cancelled:
        return failed(HttpFailure::Cancelled, QStringLiteral("cancelled"), reply, HttpCause::Cancelled);
    case Stop::TimedOut:
        // failureLine tells the user this limit as the time waited.
        reply.waitedMs = timeouts.readMs;
        return failed(unfinished,
                      reply.headArrived() ? QStringLiteral("read timed out inside the body")
                                          : QStringLiteral("read timed out before the reply head"),
                      reply, HttpCause::Idle);
    case Stop::PastDeadline:
        reply.waitedMs = timeouts.totalMs;
        return failed(unfinished, QStringLiteral("the exchange passed its deadline"), reply, HttpCause::Deadline);
    case Stop::Finished:
        break;
    }
    // Tested before the general error branch, since a transfer stopped by a callback ends with a
    // write error, which causeOf would report as a cut connection. What arrived of the body is
    // dropped and its memory given back.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        reply.body.clear();
        reply.body.squeeze();
        return failed(unfinished, QStringLiteral("the reply is larger than %1 bytes").arg(timeouts.maxReplyBytes),
                      reply, HttpCause::TooLarge);
    }
    // An exchange that libcurl calls finished still fails if no final head was read to its empty
    // line.
    if (code == CURLE_OK && !t.headDone)
        return failed(HttpFailure::NoReply, QStringLiteral("no reply head"), reply, HttpCause::CutOff);
    if (code != CURLE_OK) {
        const HttpCause cause = causeOf(code, reply.headArrived());
        // Idle can come from causeOf only through the connect time-out, so that is the time
        // waited.
        if (cause == HttpCause::Idle)
            reply.waitedMs = timeouts.connectMs;
        return failed(failureOf(code, reply.headArrived()),
                      QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code)), reply, cause);
    }
    return reply;
}

} // namespace

HttpReply httpExchange(const HttpRequest& request, const Timeouts& timeouts, LongWork* work)
{
    // Server and target are filled in on failures too, so that the lines for the user can name the
    // server and movedTo can resolve a relative address.
    HttpReply reply = exchangeOnce(request, timeouts, work);
    reply.server = request.endpoint;
    reply.target = request.target;
    return reply;
}

bool isMove(const HttpReply& reply)
{
    switch (reply.status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return reply.ok();
    default:
        return false;
    }
}

QString movedTo(const HttpReply& reply)
{
    const QByteArray location = headerValue(reply.headers, "Location").trimmed();
    if (!isMove(reply) || location.isEmpty())
        return {};
    QUrl base;
    base.setScheme(reply.server.secure ? QStringLiteral("https") : QStringLiteral("http"));
    base.setHost(reply.server.host);
    // A default port is left out so that the address shown to the user does not carry it.
    if (reply.server.port != (reply.server.secure ? 443 : 80))
        base.setPort(reply.server.port);
    const QUrl to = base.resolved(QUrl::fromEncoded(reply.target.isEmpty() ? QByteArray("/") : reply.target))
                        .resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    return to.isValid() ? to.toDisplayString() : QString::fromLatin1(location);
}

QString failureLine(const HttpReply& reply)
{
    // Rounds up to whole seconds, so 1000 ms reads as 1 and 1500 ms as 2. Only the Idle and
    // Deadline lines use it.
    const int whole = (reply.waitedMs + 999) / 1000;
    const QString seconds = whole == 1 ? QStringLiteral("1 sekund") : QStringLiteral("%1 sekunder").arg(whole);
    // The cause is the most precise and comes first; without one, the failure, a redirect and then
    // the status are tried in turn. An empty line means a complete reply with status 200; other
    // statuses, 204 among them, get a line.
    switch (reply.cause) {
    case HttpCause::Certificate: return QStringLiteral("Serverens certifikat blev afvist.");
    case HttpCause::NoConnection: return QStringLiteral("Der kunne ikke oprettes forbindelse til serveren.");
    case HttpCause::NotSent: return QStringLiteral("Forespørgslen kunne ikke sendes til serveren.");
    case HttpCause::Idle: return QStringLiteral("Serveren svarede ikke inden for %1.").arg(seconds);
    case HttpCause::Deadline: return QStringLiteral("Serverens svar var ikke modtaget helt inden for %1.").arg(seconds);
    case HttpCause::TooLarge: return QStringLiteral("Serverens svar var for stort.");
    case HttpCause::CutOff: return QStringLiteral("Forbindelsen til serveren blev afbrudt.");
    case HttpCause::Unreadable: return QStringLiteral("Serverens svar kunne ikke læses.");
    case HttpCause::Cancelled: return QStringLiteral("Hentningen blev afbrudt.");
    case HttpCause::None: break;
    }
    if (reply.failure == HttpFailure::InvalidRequest)
        return QStringLiteral("Adressen kan ikke bruges.");
    if (!reply.ok())
        return QStringLiteral("Forbindelsen til serveren blev afbrudt.");
    if (isMove(reply)) {
        // The address is put in by the last arg(), so a percent sequence in it, such as "%20", is
        // not taken for a placeholder.
        const QString to = movedTo(reply);
        return to.isEmpty()
            ? QStringLiteral("Serveren svarede med HTTP-status %1: adressen er flyttet, men svaret siger ikke hvorhen.").arg(reply.status)
            : QStringLiteral("Serveren svarede med HTTP-status %1: adressen er flyttet til %2").arg(reply.status).arg(to);
    }
    if (reply.status != 200)
        return QStringLiteral("Serveren svarede med HTTP-status %1.").arg(reply.status);
    return {};
}

QString failureLineNamingServer(const HttpReply& reply)
{
    QString line = failureLine(reply);
    // A redirect's line ends with the new address, and naming the old server after it would
    // confuse the two. Otherwise the full stop moves behind the addition: "Serverens svar var for
    // stort (example.org:443)."
    if (line.isEmpty() || reply.server.host.isEmpty() || isMove(reply))
        return line;
    if (line.endsWith(QLatin1Char('.')))
        line.chop(1);
    return QStringLiteral("%1 (%2:%3).").arg(line, reply.server.host).arg(reply.server.port);
}

HttpReply httpGet(const QString& url, const Timeouts& timeouts, LongWork* work)
{
    // Addresses typed by people may hold spaces or Danish letters: they are percent-encoded.
    QUrl current(url, QUrl::TolerantMode);
    // The time-outs apply to each hop afresh, so a chain of redirects may take several times the
    // total limit.
    for (int hop = 0;; ++hop) {
        const QString scheme = current.scheme().toLower();
        // Checked on each hop, so a redirect to another scheme ends as an unusable address instead
        // of reaching libcurl.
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
        HttpReply reply = httpExchange(request, timeouts, work);

        const bool redirect = reply.ok()
            && (reply.status == 301 || reply.status == 302 || reply.status == 303
                || reply.status == 307 || reply.status == 308);
        const QByteArray location = headerValue(reply.headers, "Location");
        // When the hops are used up the redirect itself is returned, still ok(), and failureLine
        // then reports where the address has moved.
        if (!redirect || location.isEmpty() || hop == kMaxRedirects)
            return reply;
        const QUrl next = current.resolved(QUrl::fromEncoded(location));
        // A redirect from https to an unencrypted address is not followed; the caller gets the
        // redirect reply and can show its destination.
        if (request.endpoint.secure && next.scheme().toLower() != QLatin1String("https"))
            return reply;
        current = next;
    }
}

} // namespace pv::net
