/*
 * Checks how a message is built, handed to a mail program and sent over SMTP, with fakes standing
 * in for the program and the server. sampleMessage and fixedOptions feed the builder, and
 * goldenMime gives the expected bytes for that same message. The command and SMTP tests send the
 * golden text instead of a built one, so they do not depend on buildMime. Failures come back as an
 * outcome, which failureText or stoppedText turns into a Danish sentence. Waits use kEventWaitMs
 * where something must arrive, and kNothingComesMs where running out of time is the expected
 * result.
 */
#include "platform/mail/mail_send.h"
#include "platform/mail/mime_message.h"
#include "tests/support/fake_program.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/scripted_long_work.h"
#include "tests/support/test_certificates.h"
#include "tests/support/waits.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pv::mail;
using pv::test::FakeSmtpServer;
using pv::test::SmtpScript;

namespace {

// The attachment is 81 bytes: 13 + 58 + 5 for the first line with its CR LF, then three Latin-1
// letters and CR LF. Those letters are not valid UTF-8, so a detour through QString as UTF-8 would
// change the base64 text.
MailMessage sampleMessage()
{
    MailMessage m;
    m.from = QStringLiteral("klub@example.dk");
    m.to = QStringLiteral("resultat@qvn.invalid");
    m.subject = QString::fromUtf8("042, uge 7, Resultat til Qvn (mandag) – Ærø");
    m.attachmentName = QStringLiteral("ANM04201.U07");
    m.attachment = QByteArray("00 0020240606") + QByteArray(58, ' ') + "4.7\r\n" + QByteArray("\xe6\xf8\xe5\r\n");
    return m;
}

MimeOptions fixedOptions()
{
    // The boundary and the date would otherwise differ from run to run. The offset of 7200 seconds
    // gives the +0200 of the Date header, whatever the time zone of the machine.
    return {QStringLiteral("=_b1"), QDateTime(QDate(2024, 6, 6), QTime(10, 15, 0), QTimeZone(7200))};
}

// The message as the mail layer must put it on the wire, written out by hand.
QByteArray goldenMime()
{
    // The subject is 47 bytes in UTF-8. The first 45 become 60 base64 characters, 72 with the 12
    // of the encoded-word frame; three bytes more would make 76, over the limit of 75. The cut at
    // 45 falls just before the two bytes of the last letter, so no character is split.
    const QByteArray subject = QString::fromUtf8("042, uge 7, Resultat til Qvn (mandag) – Ærø").toUtf8();
    // 81 bytes give 108 base64 characters, which the body below breaks into a full line of 76 and
    // a rest of 32.
    const QByteArray body = sampleMessage().attachment.toBase64();
    return "From: klub@example.dk\r\n"
           "To: resultat@qvn.invalid\r\n"
           "Subject: =?UTF-8?B?" + subject.left(45).toBase64() + "?=\r\n =?UTF-8?B?" + subject.mid(45).toBase64() + "?=\r\n"
           "Date: Thu, 06 Jun 2024 10:15:00 +0200\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"=_b1\"\r\n"
           "\r\n"
           "--=_b1\r\n"
           "Content-Type: application/octet-stream; name=\"ANM04201.U07\"\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; filename=\"ANM04201.U07\"\r\n"
           "\r\n"
           + body.left(76) + "\r\n" + body.mid(76) + "\r\n"
           "--=_b1--\r\n";
}

} // namespace

TEST(Mime, BuildsTheGoldenMessage)
{
    EXPECT_EQ(buildMime(sampleMessage(), fixedOptions()).toStdString(), goldenMime().toStdString());
}

TEST(Mime, EncodedWordsStayShortAndSplitNoCharacter)
{
    // Each letter is two bytes in UTF-8, 80 in all, so the text needs several words, and a cut at
    // an odd byte such as 45 would split a letter.
    const QString subject = QString(40, QChar(u'ø'));
    const QByteArray encoded = encodeHeaderText(subject);
    QString decoded;
    for (const QByteArray& word : encoded.split('\n')) {
        // Folding leaves a CR at the end of a line and a space at the start of the next; both go
        // before the length is measured.
        const QByteArray w = word.trimmed();
        EXPECT_LE(w.size(), 75);
        ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?="));
        // Each word is decoded by itself, past the 10 characters of the prefix and without the 2
        // of the suffix. A letter split between two words would turn into replacement characters
        // and fail the comparison below.
        decoded += QString::fromUtf8(QByteArray::fromBase64(w.mid(10, w.size() - 12)));
    }
    EXPECT_EQ(decoded, subject);
    // Plain ASCII goes through as it is, with no encoded word.
    EXPECT_EQ(encodeHeaderText(QStringLiteral("042, DM-flyvninger til Qvn")), QByteArray("042, DM-flyvninger til Qvn"));
}

