/*
 * Checks the program's start, first its small steps alone and then whole runs of Start_Application
 * on real database files. A run is prepared by writing the club file and CONFIG.INI into a program
 * folder and by queuing web replies and message answers, which must be in place before the start
 * that uses them. The start gives an exit code when it ends the program and nullopt when it goes
 * through. The tests then look at the session, the messages shown, the requests received and the
 * files left behind. Tests with several successful starts use a new Session for each and close its
 * database before the next.
 */
#include "tests/core/club_fixture.h"

#include "core/app_password.h"
#include "core/fejltekst.h"
#include "core/startup.h"
#include "platform/net/http_client.h"
#include "platform/system/clock.h"
#include "schema/club_files.h"
#include "schema/upgrade.h"
#include "schema/club_file_check.h"
#include "schema/club_file_swap.h"
#include "tests/support/disk_faults.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/system_fakes.h"

#include <QCryptographicHash>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace pv::test {
namespace {

TEST(StartupSteps, ProgramFolderGetsOneTrailingSlash)
{
    // The root already ends in a slash and must not become "//".
    EXPECT_EQ(withTrailingSlash("/"), "/");
    EXPECT_EQ(withTrailingSlash("/opt/pelvarik"), "/opt/pelvarik/");
    EXPECT_EQ(withTrailingSlash("/opt/pelvarik/"), "/opt/pelvarik/");
}

TEST(StartupSteps, FederationNameByExactCountryCode)
{
    EXPECT_EQ(federationName("SE"), QString::fromUtf8("Sorvik Dueförbund"));
    EXPECT_EQ(federationName("NO"), "Tarnes Dueforbund");
    // The match is exact, so lower-case "se" gets the same name as DK, an empty code or an unknown
    // one.
    for (const char* other : {"DK", "dk", "se", "", "XX"})
        EXPECT_EQ(federationName(other), "Mellvig Dueforbund") << other;
}

TEST(StartupSteps, CurrentWeekIsLastWeekOnMondayAndTuesday)
{
    // The results equal the calendar week of the day two days earlier. Monday 6 January 2025 opens
    // week 2 but still gives 1, and Wednesday the 8th is the first day to give 2.
    EXPECT_EQ(currentRaceWeek(QDate(2025, 1, 6)), 1);  // Monday: week of 30-12-2024
    EXPECT_EQ(currentRaceWeek(QDate(2025, 1, 7)), 1);  // Tuesday
    EXPECT_EQ(currentRaceWeek(QDate(2025, 1, 8)), 2);  // Wednesday
    EXPECT_EQ(currentRaceWeek(QDate(2025, 1, 5)), 1);  // Sunday
}

TEST(StartupSteps, OpstartPictureFoundInAnyCase)
{
    ProgramFolder folder;
    EXPECT_EQ(findOpstartPicture(folder.path()), QString());
    folder.write("opstart.png", "x");
    // The returned path carries the name as it stands on disk, which matters where file names are
    // case-sensitive.
    EXPECT_EQ(findOpstartPicture(folder.path()), folder.filePath("opstart.png"));
}

class StartApplication : public StartupTest {
protected:
    // Made anew for each test. It hears from the start only when CONFIG.INI holds its base
    // address.
    FakeWebServer server;
};

TEST_F(StartApplication, DatabaseWithoutPasswordOpensAndSessionIsComplete)
{
    createClubDatabase(dataPath());
    writeConfig("DK", server.baseUrl());
    // Denmark with a known club number asks the service for its data time. An empty reply raises
    // no message, which is why the script must have no calls at the end.
    server.enqueue(FakeReply::ok(""));
    ASSERT_EQ(start(), std::nullopt);

    EXPECT_TRUE(s.Db.isOpen());
    EXPECT_EQ(s.DbPassword, "");
    EXPECT_EQ(s.AppPath, QDir(folder.path()).absolutePath() + "/");
    EXPECT_EQ(s.Land, "DK");
    EXPECT_EQ(s.Foreningsnr, "123");
    // A Wednesday already counts its own week; the Monday or Tuesday before it would still give
    // 41.
    EXPECT_EQ(s.AktuelUge.rawInt(), 42); // Wednesday 15 October 2025
    for (dao::Recordset* rs : {&s.RsKapflyvninger, &s.RsDeltagere, &s.RsUroplysninger, &s.RsMesterskabsdeltagere,
                               &s.RsSlag, &s.RsMesterskaber})
        EXPECT_TRUE(rs->isOpen());
    EXPECT_TRUE(ui.splashShown);
    EXPECT_TRUE(ui.splashClosed);
    EXPECT_EQ(ui.splashLand, "DK");
    EXPECT_EQ(ui.lastProgress, kSplashMillis);
    // A quick start is held until the splash minimum has passed, counted from StartTick.
    // SlowStartNeedsNoExtraWait covers a start that has already used up that time.
    EXPECT_GE(Clock::ticks() - s.StartTick, kSplashMillis);
    EXPECT_EQ(ui.logonShown, 0);
    EXPECT_TRUE(script.calls().isEmpty());
}

TEST_F(StartApplication, DatabaseWithBuiltInPasswordOpensOnSecondAttempt)
{
    createClubDatabase(dataPath());
    // This is the password the settings fall back to when CONFIG.INI names none. DbPassword
    // records which attempt worked: empty in the test above, this one here.
    setFilePassword(dataPath(), "", "qorvandel");
    // With SE the start does not ask for new data, so no web reply has to be queued.
    writeConfig("SE");
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_TRUE(s.Db.isOpen());
    EXPECT_EQ(s.DbPassword, "qorvandel");
}

// The message names the file and says why it did not open.
TEST_F(StartApplication, UnopenableDatabaseEndsTheProgram)
{
    const QString file = QDir::toNativeSeparators(dataPath());
    const QString damaged = kDatabaseOpenError + "\r\nFilen '" + file + "' er beskadiget eller er ikke en klubdatabase.";
    // Runs one start that must end the program with exactly one message. The answer is queued
    // first because the message box takes it from the script, and the script is cleared last so
    // that the next check counts from zero. A failed ASSERT inside leaves only this lambda and not
    // the whole test.
    const auto check = [this](const char* what, const QString& text) {
        script.setNextAnswer(Answer::Ok);
        EXPECT_TRUE(start().has_value()) << what;
        ASSERT_EQ(script.calls().size(), 1) << what;
        EXPECT_EQ(script.last().text, text) << what;
        EXPECT_EQ(script.last().title, "Fejl");
        EXPECT_EQ(script.last().icon, Icon::Exclamation);
        EXPECT_TRUE(ui.splashClosed);
        script.clear();
    };
    writeConfig("SE");
    check("no data.mdb", kDatabaseOpenError + "\r\nFilen '" + file + "' findes ikke.");

    createClubDatabase(dataPath());
    // Neither the empty nor the built-in password fits this file, and the user gets the same words
    // as for a damaged one.
    setFilePassword(dataPath(), "", "andet");
    check("another password", damaged);

    QFile::remove(dataPath());
    folder.write("data.mdb", "not a database at all");
    check("damaged file", damaged);

    // The first page, which holds the schema's root, overwritten past the file's header.
    QFile::remove(dataPath());
    createClubDatabase(dataPath());
    {
        // The inner block ends the life of f, so its bytes are flushed and the file is closed
        // before the start reads it.
        QFile f(dataPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // SQLite's file header takes the first 100 bytes. Bytes 100 to 499 are overwritten, so the
        // file still presents itself as SQLite and the damage shows only when the schema is read.
        f.seek(100);
        f.write(QByteArray(400, '\x5a'));
    }
    check("damaged first page", damaged);
}

// Compares whole files before and after a start, so that even a single changed byte is noticed. A
// file that cannot be opened gives an empty array instead of a hash.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

TEST_F(StartApplication, OnlyAClubDatabaseOfAnyVersionIsOpened)
{
    // One kind of file: make builds it at the path of data.mdb, and refused tells whether the
    // start must turn it away untouched or open and upgrade it.
    struct FileCase {
        const char* what;
        std::function<void(const QString&)> make;
        bool refused;
    };
    const QList<FileCase> cases{
        {"another program's SQLite file",
         [](const QString& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE Kunder (Navn TEXT); INSERT INTO Kunder VALUES ('Hansen')", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         true},
        {"a foreign file with a table named like a club table",
         [](const QString& path) {
             // The table name is one the club file uses, but the columns are not, so a matching
             // name alone must not be enough.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE Slag (Id INTEGER, Ejer TEXT); INSERT INTO Slag VALUES (1, 'Hansen')", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
        {"the club tables without a settings row",
         [](const QString& path) {
             // The tables are right here, but Generelt, the table that holds the version, has no
             // row left.
             schema::createBaseDatabase(path);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "DELETE FROM Generelt", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
        {"a foreign file in WAL mode",
         [](const QString& path) {
             // WAL mode is stored in the file, and opening such a file normally creates "-wal" and
             // "-shm" files beside it. That makes this the case that tests the folder listing
             // below.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
             sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE Kunder (Navn TEXT)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         true},
        {"a version-0 club database", [](const QString& path) { schema::createBaseDatabase(path); }, false},
        {"the shipped empty database", [](const QString& path) { createClubDatabase(path); }, false},
    };
    writeConfig("SE");
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session fresh;
        QFile::remove(dataPath());
        c.make(dataPath());
        const QByteArray before = fileHash(dataPath());
        // Queued for accepted files as well, though they show no message; the clear at the end of
        // the loop drops the answer left over.
        script.setNextAnswer(Answer::Ok);
        const std::optional<int> end = ProgramEndTrap::endCodeOf([&] { Start_Application(fresh, ui); });
        if (c.refused) {
            EXPECT_EQ(end, kStartFailedExitCode);
            ASSERT_EQ(script.calls().size(), 1);
            EXPECT_EQ(script.last().text, databaseOpenErrorText(dataPath()));
            EXPECT_FALSE(fresh.Db.isOpen());
            EXPECT_EQ(fileHash(dataPath()), before);
            // Looking at a file changes nothing beside it either.
            EXPECT_EQ(QDir(folder.path()).entryList({"data.mdb*"}, QDir::Files), QStringList{"data.mdb"});
        } else {
            EXPECT_EQ(end, std::nullopt);
            EXPECT_TRUE(script.calls().isEmpty());
            // A version-0 file must have been brought up to the current version during the start,
            // not merely opened.
            EXPECT_EQ(fresh.Db.openRecordset("Select Version From Generelt", dao::RecordsetType::Snapshot)
                          .value(0)
                          .numberValue(),
                      schema::kCurrentVersion);
        }
        // The file has to be released before the next round removes it. The call is also made
        // after a refusal, when the session's database is not open.
        closeSessionDatabase(fresh);
        script.clear();
    }
}

TEST_F(StartApplication, NewDataCheckOnlyForDenmarkWithKnownClub)
{
    // The start asks only when the country is exactly "DK" and the club number is not "000". The
    // first three cases each break one part of that, "dk" by its case alone.
    struct Case {
        const char* land;
        const char* forening;
        bool asks;
    };
    for (const Case& c : {Case{"SE", "123", false}, Case{"dk", "123", false}, Case{"DK", "000", false},
                          Case{"DK", "123", true}}) {
        // Each case has a folder of its own, and the start works in the one made last, so the
        // fixture's folder plays no part here.
        ProgramFolder here;
        createClubDatabase(here.filePath("data.mdb"), ClubRow{true, c.forening});
        here.write("CONFIG.INI", QByteArray("[Generelt]\r\nLand=") + c.land + "\r\n[Qvn]\r\nSekretariatURL="
                                     + server.baseUrl().toLatin1() + "\r\n");
        // The server is shared by the cases, so a request shows as a rise in the count and not as
        // a count above zero.
        const int before = int(server.requests().size());
        // The reply is the same in each case, so one left unused by a case that does not ask
        // cannot alter a later result.
        server.enqueue(FakeReply::ok("20250101120000"));
        script.setNextAnswer(Answer::Ok); // the new-data message, when it comes
        Session fresh;
        EXPECT_EQ(ProgramEndTrap::endCodeOf([&] { Start_Application(fresh, ui); }), std::nullopt);
        closeSessionDatabase(fresh);
        EXPECT_EQ(fresh.Land, c.land);
        EXPECT_EQ(ui.splashLand, c.land);
        EXPECT_EQ(server.requests().size() > before, c.asks) << c.land << " " << c.forening;
        if (c.asks) {
            EXPECT_EQ(server.lastRequest().target, "/api/club-program/data-time/123");
            EXPECT_EQ(script.last().text, kNewDataText);
        } else {
            script.clear(); // the unused answer
        }
        script.clear();
    }
}

TEST_F(StartApplication, NewDataMessageOnlyWhenTheTimeDiffers)
{
    struct Case {
        Variant stored;
        QByteArray reply;
        bool message;
    };
    // A message needs a reply that is not empty and differs from the stored time. The second case
    // replies with a time one day later than the stored one and is reported; in the last, nothing
    // stored and nothing replied count as no difference.
    const QList<Case> cases{
        {Variant("20250301083000"), "20250301083000", false},
        {Variant("20250301083000"), "20250302090000", true},
        {Variant::null(), "20250302090000", true},
        {Variant::null(), "", false},
    };
    for (const Case& c : cases) {
        ProgramFolder here;
        createClubDatabase(here.filePath("data.mdb"), ClubRow{true, "123", c.stored});
        // There is no Land line, so the country is the default DK and the check runs.
        here.write("CONFIG.INI", "[Qvn]\r\nSekretariatURL=" + server.baseUrl().toLatin1() + "\r\n");
        server.enqueue(FakeReply::ok(c.reply));
        if (c.message)
            script.setNextAnswer(Answer::Ok);
        Session fresh;
        EXPECT_EQ(ProgramEndTrap::endCodeOf([&] { Start_Application(fresh, ui); }), std::nullopt);
        closeSessionDatabase(fresh);
        EXPECT_EQ(script.calls().size(), c.message ? 1 : 0) << c.reply.constData();
        if (c.message) {
            EXPECT_EQ(script.last().icon, Icon::Information);
            EXPECT_EQ(script.last().title, "Info");
        }
        script.clear();
    }
}

TEST_F(StartApplication, UnreachableServiceIsSilentAndKeepsFejlTekst)
{
    createClubDatabase(dataPath());
    // Normally nothing listens on port 1 of the local machine, so the connection fails at once and
    // without any outside network.
    writeConfig("DK", "http://127.0.0.1:1");
    // A failed request could leave its own error text here. The start must keep the earlier text,
    // since the failure is not to be shown.
    FejlTekst() = "tidligere";
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_EQ(FejlTekst(), "tidligere");
    // FejlTekst() hands out a reference to a text that outlives the fixture, so it is emptied for
    // the tests that follow.
    FejlTekst().clear();
}

// A secretariat that trickles its reply (a byte every 50 ms keeps the idle time-out from running
// out) holds the main window back no longer than the deadline, and the check stays silent.
TEST_F(StartApplication, TricklingServiceHoldsTheStartNoLongerThanTheDeadline)
{
    createClubDatabase(dataPath(), ClubRow{true, "123"});
    writeConfig("DK", server.baseUrl());
    FakeReply trickle = FakeReply::ok(QByteArray(600, '2')); // thirty seconds in all
    trickle.trickleMs = 50;
    server.enqueue(trickle);
    // The shortened time-outs hold for as long as this object lives, so it must be made before the
    // start.
    const test::ScopedTimeouts deadline(test::deadlineTimeouts());
    // The trickle runs in real time, so it is measured with a real timer and not with Clock, which
    // tests can move.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(start(), std::nullopt);
    // The limit is half of the 600 times 50 ms, or 30000 ms, that the whole reply takes. A start
    // that read to the end would fail, while a slow machine still has room.
    EXPECT_LT(clock.elapsed(), 15000) << "the trickle's end was waited for";
    EXPECT_TRUE(script.calls().isEmpty());
    EXPECT_EQ(server.lastRequest().target, "/api/club-program/data-time/123");
}

TEST_F(StartApplication, MissingSettingsRowIsReportedAndCheckUsesEmptyClubNumber)
{
    createClubDatabase(dataPath(), ClubRow{false});
    writeConfig("DK", server.baseUrl());
    // No time is stored without a settings row, so any reply that is not empty counts as new data
    // and brings the second message.
    server.enqueue(FakeReply::ok("x"));
    // The answers are used in the order they are queued, and this must be the order in which the
    // start shows its messages.
    script.setNextAnswer(Answer::Ok); // Fejl i initialisering af data
    script.setNextAnswer(Answer::Ok); // new data
    EXPECT_EQ(start(), std::nullopt);
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.calls()[0].text, kInitError);
    EXPECT_EQ(script.calls()[0].title, "");
    EXPECT_EQ(script.calls()[0].icon, Icon::None);
    EXPECT_EQ(s.Foreningsnr, "");
    // An empty club number is not the "000" that stops the check, so the request is still sent,
    // with nothing after the last slash.
    EXPECT_EQ(server.lastRequest().target, "/api/club-program/data-time/");
}

TEST_F(StartApplication, WithoutConfigTheCountryIsDenmarkAndLoggingOff)
{
    // With the country falling back to DK, club number "000" is what keeps this start from asking
    // the service.
    createClubDatabase(dataPath(), ClubRow{true, "000"});
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(s.Land, "DK");
    EXPECT_FALSE(s.LogAnlaeg);
}

TEST_F(StartApplication, SlowStartNeedsNoExtraWait)
{
    // The fourth field stores an application password as its hash, which makes the start show the
    // logon that is answered below.
    createClubDatabase(dataPath(), ClubRow{true, "000", Variant::null(), Variant(hashAppPassword("abc"))});
    ui.answerLogon = [](Session&) {
        pv::test::TestClock::advanceMs(7000); // the upgrade and logon took longer than the splash minimum
        return true;
    };
    const std::int64_t before = Clock::ticks();
    EXPECT_EQ(start(), std::nullopt);
    // The logon alone moves the clock by 7000 ms. Had the start added the splash minimum on top
    // instead of counting from StartTick, the total would pass the 100 ms margin.
    EXPECT_LT(Clock::ticks() - before, 7000 + 100);
}

// A damaged club file is named at start, before anything writes to it, and nothing is written
// until it is repaired: every write is refused with the same words.
TEST_F(StartApplication, DamagedClubFileIsNamedBeforeAnythingWritesToIt)
{
    createClubDatabase(dataPath());
    addParticipants(dataPath(), 400);
    // The damage lies in Deltagere while the write tried below goes to Generelt, so the refusal
    // must cover the whole file and not only the damaged table.
    damageTablePage(dataPath(), "Deltagere");
    writeConfig("SE");
    const QByteArray before = fileHash(dataPath());
    script.setNextAnswer(Answer::Ok);
    // Damage inside a table does not end the program: the file is opened after the message, unlike
    // the files in UnopenableDatabaseEndsTheProgram.
    ASSERT_EQ(start(), std::nullopt);

    const QString text = schema::damagedClubFileText(dataPath());
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dataPath())));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().text, text);
    EXPECT_EQ(script.last().title, "Fejl");
    // Also once closed and opened again (the password change, a replacement that failed).
    for (const char* when : {"at start", "reopened"}) {
        SCOPED_TRACE(when);
        try {
            s.Db.execute("UPDATE Generelt SET Forening = '9'", dao::dbFailOnError);
            ADD_FAILURE() << "the write went through";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), text);
        }
        // A new connection has to refuse writes as well, so the second round repeats the attempt
        // after this call.
        ReopenDatabase(s);
    }
    closeSessionDatabase(s);
    // Compared after closing, so that anything written while the database was being closed would
    // show too.
    EXPECT_EQ(fileHash(dataPath()), before);
}

// A club file in a folder mounted read-only: start says so, naming it, asks no clean-up question
// whose "OK" could do nothing, and every write is refused with that message.
TEST_F(StartApplication, ReadOnlyClubFileIsNamedAndEveryWriteRefused)
{
    createClubDatabase(dataPath());
    {
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(dataPath());
        // The pigeon gives the delete and the edit below a row to work on.
        addPigeons(db, {{"123-24-0001", "A", "X", dateValue(2024, 3, 1)}});
        db.close();
    }
    writeConfig("SE");
    const MountedFolder view = MountedFolder::readOnlyView(folder.path());
    // Where the system does not permit such a mount, the test is skipped and not failed.
    if (!view.mounted())
        GTEST_SKIP() << view.why().toStdString();
    Program::setAppPath(view.path());
    const QString data = view.filePath("data.mdb");
    const QByteArray before = fileHash(data);
    script.setNextAnswer(Answer::Ok);
    const std::optional<int> end = start();
    // Put back before the assertion, which leaves the test if it fails. The session keeps using
    // the file it opened through the read-only view.
    Program::setAppPath(folder.path());
    ASSERT_EQ(end, std::nullopt);

    const QString text = schema::readOnlyClubFileText(data);
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(data)));
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().text, text);
    for (const char* sql : {"UPDATE Generelt SET Forening = '9'", "DELETE FROM Duebestand"}) {
        try {
            s.Db.execute(sql, dao::dbFailOnError);
            ADD_FAILURE() << sql << " went through";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), text) << sql;
        }
    }
    dao::Recordset rs = s.Db.openRecordset("Duebestand", dao::RecordsetType::Dynaset);
    // The refusal must come from edit() itself, before a field can be changed, and not first when
    // the row is saved.
    try {
        rs.edit();
        ADD_FAILURE() << "an edit began";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.text(), text);
    }
    rs.close();
    closeSessionDatabase(s);
    EXPECT_EQ(fileHash(data), before);
}

