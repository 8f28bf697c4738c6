/*
 * Tests the calls to the web service against a server inside the test process: what goes out on
 * the wire, how the reply is decoded, and which Danish text each failure leaves. A call returns
 * the reply as text or Null on failure, with the explanation in FejlTekst(). That text and the
 * time-outs are shared by the whole process, so the fixture resets both around each test. Replies
 * are queued before the call, which does not return until the exchange is over.
 */
#include "core/server_kald.h"

#include "core/fejltekst.h"
#include "core/settings.h"
#include "platform/net/http_client.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/test_certificates.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace pv {
namespace {

using test::FakeReply;
using test::FakeWebServer;

// First line of the failures met while sending or receiving; the line after it says what went
// wrong and with which host.
const QString kUdfoerelse = QStringLiteral("Fejl ved udførelse af server-kald.");

class ServerKaldTest : public ::testing::Test {
protected:
    // defaultTimeouts() and FejlTekst() give access to shared values that other tests use too, so
    // the old time-outs are kept here and put back in TearDown.
    void SetUp() override
    {
        saved_ = net::defaultTimeouts();
        net::defaultTimeouts() = test::patientTimeouts();
        FejlTekst().clear();
    }
    void TearDown() override
    {
        net::defaultTimeouts() = saved_;
        FejlTekst().clear();
    }

    // A call without a body, for the tests where the reply matters and the request does not.
    Variant get(const QString& path = QStringLiteral("/api/club-program/data-time/007"))
    {
        return ServerKald(server.baseUrl(), path, QStringLiteral("GET"), QString());
    }

    FakeWebServer server;

private:
    net::Timeouts saved_;
};

TEST_F(ServerKaldTest, GetSendsTheWireOfTheService)
{
    server.enqueue(FakeReply::ok("2026-04-01 12:00"));
    const Variant result = get();

    ASSERT_TRUE(result.isText());
    EXPECT_EQ(result.rawText(), QStringLiteral("2026-04-01 12:00"));
    EXPECT_TRUE(FejlTekst().isEmpty());
    const auto request = server.lastRequest();
    EXPECT_EQ(request.requestLine, "GET /api/club-program/data-time/007 HTTP/1.0");
    EXPECT_EQ(request.header("User-Agent"), "Pelvarik");
    // The one header of the service, also on a request without a body.
    EXPECT_TRUE(request.head.contains("\r\nContent-Type: application/json;charset=UTF-8\r\n"));
    // A request without a body must leave the length out altogether, not send it as 0.
    EXPECT_EQ(request.headerCount("Content-Length"), 0);
    EXPECT_TRUE(request.body.isEmpty());
}

// Null means failure, so an empty reply has to come back as a text for the caller to tell the two
// apart.
TEST_F(ServerKaldTest, EmptyReplyIsAnEmptyTextNotNull)
{
    server.enqueue(FakeReply::ok(""));
    const Variant result = get();
    ASSERT_TRUE(result.isText());
    EXPECT_TRUE(result.rawText().isEmpty());
}

TEST_F(ServerKaldTest, ReplyIsReadAsUtf8)
{
    server.enqueue(FakeReply::ok("Sæson åbnet: Ærø, Østerå"));
    EXPECT_EQ(get().rawText(), QStringLiteral("Sæson åbnet: Ærø, Østerå"));
}

// In UTF-8 the byte C6 must be followed by one from 80 to BF, but here an "r" (72) follows. The
// reply is thus no UTF-8, and the whole of it is read as Windows-1252.
TEST_F(ServerKaldTest, ReplyThatIsNoUtf8IsReadAsWindows1252)
{
    // A KAR file sent as the bytes it has on a diskette: "Ærø Øst" in Windows-1252.
    server.enqueue(FakeReply::ok(QByteArray("01\xC6r\xF8 \xD8st")));
    EXPECT_EQ(get().rawText(), QStringLiteral("01Ærø Øst"));
}

TEST_F(ServerKaldTest, BodyArrivesAsValidJsonInUtf8)
{
    // Holds what JSON must escape (quotes, backslashes, line breaks, a tab and a control
    // character) together with Danish letters, and must come back unchanged when parsed.
    const QString text = QStringLiteral("Slag \"Øst\" \\ C:\\Qvn\r\nlinje 2\tÆblegård|æøå\x01");
    server.enqueue(FakeReply::ok("modtaget"));
    const Variant result = ServerKald(server.baseUrl(), QStringLiteral("/api/club-program/pigeons/007"),
        QStringLiteral("POST"), text);
    ASSERT_TRUE(result.isText());

    const auto request = server.lastRequest();
    EXPECT_EQ(request.requestLine, "POST /api/club-program/pigeons/007 HTTP/1.0");
    // The length counts bytes and not characters: each Danish letter takes two bytes in UTF-8.
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << request.body.toStdString();
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.object().keys(), QStringList{QStringLiteral("data")});
    EXPECT_EQ(doc.object().value(QStringLiteral("data")).toString(), text);
    // Parsing accepts spaces between the parts, so the raw bytes are compared to fix the compact
    // form as well.
    EXPECT_TRUE(request.body.startsWith("{\"data\":\""));
    EXPECT_TRUE(request.body.endsWith("\"}"));
}

