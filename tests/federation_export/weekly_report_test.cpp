// The weekly entries and results reports to the federation: their checks, the recalculation and
// the file, byte for byte.
#include "core/server_kald.h"
#include "federation_export/export_dispatch.h"
#include "federation_export/sport_check.h"
#include "federation_export/weekly_report.h"
#include "platform/text/codepage.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/federation_export/fixture_week.h"
#include "tests/federation_export/golden.h"
#include "tests/support/club_database.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/system_fakes.h"

namespace pv::test {
namespace {

using fedexport::ExportRequest;
using fedexport::Medium;

// Gives each test its own club database with the fixture week in it and an export context pointing
// at that database. The clock stands at 6 June 2024, 10:00, and it is this day that runExport puts
// into the header as 20240606; another day here would break the expected header.
class WeeklyReport : public ExportFixture {
protected:
    WeeklyReport() : clock(QDateTime(QDate(2024, 6, 6), QTime(10, 0)))
    {
        races = fillFixtureWeek(club.db);
        context.db = club.db;
    }
    // The defaults describe week 25 written as a file into the program folder. No url is filled
    // in, so a test that sends to the service must set r.url itself.
    ExportRequest request(int item, int valg = 0, Medium medium = Medium::Fil)
    {
        ExportRequest r;
        r.item = item;
        r.week = QStringLiteral("25");
        r.medium = medium;
        r.folder = program.path();
        r.landsflyvningsvalg = valg;
        return r;
    }
    QByteArray file(const QString& name) { return read(program.filePath(name)); }

    FixedClock clock;
    ClubDatabase club;
    FixtureRaces races;
};

// The four runs share one database, so each later report is made from entries that an earlier run
// has already recalculated. Choices 1 and 3 write the same name, ANM04201.U25, which is why the
// file is compared inside the loop, before the next run can replace it.
TEST_F(WeeklyReport, FilesByteForByte)
{
    struct Case {
        int item;
        int valg;
        // Empty where the run does not ask whether the national flight is finished: the accounts
        // report and choice 1. Choices 2 and 3 do ask, so they need an answer.
        std::optional<Answer> finished;
        const char* file;
        const char* golden;
    };
    const Case cases[] = {
        {fedexport::RegnskabQvn, 0, {}, "RGN04201.U25", "RGN04201.U25"},
        {fedexport::ResultatQvn, 1, {}, "ANM04201.U25", "ANM04201.U25-uden"},
        {fedexport::ResultatQvn, 2, Answer::Yes, "ANM04202.U25", "ANM04202.U25-kun"},
        {fedexport::ResultatQvn, 3, Answer::No, "ANM04201.U25", "ANM04201.U25-alle"},
    };
    for (const Case& c : cases) {
        // Answers are used in the order they are queued. The finished question comes first and the
        // closing message second, so swapping these steps would give the Ok to the wrong box.
        if (c.finished)
            user.setNextAnswer(*c.finished);
        user.setNextAnswer(Answer::Ok);
        fedexport::runExport(context, request(c.item, c.valg));
        EXPECT_EQ(user.last().text.toStdString(), "Kapflyvningsanmeldelser er udlæst") << c.golden;
        expectGolden(file(QString::fromLatin1(c.file)), QString::fromLatin1(c.golden));
        // The busy state must be balanced after every run; a count left above zero would carry
        // over into the next case.
        EXPECT_EQ(busy, 0);
    }
}

TEST_F(WeeklyReport, FinishedAnswerGoesIntoTheHeader)
{
    user.setNextAnswer(Answer::Yes);
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatQvn, 3));
    const auto question = user.calls().first();
    EXPECT_EQ(question.text, QStringLiteral("Er landsflyvningen færdigberegnet?"));
    EXPECT_EQ(question.title, QStringLiteral("Landsflyvningstatus"));
    EXPECT_EQ(question.buttons, Buttons::YesNoCancel);
    // Button 3 of Yes, No and Cancel is Cancel, so pressing Enter by mistake ends the export.
    EXPECT_EQ(question.defaultButton, 3);
    const QByteArray yes = file(QStringLiteral("ANM04201.U25"));
    // With choice 3 and the answer Yes the header has 31 after the record type 00. The accounts
    // report has two blanks in the same place.
    EXPECT_TRUE(yes.startsWith("0031"));

    user.clear();
    user.setNextAnswer(Answer::Cancel);
    // The first run left this file behind. It has to go before the cancelled run, or the check
    // that no file exists would fail whatever Cancel did.
    QFile::remove(program.filePath(QStringLiteral("ANM04201.U25")));
    fedexport::runExport(context, request(fedexport::ResultatQvn, 3));
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("ANM04201.U25"))));
    EXPECT_TRUE(busyLog.size() == 2); // the run before; Cancel never entered the busy state
}

