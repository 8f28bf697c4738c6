/*
 * Runs the import from request to stored rows against a small club database, and checks how the
 * run ended, what the user was told and which rows are left. A test first prepares the tables and
 * the file, then queues the answers in the order the questions will come, and only then calls
 * runImport; ui.clear() separates several runs in one test. Most tests read from the folder that
 * serves as drive A, one fetches from a local web server, and a few call the club check or the
 * loft deletion directly. The busy counter is shared by the runs of a test and must be back at 0
 * after completed and stopped runs alike.
 */
#include "federation_import/import_run.h"

#include "core/record_commands.h"
#include "federation_import/import_items.h"
#include "federation_import/reconciliation.h"
#include "federation_import/statistics_file.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/fake_web_server.h"

namespace pv::fedimport {
namespace {

using test::Rows;

QString pad(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }
// loftLine(1, "Alfa") gives "01Alfa" and 13 blanks, 19 characters in all, so whatever a test
// appends starts at column 20. A name over 17 characters would not be cut and would shift those
// columns.
QString loftLine(int number, const QString& name) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + pad(name, 17); }
// The number 99 marks the club's own line in the loft section; the club number stands in columns
// 20-22.
QString clubLine(const QString& club) { return "99" + pad("Klubben", 17) + club; }

// A small club: lofts 1 Alfa, 2 Beta, 3 Gamma, each with a pigeon, a feeding series, an entry, a
// clock, clock data, a ring series, a loft game, a championship membership and result, a DM
// choice, a fee due, a member-program mark, a distance and a statistics row.
class RunTest : public test::ImportFixture {
protected:
    RunTest()
    {
        setClub("007");
        club.exec("INSERT INTO Markering (Id) VALUES (1)");
        // The race with RecordCounter 1 is the one the entries, loft games and DM choices made by
        // addLoft refer to.
        club.exec("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode) VALUES (1, 20, '91 - Orange skema')");
        for (const auto& [n, name] : {std::pair{1, "Alfa"}, {2, "Beta"}, {3, "Gamma"}})
            addLoft(n, QString::fromUtf8(name));
    }