// A reply with an error status and, unless location is null, the header that tells where the
// address has moved.
FakeReply moved(int status, const QByteArray& reason, const QByteArray& location)
{
    FakeReply r = FakeReply::error(status, reason);
    if (!location.isNull())
        r.headers.append({"Location", location});
    return r;
}

TEST_F(ServerKaldTest, RefusedStatusLeavesItsReason)
{
    struct Case {
        FakeReply reply;
        QString fejl;
    };
    // The reason given by the server follows after a blank line and gets a full stop. With an
    // empty reason, as for 500, the first sentence stands alone with no line breaks after it.
    const Case cases[] = {
        {FakeReply::error(404, "Not Found"),
            QStringLiteral("Fejl returneret fra server-kald.\r\n\r\nNot Found.")},
        {FakeReply::error(500, ""), QStringLiteral("Fejl returneret fra server-kald.")},
        {FakeReply::error(403, "Forbudt for forening 007"),
            QStringLiteral("Fejl returneret fra server-kald.\r\n\r\nForbudt for forening 007.")},
        // Only 200 is success.
        {FakeReply::error(204, "No Content"),
            QStringLiteral("Fejl returneret fra server-kald.\r\n\r\nNo Content.")},
        // A move says where to.
        {moved(302, "Found", "https://ny.example.dk/api/club-program/data-time/042"),
            QStringLiteral("Fejl returneret fra server-kald.\r\n\r\nFound.\r\n"
                           "Serveren svarede med HTTP-status 302: adressen er flyttet til https://ny.example.dk/api/club-program/data-time/042")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.status);
        server.enqueue(c.reply);
        // A text from the previous case would otherwise still be there and could hide that this
        // one set none.
        FejlTekst().clear();
        EXPECT_TRUE(get().isNull());
        EXPECT_EQ(FejlTekst(), c.fejl);
    }
}

