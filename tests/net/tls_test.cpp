/*
 * Connects the HTTP client over TLS to a fake server that presents test certificates, and checks
 * which ones it accepts and what it does when one is refused. A test authority is trusted for as
 * long as a TrustTestAuthority object lives, so that object must exist before the request and
 * outlast it. The last test covers a redirect that would leave the encrypted connection.
 */
#include "platform/net/http_client.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/test_certificates.h"

#include <gtest/gtest.h>

namespace pv::net {
namespace {

using test::FakeReply;
using test::FakeWebServer;
using test::TestIdentity;

// Connects by address, so a certificate passes only if it is valid for 127.0.0.1.
HttpReply getOver(const FakeWebServer& server)
{
    HttpRequest request;
    request.endpoint = {QStringLiteral("127.0.0.1"), server.port(), true};
    return httpExchange(request, test::patientTimeouts());
}

TEST(Tls, TrustedCertificateForTheHostIsAccepted)
{
    const TestIdentity identity = test::localhostIdentity();
    FakeWebServer server(identity.certificate, identity.key);
    server.enqueue(FakeReply::ok("hemmelig"));
    test::TrustTestAuthority trust;

    const HttpReply reply = getOver(server);
    ASSERT_TRUE(reply.ok()) << reply.errorDetail.toStdString();
    EXPECT_EQ(reply.body, "hemmelig");
    EXPECT_EQ(server.lastRequest().header("Host"), "127.0.0.1:" + QByteArray::number(server.port()));
}

// Every row has a single fault. The first certificate is the good one without a trusted issuer;
// the other two have their issuer trusted, so only the date or the name can be the reason for
// refusal.
TEST(Tls, FaultyCertificatesAreRefused)
{
    struct Case {
        const char* name;
        TestIdentity identity;
        bool trusted;
    };
    const Case cases[] = {
        {"issuer not trusted", test::localhostIdentity(), false},
        {"expired", test::expiredLocalhostIdentity(), true},
        {"names another host", test::otherHostIdentity(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWebServer server(c.identity.certificate, c.identity.key);
        // Declared inside the loop, so the trust given for one row ends with it and cannot help
        // the next.
        std::optional<test::TrustTestAuthority> trust;
        if (c.trusted)
            trust.emplace();
        const HttpReply reply = getOver(server);
        EXPECT_EQ(reply.failure, HttpFailure::Connect) << reply.errorDetail.toStdString();
        EXPECT_EQ(failureLine(reply), QStringLiteral("Serverens certifikat blev afvist."));
        // The refusal falls in the handshake, before any part of the request has been sent.
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST(Tls, DownloadIsNotRedirectedFromHttpsToPlainHttp)
{
    FakeWebServer plain;
    // Would answer readily if asked, so a followed redirect would show up as status 200 and a
    // recorded request.
    plain.setDefaultReply(FakeReply::ok("usikret"));
    const TestIdentity identity = test::localhostIdentity();
    FakeWebServer secure(identity.certificate, identity.key);
    FakeReply moved = FakeReply::error(302, "Found");
    moved.headers.emplaceBack("Location", plain.baseUrl().toLatin1() + "/fil.dat");
    secure.enqueue(moved);
    // The first hop has to succeed, or the test would end at the certificate and never reach the
    // redirect.
    test::TrustTestAuthority trust;

    const HttpReply reply = httpGet(secure.baseUrl() + QStringLiteral("/fil.dat"), test::patientTimeouts());
    // The redirect is not an error: the 302 itself is returned as the final reply.
    EXPECT_EQ(reply.status, 302);
    EXPECT_TRUE(plain.requests().isEmpty());
}

} // namespace
} // namespace pv::net