    // Gives a loft one row in each table that follows it. Some tables hold the loft's name and
    // others its number, so a rename has to rewrite the former while the latter can stay. Loft 2
    // gets the ring 007-24-0002, which lets a test tell whose pigeon a row was after the names
    // have changed. `local` is stored as Temp.
    void addLoft(int n, const QString& name, bool local = false)
    {
        const Variant nr(n), nm(name), ring(QStringLiteral("007-24-%1").arg(n, 4, 10, QLatin1Char('0')));
        club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (?, ?, ?)", {nr, nm, Variant(local)});
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES (?, ?)", {ring, nm});
        club.exec("INSERT INTO Fodringsserier (SlagRef, År, Fra) VALUES (?, '24', '1')", {nm});
        club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) VALUES (?, 1, 20, ?)", {ring, nm});
        club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES (?, '1', 20)", {nm});
        club.exec("INSERT INTO Ure ([Slag Ref], [Ur nr]) VALUES (?, '1')", {nm});
        club.exec("INSERT INTO Fodserier (SlagRef, År, Fra) VALUES (?, '24', '1')", {nm});
        club.exec("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (1, ?)", {nr});
        club.exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (1, ?)", {nr});
        club.exec("INSERT INTO Mesterskabsresultat (Kodenr) VALUES (?)", {nr});
        club.exec("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', ?, 1)", {nr});
        club.exec("INSERT INTO Forfald (Uge, Slag) VALUES (20, ?)", {nr});
        club.exec("INSERT INTO BrugereMedlProg (Slag) VALUES (?)", {nr});
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, '001', 100)", {nr});
        club.exec("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr) VALUES ('1', '20', '91', 'r', ?)", {nr});
        // Tied to the pigeon's ring alone, with neither name nor number of the loft.
        club.exec("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) VALUES (1, ?)", {ring});
    }

    // Writes the KAR file on drive A and runs the OK of `item` with the queued answers.
    RunEnd run(const QString& item, const QStringList& lines)
    {
        // The file name holds club 007 whatever the test stores in Generelt, so a run for another
        // club number finds no file.
        writeFile(QStringLiteral("KAR007.DAT"), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        RunHooks hooks;
        // Counts rather than keeps a flag, so a busy state switched on twice and off once still
        // shows as 1 afterwards.
        hooks.setBusy = [this](bool on) { busy += on ? 1 : -1; };
        return runImport(club.db, ui, FetchRequest{item, Source::Diskette, {}, {}, {}, "DK"}, hooks);
    }

    // The name-keyed rows of every table, as "table:name" counts.
    QStringList byName()
    {
        // Each query is sorted, so the list can be compared whole; a loft with its full set of
        // rows appears six times, once for each table.
        QStringList out;
        for (const auto& [table, column] : {std::pair{"Duebestand", "SlagRef"}, {"Fodringsserier", "SlagRef"}, {"Deltagere", "SlagRef"},
                                            {"Uroplysninger", "Slag"}, {"Ure", "Slag Ref"}, {"Fodserier", "SlagRef"}})
            for (const QStringList& r : test::rowsAsText(club.db, QStringLiteral("SELECT [%1] FROM [%2] ORDER BY [%1]").arg(column, table)))
                out << QStringLiteral("%1:%2").arg(table, r.first());
        return out;
    }
    // The counterpart for the tables that hold the loft's number. There are eight, and their rows
    // keep their number through a rename, so a change here means rows were deleted or added.
    QStringList byNumber()
    {
        QStringList out;
        for (const auto& [table, column] : {std::pair{"Slagspil", "SlagRef"}, {"MesterskaberSlag", "Slag"}, {"Mesterskabsresultat", "Kodenr"},
                                            {"DMKapflyvningerSlag", "Slag"}, {"Forfald", "Slag"}, {"BrugereMedlProg", "Slag"},
                                            {"Afstandsliste", "SlagRef"}, {"Statistik", "Kodenr"}})
            for (const QStringList& r : test::rowsAsText(club.db, QStringLiteral("SELECT [%1] FROM [%2] ORDER BY [%1]").arg(column, table)))
                out << QStringLiteral("%1:%2").arg(table, r.first());
        return out;
    }
    Rows lofts() { return test::rowsAsText(club.db, "SELECT Kodenr, Navn, Temp FROM Slag ORDER BY Kodenr"); }

    int busy = 0;
};

// The single queued answer is for the closing message: the file lists the same numbers and names
// as the database, so there is nothing to ask.
TEST_F(RunTest, UnchangedLoftsAskNothingAndTheRunCompletes)
{
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(kJusteringer, {"[SLAG]", clubLine("007"), loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma")}), RunEnd::Completed);
    EXPECT_EQ(ui.texts(), QStringList{kImportenErFaerdig});
    EXPECT_EQ(ui.last().title, QString());
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(lofts(), (Rows{{"1", "Alfa", "False"}, {"2", "Beta", "False"}, {"3", "Gamma", "False"}}));
}

// A loft field the column will not take is skipped, the rest of the file imported, and the skipped
// fields named by line and field in one message before the closing one.
TEST_F(RunTest, UnreadableLoftFieldsAreSkippedAndNamed)
{
    // Appended after a 19-character loft line and two more characters, this starts at column 22:
    // "0A4" in 22-24 is the unreadable Længde_grader and "012" in 25-27 a good Længde_min. In the
    // other string "009" is good and "0x1" in columns 25-27 is not.
    const QString coordinates = QStringLiteral("0A4012013014055030040050");
    const QString badMinutes = QStringLiteral("0090x1013014055030040050");
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(kJusteringer, {"[SLAG]", clubLine("007"), loftLine(1, "Alfa") + "  " + badMinutes,
                                 loftLine(2, "Beta") + " B" + coordinates, loftLine(3, "Gamma")}),
              RunEnd::Completed);
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Følgende felter kunne ikke indlæses og er sprunget over:\r\n"
                                                      "Linje 3, [SLAG]: feltet Længde_min (pos. 25-27) er ikke et tal.\r\n"
                                                      "Linje 4, [SLAG]: feltet Længde_grader (pos. 22-24) er ikke et tal."),
                                       kImportenErFaerdig}));
    EXPECT_EQ(busy, 0);
    // Only the unreadable field is NULL; its neighbours are stored, and loft 2 still gets Begynder
    // from the B in column 21. Loft 3's line ends after the name, so its coordinates are NULL
    // without being reported.
    EXPECT_EQ(test::rowsAsText(club.db, "SELECT Kodenr, Længde_grader, Længde_min, Bredde_grader, Bredde_100_dele_sek, Begynder "
                                    "FROM Slag ORDER BY Kodenr"),
              (Rows{{"1", "9", "NULL", "55", "50", "False"}, {"2", "NULL", "12", "55", "50", "True"}, {"3", "NULL", "NULL", "NULL", "NULL", "False"}}));
}

