/*
 * Checks how federation data is fetched from drive A, a folder or the web: which name is asked
 * for, how the text is decoded, what the user is told and what is recorded about the club. Small
 * tests of names, line splitting and Null handling come first, followed by GetData on local files
 * and then GetData against a web server run by the test. User answers and server replies are
 * queued before the fetch, in the order they will be used. Afterwards the result, the messages
 * shown, the requests received and the fields of Generelt are compared.
 */
#include "federation_import/fetch.h"

#include "core/fejltekst.h"
#include "federation_import/import_items.h"
#include "platform/net/http_client.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/scripted_long_work.h"

#include <QTcpServer>

namespace pv::fedimport {
namespace {

using test::FakeReply;
using test::FakeWebServer;

const QString kFejl = QStringLiteral("Fejl");

// A season start's first lines: the [SLAG] section with the club's own record (loft 99).
QString seasonStartOf(const char* club)
{
    // For "012" the second line becomes "99Brevdueklubben   012". GetData looks for the typed club
    // number in this loft 99 record before accepting the file, so a change to its layout affects
    // all tests with a typed number.
    return QStringLiteral("[SLAG]\r\n99Brevdueklubben   %1\r\n01Slag en\r\n").arg(QLatin1String(club));
}

// The expected names follow source and country together. Statistics carry a two-digit year in file
// names (24) but the full 2024 in the service path. Drive A gets a complete path, with a wildcard
// for KAR files. Outside Denmark the web names are relative, under STA/ or KAR/, while Danish club
// data goes through the service paths.
TEST(FetchNames, ClubSevenAndYear2024)
{
    struct Case {
        QString item;
        Source source;
        QString land;
        QString name;
    } cases[] = {
        {kStatistikQvn, Source::Diskette, "DK", "A:\\STATIS24.007"},
        {kStatistikSektion, Source::Path, "DK", "SEKSTA24.007"},
        {kStatistikSektion, Source::Url, "DK", "SEKSTA24.007"},
        {kStatistikQvn, Source::Url, "SE", "STA/STATIS24.007"},
        {kJusteringer, Source::Url, "SE", "KAR/KAR007.DAT"},
        {QString(), Source::Diskette, "DK", "A:\\KAR*.DAT"},
        {kStatistikQvn, Source::Url, "DK", "/api/club-program/get-stat/2024/007"},
        {kSaesonstart, Source::Url, "DK", "/api/club-program/get-data/007"},
        {kSektionsdata, Source::Diskette, "DK", "A:\\SEK007.DAT"},
        {kSektionsdata, Source::Url, "DK", "SEK007.DAT"},
    };
    for (const Case& c : cases) {
        // The members are given by position: item, source, url, folder, year, country. Url and
        // folder are left empty because these names are built without them.
        const FetchRequest r{c.item, c.source, QString(), QString(), QStringLiteral("2024"), c.land};
        EXPECT_EQ(fetchName(r, QStringLiteral("007")), c.name) << c.item.toStdString();
    }
}

TEST(GetLine, SplitsOnCrLfOnly)
{
    const QString text = QStringLiteral("a\r\n\r\nb\r\n");
    QStringList lines;
    // GetLine moves p itself, which is why the loop has no step. Positions count from 1: in these
    // eight characters p goes 1, 4, 6 and then 9, past the end, so the closing CR LF does not
    // produce an extra empty line.
    for (int p = 1; p <= text.size();)
        lines << GetLine(text, p);
    EXPECT_EQ(lines, (QStringList{"a", "", "b"}));

    // A lone CR or LF stays inside its line. The last line has no line end but is still returned,
    // and p must still pass the end or the loop would never finish.
    const QString loose = QStringLiteral("x\ry\nz\r\nlast");
    lines.clear();
    for (int p = 1; p <= loose.size();)
        lines << GetLine(loose, p);
    EXPECT_EQ(lines, (QStringList{"x\ry\nz", "last"}));
}

TEST(NullToBlank, OnlyNullBecomesEmpty)
{
    EXPECT_TRUE(NullToBlank(Variant::null()).identical(Variant(QString())));
    EXPECT_TRUE(NullToBlank(Variant(5)).identical(Variant(5)));
}

// Stores the club number as 7, so an expected name with 007 also shows that the number was padded.
class GetDataTest : public test::ImportFixture {
protected:
    GetDataTest() { setClub(QStringLiteral("7")); }