// A total restore killed after the old club file was set aside: the next start finishes it
// (the club file is sound) or undoes it (the new one is not, the old one is), and leaves no
// working file.
TEST_F(StartApplication, StartSettlesAReplacementThatWasStopped)
{
    // Written once for all the cases, since the clean-up in the loop removes only files matching
    // "*.mdb*".
    writeConfig("SE");
    const QString aside = folder.filePath(schema::kAsideFile);
    struct Case {
        const char* what;
        std::function<void()> make;
        QString forening; // the club file start opens
    };
    const QList<Case> cases{
        {"killed after the swap",
         [&] {
             createClubDatabase(dataPath(), ClubRow{true, "111"});
             createClubDatabase(folder.filePath("tempdata.mdb"), ClubRow{true, "222"});
             // Club 222 is now in place and club 111 is set aside. The new file is sound, so the
             // start must keep it and remove the old one.
             schema::ClubFileReplacement stopped =
                 schema::replaceClubDatabase(folder.filePath("tempdata.mdb"), dataPath(), {});
             ASSERT_TRUE(QFile::exists(aside)); // neither discarded nor put back: the kill
         },
         "222"},
        {"killed between setting aside and the swap",
         [&] {
             createClubDatabase(dataPath(), ClubRow{true, "111"});
             // The old club file now stands under both names, and 222 still waits as tempdata.mdb.
             // The start must open 111 and drop the unfinished replacement.
             ASSERT_TRUE(QFile::link(dataPath(), aside) || QFile::copy(dataPath(), aside));
             createClubDatabase(folder.filePath("tempdata.mdb"), ClubRow{true, "222"});
         },
         "111"},
        {"killed after a swap whose file did not open",
         [&] {
             createClubDatabase(aside, ClubRow{true, "111"});
             // The file begins with SQLite's own words but holds only filler after them, so it
             // cannot be opened and the sound file set aside has to come back.
             folder.write("data.mdb", "SQLite format 3" + QByteArray(5000, '\x7f'));
         },
         "111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the case before left, so that no older club file can be mistaken for part
        // of this one.
        for (const QString& name : QDir(folder.path()).entryList({"*.mdb*"}, QDir::Files))
            QFile::remove(folder.filePath(name));
        c.make();
        Session fresh;
        ASSERT_EQ(ProgramEndTrap::endCodeOf([&] { Start_Application(fresh, ui); }), std::nullopt);
        EXPECT_EQ(fresh.Foreningsnr, c.forening);
        EXPECT_TRUE(script.calls().isEmpty());
        closeSessionDatabase(fresh);
        // Listed after the database is closed, so that files SQLite may keep beside an open
        // database are not counted as left-overs.
        EXPECT_EQ(QDir(folder.path()).entryList({"*.mdb*"}, QDir::Files), QStringList{"data.mdb"});
        script.clear();
    }
}

} // namespace
} // namespace pv::test
