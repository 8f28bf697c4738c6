/*
 * Prints the lists of a race week from a prepared database and checks the chosen template, the
 * rows handed to the report and, for some lists, the title or the saved query's SQL. A request
 * goes from printRequest through print, which returns the recorded report; the layout tests render
 * pages instead and compare single lines or whole golden files. Expected counts rest on the
 * fixture's four races of week 20 with ten placed pigeons, so a new fixture row can change several
 * tests. A test that needs another state changes the database before it prints.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/race_lists.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::columnTexts;
using pv::test::printRequest;

namespace {

// Adds nothing to the shared fixture; googletest takes the suite name from the class, so these
// tests get one of their own.
class RaceLists : public pv::test::RaceWeekPrints {};

} // namespace

TEST_F(RaceLists, AccountsByScopeAndSorting)
{
    // valg is a race number under scope "Kapflyvning" and a week number under the other scopes.
    // One race prints on regnskf.rpt with either sorting; for a week the sorting picks
    // regnskf1.rpt or regnskf2.rpt. The ten pairs of the week are four in race 1 and two in each
    // of the three other races.
    const struct {
        const char* name;
        QString valg;
        const char* sort;
        QString scope;
        const char* templateName;
        int rows; // race and loft pairs
    } cases[] = {
        {"one race, sort KFK", "1", "KFK", "Kapflyvning", "regnskf.rpt", 4},
        {"one race, sort loft", "1", "Slag", "Kapflyvning", "regnskf.rpt", 4},
        {"the week by race", "20", "KFK", "Uge", "regnskf1.rpt", 10},
        {"the week by loft", "20", "Slag", "Uge", "regnskf2.rpt", 10},
        {"regi QVN", "20", "KFK", "QVN", "regnskf1.rpt", 6},
        {"regi Privat", "20", "KFK", "Privat", "regnskf1.rpt", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& r = print(printRequest("Foreningens kapflyvn.regnsk.", c.valg, Variant(c.sort), Variant(c.scope)));
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, "Foreningens kapflyvn.regnsk.");
        EXPECT_EQ(r.table1->rows.size(), c.rows);
        // The expected text comes from the same builder functions the printing code offers, so
        // this checks which scope and choice reached the saved query, not the SQL itself. Each
        // case needs its own statement, so a print that left the previous one in place would fail
        // here.
        EXPECT_EQ(fx.db.queryDef("Q_KapflyvningsregnskabF1").sql(),
                  raceAccountsStatement(raceAccountsCondition(c.scope, c.valg), true, raceAccountsRaces(c.scope, c.valg)));
    }
    // The week goes into the SQL as a bare number, so text that is more than a number has to raise
    // an error. A regi goes in as quoted text: upper case on both sides of the comparison, and the
    // quote in O'Regi doubled.
    EXPECT_THROW(raceAccountsCondition("Uge", "20 Or 1=1"), RuntimeError);
    EXPECT_EQ(raceAccountsCondition("O'Regi", "20"),
              "WHERE Deltagere.Uge = 20 And UCase(Kapflyvninger.Regi) = 'O''REGI' ");
}

TEST_F(RaceLists, AccountsCountAndChargeEachLoft)
{
    // Race 88, loft 7: three pigeons; fixed supplement 505 øre, pigeon supplement 150 øre.
    // A cock (0701), a hen (0702) and a young bird (0703), which neither column counts.
    fx.db.execute(QString::fromUtf8("UPDATE Deltagere SET Køn = 'X' WHERE [Ring nummer] = '123-25-0703'"));
    const auto& r = print(printRequest("Foreningens kapflyvn.regnsk.", "1", {}, Variant("Kapflyvning")));
    const report::ReportTable& t = *r.table1;
    // The position in the column's texts is also the row number. indexOf gives -1 for a missing
    // loft, so the assertion has to come before the lambda indexes the rows.
    int at = columnTexts(t, "Kodenr").indexOf("7");
    ASSERT_GE(at, 0);
    const auto value = [&](const char* name) { return CDbl(t.rows[at][t.column(QString::fromUtf8(name))]); };
    EXPECT_EQ(value("Antal_Ring nummer"), 3);
    EXPECT_EQ(value("Han"), 1);
    EXPECT_EQ(value("Hun"), 1);
    EXPECT_EQ(value("SekA2"), 1);
    EXPECT_EQ(value("SekB1"), 1);
    EXPECT_EQ(value("GrpA1"), 1);
    EXPECT_EQ(value("KlP"), 1);
    EXPECT_EQ(value("KlE"), 1);
    // Three pigeons at 1.50 give Tild 4.50, the fixed 505 øre give Tilf 5.05, and Tillæg is their
    // sum, 9.55.
    EXPECT_NEAR(value("Tild"), 4.5, 1e-9);
    EXPECT_NEAR(value("Tilf"), 5.05, 1e-9);
    EXPECT_NEAR(value("Geb"), 7.5, 1e-9);
    EXPECT_NEAR(value("Gebf"), 10, 1e-9);
    EXPECT_NEAR(value("Tillæg"), 9.55, 1e-9);
    // Geb 7,50 + Gebf 10 + P 7 + E 8 + A1 5+5 + A2 10 + B1 3.
    EXPECT_NEAR(value("Spil"), 55.5, 1e-9);
    EXPECT_EQ(value("IndkskudSlag"), 50);
    EXPECT_EQ(value("TS"), 1);

    // Private races take the section's stakes.
    fx.db.execute("UPDATE Deltagere SET Pulje = 'X' WHERE KapflyvningREF = 4");
    const auto& p = print(printRequest("Foreningens kapflyvn.regnsk.", "20", Variant("KFK"), Variant("Privat")));
    for (const QString& stake : columnTexts(*p.table1, "P"))
        EXPECT_EQ(stake, "7");
}

TEST_F(RaceLists, LoftOrRegiWithQuotesSelectsExactlyItsRows)
{
    // The name is bound as a parameter, so the quote reaches the table unchanged and the print has
    // to cope with it when it builds its own condition.
    fx.db.execute("UPDATE Kapflyvninger SET Regi = ? WHERE RecordCounter = 4", dao::dbFailOnError,
                  dao::Parameters{Variant("Pri'vat")});
    fx.db.execute("INSERT INTO Indskud (Regi) VALUES (?)", dao::dbFailOnError, dao::Parameters{Variant("Pri'vat")});
    const auto& r = print(printRequest("Foreningens kapflyvn.regnsk.", "20", Variant("KFK"), Variant("Pri'vat")));
    // Race 4 has colour code 97 and two lofts, hence two rows; the other races of the week keep
    // their regi and stay out.
    EXPECT_EQ(columnTexts(*r.table1, "KFK"), QStringList({"97", "97"}));
    // Loft 41 carries the quote in its name. An empty table shows that the statement still parsed
    // and matched no other loft's pigeons.
    const auto& s = print(printRequest("Stemplingsliste", PrintFixture::quotedLoft(), Variant(""), Variant("")));
    EXPECT_TRUE(s.table2->rows.isEmpty()) << "loft 41 has no placed pigeon";
}

TEST_F(RaceLists, ClockListReadsTheWeeksClocksUnderTheClub)
{
    // One clock in week 20 and one in week 21: the list for week 20 may show loft 7 but not loft
    // 12. The fixture itself brings no clocks for week 20, which the test for the empty list
    // relies on.
    fx.db.execute(QString::fromUtf8("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Fejlgang/sek]) VALUES (?, '1', 20, 0.5)"),
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    fx.db.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES (?, '1', 21)", dao::dbFailOnError,
                  dao::Parameters{Variant(fx.loftName(12))});
    const auto& r = print(printRequest("Urliste", "20"));
    EXPECT_EQ(r.templateName(), "urliste.rpt");
    EXPECT_EQ(r.title, "Urliste");
    ASSERT_TRUE(r.table2);
    EXPECT_EQ(r.table1->rows.size(), 1);
    EXPECT_EQ(columnTexts(*r.table2, "Navn"), QStringList({fx.loftName(7)}));
    EXPECT_THROW(print(printRequest("Urliste", "")), RuntimeError) << "no week";
    // The heading names the week, also a week without clocks.
    for (const char* week : {"20", "22"}) {
        // Takes the second line of the page dump and cuts it at the first column separator, which
        // leaves the heading with its position in front.
        const QString page = report::dumpColumns(pv::test::renderedPages(printRequest("Urliste", week), fx));
        EXPECT_EQ(page.section('\n', 1, 1).section(" | ", 0, 0).toStdString(), "12.0: <15.0 Urliste uge " + std::string(week));
    }
}

// A clock list with nothing in it says why in its one line: a week without races, or a week whose
// clocks were not entered.
TEST_F(RaceLists, AnEmptyClockListSaysWhy)
{
    // Week 22 has no races at all, while week 20 has races but no clocks, since this test enters
    // none. The first element spells out std::pair, which fixes the type that the second pair of
    // braces is read as.
    for (const auto& [week, why] : {std::pair{"22", "der er ingen kapflyvninger i uge 22"},
                                    {"20", "der er ikke indtastet uroplysninger for noget slag i uge 20"}}) {
        SCOPED_TRACE(week);
        EXPECT_EQ(pv::test::nothingToPrintTold(printRequest("Urliste", QString::fromUtf8(week)), fx.db),
                  pv::test::nothingOn("Urliste", QString::fromUtf8(why)));
    }
}

TEST_F(RaceLists, ReportAndCheckListsOfTheWeek)
{
    const auto& indb = print(printRequest("Indberetningsliste", "20"));
    EXPECT_EQ(indb.templateName(), "indblist.rpt");
    EXPECT_EQ(indb.table1->rows.size(), 10) << "a row per loft, race and station";
    // The week condition has to close the saved statement; a sorting or a semicolon added after it
    // would fail this check.
    EXPECT_TRUE(fx.db.queryDef("Q_Print_IndbListe").sql().endsWith("Where Kapflyvninger.Uge = 20"));

    fx.db.execute("UPDATE Deltagere SET RgnIndlæst = #05/15/2026 18:30:00# WHERE [Ring nummer] = '123-25-0701'");
    const auto& box = print(printRequest("Box-kontrolliste", "20"));
    EXPECT_EQ(box.templateName(), "boxkontr.rpt");
    const report::ReportTable& t = *box.table1;
    EXPECT_EQ(t.rows.size(), 41) << "every loft, those without entries too";
    // This list pads the loft number to three digits, "007", where the race accounts show "7".
    const int at = columnTexts(t, "Kodenr").indexOf("007");
    // The stored 15 May 2026 18:30:00 prints as day/month and hour:minute, without year and
    // seconds.
    EXPECT_EQ(CStr(t.rows[at][t.column("Rgn")]), "15/05 18:30");
    // The week has to stand in the inner query, before its grouping. Lofts without entries still
    // get a row, which is why 41 rows are expected above.
    EXPECT_TRUE(fx.db.queryDef("Q_Box_Kontrol1").sql().contains("Kapflyvninger.Uge=20 GROUP BY"));
    EXPECT_THROW(print(printRequest("Box-kontrolliste", "")), RuntimeError);
}

TEST_F(RaceLists, ClockingListShowsTheClubWinnerBeforeEachLoftsPigeons)
{
    // Prints one clocking list and gives each row as "loft code type ring". An empty loft, week or
    // code sets no limit. Type 1 is the club winner's line and type 2 a pigeon of the loft itself.
    const auto rows = [&](const QString& loft, const QString& week, const QString& code) {
        const auto& r = print(printRequest("Stemplingsliste", loft, Variant(week), Variant(code)));
        EXPECT_EQ(r.templateName(), "stempl.rpt");
        EXPECT_EQ(r.table1->rows.size(), 1) << "the club's settings row";
        QStringList out;
        const report::ReportTable& t = *r.table2;
        for (const auto& row : t.rows)
            out << QStringLiteral("%1 %2 %3 %4").arg(CStr(row[t.column("Kodenr")]), CStr(row[t.column("KFK")]),
                                                   CStr(row[t.column("RecType")]), row[t.column("Ring nummer")].rawText());
        return out;
    };
    const QStringList all = rows("", "", "");
    // Race 1 has four placed pigeons from three lofts; races 2, 3 and 4 have two each from lofts 7
    // and 12. That makes 3 + 6 = 9 winner lines and 4 + 6 = 10 pigeons.
    EXPECT_EQ(all.size(), 9 + 10) << "a winner line per loft and race with a placed pigeon, and those pigeons";
    // Under loft 3 the first line shows 123-25-0701, the race's winner from loft 7, and the second
    // the loft's own pigeon.
    EXPECT_EQ(all.mid(0, 2), QStringList({"3 88 1 123-25-0701", "3 88 2 123-25-0301"}));
    EXPECT_EQ(rows(fx.loftName(12), "20", "91"), QStringList({"12 91 1 123-25-0711", "12 91 2 123-25-1211"}));
    // A week without races gives an empty table, but a week that is no number raises an error.
    EXPECT_TRUE(rows("", "19", "").isEmpty());
    EXPECT_THROW(rows("", "x", ""), RuntimeError);
}

TEST_F(RaceLists, ClubWinnersByPlacingOrSportPlacing)
{
    fx.db.execute("UPDATE Deltagere SET SportPlac = 1 WHERE [Ring nummer] = '123-25-0702'");
    // The choice is a limit on the placing here, not a race. Limit 1 gives one winner for each of
    // the four races, limit 2 gives 4 x 2 = 8 rows, and no limit gives all ten placed pigeons.
    // Spaces around the number are accepted. With sport set, the one row is the entry given
    // SportPlac 1 above.
    const struct {
        const char* n;
        int sport;
        const char* templateName;
        int rows;
    } cases[] = {{"1", 0, "KapfVind.rpt", 4}, {" 1 ", 0, "KapfVind.rpt", 4}, {"2", 0, "KapfTopX.rpt", 8},
                 {"", 0, "KapfTopX.rpt", 10}, {"1", 1, "KapfVind.rpt", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const auto& r = print(printRequest("Foreningsvindere", c.n, Variant(c.sport)));
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, "Foreningsvindere");
        EXPECT_EQ(r.table1->rows.size(), c.rows);
    }
    EXPECT_THROW(print(printRequest("Foreningsvindere", "1)")), RuntimeError);
}

// A club winner home the day after the release (05:05:05) shows that date before the time, as the
// race result does; a winner home on the release day shows the time alone.
TEST_F(RaceLists, ClubWinnersShowTheDateOfAnArrivalAfterTheReleaseDay)
{
    fx.db.execute("UPDATE Deltagere SET Døgn = 2, Hjemkomst = #05:05:05# WHERE [Ring nummer] = '123-25-0701' "
                  "AND KapflyvningREF = 1");
    // Limit 1 prints on KapfVind.rpt and limit 2 on KapfTopX.rpt, so both layouts are checked for
    // the date.
    for (const char* n : {"1", "2"}) {
        SCOPED_TRACE(n);
        const QStringList lines =
            report::dumpColumns(pv::test::renderedPages(printRequest("Foreningsvindere", n, Variant(0)), fx)).split('\n');
        // Finds the first line with the ring number. A missing ring gives an empty text, so the
        // searches for a time below fail instead of reading past the end.
        const auto line = [&](const char* ring) {
            const auto at = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(ring); });
            return at == lines.end() ? std::string() : at->toStdString();
        };
        EXPECT_NE(line("123-25-0701").find(" 17-05 05:05:05 |"), std::string::npos) << line("123-25-0701");
        EXPECT_NE(line("123-25-0711").find(" 11:00:07 |"), std::string::npos) << line("123-25-0711");
        EXPECT_EQ(line("123-25-0711").find("-05 "), std::string::npos) << "the release day shows no date";
    }
}

TEST_F(RaceLists, TemplatesPrintAsTheGoldenPages)
{
    // Without this clock the list for week 20 would have nothing to print and urliste.txt could
    // not be compared.
    fx.db.execute("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Fejlgang/sek]) "
                  "VALUES (?, '1', 20, #05/15/2026#, #18:00:00#, 0.25)",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    const struct {
        const char* golden;
        Udskriftsjob request;
    } cases[] = {
        {"regnskf_race.txt", printRequest("Foreningens kapflyvn.regnsk.", "1", {}, Variant("Kapflyvning"))},
        {"regnskf1_week.txt", printRequest("Foreningens kapflyvn.regnsk.", "20", Variant("KFK"), Variant("Uge"))},
        {"regnskf2_week.txt", printRequest("Foreningens kapflyvn.regnsk.", "20", Variant("Slag"), Variant("Uge"))},
        {"urliste.txt", printRequest("Urliste", "20")},
        {"indblist.txt", printRequest("Indberetningsliste", "20")},
        {"boxkontr.txt", printRequest("Box-kontrolliste", "20")},
        {"stempl.txt", printRequest("Stemplingsliste", "", Variant(""), Variant(""))},
        {"KapfVind.txt", printRequest("Foreningsvindere", "1", Variant(0))},
        {"KapfTopX.txt", printRequest("Foreningsvindere", "2", Variant(0))},
    };
    for (const auto& c : cases)
        pv::test::expectPrintsAsGolden(c.request, fx, c.golden);
}