TEST_F(RunTest, MissingLoftAnsweredYesGoesWithItsRows)
{
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    const auto numbersBefore = byNumber();
    // The file has no club line, and the run still goes through.
    EXPECT_EQ(run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(3, "Gamma")}), RunEnd::Completed);
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("Slag 2 (Beta) findes ikke længere. Vil du fortsætte og dermed miste slaget samt dets duebestand?"));
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Slet slag"));
    EXPECT_EQ(ui.calls().first().buttons, Buttons::YesNo);
    EXPECT_EQ(lofts(), (Rows{{"1", "Alfa", "False"}, {"3", "Gamma", "False"}}));
    EXPECT_FALSE(byName().join(' ').contains("Beta"));
    // Loft 2 is gone from six of the eight tables. Its distance and statistics rows stay, so the
    // import's deletion is narrower here than a plain deleteLoft call, which takes the distances.
    EXPECT_EQ(byNumber(), (QStringList{"Slagspil:1", "Slagspil:3", "MesterskaberSlag:1", "MesterskaberSlag:3", "Mesterskabsresultat:1",
                                       "Mesterskabsresultat:3", "DMKapflyvningerSlag:1", "DMKapflyvningerSlag:3", "Forfald:1", "Forfald:3",
                                       "BrugereMedlProg:1", "BrugereMedlProg:3", "Afstandsliste:1", "Afstandsliste:2", "Afstandsliste:3",
                                       "Statistik:1", "Statistik:2", "Statistik:3"}));
    // The row of loft 2's pigeon stays as well, as it is found by ring and not by loft.
    EXPECT_EQ(club.count("SELECT * FROM MesterskaberDuer"), 3);
    EXPECT_EQ(busy, 0);
}

