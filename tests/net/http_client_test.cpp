/*
 * Runs the HTTP client against a fake server on the loopback address and checks both ends of each
 * exchange: the reply or failure the client returns, and what the server recorded. A test queues
 * or sets the server's replies before it makes the request, because the call returns only when the
 * exchange has ended. httpExchange sends one prepared request and reports what came back, while
 * httpGet starts from a URL and follows redirects. Patient time-outs are used where the outcome
 * must not depend on the machine's speed, short ones where the time-out itself is the outcome. The
 * last tests pass a long-work object, through which a waiting exchange yields and can be stopped.
 */
#include "platform/net/http_client.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/scripted_long_work.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <algorithm>

#include <gtest/gtest.h>

namespace pv::net {
namespace {

using test::FakeReply;
using test::FakeWebServer;

// The fields host, port and secure are compared only when valid is true; in refused rows they are
// fillers.
struct EndpointCase {
    const char* server;
    bool valid;
    const char* host;
    quint16 port;
    bool secure;
};

TEST(EndpointFromServer, FollowsTheSchemeRuleAndHonoursAPort)
{
    // An IPv6 address must be in closed brackets, which are dropped from the host. A port must be
    // plain digits from 1 to 65535: an empty one, 0, 65536 and "+80" are refused, not replaced by
    // the default. The value names a server only, so even a lone trailing slash makes it invalid.
    const EndpointCase cases[] = {
        {"http://example.org", true, "example.org", 80, false},
        {"https://example.org", true, "example.org", 443, true},
        {"http://127.0.0.1:8080", true, "127.0.0.1", 8080, false},
        {"https://example.org:8443", true, "example.org", 8443, true},
        {"https://[::1]:8443", true, "::1", 8443, true},
        {"https://[::1]", true, "::1", 443, true},
        // Only a lower-case "http://" is plain; anything else loses eight characters.
        {"HTTP://example.org", true, "xample.org", 443, true},
        {"Https://example.org", true, "example.org", 443, true},
        {"example.org.dk", true, "org.dk", 443, true},
        {"http://", false, "", 0, false},
        {"https://", false, "", 0, false},
        {"http://example.org:", false, "", 0, false},
        {"http://example.org:0", false, "", 0, false},
        {"http://example.org:65536", false, "", 0, false},
        {"http://example.org:+80", false, "", 0, false},
        {"http://example.org/", false, "", 0, false},
        {"http://exa mple.org", false, "", 0, false},
        {"http://user@example.org", false, "", 0, false},
        {"http://[::1", false, "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        const auto e = endpointFromServer(QString::fromUtf8(c.server));
        // ASSERT, not EXPECT: it leaves the test on a mismatch, so the lines below never read an
        // endpoint that is not there.
        ASSERT_EQ(e.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(e->host, QString::fromUtf8(c.host));
        EXPECT_EQ(e->port, c.port);
        EXPECT_EQ(e->secure, c.secure);
    }
}

// Googletest builds a new fixture for each test, so the server starts with no queued replies,
// recorded requests or connections from an earlier one.
class HttpExchange : public ::testing::Test {
protected:
    // Fills in only the endpoint and the target; method, headers and body keep their defaults
    // until a test sets them. The target is passed on unchecked, which lets UnfitRequestIsNotSent
    // hand over bad ones.
    HttpRequest requestTo(const QByteArray& target)
    {
        HttpRequest request;
        // The last member is the secure flag: these exchanges are plain, and tls_test.cpp covers
        // the encrypted ones.
        request.endpoint = {QStringLiteral("127.0.0.1"), server.port(), false};
        request.target = target;
        return request;
    }

    // The patient default keeps a slow machine from turning an expected reply into a time-out. A
    // test that wants the time-out passes its own.
    HttpReply exchange(const HttpRequest& request, const Timeouts& timeouts = test::patientTimeouts())
    {
        return httpExchange(request, timeouts);
    }

    FakeWebServer server;
};

// The exchange writes an HTTP/1.0 request line and adds just Host, User-Agent and, for a body,
// Content-Length to the caller's headers.
TEST_F(HttpExchange, SendsTheRequestAsGiven)
{
    HttpRequest request = requestTo("/api/x?y=1");
    request.method = "POST";
    request.headers.emplaceBack("Content-Type", "application/json;charset=UTF-8");
    request.body = "{\"data\":\"x\"}";
    // No reply is queued here, so the server answers with its default one.
    ASSERT_TRUE(exchange(request).ok());

    const auto got = server.lastRequest();
    EXPECT_EQ(got.requestLine, "POST /api/x?y=1 HTTP/1.0");
    EXPECT_EQ(got.header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
    EXPECT_EQ(got.header("User-Agent"), "Pelvarik");
    EXPECT_EQ(got.header("Content-Type"), "application/json;charset=UTF-8");
    // The body {"data":"x"} is twelve bytes long; the backslashes exist only in the source text.
    EXPECT_EQ(got.header("Content-Length"), "12");
    EXPECT_EQ(got.headerCount("Connection"), 0);
    EXPECT_EQ(got.body, request.body);
    // Nothing of the transfer library's own (Accept, Expect) rides along.
    QList<QByteArray> names;
    for (const auto& header : got.headers)
        names << header.first;
    // Sorting makes the check independent of the order sent. The whole list is compared, so an
    // extra or a repeated header fails it too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"Content-Length", "Content-Type", "Host", "User-Agent"}));
}

// Without a body the length header must be absent altogether, not sent as zero.
TEST_F(HttpExchange, GetWithoutBodySendsNoLength)
{
    ASSERT_TRUE(exchange(requestTo("/")).ok());
    EXPECT_EQ(server.lastRequest().headerCount("Content-Length"), 0);
    EXPECT_TRUE(server.lastRequest().body.isEmpty());
}

// ok() says that a complete reply arrived, not that the server was satisfied: the 404 and 500 rows
// are ok as well, and callers must look at status themselves.
TEST_F(HttpExchange, ReadsStatusReasonAndBodyOfEachReplyForm)
{
    struct Case {
        const char* name;
        FakeReply reply;
        int status;
        QByteArray reason;
        QByteArray body;
    };
    // With no announced length, the server closing the connection is the normal end of the body.
    FakeReply unannounced = FakeReply::ok("until the end");
    unannounced.contentLength = false;
    // Chunk sizes are hexadecimal: 4 covers "Wiki", 6 covers "pedia " with the extension after the
    // semicolon ignored, and E is 14 bytes, whose line breaks are data and must survive. The zero
    // chunk ends the body.
    FakeReply chunked;
    chunked.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "4\r\nWiki\r\n6;x=y\r\npedia \r\nE\r\nin \r\n\r\nchunks.\r\n0\r\n\r\n";
    // The interim 100 head has to be skipped; taking it for the answer would give status 100 and
    // an empty body.
    FakeReply interim;
    interim.raw = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // The status line stops right after the code, which must give an empty reason and not a
    // failure.
    FakeReply noReason;
    noReason.raw = "HTTP/1.0 500\r\nContent-Length: 0\r\n\r\n";
    // Three bytes are announced and six sent; the body ends at the announced length, so "def" is
    // dropped.
    FakeReply longer;
    longer.raw = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabcdef";

    const Case cases[] = {
        {"announced", FakeReply::ok("h\xc3\xa6j"), 200, "OK", "h\xc3\xa6j"},
        {"empty", FakeReply::ok(""), 200, "OK", ""},
        {"until close", unannounced, 200, "OK", "until the end"},
        {"chunked", chunked, 200, "OK", "Wikipedia in \r\n\r\nchunks."},
        {"after 100 Continue", interim, 200, "OK", "ok"},
        {"reason with spaces", FakeReply::error(404, "Not Found Here"), 404, "Not Found Here", ""},
        {"no reason", noReason, 500, "", ""},
        {"more than announced", longer, 200, "OK", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One reply is queued for each request, so every row gets its own.
        server.enqueue(c.reply);
        const HttpReply reply = exchange(requestTo("/"));
        EXPECT_TRUE(reply.ok()) << reply.errorDetail.toStdString();
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.reason, c.reason);
        EXPECT_EQ(reply.body, c.body);
    }
}

// The failure member tells how far the exchange came: NoReply when no status line could be read,
// Body when the head had arrived and the rest went wrong. The user's line tells the reason
// instead, so rows with the same failure can have different lines.
TEST_F(HttpExchange, BrokenRepliesFail)
{
    struct Case {
        const char* name;
        FakeReply reply;
        HttpFailure failure;
        bool headArrived;
        QString line; // what the user is told
    };
    // Announces ten bytes, sends four and closes: the announced length is what shows that the body
    // is incomplete.
    FakeReply cut = FakeReply::ok("0123456789");
    cut.cutAfter = 4;
    // The same four bytes, but the connection stays open, so only the idle time-out can end the
    // wait.
    FakeReply stalled = FakeReply::ok("0123456789");
    stalled.cutAfter = 4;
    stalled.keepOpen = true;
    // Without a length only the close marks the end. Silence on an open connection is therefore a
    // failure, even if these four bytes were all there was.
    FakeReply stalledUnannounced = FakeReply::ok("0123");
    stalledUnannounced.contentLength = false;
    stalledUnannounced.keepOpen = true;
    // The chunk promises four bytes and the connection ends after two.
    FakeReply badChunk;
    badChunk.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWi";
    FakeReply garbage;
    garbage.raw = "hello there\r\n\r\n";
    FakeReply silent;
    silent.silent = true;
    // The status line is readable, so this counts as Body and not NoReply, although no body can be
    // read with such a length.
    FakeReply badLength;
    badLength.raw = "HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n";

    const Case cases[] = {
        {"cut off before its length", cut, HttpFailure::Body, true, "Forbindelsen til serveren blev afbrudt."},
        {"stalls inside the body", stalled, HttpFailure::Body, true, "Serveren svarede ikke inden for 1 sekund."},
        {"stalls without a length", stalledUnannounced, HttpFailure::Body, true,
         "Serveren svarede ikke inden for 1 sekund."},
        {"chunk cut off", badChunk, HttpFailure::Body, true, "Forbindelsen til serveren blev afbrudt."},
        {"no status line", garbage, HttpFailure::NoReply, false, "Serverens svar kunne ikke læses."},
        {"never answers", silent, HttpFailure::NoReply, false, "Serveren svarede ikke inden for 1 sekund."},
        {"negative length", badLength, HttpFailure::Body, true, "Serverens svar kunne ikke læses."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.reply);
        // A server that says nothing (more) is waited for as long as the short idle time-out.
        const bool stalls = c.reply.silent || c.reply.keepOpen;
        // The expected lines speak of 1 second, so the stalling rows depend on the value
        // idleTimeouts() gives. The other rows stay on patient time-outs, where a slow reply
        // cannot pass for a stall.
        const HttpReply reply = exchange(requestTo("/"), stalls ? test::idleTimeouts() : test::patientTimeouts());
        EXPECT_EQ(reply.failure, c.failure) << reply.errorDetail.toStdString();
        EXPECT_EQ(reply.headArrived(), c.headArrived);
        EXPECT_EQ(failureLine(reply), c.line) << reply.errorDetail.toStdString();
    }
}

// A reply past the size ceiling is refused (an announced length at once, a body once it passes
// the ceiling), and a server that trickles is given up at the deadline however often it sends.
TEST_F(HttpExchange, RepliesPastTheirBoundsAreRefused)
{
    // The ceiling is 65536 bytes here, low enough for an endless reply to reach it quickly.
    Timeouts bounds = test::patientTimeouts();
    bounds.maxReplyBytes = 64 * 1024;
    struct Case {
        const char* name;
        FakeReply reply;
        HttpCause cause;
        QString line;
    };
    FakeReply huge = FakeReply::ok("x");
    huge.announcedLength = "99999999999";
    huge.keepOpen = true; // the refusal must not wait for the rest
    FakeReply overCeiling = FakeReply::ok("x");
    // 65537 is the smallest announced length that is too large, which pins the limit to the exact
    // byte.
    overCeiling.announcedLength = QByteArray::number(bounds.maxReplyBytes + 1);
    overCeiling.keepOpen = true;
    // Neither endless reply announces a total, so the client can find the excess only by counting
    // what it receives.
    FakeReply endlessChunks = FakeReply::ok(QByteArray(4096, 'c'));
    endlessChunks.chunked = true;
    endlessChunks.endless = true;
    FakeReply endlessUntilClose = FakeReply::ok(QByteArray(4096, 'u'));
    endlessUntilClose.contentLength = false;
    endlessUntilClose.endless = true;
    // Each byte comes 50 ms after the last and so keeps the idle time-out from expiring; just the
    // deadline for the whole reply can end this one.
    FakeReply trickle = FakeReply::ok(QByteArray(600, 't')); // thirty seconds in all
    trickle.contentLength = false;
    trickle.trickleMs = 50;
    // Copied after the pace has been set, so both trickles run at the same speed and differ only
    // in framing.
    FakeReply trickledChunks = trickle;
    trickledChunks.chunked = true;
    const Case cases[] = {
        {"announces 93 GiB", huge, HttpCause::TooLarge, "Serverens svar var for stort."},
        {"announces one byte over", overCeiling, HttpCause::TooLarge, "Serverens svar var for stort."},
        {"chunks without end", endlessChunks, HttpCause::TooLarge, "Serverens svar var for stort."},
        {"a body without end", endlessUntilClose, HttpCause::TooLarge, "Serverens svar var for stort."},
        {"trickles", trickle, HttpCause::Deadline, "Serverens svar var ikke modtaget helt inden for 1 sekund."},
        {"trickles chunks", trickledChunks, HttpCause::Deadline,
         "Serverens svar var ikke modtaget helt inden for 1 sekund."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.reply);
        // Only the trickles wait for a time-out, the short deadline; the others end by size.
        Timeouts t = bounds;
        // Only the total is shortened. The idle time-out stays patient, so a Deadline cause cannot
        // be mistaken for a stall.
        if (c.reply.trickleMs > 0)
            t.totalMs = test::deadlineTimeouts().totalMs;
        QElapsedTimer clock;
        clock.start();
        const HttpReply reply = httpExchange(requestTo("/"), t);
        // Fifteen seconds is half of the thirty the trickle needs to finish.
        EXPECT_LT(clock.elapsed(), 15000) << "neither the trickle's end nor a time-out was waited for";
        EXPECT_FALSE(reply.ok());
        // The head was read before the refusal, so its status stays available in a failed reply.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.cause, c.cause) << reply.errorDetail.toStdString();
        EXPECT_EQ(failureLine(reply), c.line);
        // Even a refused reply must not hold more than the ceiling in memory.
        EXPECT_LE(reply.body.size(), bounds.maxReplyBytes);
    }

    // Up to the ceiling, head included, a reply is whole.
    const QByteArray body(bounds.maxReplyBytes - 1024, 'b');
    // The body is 65536 - 1024 = 64512 bytes, which leaves 1 KiB for the head, since that counts
    // towards the ceiling too.
    server.enqueue(FakeReply::ok(body));
    const HttpReply whole = httpExchange(requestTo("/"), bounds);
    ASSERT_TRUE(whole.ok()) << whole.errorDetail.toStdString();
    EXPECT_EQ(whole.body, body);
}

// A reply that starts 300 ms late is only slow: a delay shorter than the time-out must not be
// reported as a failure.
TEST_F(HttpExchange, ReplyWithinTheReadTimeOutArrives)
{
    FakeReply late = FakeReply::ok("late");
    late.delayMs = 300;
    server.enqueue(late);
    const HttpReply reply = exchange(requestTo("/"));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.body, "late");
}

TEST_F(HttpExchange, RefusedConnectionFailsToConnect)
{
    // Listening on port 0 lets the system pick an unused port. Once the probe is closed nothing
    // listens there, so connecting is refused at once instead of timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = probe.serverPort();
    probe.close();

    HttpRequest request = requestTo("/");
    request.endpoint.port = freePort;
    EXPECT_EQ(exchange(request).failure, HttpFailure::Connect);
}

// Each request has one defect that would spoil the request text or leave nowhere to send it. The
// checks come before connecting, so the caller gets InvalidRequest and not a network failure.
TEST_F(HttpExchange, UnfitRequestIsNotSent)
{
    // Written out as it stands, this target would end the request early and begin a second one on
    // the same connection.
    HttpRequest splitTarget = requestTo("/a HTTP/1.0\r\nX-Evil: 1\r\n\r\nGET /b");
    HttpRequest spacedMethod = requestTo("/");
    spacedMethod.method = "GET /";
    HttpRequest headerBreak = requestTo("/");
    headerBreak.headers.emplaceBack("X-A", "1\r\nX-B: 2");
    HttpRequest noSlash = requestTo("a");
    HttpRequest noHost = requestTo("/");
    noHost.endpoint.host.clear();

    for (const HttpRequest& r : {splitTarget, spacedMethod, headerBreak, noSlash, noHost})
        EXPECT_EQ(exchange(r).failure, HttpFailure::InvalidRequest);
    // Connections are counted rather than requests, which shows that no socket was opened at all.
    EXPECT_EQ(server.connectionCount(), 0);
}

// The space in the address goes out as %20, and a Location without a host is resolved against the
// server that sent it. Unlike httpExchange, httpGet speaks HTTP/1.1 and asks for the connection to
// be closed.
TEST(HttpGet, FollowsRedirectsOnTheSameServer)
{
    FakeWebServer server;
    FakeReply moved = FakeReply::error(302, "Found");
    moved.headers.emplaceBack("Location", "/files/KAR007.DAT");
    server.enqueue(moved);
    server.enqueue(FakeReply::ok("data"));

    const HttpReply reply = httpGet(server.baseUrl() + QStringLiteral("/sektion/KAR/KAR 007.DAT"), test::patientTimeouts());
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "data");
    const auto requests = server.requests();
    // Must be an ASSERT, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].requestLine, "GET /sektion/KAR/KAR%20007.DAT HTTP/1.1");
    EXPECT_EQ(requests[0].header("Connection"), "close");
    EXPECT_EQ(requests[1].target, "/files/KAR007.DAT");
}

// The first request plus five followed redirects make six requests. The sixth 301 is then handed
// back as an ordinary reply: ok() is true and the caller sees the status.
TEST(HttpGet, StopsAfterFiveRedirects)
{
    FakeWebServer server;
    FakeReply loop = FakeReply::error(301, "Moved Permanently");
    loop.headers.emplaceBack("Location", "/again");
    // Set as the default and not queued, so the loop would go on for as long as the client kept
    // asking.
    server.setDefaultReply(loop);

    const HttpReply reply = httpGet(server.baseUrl() + QStringLiteral("/start"), test::patientTimeouts());
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.status, 301);
    EXPECT_EQ(server.requests().size(), 6);
}

TEST(HttpGet, RefusesAddressesItCannotUse)
{
    for (const char* url : {"ftp://example.org/x", "http:///x", "not an address", ""})
        EXPECT_EQ(httpGet(QString::fromUtf8(url)).failure, HttpFailure::InvalidRequest) << url;
}

} // namespace
} // namespace pv::net