// The service gets the same records as the file, so the golden files serve both tests. What
// differs is the packing: the line ends become "|" and the text is wrapped by ServerKaldBody. The
// path ends in "long" for choice 2 and in "default" for the other two cases.
TEST_F(WeeklyReport, ServiceTextsArePostedToTheirPaths)
{
    FakeWebServer server;
    struct Case {
        int item;
        int valg;
        const char* path;
        const char* golden;
    };
    const Case cases[] = {
        {fedexport::RegnskabQvn, 0, "/api/club-program/race-signups/042/25/default", "RGN04201.U25"},
        {fedexport::ResultatQvn, 1, "/api/club-program/race-results/042/25/default", "ANM04201.U25-uden"},
        {fedexport::ResultatQvn, 2, "/api/club-program/race-results/042/25/long", "ANM04202.U25-kun"},
    };
    for (const Case& c : cases) {
        ExportRequest r = request(c.item, c.valg, Medium::Api);
        r.url = server.baseUrl();
        // Among these cases choice 2 alone raises the finished question. An answer queued for the
        // others would be taken by their closing message.
        if (c.valg == 2)
            user.setNextAnswer(Answer::Yes);
        user.setNextAnswer(Answer::Ok);
        // A successful reply with an empty body is enough for the message that the data has been
        // transferred.
        server.enqueue(FakeReply::ok(""));
        fedexport::runExport(context, r);
        EXPECT_EQ(user.last().text, QStringLiteral("Data er overført til sekretariatet.")) << c.golden;
        const RecordedRequest req = server.lastRequest();
        EXPECT_EQ(req.target, QByteArray(c.path));
        QFile golden(QStringLiteral(PEL_SOURCE_DIR "/tests/federation_export/golden/") + QString::fromLatin1(c.golden));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        QString lines = text::fromAnsi(golden.readAll());
        // The golden file is decoded from ANSI first, since the body is built from text and not
        // from raw bytes. Replacing whole CR LF pairs lets the next checks show that no lone line
        // feed remains and that the last record is closed by "|" too.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        EXPECT_EQ(req.body, ServerKaldBody(lines)) << c.golden;
        EXPECT_FALSE(lines.contains(QLatin1Char('\n')));
        EXPECT_TRUE(lines.endsWith(QLatin1Char('|')));
    }
    EXPECT_EQ(busy, 0);
}

// Calls ugerapportLines directly, with no dialog, file or recalculation, so the records are built
// from the fixture's stored values and the date passed in.
TEST_F(WeeklyReport, NamedRecords)
{
    // Only the start in October: one character more.
    club.exec(QStringLiteral("UPDATE Uroplysninger SET [Kontrol dato] = #2024-09-30# WHERE [Ur nr] = '2'"));
    const fedexport::ClubRecord c = fedexport::readClub(club.db);
    const QStringList lines = fedexport::ugerapportLines(club.db, request(fedexport::RegnskabQvn), c, QDate(2024, 6, 6));
    // Records are padded to a fixed width: 12 characters, 58 blanks and the 3 of "4.7" make 73.
    // The entry record below reaches the same width with 35 + 35 + 3.
    EXPECT_EQ(lines.first(), QStringLiteral("00  20240606") + QString(58, ' ') + QStringLiteral("4.7"));
    EXPECT_TRUE(lines.contains(QStringLiteral("10  0420071056063000096190000190003") + QString(35, ' ') + QStringLiteral("4.7")));
    // A start in October takes two month digits and makes the record 74 characters.
    const QString october = lines.filter(QStringLiteral("10  042012")).value(0);
    // The entry record checked above has 056 at this place, day 05 and month 6. Here the month
    // needs two digits, giving 0510, and the blanks are not shortened to make up for it, hence 74
    // instead of 73. If no record matched, value(0) would be an empty string and both checks would
    // fail without a crash.
    EXPECT_EQ(october.mid(11, 4), QStringLiteral("0510"));
    EXPECT_EQ(october.size(), 74);
    // The loft game of the 88 race.
    EXPECT_TRUE(lines.contains(QStringLiteral("78  0420071") + QString(59, ' ') + QStringLiteral("4.7")));
}