// Each case ends the run at a different point, and the database as a whole must be the same
// afterwards. Where No or Cancel ends it, the question itself is the last message; where the file
// is refused, an error message follows and needs its own Ok.
TEST_F(RunTest, EndingAnswersAndRefusalsChangeNothing)
{
    struct Case {
        const char* name;
        QStringList lines;
        QList<Answer> answers;
        QString last; // the last message
    } cases[] = {
        {"No to Slet slag", {"[SLAG]", loftLine(1, "Alfa"), loftLine(3, "Gamma")}, {Answer::No}, "Slag 2 (Beta) findes ikke længere. Vil du fortsætte og dermed miste slaget samt dets duebestand?"},
        {"Cancel to Overfør duer", {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Bjørn"), loftLine(3, "Gamma")}, {Answer::Cancel},
         "Slag 2 er omdøbt fra Beta til Bjørn. Vil du overføre duebestanden til det nye navn?"},
        {"wrong club", {"[SLAG]", clubLine("123"), loftLine(1, "X")}, {Answer::Ok},
         "Den læste fil indeholder forkert foreningsnummer 123. Denne database tilhører forening 007."},
        {"malformed file", {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma"), "[AFSTANDE]", "01A01000x100"}, {Answer::Ok},
         kDisketteFejl + "\r\n\r\nLinje 6, [AFSTANDE]: feltet Afstand (pos. 6-12) er ikke et tal."},
        {"failure after the deletions", {"[SLAG]", loftLine(1, "Alfa"), loftLine(3, "Gamma"), "[NATTIDER]", "2x1290300450"}, {Answer::Yes, Answer::Ok},
         kDisketteFejl + "\r\n\r\nLinje 5, [NATTIDER]: feltet Uge (pos. 1-2) er ikke et tal."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        for (Answer a : c.answers)
            ui.setNextAnswer(a);
        // Compares the whole database, not just the loft tables, so a leftover in a table the case
        // does not mention is caught too.
        const auto before = test::wholeDatabase(club.db);
        EXPECT_EQ(run(kSaesonstart == QString() ? kJusteringer : kJusteringer, c.lines), RunEnd::Stopped);
        EXPECT_EQ(ui.last().text, c.last);
        EXPECT_EQ(test::wholeDatabase(club.db), before);
        EXPECT_EQ(busy, 0);
    }
}

TEST_F(RunTest, NewClubGivesItsNumberAtTheDisketteSeasonStart)
{
    // With the three lofts gone, a file that lists only loft 4 leaves no missing loft to ask
    // about.
    club.exec("DELETE FROM Slag");
    setClub(QString());
    // The number typed belongs to another club than the file's: nothing found for it, nothing of
    // the file stored and the number not recorded.
    ui.setNextAnswer(Answer::Yes);
    // Typed as 8 and reported as 008. The folder holds only KAR007.DAT, so the search comes up
    // empty.
    ui.setNextInput(QStringLiteral("8"));
    ui.setNextAnswer(Answer::Ok);
    const Rows loftsBefore = lofts();
    EXPECT_EQ(run(kSaesonstart, {"[SLAG]", clubLine("007"), loftLine(4, "Delta")}), RunEnd::Stopped);
    EXPECT_EQ(ui.last().text,
              QStringLiteral("Der blev ikke fundet data for foreningsnummer 008. Kontroller foreningsnummeret og prøv igen."));
    // Had 008 been stored, the next season start would not ask again and the club would be stuck
    // with the wrong number.
    EXPECT_TRUE(generelt(QStringLiteral("Forening")).isNull());
    EXPECT_EQ(lofts(), loftsBefore);

    // The number is asked again at the next season start.
    ui.clear();
    ui.setNextAnswer(Answer::Yes);
    ui.setNextInput(QStringLiteral("7"));
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(kSaesonstart, {"[SLAG]", clubLine("007"), loftLine(4, "Delta")}), RunEnd::Completed);
    EXPECT_EQ(ui.last().text, kImportenErFaerdig);
    // The typed 7 is stored as the text "007", the same form as in the file's club line.
    EXPECT_TRUE(generelt(QStringLiteral("Forening")).identical(Variant("007")));
    EXPECT_EQ(lofts(), (Rows{{"4", "Delta", "False"}}));
    EXPECT_EQ(busy, 0);
}

TEST_F(RunTest, RenamedLoft)
{
    // Yes: the rows follow the name.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Bjørn"), loftLine(3, "Gamma")});
    EXPECT_EQ(lofts(), (Rows{{"1", "Alfa", "False"}, {"2", "Bjørn", "False"}, {"3", "Gamma", "False"}}));
    // One row in each of the six tables that hold names; the eight numbered rows are untouched
    // because the number did not change.
    EXPECT_EQ(byName().filter("Bjørn").size(), 6);
    EXPECT_EQ(byNumber().filter(":2").size(), 8);

    // No: the loft comes back empty under the new name, without DM choices, fees due or mark.
    ui.clear();
    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Bent"), loftLine(3, "Gamma")});
    EXPECT_EQ(lofts(), (Rows{{"1", "Alfa", "False"}, {"2", "Bent", "False"}, {"3", "Gamma", "False"}}));
    // None of the six table names contains a capital B, so this catches rows left under Beta,
    // Bjørn or Bent alike.
    EXPECT_TRUE(byName().filter("B").isEmpty());
    // A No removes what a deleted loft would lose and keeps the same two kinds of row, distances
    // and statistics.
    EXPECT_EQ(byNumber().filter(":2"), (QStringList{"Afstandsliste:2", "Statistik:2"}));
}

// Three lofts change name, so three questions come before the closing message. Renaming one after
// the other would go wrong: once Alfa's rows are called Beta they cannot be told from loft 2's,
// and the next step would move both to Alfa. The ring numbers show that each pigeon stayed with
// its loft number.
TEST_F(RunTest, ChainAndSwapOfNamesNeverMergeTwoLofts)
{
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    // 1 and 2 swap; 3 takes a new name.
    run(kJusteringer, {"[SLAG]", loftLine(1, "Beta"), loftLine(2, "Alfa"), loftLine(3, "Delta")});
    EXPECT_EQ(lofts(), (Rows{{"1", "Beta", "False"}, {"2", "Alfa", "False"}, {"3", "Delta", "False"}}));
    EXPECT_EQ(test::rowsAsText(club.db, "SELECT [Ring nummer], SlagRef FROM Duebestand ORDER BY [Ring nummer]"),
              (Rows{{"007-24-0001", "Beta"}, {"007-24-0002", "Alfa"}, {"007-24-0003", "Delta"}}));
}

// Each new name but the last is still in use by the next loft. Done step by step from loft 1,
// Alfa's rows would become Beta, then Gamma, then Delta, and the three lofts would end up as one.
TEST_F(RunTest, ChainOfNamesMovesEveryLoftsRowsOneStep)
{
    for (int i = 0; i < 3; ++i)
        ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(1, "Beta"), loftLine(2, "Gamma"), loftLine(3, "Delta")});
    EXPECT_EQ(lofts(), (Rows{{"1", "Beta", "False"}, {"2", "Gamma", "False"}, {"3", "Delta", "False"}}));
    for (const char* table : {"Duebestand", "Deltagere"})
        EXPECT_EQ(test::rowsAsText(club.db, QStringLiteral("SELECT [Ring nummer], SlagRef FROM [%1] ORDER BY [Ring nummer]").arg(table)),
                  (Rows{{"007-24-0001", "Beta"}, {"007-24-0002", "Gamma"}, {"007-24-0003", "Delta"}}));
    // Clocks have no ring number here, so this only shows that the three names are still separate,
    // sorted by name and not by loft.
    EXPECT_EQ(test::rowsAsText(club.db, "SELECT [Slag Ref] FROM Ure ORDER BY [Slag Ref]"), (Rows{{"Beta"}, {"Delta"}, {"Gamma"}}));
}

