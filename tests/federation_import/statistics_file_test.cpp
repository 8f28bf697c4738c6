/*
 * Runs the statistics import from a text file to the Statistik table and compares the stored rows,
 * the messages shown and the whole database. The fixture's run() writes the file, queues the typed
 * year and the closing answer, and only then calls runImport, because the scripted answers must be
 * waiting when the import asks. rows() then reads the table back as text. Failing runs are judged
 * by a copy of the database taken before them, which must match afterwards. The year prompt is
 * also tested alone, without a club file.
 */
#include "federation_import/statistics_file.h"

#include "federation_import/field_rules.h"
#include "federation_import/import_items.h"
#include "federation_import/import_run.h"
#include "platform/files/disk_full.h"
#include "tests/federation_import/import_fixture.h"

#include <QFileInfo>

#include <sqlite3.h>

namespace pv::fedimport {
namespace {

using test::Rows;

// A short line of 62 characters: type, week, code, speed 0123,45, ring 123 24 5678, loft 7 and
// the seven counts and the station.
const QString kShort62 = QStringLiteral("1") + "20" + "91" + "0123,45" + "123245678" + "007" + "00001" + "00010" + "00012"
                         + "00003" + "00004" + "00005" + "00006" + "001";

// The order here is the order of the values in each expected row, since rows are compared by
// position. The three columns that do not come from the first 62 characters, Sektionspoint, År and
// Slag sektion, stand last.
const char* kColumns = "SELECT Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, [Nr egne], [Antal egne], [Nr forening], "
                       "[Antal forening], [Nr sektion], [Antal sektion], [Antal præmier], Station, Sektionspoint, År, "
                       "[Slag sektion] FROM Statistik";

class StatisticsTest : public test::ImportFixture {
protected:
    StatisticsTest() { setClub("007"); }

