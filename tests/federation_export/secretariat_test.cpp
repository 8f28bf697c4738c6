// The upload to the secretariat service: the request it makes and the one message it words.
#include "federation_export/export_run.h"
#include "federation_export/secretariat_upload.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/support/fake_web_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

namespace pv::test {
namespace {

using fedexport::SendTilSekretariat;

class Secretariat : public ExportFixture {};

// Sends the same small text for each prepared reply and compares the text, title and icon that the
// user would see.
TEST_F(Secretariat, OutcomesByReply)
{
    struct Case {
        const char* name;
        FakeReply reply;
        QString text;
        QString title;
        Icon icon;
    };
    // Without a reason phrase the message ends after its first sentence; with one, the phrase
    // follows after a blank line and gets a full stop.
    FakeReply noReason = FakeReply::error(500, QByteArray());
    FakeReply stall;
    stall.silent = true;
    FakeReply cut = FakeReply::ok("Modtaget");
    // The reply breaks off before its body is complete. The part that did arrive must not be shown
    // as a message from the service.
    cut.cutAfter = 3;
    const QString sent = QStringLiteral("Følgende beskeder blev returneret fra sekretariatet:\r\n\r\n");
    // A null location leaves the header out altogether, which gives a move without a target.
    const auto moved = [](int status, const QByteArray& reason, const QByteArray& location) {
        FakeReply r = FakeReply::error(status, reason);
        if (!location.isNull())
            r.headers.append({"Location", location});
        return r;
    };
    const QString refused = QStringLiteral("Fejl ved dataoverførsel på internettet.\r\n\r\n");
    // Bars in a reply become line breaks, so "Modtaget|OK" is shown on two lines. A single bar
    // still counts as a message, and only an empty reply gives the fixed text. A 204 is reported
    // as a failure although it belongs to the 2xx codes.
    const Case cases[] = {
        {"two messages", FakeReply::ok("Modtaget|OK"), sent + "Modtaget\r\nOK", "Info", Icon::None},
        {"bars only", FakeReply::ok("|"), sent + "\r\n", "Info", Icon::None},
        {"empty", FakeReply::ok(""), QStringLiteral("Data er overført til sekretariatet."), "Info", Icon::None},
        {"500 with reason", FakeReply::error(500, "Internal Server Error"),
         QStringLiteral("Fejl ved dataoverførsel på internettet.\r\n\r\nInternal Server Error."), "Fejl", Icon::Exclamation},
        {"500 without reason", noReason, QStringLiteral("Fejl ved dataoverførsel på internettet."), "Fejl", Icon::Exclamation},
        {"204", FakeReply::error(204, "No Content"),
         QStringLiteral("Fejl ved dataoverførsel på internettet.\r\n\r\nNo Content."), "Fejl", Icon::Exclamation},
        // A move says that the service answered with one, and where to: given whole, or resolved
        // against the address asked.
        {"302", moved(302, "Found", "https://ny.example.dk/api/x"),
         refused + "Found.\r\nServeren svarede med HTTP-status 302: adressen er flyttet til https://ny.example.dk/api/x", "Fejl",
         Icon::Exclamation},
        {"307 relative", moved(307, "Temporary Redirect", "/api/v2/x"),
         refused + "Temporary Redirect.\r\nServeren svarede med HTTP-status 307: adressen er flyttet til http://{host}/api/v2/x",
         "Fejl", Icon::Exclamation},
        {"301 nowhere", moved(301, "Moved Permanently", QByteArray()),
         refused + "Moved Permanently.\r\nServeren svarede med HTTP-status 301: adressen er flyttet, men svaret siger ikke hvorhen.",
         "Fejl", Icon::Exclamation},
        // What failed follows on the next line, naming the host ("{host}").
        {"stall", stall, QStringLiteral("Fejl ved udførelse af server-kald.\r\nServeren svarede ikke inden for 1 sekund ({host})."),
         "Fejl", Icon::Exclamation},
        {"cut-off reply", cut, QStringLiteral("Fejl ved udførelse af server-kald.\r\nForbindelsen til serveren blev afbrudt ({host})."),
         "Fejl", Icon::Exclamation},
    };
    for (const Case& c : cases) {
        FakeWebServer server;
        server.enqueue(c.reply);
        // The timeouts are a shared setting and must be set before the call. The silent server
        // gets the short ones, so that the test does not wait long; the others get patient ones,
        // so that a slow machine does not turn their reply into a timeout.
        net::defaultTimeouts() = c.reply.silent ? idleTimeouts() : patientTimeouts();
        const fedexport::UploadOutcome o = SendTilSekretariat(server.baseUrl(), QStringLiteral("/api/x"), QStringLiteral("L1|"));
        EXPECT_EQ(o.text, QString(c.text).replace(QStringLiteral("{host}"), server.baseUrl().mid(7))) << c.name;
        EXPECT_EQ(o.title, c.title) << c.name;
        EXPECT_EQ(o.icon, c.icon) << c.name;
    }

    // A refused connection: nothing listens on the port any more.
    QTcpServer closed;
    // Listening without a given port lets the system pick a free one. Closing the server again
    // leaves a port number at which a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto o = SendTilSekretariat(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("/api/x"), {});
    EXPECT_EQ(o.text, QStringLiteral("Fejl ved udførelse af server-kald.\r\n"
                                     "Der kunne ikke oprettes forbindelse til serveren (127.0.0.1:%1).").arg(port));
    // An address that names no server says so.
    EXPECT_EQ(SendTilSekretariat(QStringLiteral("https://"), QStringLiteral("/api/x"), {}).text,
              QStringLiteral("Fejl ved forbindelse til web-serveren.\r\nAdressen \"https://\" angiver ingen server."));
}

// Goes through ExportRun rather than calling the upload directly, because the busy state and the
// joining of the lines belong to the run.
TEST_F(Secretariat, PostsTheLinesAsEscapedJsonAndLeavesTheBusyStateBeforeItsMessage)
{
    FakeWebServer server;
    server.enqueue(FakeReply::ok(""));
    fedexport::ExportRequest r;
    r.item = fedexport::ResultatQvn;
    r.medium = fedexport::Medium::Api;
    r.url = server.baseUrl();
    user.setNextAnswer(Answer::Ok);
    fedexport::ExportRun run(context, r, fedexport::ErrorStyle::OwnText);
    // The work is passed in as a function, so the run can leave the busy state and show the
    // outcome around it. The lines are handed over without separators.
    run.run([&] {
        run.enterBusy();
        run.deliver(QString(), QStringLiteral("/api/club-program/race-results/007/07/long"), QString(),
                    {QStringLiteral("L1"), QStringLiteral("L2")});
    });
    // "-@0" says that the busy state was left while no message had been shown yet.
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@0"}));
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Data er overført til sekretariatet.")});
    const RecordedRequest req = server.lastRequest();
    EXPECT_EQ(req.method, QByteArray("POST"));
    EXPECT_EQ(req.target, QByteArray("/api/club-program/race-results/007/07/long"));
    // A bar follows each line, the last one included: L1 and L2 become "L1|L2|".
    EXPECT_EQ(req.body, QByteArray("{\"data\":\"L1|L2|\"}"));

    // A stored club number that would add a dot segment, a query, a fragment or a blank to the path
    // is refused before anything is sent.
    for (const char* club : {"..", "7?a", "0 1", "1#"}) {
        // Empties the recorded messages, so that the check at the end of the round cannot be met
        // by the text of the round before.
        user.clear();
        // The server keeps its earlier requests, so an unchanged count shows that nothing was
        // sent.
        const int before = int(server.requests().size());
        user.setNextAnswer(Answer::Ok);
        fedexport::ExportRun refused(context, r, fedexport::ErrorStyle::OwnText);
        refused.run([&] {
            refused.enterBusy();
            // With "..", the path would resolve to /api/club-program/07/long, and with "7?a" it
            // would end at 7 and the rest would become a query.
            refused.deliver(QString(), QStringLiteral("/api/club-program/race-results/%1/07/long").arg(QLatin1String(club)),
                            QString(), {QStringLiteral("L1")});
        });
        EXPECT_EQ(int(server.requests().size()), before) << club;
        EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Foreningsnummeret i databasen kan ikke bruges"))) << club;
    }

    // Quotes, backslashes, line breaks and Danish letters arrive as valid UTF-8 JSON; an empty
    // text is still sent wrapped.
    for (const QString& text : {QStringLiteral("a\"b\\c\r\nøæå|"), QString()}) {
        server.enqueue(FakeReply::ok(""));
        SendTilSekretariat(server.baseUrl(), QStringLiteral("/api/club-program/pigeons/042"), text);
        QJsonParseError error;
        // The parser rejects raw line breaks inside a string and invalid UTF-8, so a missing
        // escape shows up here.
        const QJsonDocument doc = QJsonDocument::fromJson(server.lastRequest().body, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        EXPECT_EQ(doc.object().value(QStringLiteral("data")).toString(), text);
        // For the empty text this check matters most: a missing "data" would also read as an empty
        // string, but then the object would have no member.
        EXPECT_EQ(doc.object().size(), 1);
    }
}

} // namespace
} // namespace pv::test