// The data time is recorded as soon as the data arrived, so a refused or failed import does not
// leave the start-up announcing the same data for ever.
TEST_F(RunTest, DataTimeIsRecordedAtTheFetchWhateverTheImportDoes)
{
    test::FakeWebServer server;
    // Writes CONFIG.INI again, now with the server's address as the secretariat; the same address
    // goes into the request.
    writeConfig(server.baseUrl());
    const QString file = "[SLAG]\r\n" + loftLine(1, "Alfa") + "\r\n" + loftLine(2, "Beta") + "\r\n" + loftLine(3, "Gamma") + "\r\n";
    RunHooks hooks;
    const FetchRequest request{kJusteringer, Source::Url, server.baseUrl(), {}, {}, "DK"};
    const struct {
        const char* name;
        const char* time;
        QString body;
        RunEnd end;
    } cases[] = {
        {"refused for a wrong club", "20240301120000", "[SLAG]\r\n" + clubLine("008") + "\r\n", RunEnd::Stopped},
        {"malformed file", "20240302120000", file + "[NATTIDER]\r\nxx1290300450\r\n", RunEnd::Stopped},
        {"empty reply", "20240303120000", QString(), RunEnd::Stopped},
        {"complete", "20240304120000", file, RunEnd::Completed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        // Replies are used in the order they are queued: first the data time, then the file.
        // Swapped, the file's text would be taken for the time.
        server.enqueue(test::FakeReply::ok(c.time));
        server.enqueue(test::FakeReply::ok(c.body.toUtf8()));
        // An empty reply ends the run without a message, so an answer queued for it would be left
        // over.
        if (!c.body.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(runImport(club.db, ui, request, hooks), c.end);
        // Each case has its own time, so a value left by the case before cannot pass for this one.
        EXPECT_TRUE(generelt("DataImporteret").identical(Variant(QString::fromLatin1(c.time))));
    }
}

// Names must reach the database as values. Pasted into SQL text, a quote would end the literal
// early, and a name equal to a column could be read as that column: a condition SlagRef = SlagRef
// matches any row with a name in it, so deleting one loft's pigeons would take the others' too.
TEST_F(RunTest, NamesWithQuotesOrEqualToColumnNames)
{
    club.exec("DELETE FROM Slag");
    club.exec("DELETE FROM Duebestand");
    addLoft(4, "O'Brien \"Ø\"");
    addLoft(5, "Navn");
    addLoft(6, "SlagRef");
    // The questions come in order of loft number, so the rename of 4 is answered before the
    // deletion of 5.
    ui.setNextAnswer(Answer::Yes); // rename 4
    ui.setNextAnswer(Answer::Yes); // delete 5
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(4, "Vest"), loftLine(6, "SlagRef")});
    EXPECT_EQ(lofts(), (Rows{{"4", "Vest", "False"}, {"6", "SlagRef", "False"}}));
    // Loft 5's pigeon went with it, while the row of the loft called SlagRef was left alone.
    EXPECT_EQ(test::rowsAsText(club.db, "SELECT SlagRef FROM Duebestand ORDER BY SlagRef"), (Rows{{"SlagRef"}, {"Vest"}}));
}