    // Both file names carry a fixed 24, so callers type either 2024 or 24 as the year. The answers
    // are queued before runImport, which asks for them while it runs.
    RunEnd run(const QString& item, const QString& text, const QString& typedYear = QStringLiteral("2024"))
    {
        writeFile(item == kStatistikQvn ? QStringLiteral("STATIS24.007") : QStringLiteral("SEKSTA24.007"), text);
        ui.setNextInput(typedYear);
        ui.setNextAnswer(Answer::Ok); // the closing message, completed or failed
        RunHooks hooks;
        // Counts up on busy and down on idle, so 0 after a run means that every switch on was
        // matched by a switch off, on a failed run too.
        hooks.setBusy = [this](bool on) { busy += on ? 1 : -1; };
        // A fixed day keeps the run independent of the machine's clock.
        hooks.today = QDate(2024, 11, 1);
        return runImport(club.db, ui, FetchRequest{item, Source::Diskette, {}, {}, {}, "DK"}, hooks);
    }
    Rows rows() { return test::rowsAsText(club.db, kColumns); }
    int busy = 0;
};

TEST_F(StatisticsTest, LayoutsByLength)
{
    // Index 9 is the comma of 0123,45. With an x in its place the speed must still read 123.45, so
    // the separator's position counts and not its character.
    const QString speedAny = kShort62.left(9) + "x" + kShort62.mid(10);
    // Blanks over indexes 5 to 11, the whole speed field, must give NULL and not 0.
    const QString blankSpeed = kShort62.left(5) + "       " + kShort62.mid(12);
    // The names give the line length. 62 + 11 characters of section points make 73, and five more
    // for Slag sektion make 78. The two extra characters of the 80 line are ignored. The 81 line
    // has three characters inserted after the ring number, which shift the loft code and all that
    // follows by three and are not stored. Points of zero are stored as NULL.
    struct Case {
        const char* name;
        QString line;
        QStringList row;
    } cases[] = {
        {"62", kShort62, {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "NULL", "2024", "NULL"}},
        {"any character at 10", speedAny, {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "NULL", "2024", "NULL"}},
        {"blank speed", blankSpeed, {"1", "20", "91", "NULL", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "NULL", "2024", "NULL"}},
        {"73 no points", kShort62 + "00000,00000", {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "NULL", "2024", "NULL"}},
        {"73 point form", kShort62 + "00000.00000", {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "NULL", "2024", "NULL"}},
        {"78", kShort62 + "00012,50000" + "00015", {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "12.5", "2024", "15"}},
        {"78 point separator", kShort62 + "00012.50000" + "00015", {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "12.5", "2024", "15"}},
        {"80", kShort62 + "00012,50000" + "00015" + "xy", {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "12.5", "2024", "15"}},
        {"81 long", kShort62.left(21) + "abc" + kShort62.mid(21) + "00003,25000" + "00016",
         {"1", "20", "91", "123.45", "123-24-5678", "7", "1", "10", "12", "3", "4", "5", "6", "001", "3.25", "2024", "16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        EXPECT_EQ(run(kStatistikQvn, c.line + "\r\n"), RunEnd::Completed);
        // One row, although the cases share a club file: every run replaces the row of the case
        // before it, which has the same type and year.
        EXPECT_EQ(rows(), (Rows{c.row}));
        EXPECT_EQ(busy, 0);
    }
}

TEST_F(StatisticsTest, EmptyLineInTheMiddleRollsBackAndKeepsEarlierRows)
{
    // The two lines are identical and both are stored, so a repeated line is not dropped as a
    // duplicate.
    run(kStatistikQvn, kShort62 + "\r\n" + kShort62);    // no final CR LF: two rows
    EXPECT_EQ(rows().size(), 2);
    const auto before = test::wholeDatabase(club.db);
    ui.clear();
    EXPECT_EQ(run(kStatistikQvn, kShort62 + "\r\n\r\n" + kShort62 + "\r\n"), RunEnd::Stopped);
    EXPECT_EQ(ui.last().text, kDisketteFejl + "\r\n\r\nLinje 2: feltet Kodenr (pos. 22-24) er ikke et tal.");
    EXPECT_EQ(test::wholeDatabase(club.db), before);
    ui.clear();
    // Replaces indexes 29 to 33, the second count, with 0000x. The message counts positions from 1
    // and therefore says 30-34.
    run(kStatistikQvn, kShort62.left(29) + "0000x" + kShort62.mid(34));
    EXPECT_EQ(ui.last().text, kDisketteFejl + "\r\n\r\nLinje 1: feltet Antal egne (pos. 30-34) er ikke et tal.");
    EXPECT_EQ(busy, 0);
}

TEST_F(StatisticsTest, FederationImportReplacesTheYearsFederationRowsOnly)
{
    // The year goes into the SQL without quotes, so NULL becomes a real null. Types 1 and 2 of
    // 2024 and the row without a year are replaced, while type 9 and the year 2023 stay.
    for (const auto& [type, year] : {std::pair{"1", "2024"}, {"2", "2024"}, {"1", "NULL"}, {"9", "2024"}, {"1", "2023"}})
        club.exec(QStringLiteral("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, År) VALUES ('%1', '01', '91', 'old', %2)").arg(type, year));
    run(kStatistikQvn, kShort62 + "\r\n", QStringLiteral("24"));
    EXPECT_EQ(test::rowsAsText(club.db, "SELECT Statistiktype, År, Ringnummer FROM Statistik ORDER BY Ringnummer, Statistiktype, År"),
              (Rows{{"1", "2024", "123-24-5678"}, {"1", "2023", "old"}, {"9", "2024", "old"}}));
}

TEST(StatisticsYear, TwoOrFourDigits)
{
    test::ScriptedInteraction ui;
    const QDate today(2024, 3, 1);
    ui.setNextInput("24");
    EXPECT_EQ(askStatisticsYear(ui, today), QStringLiteral("2024"));
    EXPECT_EQ(ui.last().defaultText, QStringLiteral("2024"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Statistikår"));
    ui.clear();
    // Each rejected text uses up one input and one Ok for the message that follows it, so they are
    // queued in pairs.
    for (const char* bad : {"024", "20245", "24a"}) {
        ui.setNextInput(bad);
        ui.setNextAnswer(Answer::Ok);
    }
    ui.setNextInput("2023");
    EXPECT_EQ(askStatisticsYear(ui, today), QStringLiteral("2023"));
    QStringList proposals;
    for (const auto& call : ui.calls())
        if (call.kind == test::ScriptedInteraction::Kind::Input)
            proposals << call.defaultText;
    // The first proposal is the current year. After a rejected text, that text is proposed again
    // so that it can be corrected.
    EXPECT_EQ(proposals, (QStringList{"2024", "024", "20245", "24a"}));
    EXPECT_EQ(ui.texts().count("Angiv årstal som to eller fire cifre."), 3);
    ui.clear();
    ui.setNextInputCancelled();
    EXPECT_FALSE(askStatisticsYear(ui, today).has_value());
}

TEST_F(StatisticsTest, CancelAtThePromptChangesNothing)
{
    const auto before = test::wholeDatabase(club.db);
    ui.setNextInputCancelled();
    RunHooks hooks;
    hooks.setBusy = [this](bool on) { busy += on ? 1 : -1; };
    EXPECT_EQ(runImport(club.db, ui, FetchRequest{kStatistikSektion, Source::Diskette, {}, {}, {}, "DK"}, hooks), RunEnd::Stopped);
    EXPECT_EQ(test::wholeDatabase(club.db), before);
    EXPECT_EQ(busy, 0);
    // The year prompt is the only call, so cancelling brings no closing message.
    EXPECT_EQ(ui.calls().size(), 1);
}

// A club file whose disk is full (its page limit, as SQLite reports a full disk): the import says
// that disk is full, blames no diskette it only read, and keeps the file as it was.
TEST_F(StatisticsTest, FullDiskNamesTheClubFileNotTheDiskette)
{
    run(kStatistikQvn, kShort62 + "\r\n");
    const auto before = test::wholeDatabase(club.db);
    // SQLite does not lower this limit below the file's present size, so the file stays readable
    // but cannot grow. The first import has to come before it.
    sqlite3_exec(club.db.handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr); // no page more
    QString many;
    // 400 lines of 64 characters are 25,600 characters, meant to need more room than the pages
    // already in the file can give.
    for (int i = 0; i < 400; ++i)
        many += kShort62 + "\r\n";
    ui.clear();
    EXPECT_EQ(run(kStatistikQvn, many), RunEnd::Stopped);
    EXPECT_EQ(ui.last().text, files::diskFullText(QFileInfo(club.path()).absoluteFilePath()));
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(test::wholeDatabase(club.db), before);
    EXPECT_EQ(busy, 0);
}

} // namespace
} // namespace pv::fedimport