TEST_F(WeeklyReport, RecalculationRewritesEveryEntryOfTheWeek)
{
    // Spoils the stored time and speed of all entries first, so that an entry the recalculation
    // passes over can be told by its leftover values.
    club.exec(QStringLiteral("UPDATE Deltagere SET Tid = 'x', [Meter / min] = 1"));
    user.setNextAnswer(Answer::Yes); // finished question
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatQvn, 2)); // national flights only
    // A private-race entry outside the selection without arrival: Tid Null, speed 0, no correction.
    dao::Recordset rs = club.db.openRecordset(
        QStringLiteral("Select Tid, [Meter / min], [Korrigeret hjemkomst] From Deltagere Where [Ring nummer] = '042-21-0005'"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // The columns are read by their place in the Select: 0 is Tid, 1 the speed and 2 the corrected
    // arrival. Changing the field list means changing these indexes.
    EXPECT_TRUE(rs.value(0).isNull());
    EXPECT_EQ(CDbl(rs.value(1)), 0);
    EXPECT_TRUE(rs.value(2).isNull());
    // The week after is left alone.
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where Tid = 'x'")), 0);
}

TEST_F(WeeklyReport, ADatabaseErrorInTheRecalculationUndoesTheWholeWeek)
{
    club.exec(QStringLiteral("UPDATE Deltagere SET Tid = 'x'"));
    // The national flight's speed (about 1690 m/min) breaks this rule; the entries saved before
    // it are undone with it.
    dao::Field speed = club.db.tableDef(QStringLiteral("Deltagere")).field(QStringLiteral("Meter / min"));
    // Is Null lets entries without a speed through, so the rule fails on a calculated speed: 1690
    // is not below 1000. The validation text set next is what the user gets to see as the error
    // message.
    speed.setValidationRule(QStringLiteral("Is Null Or < 1000"));
    speed.setValidationText(QStringLiteral("For hurtig."));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::RegnskabQvn));
    EXPECT_EQ(user.last().text, QStringLiteral("For hurtig."));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    // All ten entries still hold the x. If each entry were committed on its own, those saved
    // before the failing one would have lost it and the count would be lower.
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where Tid = 'x'")), 10);
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("RGN04201.U25"))));
    EXPECT_EQ(busy, 0);
}

// Club and week are padded with zeros, to three and two digits: 7 becomes 007 and 07, and a week
// already written as 07 stays as it is. Choice 2 gives "long" in the path and 02 in the file name;
// the other choices tested give "default" and 01.
TEST_F(WeeklyReport, NamesAndPathsFollowTheChoice)
{
    const QString club7 = fedexport::clubNumberText(Variant(QStringLiteral("7")));
    EXPECT_EQ(fedexport::ugerapportPath(fedexport::ResultatQvn, club7, QStringLiteral("7"), 2),
              QStringLiteral("/api/club-program/race-results/007/07/long"));
    EXPECT_EQ(fedexport::ugerapportPath(fedexport::ResultatQvn, club7, QStringLiteral("7"), 3),
              QStringLiteral("/api/club-program/race-results/007/07/default"));
    EXPECT_EQ(fedexport::ugerapportPath(fedexport::RegnskabQvn, club7, QStringLiteral("07"), 0),
              QStringLiteral("/api/club-program/race-signups/007/07/default"));
    EXPECT_EQ(fedexport::ugerapportFileName(fedexport::ResultatQvn, club7, QStringLiteral("7"), 2),
              QStringLiteral("ANM00702.U07"));
    EXPECT_EQ(fedexport::ugerapportFileName(fedexport::RegnskabQvn, QStringLiteral("123"), QStringLiteral("7"), 0),
              QStringLiteral("RGN12301.U07"));

    // A club without a section gives "00" to the stake sums of lofts without one.
    club.exec(QStringLiteral("UPDATE Generelt SET Sektion = Null"));
    const QStringList lines = fedexport::ugerapportLines(club.db, request(fedexport::RegnskabQvn),
                                                         fedexport::readClub(club.db), QDate(2024, 6, 6));
    EXPECT_TRUE(lines.contains(QStringLiteral("91  042999999000000315000") + QString(45, ' ') + QStringLiteral("4.7")));
}

// A missing sport mark is found before the recalculation starts, so the x in all ten entries
// survives and no file is written. The message lists race and loft.
TEST_F(WeeklyReport, SportCheckStopsTheAccountsReportBeforeAnyChange)
{
    club.exec(QStringLiteral("UPDATE Deltagere SET Sportsdue = Null WHERE [Ring nummer] = '042-22-0033'"));
    club.exec(QStringLiteral("UPDATE Deltagere SET Tid = 'x'"));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::RegnskabQvn));
    EXPECT_EQ(user.last().text, QStringLiteral("Der mangler sportsduemarkeringer:\r\n\r\nKFK 88, Søren Østergård"));
    EXPECT_EQ(user.last().title, QString());
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where Tid = 'x'")), 10);
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("RGN04201.U25"))));
    // The busy state is entered once and left once, also when the report is refused.
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@0"}));
}