TEST_F(RunTest, LocalLofts)
{
    addLoft(20, "Vestervang", true);
    // Unlisted: no question, kept; listed under another name: the rename question.
    ui.setNextAnswer(Answer::Ok);
    // A regular loft missing from the file would raise the deletion question. Loft 20 has Temp
    // set, so only the closing message needs an answer.
    run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma")});
    EXPECT_EQ(lofts().last(), (QStringList{"20", "Vestervang", "True"}));
    ui.clear();
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma"), loftLine(20, "Vesterby")});
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("Slag 20 er omdøbt fra Vestervang til Vesterby. Vil du overføre duebestanden til det nye navn?"));
    // Once the file lists the loft, Temp is cleared, and from then on it counts as one of the
    // file's own.
    EXPECT_EQ(lofts().last(), (QStringList{"20", "Vesterby", "False"}));
}

TEST_F(RunTest, DuplicateNameNamesTheFilesNumber)
{
    // A local loft 5 Vestervang, and the file giving Vestervang to loft 12 (in the database): 12 is
    // named whichever comes first; the same with the local loft numbered 20.
    for (const int local : {5, 20}) {
        SCOPED_TRACE(local);
        club.exec("DELETE FROM Slag WHERE Kodenr > 3");
        addLoft(12, "Tolv");
        addLoft(local, "Vestervang", true);
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        const auto before = test::wholeDatabase(club.db);
        EXPECT_EQ(run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma"), loftLine(12, "Vestervang")}),
                  RunEnd::Stopped);
        // This is the only message: the clash is found before the question about renaming Tolv
        // would be asked.
        EXPECT_EQ(ui.texts(), QStringList{"Slagnavn Vestervang er oprettet manuelt men under et forkert kodenummer. Ret kodenummeret i databasen til 12 og importer igen."});
        EXPECT_EQ(test::wholeDatabase(club.db), before);
        // The next pass adds loft 12 again with the same ring number, so its rows have to go
        // first, entries and loft games included. MesterskaberDuer is emptied separately, as its
        // rows name only a ring.
        LoftDeletion all;
        all.withEntriesAndLoftGames = true;
        deleteLoft(club.db, 12, QStringLiteral("Tolv"), all);
        deleteLoft(club.db, local, QStringLiteral("Vestervang"), all);
        club.exec("DELETE FROM MesterskaberDuer");
    }
}

TEST_F(RunTest, ClubCheck)
{
    // The pair "7" and "007" shows that leading zeros do not matter in the comparison.
    struct Case {
        QString stored;
        QString file;
        bool accepted;
    } cases[] = {{"007", "007", true}, {"7", "007", true}, {"000", "123", true}, {QString(), "123", true}, {"007", "008", false}};
    // A database without a club number ("000" or empty) cannot fetch from a diskette; the check
    // itself accepts any club then.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " " + c.file.toStdString());
        setClub(c.stored);
        Reconciliation r = Reconciliation::build(club.db);
        // An empty result means accepted; otherwise it holds the refusal. The text is handed over
        // directly, so no file or answer is needed.
        const auto refusal = r.check(club.db, "[SLAG]\r\n" + clubLine(c.file) + "\r\n");
        EXPECT_EQ(!refusal.has_value(), c.accepted);
    }
}