// The send text, then on the next line what failed, naming the host.
TEST_F(ServerKaldTest, TransportFailuresLeaveTheSendTextAndWhatFailed)
{
    FakeReply silent;
    silent.silent = true;
    FakeReply cut = FakeReply::ok("2026-04-01 12:00");
    // Breaks off after 5 of the 16 characters, so the reply has begun but cannot be complete.
    cut.cutAfter = 5;
    FakeReply trickle = FakeReply::ok(QByteArray(600, '2')); // thirty seconds in all
    trickle.trickleMs = 50;
    // Without an announced length the client cannot know how much is to come and has to go on
    // reading until its deadline.
    trickle.contentLength = false;
    FakeReply huge = FakeReply::ok("2");
    // Announces far more than the limit set below but holds a single byte, so it is the announced
    // length that must be refused.
    huge.announcedLength = "99999999999";
    const QString host = QStringLiteral(" (127.0.0.1:%1).").arg(server.port());
    const std::pair<FakeReply, QString> cases[] = {
        {silent, QStringLiteral("Serveren svarede ikke inden for 1 sekund") + host},
        {cut, QStringLiteral("Forbindelsen til serveren blev afbrudt") + host},
        {trickle, QStringLiteral("Serverens svar var ikke modtaget helt inden for 1 sekund") + host},
        {huge, QStringLiteral("Serverens svar var for stort") + host},
    };
    for (const auto& [reply, line] : cases) {
        server.enqueue(reply);
        // Only the silent server and the trickle wait for a time-out, each for its own short one.
        net::defaultTimeouts() = reply.silent ? test::idleTimeouts() : reply.trickleMs > 0 ? test::deadlineTimeouts() : test::patientTimeouts();
        // Set after the assignment above, which replaces the whole structure and would take this
        // limit with it. 64 * 1024 is 65536 bytes.
        net::defaultTimeouts().maxReplyBytes = 64 * 1024;
        FejlTekst().clear();
        EXPECT_TRUE(get().isNull());
        EXPECT_EQ(FejlTekst(), kUdfoerelse + QStringLiteral("\r\n") + line);
    }
}

TEST_F(ServerKaldTest, RefusedConnectionLeavesTheSendText)
{
    // Lets the system pick a free port and closes it again, which leaves an address where nothing
    // listens and the connection is refused at once.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(port);
    probe.close();

    EXPECT_TRUE(ServerKald(address, QStringLiteral("/"), QStringLiteral("GET"), QString()).isNull());
    EXPECT_EQ(FejlTekst(), kUdfoerelse
                               + QStringLiteral("\r\nDer kunne ikke oprettes forbindelse til serveren (127.0.0.1:%1).")
                                     .arg(port));
}

// A stopped upload says whether its data had gone out whole: stopped while the server reads
// nothing (a body larger than every buffer on the way cannot all go out), nothing was handed
// over; stopped while the server waits after reading it all, the data may have arrived.
TEST_F(ServerKaldTest, AStoppedUploadSaysWhetherItsDataHadGoneOut)
{
    QTcpServer deaf; // takes connections (the system does) and never reads from them
    ASSERT_TRUE(deaf.listen(QHostAddress::LocalHost, 0));
    FakeReply silent;
    silent.silent = true;
    server.setDefaultReply(silent);

    test::ScriptedLongWork before;
    // Cancels at the third chance the exchange gives, while the 64 MB body is still on its way
    // out.
    before.cancelAtYield(3);
    const ServiceReply cut = ServiceExchange(QStringLiteral("http://127.0.0.1:%1").arg(deaf.serverPort()),
                                             QStringLiteral("/api/upload"), QStringLiteral("POST"),
                                             QByteArray(64 * 1024 * 1024, 'x'), &before);
    EXPECT_EQ(cut.outcome, ServiceReply::Outcome::Cancelled);
    EXPECT_EQ(stoppedUploadText(cut, QStringLiteral("sekretariatet")),
              QStringLiteral("Overførslen blev afbrudt, før data var sendt: intet er overført til sekretariatet."));

    // Cancels once the server has registered the request, which is after it has read the body; the
    // silent reply keeps the exchange waiting until then.
    test::ScriptedLongWork after;
    after.onYield([&](int) {
        if (!server.requests().isEmpty())
            after.requestCancel();
    });
    const ServiceReply sent = ServiceExchange(server.baseUrl(), QStringLiteral("/api/upload"), QStringLiteral("POST"),
                                              ServerKaldBody(QStringLiteral("data")), &after);
    EXPECT_EQ(sent.outcome, ServiceReply::Outcome::Cancelled);
    // One request and no more: a stopped upload must not be sent again.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, ServerKaldBody(QStringLiteral("data")));
    EXPECT_EQ(stoppedUploadText(sent, QStringLiteral("sekretariatet")),
              QStringLiteral("Overførslen blev afbrudt, efter at data var sendt: sekretariatet kan have modtaget dem."));
}

