// The delivery steps every export shares: target names, the diskette, the drive-not-ready
// question, the file written aside, mail by command and by SMTP, and the busy state.
#include "federation_export/export_items.h"
#include "federation_export/export_run.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/support/fake_program.h"
#include "tests/support/fake_smtp_server.h"
#include "platform/mail/mail_send.h"
#include "tests/support/test_certificates.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace pv::test {
namespace {

using fedexport::ErrorStyle;
using fedexport::ExportRequest;
using fedexport::ExportRun;
using fedexport::Medium;

const QStringList kLines{QStringLiteral("00 0424.7"), QString::fromUtf8("10007Ærø")};
// The two lines as they must stand in the file: one byte per character, Æ as C6 and ø as F8, with
// CR LF after each line, the last included. That is 11 + 10 = 21 bytes.
const QByteArray kBytes = QByteArray("00 0424.7\r\n10007\xc6r\xf8\r\n");

// The tests queue the user's answers first, run an export, and then look at the files written, the
// messages shown and the busy count, which must be back at 0 however the export ended.
class Delivery : public ExportFixture {
protected:
    // The folder is left empty, which for Medium::Fil means the program folder. The address
    // matters only to the two mail media.
    ExportRequest request(Medium medium, int item = fedexport::Ringserier)
    {
        ExportRequest r;
        r.item = item;
        r.week = QStringLiteral("7");
        r.medium = medium;
        r.email = QStringLiteral("ringe@qvn.invalid");
        return r;
    }
    // One export of the two lines, as a register export runs it.
    void deliver(const ExportRequest& r, const QString& name = QStringLiteral("RINGE042.TXT"))
    {
        // Where the item stands in the enumeration picks how errors are worded: up to ResultatQvn
        // the error's own text is shown, after it the fixed sentence. Tests choose an item to
        // choose the wording, and the default Ringserier gets the fixed one.
        ExportRun run(context, r, r.item <= fedexport::ResultatQvn ? ErrorStyle::OwnText : ErrorStyle::FixedText);
        // The busy state is entered inside run, so an error thrown by the steps is caught there
        // and the busy count brought back down.
        run.run([&] {
            run.enterBusy();
            run.deliver(name, QStringLiteral("/api/club-program/ring-assignments/042"),
                        fedexport::mailSubject(r.item, QStringLiteral("042"), r.week), kLines);
        });
    }
};

TEST_F(Delivery, TargetNamesByMedium)
{
    struct Case {
        Medium medium;
        QString folder;
        QString expected;
    };
    // A closing slash and backslashes in the folder make no difference to the target. The diskette
    // ignores the request's folder and uses the one set up for it, and both kinds of mail put the
    // file in Mail below the program folder.
    const Case cases[] = {
        {Medium::Fil, QStringLiteral("/srv/eksport"), QStringLiteral("/srv/eksport/SEK04201.U07")},
        {Medium::Fil, QStringLiteral("/srv/eksport/"), QStringLiteral("/srv/eksport/SEK04201.U07")},
        {Medium::Fil, QStringLiteral("\\srv\\eksport\\"), QStringLiteral("/srv/eksport/SEK04201.U07")},
        {Medium::Fil, QString(), program.filePath(QStringLiteral("SEK04201.U07"))},
        {Medium::Diskette, QStringLiteral("/ignored"), disk + QStringLiteral("/SEK04201.U07")},
        {Medium::Mail, QString(), program.filePath(QStringLiteral("Mail/SEK04201.U07"))},
        {Medium::MailOutlook, QString(), program.filePath(QStringLiteral("Mail/SEK04201.U07"))},
    };
    for (const Case& c : cases) {
        ExportRequest r = request(c.medium);
        r.folder = c.folder;
        ExportRun run(context, r, ErrorStyle::FixedText);
        // Both sides are cleaned, so a doubled slash where folder and name are joined does not
        // count as a difference.
        EXPECT_EQ(QDir::cleanPath(run.targetPath(QStringLiteral("SEK04201.U07"))), QDir::cleanPath(c.expected))
            << c.folder.toStdString();
    }
}

TEST_F(Delivery, NamesSubjectsAndTexts)
{
    // Club numbers are filled up to three digits, 42 becoming 042, and a longer one such as 1234
    // is kept whole.
    EXPECT_EQ(fedexport::clubNumberText(Variant(42)), QStringLiteral("042"));
    EXPECT_EQ(fedexport::clubNumberText(Variant(QStringLiteral("1234"))), QStringLiteral("1234"));
    EXPECT_EQ(fedexport::weekTwoDigits(QStringLiteral("7")), QStringLiteral("07"));
    EXPECT_EQ(fedexport::mailSubject(fedexport::ResultatQvn, QStringLiteral("042"), QStringLiteral("7")),
              QStringLiteral("042, uge 7, Resultat til Qvn (mandag)"));
    // Not every subject names a week. The ring series mail further down is requested with week 7,
    // and its subject has none either.
    EXPECT_EQ(fedexport::mailSubject(fedexport::DM, QStringLiteral("042"), QString()),
              QStringLiteral("042, DM-flyvninger til Qvn"));
}

TEST_F(Delivery, FolderFileIsWrittenInAnsiWithCrLfAndAnnounced)
{
    ExportRequest r = request(Medium::Fil);
    r.folder = program.path();
    // Answers are queued before the export runs, one for each message it will show; here that is
    // just the closing one.
    user.setNextAnswer(Answer::Ok);
    deliver(r);
    EXPECT_EQ(read(program.filePath(QStringLiteral("RINGE042.TXT"))), kBytes);
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Ringserier er udlæst")});
    // The register exports show their message first and leave the busy state after it.
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@1"}));
}

TEST_F(Delivery, DisketteWithOnlyAHiddenFileCountsAsEmpty)
{
    // The leading dot makes the file hidden. It must neither bring up the question about emptying
    // nor be deleted, so the one answer queued is for the closing message.
    touch(disk + QStringLiteral("/.skjult"));
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Diskette));
    EXPECT_EQ(read(disk + QStringLiteral("/RINGE042.TXT")), kBytes);
    EXPECT_TRUE(QFileInfo::exists(disk + QStringLiteral("/.skjult")));
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Ringserier er udlæst")});
}