TEST_F(RunTest, SeasonStartEmptiesTheThirteenTablesAndAdjustmentsOnlyOrphans)
{
    // addLoft puts nothing in these six tables. Without a row here their count of 0 after the
    // season start would prove nothing.
    club.exec("INSERT INTO Kontantpræmier (KapRef, Række) VALUES (1, 1)");
    club.exec("INSERT INTO SlagPræmier (KapRef, Række) VALUES (1, 1)");
    club.exec("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF) VALUES (1, 1)");
    club.exec("INSERT INTO Slag_Slagspil (KapRef, SlagRef) VALUES (1, 1)");
    club.exec("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('001', 'Hamburg')");
    club.exec("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (20, 1, 1, 1)");
    // The next three rows belong to no loft: there is none called Ingen and none numbered 99. The
    // adjustments remove them without asking, which brings the counts from 4 back to 3.
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES ('orphan', 'Ingen')");
    club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, SlagRef) VALUES ('orphan', 1, 'Ingen')");
    club.exec("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (1, 99)");
    ui.setNextAnswer(Answer::Ok);
    run(kJusteringer, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma")});
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 1);

    ui.clear();
    ui.setNextAnswer(Answer::Yes); // the warning
    ui.setNextAnswer(Answer::Ok);
    // The file lists the same three lofts, so the warning is the only question before the closing
    // message.
    run(kSaesonstart, {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma")});
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Advarsel"));
    for (const char* t : {"Afstandsliste", "DMKapflyvningerSlag", "Deltagere", "Kapflyvninger", "Kontantpræmier", "Mesterskabsdeltagere",
                          "Nattid", "Slag_Slagspil", "SlagPræmier", "Slagspil", "Stationer", "Uroplysninger", "BrugereMedlProg"})
        EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM [%1]").arg(t)), 0) << t;
    // Pigeons, feeding series and fees due live on into the new season, unlike the thirteen tables
    // above.
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Fodringsserier"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Forfald"), 3);

    ui.clear();
    ui.setNextAnswer(Answer::No);
    // No to the warning ends the run at once: one message in all, and no closing one.
    EXPECT_EQ(run(kSaesonstart, {"[SLAG]"}), RunEnd::Stopped);
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(busy, 0);
}

TEST_F(RunTest, NoItemRunsTheAdjustmentsAndSectionDataAsksNothing)
{
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(QString(), {"[SLAG]", loftLine(1, "Alfa"), loftLine(2, "Beta"), loftLine(3, "Gamma")}), RunEnd::Completed);
    ui.clear();
    // Section data takes over the club number of the file, 999, where the adjustments would refuse
    // a foreign club. It also lists no lofts, yet no question about the three missing ones is
    // asked.
    writeFile(QStringLiteral("SEK007.DAT"), "[SLAG]\r\n" + clubLine("999") + "\r\n");
    ui.setNextAnswer(Answer::Ok);
    RunHooks hooks;
    EXPECT_EQ(runImport(club.db, ui, FetchRequest{kSektionsdata, Source::Diskette, {}, {}, {}, "DK"}, hooks), RunEnd::Completed);
    EXPECT_EQ(ui.texts(), QStringList{kImportenErFaerdig});
    EXPECT_EQ(generelt("Forening").rawText(), QStringLiteral("999"));
}

// Calls deleteLoft with its default options, which differ from what the import uses: the distances
// go and the entries stay, where the import keeps the distances and removes the entries.
TEST_F(RunTest, DispatcherDeletionStillTakesTheDistances)
{
    deleteLoft(club.db, 2, QStringLiteral("Beta"));
    EXPECT_EQ(club.count("SELECT * FROM Afstandsliste WHERE SlagRef = 2"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE SlagRef = 'Beta'"), 1);
}

} // namespace
} // namespace pv::fedimport

namespace pv::fedimport {
namespace {

// The members' entry file: drive A takes the first ANM*.TXT, a folder lets the user pick one of
// several; the entry import receives the whole text and the flag False.
class EntriesTest : public test::ImportFixture {
protected:
    EntriesTest()
    {
        // Takes the place of the entry import and only notes what it is given, so the tests can
        // check the text and the flag without any entries being stored.
        installed.addHost(EntryImportHost{[this](QString& text, bool several) {
            received << text;
            flags << several;
        }});
    }