TEST(Mime, HeaderValuesCannotStartNewHeaders)
{
    MailMessage m = sampleMessage();
    m.to = QStringLiteral("a@b.dk\r\nBcc: x@y.dk");
    const QByteArray mime = buildMime(m, fixedOptions());
    // The address text may survive in some form, but it must not begin a line of its own, since
    // that would add a recipient header.
    EXPECT_FALSE(mime.contains("\r\nBcc:"));
}

// ---- The submission command ------------------------------------------------------------------

class SubmissionCommand : public ::testing::Test {
protected:
    // A file that cannot be opened reads as empty, so a program that never ran fails the
    // comparison with the expected bytes.
    QByteArray recorded(const char* name)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(SubmissionCommand, GetsTheMessageOnStandardInputWithDashT)
{
    pv::test::FakeProgram sendmail(dir.path(), QStringLiteral("sendmail"));
    sendmail.recordArguments(dir.filePath("args")).recordInput(dir.filePath("input"));
    const SendResult r = sendWithCommand(sendmail.path(), goldenMime(), pv::test::kEventWaitMs);
    EXPECT_TRUE(r.ok()) << failureText(r).toStdString();
    // With -t a sendmail program takes the recipients from the message headers, so no address
    // stands on the command line.
    EXPECT_EQ(recorded("args"), QByteArray("-t\n"));
    EXPECT_EQ(recorded("input"), goldenMime());
}

TEST_F(SubmissionCommand, FailuresCarryTheirReason)
{
    pv::test::FakeProgram failing(dir.path(), QStringLiteral("failing"));
    // The error text is written in the local 8-bit encoding, and the sentence expected below shows
    // that it is decoded the same way before it reaches the user.
    failing.writeError(QString::fromUtf8("kø fuld").toLocal8Bit()).exit(75);
    SendResult r = sendWithCommand(failing.path(), goldenMime(), pv::test::kEventWaitMs);
    EXPECT_EQ(r.outcome, SendResult::Outcome::CommandFailed);
    EXPECT_EQ(failureText(r), QString::fromUtf8("Mailen kunne ikke sendes: mailprogrammet meldte fejl: kø fuld"));

    pv::test::FakeProgram hanging(dir.path(), QStringLiteral("hanging"));
    hanging.hang();
    r = sendWithCommand(hanging.path(), goldenMime(), pv::test::kNothingComesMs);
    EXPECT_EQ(r.outcome, SendResult::Outcome::Timeout);

    // A program that cannot be started counts as a failed command, like one that exits with an
    // error code.
    r = sendWithCommand(dir.filePath(QStringLiteral("findes-ikke")), goldenMime(), pv::test::kEventWaitMs);
    EXPECT_EQ(r.outcome, SendResult::Outcome::CommandFailed);

    // An empty command means that nothing is set up, which is told apart from a command that
    // fails.
    r = sendWithCommand(QString(), goldenMime(), pv::test::kEventWaitMs);
    EXPECT_EQ(r.outcome, SendResult::Outcome::NoServer);
}

// ---- SMTP ------------------------------------------------------------------------------------

class Smtp : public ::testing::Test {
protected:
    // Held for the whole test, for accepted and refused certificates alike, so the certificate
    // cases differ from the successful one in the server's identity only.
    pv::test::TrustTestAuthority trust;