    // Fills in the year 2024 and, unless told otherwise, Denmark, and runs GetData with the
    // scripted user. Tests that need another Interaction or a long-work object call GetData
    // directly.
    FetchResult fetch(const QString& item, Source source, const QString& url = QString(), const QString& folder = QString(),
                      const QString& land = QStringLiteral("DK"))
    {
        return GetData(club.db, ui, FetchRequest{item, source, url, folder, QStringLiteral("2024"), land});
    }
};

// A stored 7 is padded to 007 and a stored 0 to 000, which still counts as a number. The stored
// text 000 is different: it gives an empty result, the same as no number at all.
TEST_F(GetDataTest, ClubNumberIsPaddedAndZerosMeanUnknown)
{
    EXPECT_EQ(clubNumber(club.db), QStringLiteral("007"));
    setClub(QStringLiteral("0"));
    EXPECT_EQ(clubNumber(club.db), QStringLiteral("000"));
    setClub(QStringLiteral("000"));
    EXPECT_EQ(clubNumber(club.db), QString());
    setClub(QString());
    EXPECT_EQ(clubNumber(club.db), QString());
}

TEST_F(GetDataTest, DriveAFindsLowerCaseNamesAndTakesTheFirstKarFile)
{
    // The file that sorts second is written first, so the expected text shows that the choice goes
    // by name and not by the order of writing.
    writeFile(QStringLiteral("kar002.dat"), QStringLiteral("second"));
    writeFile(QStringLiteral("Kar001.dat"), QStringLiteral("[SLAG]\r\n01Ærø"));
    writeFile(QStringLiteral("sek007.dat"), QStringLiteral("section"));
    EXPECT_EQ(fetch(kJusteringer, Source::Diskette).text, QStringLiteral("[SLAG]\r\n01Ærø"));
    // An empty item is treated like the KAR items and searches drive A with the same wildcard.
    EXPECT_EQ(fetch(QString(), Source::Diskette).text, QStringLiteral("[SLAG]\r\n01Ærø"));
    EXPECT_EQ(fetch(kSektionsdata, Source::Diskette).text, QStringLiteral("section"));
    EXPECT_TRUE(ui.calls().isEmpty());
}

// Passes every question on to the scripted user and runs `onMessage` first.
class Hands : public Interaction {
public:
    // Keeps a reference to the inner user, which must therefore outlive this object. Message boxes
    // alone are counted; input and file dialogs pass straight through.
    Hands(Interaction& inner, std::function<void(int)> onMessage) : inner_(inner), onMessage_(std::move(onMessage)) {}
    Answer message(const Message& m) override
    {
        // The count is raised before the call, so the first message has number 1. The callback
        // runs before the answer is returned, which lets a test change the disk while the question
        // is still open.
        onMessage_(++count_);
        return inner_.message(m);
    }
    std::optional<QString> input(const InputRequest& r) override { return inner_.input(r); }
    std::optional<QString> openFile(const FileRequest& r) override { return inner_.openFile(r); }
    std::optional<QString> saveFile(const FileRequest& r) override { return inner_.saveFile(r); }
    std::optional<QString> folder(const FolderRequest& r) override { return inner_.folder(r); }
    bool printerSetup(QPrinter* p) override { return inner_.printerSetup(p); }

private:
    Interaction& inner_;
    std::function<void(int)> onMessage_;
    int count_ = 0;
};

// No file has been written at the start, so the drive counts as missing. The first Ok leads to a
// new try that fails again. The file appears during the second question, and the try after it
// succeeds with no need to start the fetch again.
TEST_F(GetDataTest, MissingDriveAsksAgainUntilTheDisketteIsInAndGoesOn)
{
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    // The diskette goes in while the second question is open.
    Hands hands(ui, [&](int n) {
        if (n == 2)
            writeFile(QStringLiteral("KAR001.DAT"), QStringLiteral("data"));
    });
    const FetchResult r = GetData(club.db, hands, FetchRequest{kJusteringer, Source::Diskette, {}, {}, "2024", "DK"});
    EXPECT_EQ(r.text, QStringLiteral("data"));
    EXPECT_EQ(ui.texts(), (QStringList{"Indsæt diskette i A-drevet!", "Indsæt diskette i A-drevet!"}));
}

TEST_F(GetDataTest, MissingDriveCancelEndsWithoutFurtherMessage)
{
    ui.setNextAnswer(Answer::Cancel);
    EXPECT_TRUE(fetch(kJusteringer, Source::Diskette).text.isEmpty());
    // One call in total: after Cancel there is no second message about a file that was not found.
    ASSERT_EQ(ui.calls().size(), 1);
    const auto& q = ui.calls().first();
    EXPECT_EQ(q.text, QStringLiteral("Indsæt diskette i A-drevet!"));
    EXPECT_EQ(q.title, QStringLiteral("Ingen diskette i A:"));
    EXPECT_EQ(q.buttons, Buttons::OkCancel);
    EXPECT_EQ(q.icon, Icon::Critical);
    // Button 2 of Ok and Cancel is Cancel.
    EXPECT_EQ(q.defaultButton, 2);
}

TEST_F(GetDataTest, MissingFilesNameTheItemAndThePlace)
{
    // The drive has to be present but without the files. Otherwise the question about inserting a
    // diskette would come before the messages tested here.
    insertDiskette();
    const QString folder = disk.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    struct Case {
        QString item;
        Source source;
        QString message;
    } cases[] = {
        {kSaesonstart, Source::Diskette, "KAR-fil kunne ikke findes på A-drevet."},
        {kSektionsdata, Source::Diskette, "Sektionsdata kunne ikke findes på A-drevet."},
        {kStatistikQvn, Source::Diskette, "Statistikfil kunne ikke findes på A-drevet."},
        {kJusteringer, Source::Path, "KAR-fil kunne ikke findes i den angivne folder."},
        {kSektionsdata, Source::Path, "Sektionsdata kunne ikke findes i den angivne folder."},
        {kStatistikSektion, Source::Path, "Statistikfil kunne ikke findes i den angivne folder."},
    };
    for (const Case& c : cases) {
        // Clearing the script for each case makes sure that last() is the message of this case and
        // not a leftover from the one before.
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        EXPECT_TRUE(fetch(c.item, c.source, QString(), folder).text.isEmpty());
        EXPECT_EQ(ui.last().text, c.message);
        EXPECT_EQ(ui.last().title, kFejl);
        EXPECT_EQ(ui.last().icon, Icon::Exclamation);
    }
}

TEST_F(GetDataTest, EmptyFileIsToldAndGivesNothing)
{
    // The file exists with no content, so the search succeeds and the message is about an empty
    // file, not a missing one.
    writeFile(QStringLiteral("SEK007.DAT"), QString());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(fetch(kSektionsdata, Source::Diskette).text.isEmpty());
    EXPECT_EQ(ui.last().text, QStringLiteral("Den læste fil er tom."));
}

TEST_F(GetDataTest, UnknownClubIsAskedForTheFederationDataFromEverySource)
{
    setClub(QString());
    // A new club's season start from a diskette or a folder: the number is asked, the file read.
    const QString folder = disk.filePath(QStringLiteral("folder"));
    writeFile(QStringLiteral("KAR012.DAT"), seasonStartOf("012"), folder);
    writeFile(QStringLiteral("KAR012.DAT"), seasonStartOf("012"));
    for (const auto& [item, source] : {std::pair{kSaesonstart, Source::Path}, {kJusteringer, Source::Diskette}}) {
        // The first round records 012 in the database. Without this reset the second round would
        // find a known club and never ask.
        setClub(QString());
        ui.clear();
        // The typed 12 is padded to 012 before it is used, returned and stored.
        ui.setNextInput(QStringLiteral("12"));
        const FetchResult r = fetch(item, source, QString(), folder);
        EXPECT_EQ(r.text, seasonStartOf("012"));
        EXPECT_EQ(r.record.typedClub, QStringLiteral("012"));
        EXPECT_TRUE(generelt(QStringLiteral("Forening")).identical(Variant("012"))) << "recorded at the fetch";
        EXPECT_EQ(ui.texts().first().left(34), QStringLiteral("Dette er første gang, sæsonstart e"));
        // The question for the number is the only dialog; a successful fetch shows no message of
        // its own.
        EXPECT_EQ(ui.calls().size(), 1);
    }

    // The section's data and the statistics still need a known club.
    setClub(QString());
    for (const auto& [item, source] : {std::pair{kSektionsdata, Source::Url}, {kStatistikQvn, Source::Url},
                                       {kSektionsdata, Source::Diskette}, {kStatistikSektion, Source::Path}}) {
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        // The club number is checked before the source is touched. Nothing is expected to answer
        // at this address, yet the message is about the club and not about a failed connection.
        EXPECT_TRUE(fetch(item, source, QStringLiteral("http://127.0.0.1:1/"), folder).text.isEmpty());
        EXPECT_EQ(ui.texts(), QStringList{"Foreningsnummer kunne ikke findes i databasen. Indlæs først sæsonstart."});
    }

    // A number that is not three digits is refused and asked for again, the refused text proposed:
    // the fetch goes on with the next number taken.
    const QString refusal = QStringLiteral("Ugyldigt foreningsnummer. Foreningsnumre skal bestå af tre cifre.");
    // One text for each way to fail: no digits, too many, a letter among them, and a blank in
    // front. The last has three characters but only two digits and is not trimmed, while a plain
    // 12 is accepted and padded.
    for (const QString& typed : {QStringLiteral("xy"), QStringLiteral("1234"), QStringLiteral("12a"), QStringLiteral(" 12")}) {
        SCOPED_TRACE(typed.toStdString());
        setClub(QString());
        ui.clear();
        ui.setNextInput(typed);
        ui.setNextAnswer(Answer::Ok);
        ui.setNextInput(QStringLiteral("12"));
        const FetchResult r = fetch(kSaesonstart, Source::Path, QString(), folder);
        EXPECT_EQ(r.text, seasonStartOf("012"));
        EXPECT_EQ(r.record.typedClub, QStringLiteral("012"));
        // The three calls are the question, the refusal and the question again.
        ASSERT_EQ(ui.calls().size(), 3);
        EXPECT_EQ(ui.calls().at(1).text, refusal);
        EXPECT_EQ(ui.calls().at(1).title, kFejl);
        const auto& again = ui.calls().at(2);
        EXPECT_EQ(again.kind, test::ScriptedInteraction::Kind::Input);
        EXPECT_EQ(again.title, QStringLiteral("Foreningsnummer"));
        EXPECT_EQ(again.text, ui.calls().at(0).text);
        // The refused text is proposed exactly as it was typed, including a leading blank, so the
        // user can correct it instead of starting over.
        EXPECT_EQ(again.defaultText, typed);
        EXPECT_TRUE(generelt(QStringLiteral("Forening")).identical(Variant("012")));
    }

    // Cancel ends the fetch, at the first question or after a refusal, and records nothing.
    for (const bool refusedFirst : {false, true}) {
        SCOPED_TRACE(refusedFirst ? "after a refusal" : "at once");
        setClub(QString());
        ui.clear();
        if (refusedFirst) {
            ui.setNextInput(QStringLiteral("xy"));
            ui.setNextAnswer(Answer::Ok);
        }
        ui.setNextInputCancelled();
        EXPECT_TRUE(fetch(kSaesonstart, Source::Path, QString(), folder).text.isEmpty());
        // Cancel at once leaves the one question. After a refusal there are three calls: question,
        // refusal, and the question that is cancelled.
        EXPECT_EQ(ui.calls().size(), refusedFirst ? 3 : 1);
        EXPECT_EQ(ui.texts().filter(refusal).size(), refusedFirst ? 1 : 0);
        EXPECT_TRUE(generelt(QStringLiteral("Forening")).isNull());
    }
}

// Downloads and service calls against the fake web server.
class GetDataWebTest : public GetDataTest {
protected:
    GetDataWebTest()
    {
        // The default timeouts are shared by everything in the process. They are saved here and
        // put back in the destructor, so the short limits of one test do not reach the next.
        saved_ = net::defaultTimeouts();
        net::defaultTimeouts() = test::patientTimeouts();
        // A cap of 65536 bytes lets a reply without end be refused after little data, while the
        // largest good reply below, just over 5000 bytes, stays well under it.
        net::defaultTimeouts().maxReplyBytes = 64 * 1024;
        writeConfig(server.baseUrl());
        // The error text is shared as well; what an earlier test left there would upset the checks
        // that it is empty.
        FejlTekst().clear();
    }
    ~GetDataWebTest() override { net::defaultTimeouts() = saved_; }