TEST_F(Delivery, DisketteEmptyingAnsweredNoWritesNothing)
{
    touch(disk + QStringLiteral("/GAMMEL.TXT"));
    user.setNextAnswer(Answer::No);
    deliver(request(Medium::Diskette));
    EXPECT_FALSE(QFileInfo::exists(disk + QStringLiteral("/RINGE042.TXT")));
    EXPECT_TRUE(QFileInfo::exists(disk + QStringLiteral("/GAMMEL.TXT")));
    // The question is the only message: after No there is neither an error nor a closing message.
    ASSERT_EQ(user.calls().size(), 1);
    const auto q = user.last();
    // The question names the real folder that stands in for the diskette and how many files would
    // go, with the singular "1 fil" for one.
    EXPECT_EQ(q.text, QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?\r\n\r\n"
                                        "Som diskette bruges mappen %1.\r\nJa sletter 1 fil i den.")
                          .arg(QDir::toNativeSeparators(QFileInfo(disk).absoluteFilePath())));
    EXPECT_EQ(q.title, QStringLiteral("Advarsel"));
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    EXPECT_EQ(q.icon, Icon::Question);
    EXPECT_EQ(busy, 0);
}

TEST_F(Delivery, DisketteEmptyingAskedOnceDeletesEveryFile)
{
    for (const char* name : {"/A.TXT", "/B.TXT", "/C.TXT"})
        touch(disk + QLatin1String(name));
    // The answers are used in the order they are queued: Yes for the question, Ok for the closing
    // message. A question for each file would use them up too early.
    user.setNextAnswer(Answer::Yes);
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Diskette));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("RINGE042.TXT")});
    EXPECT_EQ(user.texts(), (QStringList{QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?\r\n\r\n"
                                                           "Som diskette bruges mappen %1.\r\nJa sletter 3 filer i den.")
                                             .arg(QDir::toNativeSeparators(QFileInfo(disk).absoluteFilePath())),
                                         QStringLiteral("Ringserier er udlæst")}));
}