    SmtpSettings settingsFor(const FakeSmtpServer& server, const QString& password = QStringLiteral("hemmelig"))
    {
        SmtpSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = server.port();
        s.user = QStringLiteral("klub");
        s.password = password;
        s.from = QStringLiteral("klub@example.dk");
        s.to = QStringLiteral("resultat@qvn.invalid");
        // The server answers: it is waited for however slow the machine.
        s.connectTimeoutMs = pv::test::kEventWaitMs;
        s.timeoutMs = pv::test::kEventWaitMs;
        return s;
    }
};

TEST_F(Smtp, SendsTheGoldenMessageOverStartTls)
{
    const pv::test::TestIdentity id = pv::test::localhostIdentity();
    FakeSmtpServer server(id.certificate, id.key);
    const SendResult r = sendWithSmtp(settingsFor(server), goldenMime());
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    // The count is asserted because first() must not be called on an empty list.
    ASSERT_EQ(server.mails().size(), 1);
    const pv::test::ReceivedMail mail = server.mails().first();
    EXPECT_TRUE(mail.encrypted);
    EXPECT_EQ(mail.user, QStringLiteral("klub"));
    EXPECT_EQ(mail.from, QByteArray("klub@example.dk"));
    EXPECT_EQ(mail.to, QList<QByteArray>{"resultat@qvn.invalid"});
    EXPECT_EQ(mail.data, goldenMime());
}

TEST_F(Smtp, FailuresByCase)
{
    struct Case {
        const char* name;
        SmtpScript script;
        pv::test::TestIdentity identity;
        QString password;
        SendResult::Outcome outcome;
    };
    SmtpScript noTls;
    noTls.offerStartTls = false;
    SmtpScript drop;
    drop.dropAfterRcpt = true;
    SmtpScript stall;
    stall.silent = true;
    const QString good = QStringLiteral("hemmelig");
    // Each case departs from the successful set-up in one respect: the password, the server's
    // script or its certificate.
    const Case cases[] = {
        {"refused login", {}, pv::test::localhostIdentity(), QStringLiteral("forkert"), SendResult::Outcome::AuthRefused},
        {"no STARTTLS", noTls, pv::test::localhostIdentity(), good, SendResult::Outcome::NoStartTls},
        {"drop after RCPT", drop, pv::test::localhostIdentity(), good, SendResult::Outcome::Connection},
        {"stall", stall, pv::test::localhostIdentity(), good, SendResult::Outcome::Timeout},
        {"certificate of another host", {}, pv::test::otherHostIdentity(), good, SendResult::Outcome::Certificate},
        {"expired certificate", {}, pv::test::expiredLocalhostIdentity(), good, SendResult::Outcome::Certificate},
    };
    for (const Case& c : cases) {
        // A new server per case keeps the script and the received mails of one case out of the
        // next.
        FakeSmtpServer server(c.identity.certificate, c.identity.key);
        server.setScript(c.script);
        SmtpSettings settings = settingsFor(server, c.password);
        if (c.script.silent)
            settings.timeoutMs = pv::test::kNothingComesMs; // the time-out is what the case waits for
        const SendResult r = sendWithSmtp(settings, goldenMime());
        EXPECT_EQ(int(r.outcome), int(c.outcome)) << c.name << ": " << r.detail.toStdString();
        // Even after an accepted RCPT, a broken session must leave no mail delivered.
        EXPECT_TRUE(server.mails().isEmpty()) << c.name;
        EXPECT_TRUE(failureText(r).startsWith(QStringLiteral("Mailen kunne ikke sendes: "))) << c.name;
    }
    EXPECT_EQ(failureText({SendResult::Outcome::NoStartTls, {}}),
              QStringLiteral("Mailen kunne ikke sendes: serveren tilbyder ikke krypteret forbindelse."));
}

// A server that takes the connection and says nothing: the user's stop ends the wait (the
// time-outs are far off), and the message, not handed over, is said to be unsent. A whole
// message handed over may have gone out.
TEST_F(Smtp, AStopEndsTheWaitOnASilentServer)
{
    const pv::test::TestIdentity id = pv::test::localhostIdentity();
    FakeSmtpServer server(id.certificate, id.key);
    SmtpScript stall;
    stall.silent = true;
    server.setScript(stall);
    pv::test::ScriptedLongWork work;
    // The stop comes at the third yield. The count checked below is also 3, so the client does not
    // yield again once it has been told to stop.
    work.cancelAtYield(3);
    QElapsedTimer clock;
    clock.start();
    const SendResult r = sendWithSmtp(settingsFor(server), goldenMime(), &work);
    // Not held for the time-out (kEventWaitMs) by the session's close either.
    EXPECT_LT(clock.elapsed(), pv::test::kEventWaitMs / 2);
    EXPECT_EQ(int(r.outcome), int(SendResult::Outcome::Cancelled)) << r.detail.toStdString();
    EXPECT_EQ(work.yields(), 3);
    EXPECT_EQ(stoppedText(r), QStringLiteral("Afsendelsen blev afbrudt, før mailen var afleveret: intet er sendt."));
    // The third value says that the whole message was handed over, which changes the sentence from
    // "nothing is sent" to "it may have been sent".
    EXPECT_EQ(stoppedText({SendResult::Outcome::Cancelled, {}, true}),
              QStringLiteral("Afsendelsen blev afbrudt, efter at mailen var afleveret: den kan være sendt."));
}

TEST_F(Smtp, NoServerSetIsRefusedWithoutAConnection)
{
    // With no field set there is no host to try, so the outcome is settled before any socket is
    // needed.
    SmtpSettings s;
    EXPECT_EQ(sendWithSmtp(s, goldenMime()).outcome, SendResult::Outcome::NoServer);
}