// The check counts a loft's marked entries in a race against the limit for that kind of race. In
// race 88 the limit is 2: taking away one of two marks leaves 1, and the loft is reported as race
// and name. A Null limit or a MaxAntSport of 0 switches the report off.
TEST_F(WeeklyReport, SportCheckCases)
{
    // Limits: Sport_Qvn 2, Sport_Qvn_L 2, Sport_Qvn_M 1, Sport_Sektion 1, Sport_Privat 1.
    EXPECT_EQ(fedexport::sportsduekontrol(club.db, 25, true), QStringList{});
    // Over every race the national flight (limit 2, no marks) is reported for both lofts.
    EXPECT_EQ(fedexport::sportsduekontrol(club.db, 25, false),
              (QStringList{QStringLiteral("KFK 91, Søren Østergård"), QStringLiteral("KFK 91, Åse Ærtebjerg")}));

    struct Case {
        const char* name;
        const char* setup;
        QStringList expected;
    };
    const Case cases[] = {
        {"lower-case mark counts", "UPDATE Deltagere SET Sportsdue = 's' WHERE [Ring nummer] = '042-24-1000'", {}},
        {"one of two marked at limit 2", "UPDATE Deltagere SET Sportsdue = Null WHERE [Ring nummer] = '042-22-0033'",
         {QStringLiteral("KFK 88, Søren Østergård")}},
        {"limit Null skips", "UPDATE Markering SET Sport_Qvn_M = Null", {}},
        {"MaxAntSport 0 never reported", "UPDATE Kapflyvninger SET MaxAntSport = 0 WHERE Farvekode = '92'", {}},
        {"section code takes Sport_Sektion", "UPDATE Deltagere SET Sportsdue = 'n' WHERE [Ring nummer] = '042-23-0888'",
         {QStringLiteral("KFK 96, Åse Ærtebjerg")}},
        {"private takes Sport_Privat", "UPDATE Deltagere SET Sportsdue = Null WHERE [Ring nummer] = '042-21-0005'",
         {QStringLiteral("KFK 97, Bjørn Kjær")}},
    };
    for (const Case& c : cases) {
        // A new database for every case keeps one setup statement from influencing the next; the
        // marks removed in one case would otherwise be reported again later.
        ClubDatabase fresh;
        fillFixtureWeek(fresh.db);
        fresh.exec(QString::fromUtf8(c.setup));
        EXPECT_EQ(fedexport::sportsduekontrol(fresh.db, 25, true), c.expected) << c.name;
    }
}

TEST_F(WeeklyReport, RefusalsEndBeforeAnyChange)
{
    // The x is a tracer: any recalculation during the refusals below would replace it, and the
    // count of ten near the end would fail.
    club.exec(QStringLiteral("UPDATE Deltagere SET Tid = 'x'"));
    // A week text that is no whole number.
    for (const char* week : {"7;", "x"}) {
        ExportRequest r = request(fedexport::RegnskabQvn);
        r.week = QString::fromLatin1(week);
        user.setNextAnswer(Answer::Ok);
        fedexport::runExport(context, r);
        EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Syntaksfejl"))) << user.last().text.toStdString();
        EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    }
    // No entries: the question, No ends.
    ExportRequest empty = request(fedexport::RegnskabQvn);
    empty.week = QStringLiteral("30");
    user.setNextAnswer(Answer::No);
    fedexport::runExport(context, empty);
    EXPECT_EQ(user.last().text, QStringLiteral("Der optræder ingen duer i udlæsningen. Ønsker du alligevel at udlæse filen?"));
    EXPECT_EQ(user.last().title, QStringLiteral("Udlæs"));
    // Button 2 is No, so the default is not to write an empty report.
    EXPECT_EQ(user.last().defaultButton, 2);
    // No club number.
    club.exec(QStringLiteral("UPDATE Generelt SET Forening = Null"));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::RegnskabQvn));
    EXPECT_EQ(user.last().text, QStringLiteral("Forening ukendt."));
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where Tid = 'x'")), 10);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(QDir(program.path()).entryList({QStringLiteral("RGN*")}).isEmpty());
}

TEST_F(WeeklyReport, AWeekWithoutAnythingGivesTheHeaderAlone)
{
    club.exec(QStringLiteral("DELETE FROM BrugereMedlProg"));
    ExportRequest r = request(fedexport::RegnskabQvn);
    r.week = QStringLiteral("30");
    // Yes answers the question about a report without pigeons and lets the run go on; the Ok after
    // it closes the final message.
    user.setNextAnswer(Answer::Yes);
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, r);
    // One record of 12 + 58 + 3 = 73 characters and its CR LF, 75 bytes in all. Even a single
    // record is closed by a line end.
    EXPECT_EQ(file(QStringLiteral("RGN04201.U30")), QByteArray("00  20240606") + QByteArray(58, ' ') + "4.7\r\n");
}

} // namespace
} // namespace pv::test