// A diskette folder that holds other things is refused before any question: nothing is deleted
// and nothing is written.
TEST_F(Delivery, HomeProgramAndClubFoldersAreNeverEmptied)
{
    // HOME points at a temporary folder during the test, so the real home folder is never the one
    // at risk. The old value is kept, because the environment is shared by the whole process and
    // must be put back.
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const QString clubFolder = program.filePath(QStringLiteral("klub"));
    QDir().mkpath(clubFolder);
    // The database file is what marks this as a club folder; it is otherwise an ordinary folder
    // below the program's.
    touch(clubFolder + QStringLiteral("/DATA.MDB"));
    for (const QString& folder : {home.path(), program.path(), clubFolder}) {
        touch(folder + QStringLiteral("/my_letter.odt"));
        config(QStringLiteral("Diskette"), QStringLiteral("Folder"), folder);
        user.setNextAnswer(Answer::Ok);
        deliver(request(Medium::Diskette));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/my_letter.odt"))) << folder.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/RINGE042.TXT"))) << folder.toStdString();
        // One message, the refusal itself. A second would mean that the user had also been asked
        // about emptying the folder.
        ASSERT_EQ(user.calls().size(), 1);
        EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Mappen ") + folder + QLatin1Char(' '))) << user.last().text.toStdString();
        EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
        EXPECT_EQ(busy, 0);
        // Without this the count of one message would fail from the second folder on.
        user.clear();
    }
    qputenv("HOME", savedHome);
}

TEST_F(Delivery, MissingDriveAsksAndRepeatsTheStepOnOk)
{
    // With its folder gone the diskette counts as not inserted, which brings up the drive question
    // instead of an ordinary path error.
    QDir(disk).removeRecursively();
    // The user puts the diskette in before answering OK.
    struct Inserting : ScriptedInteraction {
        QString folder;
        // The folder is made before the scripted answer is returned, so it is there when OK makes
        // the export repeat the step. Other messages, such as the closing one, go straight
        // through.
        Answer message(const Message& m) override
        {
            if (m.text.startsWith(QStringLiteral("Indsæt")))
                QDir().mkpath(folder);
            return ScriptedInteraction::message(m);
        }
    };
    // Nothing hands this object to deliver; creating it is enough for it to receive the messages
    // in place of user, which is why its own calls are checked below.
    Inserting inserting;
    inserting.folder = disk;
    inserting.setNextAnswer(Answer::Ok);
    inserting.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Diskette));
    ASSERT_EQ(inserting.calls().size(), 2);
    const auto q = inserting.calls().first();
    EXPECT_EQ(q.text, QStringLiteral("Indsæt diskette i A-drevet!"));
    EXPECT_EQ(q.title, QStringLiteral("Ingen diskette i A:"));
    EXPECT_EQ(q.buttons, Buttons::OkCancel);
    EXPECT_EQ(q.icon, Icon::Critical);
    // Button 2 is Cancel, so pressing Enter without a diskette does not repeat the step.
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_EQ(read(disk + QStringLiteral("/RINGE042.TXT")), kBytes);
    EXPECT_EQ(busy, 0);
}

TEST_F(Delivery, MissingDriveCancelledEndsWithoutAWord)
{
    QDir(disk).removeRecursively();
    user.setNextAnswer(Answer::Cancel);
    deliver(request(Medium::Diskette));
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Indsæt diskette i A-drevet!")});
    EXPECT_EQ(busy, 0);
}