    FakeWebServer server;
    net::Timeouts saved_;
};

// Builds a raw reply in HTTP chunked coding: each piece is preceded by its length in hexadecimal,
// and a chunk of length 0 ends the body. A full piece of 1500 bytes is announced as 5dc; the last
// piece is shorter, because mid stops at the end of the body.
QByteArray chunked(const QByteArray& body, int piece)
{
    QByteArray raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < body.size(); i += piece) {
        const QByteArray part = body.mid(i, piece);
        raw += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
    }
    return raw + "0\r\n\r\n";
}

TEST_F(GetDataWebTest, SectionDownloads)
{
    QByteArray big;
    // Adds lines until the body passes 5000 bytes, so pieces of 1500 give four chunks. The three
    // escaped bytes are Æ, ø and å in Windows-1252, which also tests the decoding of a long reply.
    for (int i = 0; big.size() <= 5000; ++i)
        big += "01Linje " + QByteArray::number(i) + " \xC6\xF8\xE5\r\n";
    FakeReply inChunks;
    inChunks.raw = chunked(big, 1500);
    FakeReply cut = FakeReply::ok(QByteArray(3000, 'x'));
    // The reply promises 3000 bytes and the connection ends after 1000, so the part received must
    // not be returned as if it were the whole file.
    cut.cutAfter = 1000;
    FakeReply stall;
    stall.silent = true;
    FakeReply trickle = FakeReply::ok(QByteArray(600, 'S')); // thirty seconds in all
    trickle.trickleMs = 50;
    // Without a content length the client cannot know how much is still to come. Bytes keep
    // arriving, so the time-out for silence does not strike; the limit on the total time has to
    // end it.
    trickle.contentLength = false;
    FakeReply endless = FakeReply::ok(QByteArray(4096, 'S'));
    endless.endless = true;
    endless.chunked = true;
    FakeReply huge = FakeReply::ok("S");
    // The announced length, 99999999999 bytes or about 93 GiB, is enough for the refusal, although
    // the body itself is one letter.
    huge.announcedLength = "99999999999";
    const QString fejl = QStringLiteral("Fejl ved læsning fra internettet.\r\n");

    struct Case {
        const char* name;
        FakeReply reply;
        QString text;    // the result
        QString message; // the one message shown, or empty
    } cases[] = {
        {"over 2048 bytes in chunks", inChunks, text::fromAnsi(big), {}},
        {"Windows-1252 letters", FakeReply::ok("SEK \xC6r\xF8 \xC5"), QStringLiteral("SEK Ærø Å"), {}},
        {"empty", FakeReply::ok(""), {}, "Den læste fil er tom."},
        // The failure lines name the server (%1).
        {"404 with reason", FakeReply::error(404, "Not Found"), {},
         fejl + "Serveren svarede med HTTP-status 404 (%1).\r\n\r\nNot Found."},
        {"404 without reason", FakeReply::error(404, ""), {}, fejl + "Serveren svarede med HTTP-status 404 (%1)."},
        {"cut before its length", cut, {}, fejl + "Forbindelsen til serveren blev afbrudt (%1)."},
        {"stall until the time-out", stall, {}, fejl + "Serveren svarede ikke inden for 1 sekund (%1)."},
        {"trickle past the deadline", trickle, {}, fejl + "Serverens svar var ikke modtaget helt inden for 1 sekund (%1)."},
        {"chunks without end", endless, {}, fejl + "Serverens svar var for stort (%1)."},
        {"announces 93 GiB", huge, {}, fejl + "Serverens svar var for stort (%1)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        server.enqueue(c.reply);
        // Only a stall and a trickle wait for a time-out, each for its own short one.
        const net::Timeouts bounds = c.reply.silent ? test::idleTimeouts() : c.reply.trickleMs > 0 ? test::deadlineTimeouts() : test::patientTimeouts();
        // Two limits are changed per case, silence and total time. The cap on the reply size set
        // by the fixture stays in force.
        net::defaultTimeouts().readMs = bounds.readMs;
        net::defaultTimeouts().totalMs = bounds.totalMs;
        if (!c.message.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        const FetchResult r = fetch(kSektionsdata, Source::Url, server.baseUrl() + QStringLiteral("/sek"));
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(r.record.isEmpty());
        // The server's port is not known until the test runs, so address and port are put into the
        // message here. The texts without a place for them are used as they stand.
        const QString message = c.message.contains(QLatin1String("%1"))
                                    ? c.message.arg(QStringLiteral("127.0.0.1:%1").arg(server.port()))
                                    : c.message;
        EXPECT_EQ(ui.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The address given ends in /sek without a slash; the fetch puts one between it and the
        // file name.
        EXPECT_EQ(server.lastRequest().target, QByteArray("/sek/SEK007.DAT"));
        // A section download has no data time, so the field in Generelt stays Null on success and
        // on failure.
        EXPECT_TRUE(generelt(QStringLiteral("DataImporteret")).isNull());
    }

    // No server at the address: the line names the address that refused.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe again leaves a port where nobody
    // listens, so the connection is refused quickly instead of running into a time-out.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(fetch(kSektionsdata, Source::Url, QStringLiteral("http://127.0.0.1:%1/sek").arg(port)).text.isEmpty());
    EXPECT_EQ(ui.texts(), QStringList{fejl + QStringLiteral("Der kunne ikke oprettes forbindelse til serveren (127.0.0.1:%1).").arg(port)});
}

// For Sweden the KAR file is a plain download below the given address. One reply is queued because
// no data time is asked for on this route.
TEST_F(GetDataWebTest, FederationDataOutsideDenmarkIsDownloadedFromTheServiceAddress)
{
    server.enqueue(FakeReply::ok("[SLAG]"));
    const FetchResult r = fetch(kJusteringer, Source::Url, server.baseUrl(), QString(), QStringLiteral("SE"));
    EXPECT_EQ(r.text, QStringLiteral("[SLAG]"));
    EXPECT_EQ(server.lastRequest().target, QByteArray("/KAR/KAR007.DAT"));
}

// Season start and adjustments take two calls, data-time and then get-data, so the replies are
// queued in that order; statistics take one. When data-time fails, get-data is still called, but
// its good reply is dropped and no time is recorded. An empty get-data reply for a known club
// shows no message and keeps the time.
TEST_F(GetDataWebTest, SecretariatService)
{
    struct Case {
        const char* name;
        QString item;
        QList<FakeReply> replies;
        QList<QByteArray> targets;
        QString text;
        Variant dataTime;
        QString message;
    } cases[] = {
        {"season start", kSaesonstart, {FakeReply::ok("20240301120000"), FakeReply::ok("[SLAG]\r\n99")},
         {"/api/club-program/data-time/007", "/api/club-program/get-data/007"}, "[SLAG]\r\n99", Variant("20240301120000"), {}},
        {"empty get-data keeps the data time", kJusteringer, {FakeReply::ok("20240301120000"), FakeReply::ok("")},
         {"/api/club-program/data-time/007", "/api/club-program/get-data/007"}, {}, Variant("20240301120000"), {}},
        {"failing data time beside a good get-data", kSaesonstart, {FakeReply::error(500, "Intern fejl"), FakeReply::ok("[SLAG]")},
         {"/api/club-program/data-time/007", "/api/club-program/get-data/007"}, {}, Variant::null(),
         "Fejl returneret fra server-kald.\r\n\r\nIntern fejl."},
        {"statistics", kStatistikQvn, {FakeReply::ok("1")}, {"/api/club-program/get-stat/2024/007"}, "1", Variant::null(), {}},
        {"Windows-1252 reply", kSaesonstart, {FakeReply::ok("20240301120000"), FakeReply::ok("01\xC6r\xF8")},
         {"/api/club-program/data-time/007", "/api/club-program/get-data/007"}, QStringLiteral("01Ærø"), Variant("20240301120000"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // The recorded time would survive into the next case and hide that nothing was stored, so
        // it is cleared each round.
        club.exec(QStringLiteral("UPDATE Generelt SET DataImporteret = Null"));
        // The server keeps its request list through all cases. The count taken here marks where
        // this case begins, and mid(before) below picks out its own requests.
        const int before = int(server.requests().size());
        for (const FakeReply& r : c.replies)
            server.enqueue(r);
        if (!c.message.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        const FetchResult r = fetch(c.item, Source::Url, server.baseUrl());
        EXPECT_EQ(r.text, c.text);
        EXPECT_TRUE(r.record.dataTime.identical(c.dataTime)) << r.record.dataTime.debugString().toStdString();
        EXPECT_EQ(ui.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        QList<QByteArray> targets;
        for (const auto& req : server.requests().mid(before))
            targets << req.target;
        EXPECT_EQ(targets, c.targets);
        // The shared error text is empty afterwards even in the case where a server error was
        // shown, so it cannot turn up again in a later call.
        EXPECT_TRUE(FejlTekst().isEmpty());
        EXPECT_TRUE(generelt(QStringLiteral("DataImporteret")).identical(c.dataTime)) << "recorded at the fetch";
    }
}

TEST_F(GetDataWebTest, StoppedWhileTheServerStallsShowsAndRecordsNothing)
{
    FakeReply stall;
    stall.silent = true;
    // The server never answers, on either route: the section download or the secretariat service.
    // The fixture's patient timeouts are in force, so it is the cancel at the second yield that
    // ends the wait. A time-out would have shown a message.
    server.setDefaultReply(stall);
    for (const auto& [item, url] : {std::pair{kSektionsdata, server.baseUrl() + "/"}, {kSaesonstart, server.baseUrl()}}) {
        test::ScriptedLongWork work;
        work.cancelAtYield(2);
        const FetchResult r = GetData(club.db, ui, FetchRequest{item, Source::Url, url, {}, "2024", "DK"}, &work);
        EXPECT_TRUE(r.text.isEmpty());
        EXPECT_TRUE(r.record.isEmpty());
        EXPECT_TRUE(ui.calls().isEmpty());
        EXPECT_TRUE(FejlTekst().isEmpty());
    }
}

// A stored club number goes into a service or download path only when it can add nothing to it.
TEST_F(GetDataWebTest, StoredClubNumberThatWouldChangeThePathIsRefused)
{
    // Each text would change the address if it were inserted as it stands: ../ climbs a level, a
    // slash adds one, ? starts a query, %2F is an encoded slash, and a blank does not belong in a
    // path.
    for (const char* stored : {"../", "1/x", "7?a", "%2F", "0 1"}) {
        SCOPED_TRACE(stored);
        setClub(QString::fromUtf8(stored));
        // Both web routes are tried, the service for DK and the download for SE, since each builds
        // its own path from the number.
        for (const auto& [land, url] : {std::pair{"DK", server.baseUrl()}, {"SE", server.baseUrl()}}) {
            ui.clear();
            ui.setNextAnswer(Answer::Ok);
            const int before = int(server.requests().size());
            const FetchResult r = fetch(kJusteringer, Source::Url, url, QString(), QString::fromUtf8(land));
            EXPECT_TRUE(r.text.isEmpty());
            // No new request has reached the server, so the refusal comes before the first
            // connection, not after a failed call.
            EXPECT_EQ(int(server.requests().size()), before);
            ASSERT_EQ(ui.calls().size(), 1);
            EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Ugyldigt foreningsnummer i databasen"))) << ui.last().text.toStdString();
        }
    }
}

TEST_F(GetDataWebTest, TypedClubNumberAndDataTimeAreRecordedAtTheFetch)
{
    setClub(QString());
    ui.setNextInput(QStringLiteral("12"));
    // The first reply answers data-time and the second get-data. Reversed, the file text would be
    // taken for the time.
    server.enqueue(FakeReply::ok("20240301120000"));
    server.enqueue(FakeReply::ok(seasonStartOf("012").toLatin1()));
    const FetchResult r = fetch(kSaesonstart, Source::Url, server.baseUrl());
    EXPECT_EQ(r.record.typedClub, QStringLiteral("012"));
    // The typed number, padded to 012, is already used in the path of this fetch, before it has
    // been confirmed by the record in the reply.
    EXPECT_EQ(server.lastRequest().target, QByteArray("/api/club-program/get-data/012"));
    EXPECT_TRUE(generelt(QStringLiteral("Forening")).identical(Variant("012")));
    EXPECT_TRUE(generelt(QStringLiteral("DataImporteret")).identical(Variant("20240301120000")));
}

// A typed club number is recorded only when what arrived holds that club's own record: an empty
// reply or file, or another club's file, records nothing (not even the data time) and says that
// nothing was found for the number, by every route.
TEST_F(GetDataWebTest, TypedClubNumberIsRecordedOnlyWithItsOwnRecord)
{
    const QString folder = disk.filePath(QStringLiteral("folder"));
    const QString notFound =
        QStringLiteral("Der blev ikke fundet data for foreningsnummer 012. Kontroller foreningsnummeret og prøv igen.");
    struct Route {
        const char* name;
        Source source;
        QString land;
    } routes[] = {
        {"secretariat", Source::Url, "DK"},
        {"download", Source::Url, "SE"},
        {"folder", Source::Path, "DK"},
        {"diskette", Source::Diskette, "DK"},
    };
    const struct {
        const char* name;
        QString content;
        bool recorded;
    } contents[] = {
        {"empty", QString(), false},
        {"another club's file", seasonStartOf("217"), false},
        {"no club record", QStringLiteral("[SLAG]\r\n01Slag en\r\n"), false},
        {"its own file", seasonStartOf("012"), true},
    };
    for (const Route& route : routes) {
        for (const auto& content : contents) {
            SCOPED_TRACE(std::string(route.name) + ", " + content.name);
            // Number and data time are cleared for each run, because an accepted run stores the
            // number, and the next one would then not ask.
            setClub(QString());
            club.exec(QStringLiteral("UPDATE Generelt SET DataImporteret = Null"));
            ui.clear();
            ui.setNextInput(QStringLiteral("12"));
            if (!content.recorded)
                ui.setNextAnswer(Answer::Ok);
            // The file is written to both the folder and the diskette in every run, so the two
            // local routes see the same content and need no setup of their own.
            writeFile(QStringLiteral("KAR012.DAT"), content.content, folder);
            writeFile(QStringLiteral("KAR012.DAT"), content.content);
            if (route.source == Source::Url) {
                // The Danish service asks for the data time first and so needs one more reply than
                // the download. A reply too many would stay queued and be given to the next run.
                if (route.land == QStringLiteral("DK"))
                    server.enqueue(FakeReply::ok("20240301120000"));
                server.enqueue(FakeReply::ok(content.content.toLatin1()));
            }

            const FetchResult r = fetch(kSaesonstart, route.source, server.baseUrl(), folder, route.land);
            EXPECT_EQ(r.text, content.recorded ? content.content : QString());
            // The first text is the question for the number and is skipped. What is left is
            // nothing, or the single message that no data was found; for empty content it replaces
            // the usual one about an empty file.
            EXPECT_EQ(ui.texts().mid(1), content.recorded ? QStringList() : QStringList{notFound});
            EXPECT_TRUE(generelt(QStringLiteral("Forening")).identical(content.recorded ? Variant("012") : Variant::null()));
            // Checked for rejected runs alone, since after an accepted one the field depends on
            // the route: the Danish service supplies a time, the others do not.
            if (!content.recorded) {
                EXPECT_TRUE(generelt(QStringLiteral("DataImporteret")).isNull());
            }
        }
    }
}

} // namespace
} // namespace pv::fedimport