    RunEnd run(Source source, const QString& folder = QString())
    {
        RunHooks hooks;
        hooks.setBusy = [this](bool on) { busy += on ? 1 : -1; };
        hooks.pickFile = [this](const QStringList& names) -> std::optional<QString> {
            // The names are noted before the choice is made, so a test can see what was offered
            // even when nothing is picked. An empty `pick` acts as a user who cancels.
            offered = names;
            return pick.isEmpty() ? std::nullopt : std::optional<QString>(pick);
        };
        return runImport(club.db, ui, FetchRequest{kAnmeldelser, source, {}, folder, {}, "DK"}, hooks);
    }

    shell::ScopedRegistry installed;
    QStringList received;
    QList<bool> flags;
    QStringList offered;
    QString pick;
    int busy = 0;
};

TEST_F(EntriesTest, NoFileIsTold)
{
    // The folder for drive A must exist but be empty, so that the message is about the missing
    // file and not about a missing diskette.
    insertDiskette();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(Source::Diskette), RunEnd::Stopped);
    EXPECT_EQ(ui.last().text, QStringLiteral("Anmeldelsesfil ikke fundet på diskettedrev."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    const QString folder = disk.filePath("tom");
    QDir().mkpath(folder);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(run(Source::Path, folder), RunEnd::Stopped);
    EXPECT_EQ(ui.last().text, QStringLiteral("Anmeldelsesfil ikke fundet i den angivne folder."));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(busy, 0);
}

TEST_F(EntriesTest, OneFileGoesWholeWithFlagFalse)
{
    // The lower-case name shows that ANM*.TXT is matched without regard to case, and Ærø that the
    // Windows-1252 bytes are decoded before the text is handed on. No answer is queued: this run
    // ends without a message.
    writeFile(QStringLiteral("anm001.txt"), QStringLiteral("0007Ærø\r\n1007-24-0001\r\n"));
    EXPECT_EQ(run(Source::Diskette), RunEnd::Completed);
    EXPECT_EQ(received, QStringList{"0007Ærø\r\n1007-24-0001\r\n"});
    EXPECT_EQ(flags, QList<bool>{false});
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(busy, 0);
}

TEST_F(EntriesTest, SeveralFilesInAFolderArePicked)
{
    const QString folder = disk.filePath("medlem");
    // ANM2 is written first, yet the names are offered in sorted order. The two contents differ,
    // so the text received shows which file was read.
    writeFile(QStringLiteral("ANM2.TXT"), QStringLiteral("to"), folder);
    writeFile(QStringLiteral("ANM1.TXT"), QStringLiteral("en"), folder);
    pick = QStringLiteral("ANM2.TXT");
    EXPECT_EQ(run(Source::Path, folder), RunEnd::Completed);
    EXPECT_EQ(offered, (QStringList{"ANM1.TXT", "ANM2.TXT"}));
    EXPECT_EQ(received, QStringList{"to"});
    // Cancelling the choice stops the run silently, and the count of received texts stays at 1.
    pick.clear();
    EXPECT_EQ(run(Source::Path, folder), RunEnd::Stopped);
    EXPECT_EQ(received.size(), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
}

// Built on RunTest because EntriesTest installs an entry import in its constructor. The file is
// there and readable, so the error can only come from the empty registry, and the busy state must
// still be switched off again.
TEST_F(RunTest, EntriesWithoutTheEntryImportInstalledSaySo)
{
    shell::ScopedRegistry empty;
    writeFile(QStringLiteral("ANM1.TXT"), QStringLiteral("0007"));
    ui.setNextAnswer(Answer::Ok);
    RunHooks hooks;
    hooks.setBusy = [this](bool on) { busy += on ? 1 : -1; };
    EXPECT_EQ(runImport(club.db, ui, FetchRequest{kAnmeldelser, Source::Diskette, {}, {}, {}, "DK"}, hooks), RunEnd::Stopped);
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(busy, 0);
}

} // namespace
} // namespace pv::fedimport