TEST_F(Delivery, AnErrorHalfWayLeavesTheOlderFileAndTheBusyCount)
{
    const QString path = program.filePath(QStringLiteral("RINGE042.TXT"));
    touch(path, "gammel fil\r\n");
    ExportRequest r = request(Medium::Fil);
    r.folder = program.path();
    user.setNextAnswer(Answer::Ok);
    // Built by hand instead of through deliver, so that the work can fail after the busy state is
    // entered and before any file is delivered.
    ExportRun run(context, r, ErrorStyle::FixedText);
    run.run([&] {
        run.enterBusy();
        QStringList lines{QStringLiteral("00 0424.7")};
        // This text must not reach the user: with the fixed style the message below is the general
        // sentence alone, under an empty title.
        throw RuntimeError(94, QStringLiteral("Ugyldig brug af Null"));
    });
    EXPECT_EQ(read(path), QByteArray("gammel fil\r\n"));
    EXPECT_EQ(user.last().text, QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet"));
    EXPECT_EQ(user.last().title, QString());
    // Each entry is a change of the busy state with the number of messages shown by then. After an
    // error the busy state ends before the message, hence "-@0"; a successful register export
    // shows its message first and ends with "-@1".
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@0"}));
}

// The diskette's read-back compares what it gives back with what was written: a file that reads
// whole but holds other bytes fails the export, named, with what to do.
TEST_F(Delivery, TheDisketteReadBackComparesTheBytes)
{
    const QString path = disk + QStringLiteral("/RINGE042.TXT");
    ExportRun run(context, request(Medium::Diskette), ErrorStyle::FixedText);
    // The file holds just what was written, so the read-back must pass without a message and leave
    // the queued answer unused.
    touch(path, kBytes);
    user.setNextAnswer(Answer::Ok);
    run.run([&] { run.readBack(path, kBytes); });
    EXPECT_EQ(user.texts(), QStringList());
    // An empty file, and one of the right length with a wrong last byte. The second is reported as
    // 21 of 21 bytes, so comparing sizes alone would miss it.
    for (const QByteArray& given : {QByteArray(), kBytes.left(kBytes.size() - 1) + 'x'}) {
        touch(path, given);
        user.clear();
        user.setNextAnswer(Answer::Ok);
        run.run([&] { run.readBack(path, kBytes); });
        EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet\r\n\r\n"
                                                           "Filen %1 på disketten er ikke som den blev skrevet (%2 af %3 byte). "
                                                           "Prøv igen med en anden diskette.")
                                                .arg(QDir::toNativeSeparators(path))
                                                .arg(given.size())
                                                .arg(kBytes.size())});
    }
}

TEST_F(Delivery, AMissingFolderIsAnOrdinaryError)
{
    // ResultatQvn shows errors in their own words, so the message begins with the missing path and
    // not with the fixed sentence.
    ExportRequest r = request(Medium::Fil, fedexport::ResultatQvn);
    r.folder = program.filePath(QStringLiteral("findes-ikke"));
    user.setNextAnswer(Answer::Ok);
    deliver(r);
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Stien blev ikke fundet")));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(busy, 0);
}

TEST_F(Delivery, MailByTheSubmissionCommand)
{
    FakeProgram sendmail(program.path(), QStringLiteral("sendmail"));
    sendmail.recordInput(program.filePath(QStringLiteral("mail.txt")));
    config(QStringLiteral("Mail"), QStringLiteral("Kommando"), sendmail.path());
    config(QStringLiteral("Mail"), QStringLiteral("Afsender"), QStringLiteral("klub042@example.dk"));
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Mail));
    const QByteArray mail = read(program.filePath(QStringLiteral("mail.txt")));
    EXPECT_TRUE(mail.startsWith("From: klub042@example.dk\r\nTo: ringe@qvn.invalid\r\nSubject: 042, Fodringserier til Qvn\r\n"))
        << mail.constData();
    // The 21 bytes become 28 characters of base64, short enough for a single line, so the
    // attachment can be searched for without line breaks in it.
    EXPECT_TRUE(mail.contains("filename=\"RINGE042.TXT\"\r\n\r\n" + kBytes.toBase64() + "\r\n"));
    // The file stays in the Mail folder.
    EXPECT_EQ(read(program.filePath(QStringLiteral("Mail/RINGE042.TXT"))), kBytes);
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Ringserier er udlæst")});
}