// The same server and certificate are tried twice, so the one difference between the refusal and
// the accepted call is whether the test authority is trusted.
TEST_F(ServerKaldTest, HttpsVerifiesTheCertificate)
{
    const test::TestIdentity identity = test::localhostIdentity();
    FakeWebServer secure(identity.certificate, identity.key);
    secure.setDefaultReply(FakeReply::ok("ok"));
    const QString address = QStringLiteral("https://127.0.0.1:%1").arg(secure.port());

    EXPECT_TRUE(ServerKald(address, QStringLiteral("/"), QStringLiteral("GET"), QString()).isNull());
    EXPECT_EQ(FejlTekst(),
              kUdfoerelse + QStringLiteral("\r\nServerens certifikat blev afvist (127.0.0.1:%1).").arg(secure.port()));

    FejlTekst().clear();
    // Holds for as long as the object lives, so it is made after the refused call and stays until
    // the end of the test.
    test::TrustTestAuthority trust;
    EXPECT_EQ(ServerKald(address, QStringLiteral("/"), QStringLiteral("GET"), QString()).rawText(),
        QStringLiteral("ok"));
    EXPECT_TRUE(FejlTekst().isEmpty());
}

// None of these calls may reach the network, which the connection count at the end confirms. A
// line break in the path would start a header of its own, and a space in the method would split
// the request line in the wrong place.
TEST_F(ServerKaldTest, UnusableServerOrRequestFailsBeforeSending)
{
    EXPECT_TRUE(ServerKald(QStringLiteral("http://"), QStringLiteral("/"), QStringLiteral("GET"), QString()).isNull());
    EXPECT_EQ(FejlTekst(), QStringLiteral("Fejl ved forbindelse til web-serveren.\r\nAdressen \"http://\" angiver ingen server."));

    EXPECT_TRUE(ServerKald(server.baseUrl(), QStringLiteral("/a\r\nX: y"), QStringLiteral("GET"), QString()).isNull());
    // The text was not cleared after the call before, so this also shows that a new failure
    // replaces the old text and is not added to it.
    EXPECT_EQ(FejlTekst(), QStringLiteral("Fejl ved åbning af server-kald."));
    EXPECT_TRUE(ServerKald(server.baseUrl(), QStringLiteral("/"), QStringLiteral("GE T"), QString()).isNull());
    EXPECT_EQ(FejlTekst(), QStringLiteral("Fejl ved åbning af server-kald."));
    EXPECT_EQ(server.connectionCount(), 0);
}

// A success does not empty the text. A caller must go by the Null result and not by whether
// FejlTekst() is empty, or clear the text before the call.
TEST_F(ServerKaldTest, SuccessKeepsAnEarlierFailureText)
{
    server.enqueue(FakeReply::error(500, "Internal Server Error"));
    server.enqueue(FakeReply::ok("ok"));
    EXPECT_TRUE(get().isNull());
    const QString first = FejlTekst();
    EXPECT_EQ(get().rawText(), QStringLiteral("ok"));
    EXPECT_EQ(FejlTekst(), first);
}

TEST_F(ServerKaldTest, SecretariatAddressComesFromTheSettings)
{
    // A program folder with its own config.ini takes the place of the real one, so the address
    // read from the settings is that of the test server.
    test::ProgramFolder folder;
    folder.write(QStringLiteral("config.ini"),
        "[Generelt]\r\nLand=DK\r\n[qvn]\r\nSekretariatURL=" + server.baseUrl().toLatin1() + "\r\n");
    server.enqueue(FakeReply::ok("2026-04-01"));

    EXPECT_EQ(ServerKald(settings::secretariatUrl(), QStringLiteral("/api/club-program/data-time/007"),
                  QStringLiteral("GET"), QString()).rawText(),
        QStringLiteral("2026-04-01"));
    // The Host header repeats host and port from the address, which shows that the configured one
    // was used for the call.
    EXPECT_EQ(server.lastRequest().header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
}

} // namespace
} // namespace pv