namespace pv::net {
namespace {

// Under long work a stalled exchange yields while it waits and ends as soon as the user stops it,
// long before its time-out; without a stop it still times out as before.
TEST(HttpUnderLongWork, StalledReplyYieldsAndEndsWhenStopped)
{
    test::FakeWebServer server;
    test::FakeReply stall;
    stall.silent = true;
    // The default reply serves both fetches below, the stopped one and the one that times out.
    server.setDefaultReply(stall);
    const QString url = server.baseUrl() + QStringLiteral("/SEK007.DAT");

    test::ScriptedLongWork work;
    // The stop comes at the third yield. A count of exactly three afterwards shows that the client
    // neither missed it nor yielded again.
    work.cancelAtYield(3);
    QElapsedTimer clock;
    clock.start();
    HttpReply reply = httpGet(url, test::patientTimeouts(), &work);
    EXPECT_EQ(reply.failure, HttpFailure::Cancelled);
    EXPECT_EQ(work.yields(), 3);
    EXPECT_LT(clock.elapsed(), test::kEventWaitMs / 2);

    // This one is never told to stop, so the short idle time-out must end the fetch, and as
    // NoReply instead of Cancelled.
    test::ScriptedLongWork patient;
    reply = httpGet(url, test::idleTimeouts(), &patient);
    EXPECT_EQ(reply.failure, HttpFailure::NoReply);
    EXPECT_GT(patient.yields(), 1);
}

// A server that trickles keeps the idle time-out from running out; the user can still stop the
// fetch while it waits, long before the deadline.
TEST(HttpUnderLongWork, TricklingReplyEndsWhenStopped)
{
    test::FakeWebServer server;
    test::FakeReply trickle = test::FakeReply::ok("t");
    trickle.contentLength = false;
    trickle.endless = true;
    trickle.trickleMs = 20;
    server.setDefaultReply(trickle);

    test::ScriptedLongWork work;
    // Twenty yields leave time for the head to arrive before the stop; the check for status 200
    // below depends on that.
    work.cancelAtYield(20);
    QElapsedTimer clock;
    clock.start();
    const HttpReply reply = httpGet(server.baseUrl() + QStringLiteral("/KAR007.DAT"), test::patientTimeouts(), &work);
    EXPECT_EQ(reply.failure, HttpFailure::Cancelled);
    EXPECT_EQ(reply.status, 200);
    EXPECT_LT(clock.elapsed(), test::kEventWaitMs / 2);
}

} // namespace
} // namespace pv::net