TEST_F(Delivery, AFailingMailEndsThroughTheErrorPathWithItsReason)
{
    FakeProgram sendmail(program.path(), QStringLiteral("sendmail"));
    // The exit code makes the mail count as failed, and what the program wrote as its error
    // becomes the reason shown to the user.
    sendmail.writeError("no route").exit(1);
    config(QStringLiteral("Mail"), QStringLiteral("Kommando"), sendmail.path());
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Mail));
    EXPECT_EQ(user.last().text, QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet\r\n\r\n"
                                               "Mailen kunne ikke sendes: mailprogrammet meldte fejl: no route"));
    // The file is written before the mail is sent and stays in the Mail folder when sending fails.
    EXPECT_TRUE(QFileInfo::exists(program.filePath(QStringLiteral("Mail/RINGE042.TXT"))));
    EXPECT_EQ(busy, 0);

    // The weekly report words it as its own error.
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::Mail, fedexport::RegnskabQvn), QStringLiteral("RGN04201.U07"));
    EXPECT_EQ(user.last().text, QStringLiteral("Mailen kunne ikke sendes: mailprogrammet meldte fejl: no route"));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
}

class SmtpDelivery : public Delivery {
protected:
    SmtpDelivery() : identity(localhostIdentity()), server(identity.certificate, identity.key)
    {
        config(QStringLiteral("Mail"), QStringLiteral("SmtpServer"), QStringLiteral("127.0.0.1"));
        // The port is known only once the server exists, so it is set here in the constructor's
        // body. No password is configured, so the first mail has to ask for one.
        config(QStringLiteral("Mail"), QStringLiteral("SmtpPort"), QString::number(server.port()));
        config(QStringLiteral("Mail"), QStringLiteral("SmtpBruger"), QStringLiteral("klub"));
    }
    // Members are made in the order they are declared. The identity must come before the server,
    // which takes its certificate and key from it.
    TrustTestAuthority trust;
    TestIdentity identity;
    FakeSmtpServer server;
};

TEST_F(SmtpDelivery, ThePasswordIsAskedOncePerRunHiddenAndAgainAfterARefusal)
{
    // One password is queued for two exports. Each deliver makes a new ExportRun, so the password
    // has to be kept outside it for the second mail to go without asking.
    user.setNextInput(QStringLiteral("hemmelig"));
    user.setNextAnswer(Answer::Ok);
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::MailOutlook));
    deliver(request(Medium::MailOutlook));
    ASSERT_EQ(server.mails().size(), 2);
    EXPECT_EQ(server.mails().first().from, QByteArray("klub")); // the sender defaults to the user
    EXPECT_EQ(server.mails().first().to, QList<QByteArray>{"ringe@qvn.invalid"});
    EXPECT_TRUE(server.mails().first().data.contains(kBytes.toBase64()));
    // The password prompt and one closing message for each of the two mails.
    ASSERT_EQ(user.calls().size(), 3);
    EXPECT_EQ(user.calls().first().kind, ScriptedInteraction::Kind::Input);
    EXPECT_TRUE(user.calls().first().hidden);

    // A refused password is forgotten: the next mail asks again.
    fedexport::forgetMailPassword();
    user.clear();
    // The order of the queue follows the two exports: the wrong password and the refusal it
    // brings, then the right password and the closing message.
    user.setNextInput(QStringLiteral("forkert"));
    user.setNextAnswer(Answer::Ok);
    user.setNextInput(QStringLiteral("hemmelig"));
    user.setNextAnswer(Answer::Ok);
    deliver(request(Medium::MailOutlook));
    // Position 0 holds the password prompt, so the refusal is at 1.
    EXPECT_EQ(user.texts().at(1), QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet\r\n\r\n"
                                                 "Mailen kunne ikke sendes: brugernavn eller adgangskode blev afvist."));
    deliver(request(Medium::MailOutlook));
    // Two mails from the first part and one now; the refused attempt delivered nothing.
    EXPECT_EQ(server.mails().size(), 3);
    EXPECT_EQ(busy, 0);
}

TEST_F(SmtpDelivery, CancellingThePasswordEndsQuietly)
{
    user.setNextInputCancelled();
    deliver(request(Medium::MailOutlook));
    EXPECT_TRUE(server.mails().isEmpty());
    // The prompt is the only thing shown. Cancelling it is the user's own choice, so no error
    // message follows.
    EXPECT_EQ(user.calls().size(), 1);
    EXPECT_EQ(busy, 0);
}

} // namespace
} // namespace pv::test
