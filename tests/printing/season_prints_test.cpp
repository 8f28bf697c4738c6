/*
 * Runs the season's prints, the yearly accounts and the pigeon statistics, against a fixture
 * database and compares what reaches the report service. The fixture adds known statistics lines,
 * two static helpers build the requests, and the inherited print() hands back the recorded report,
 * whose template, title and rows are checked. Some tests also read the saved queries that a print
 * leaves in the database. The tests change release dates and race flags as they go, so the order
 * of the steps inside a test matters.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "platform/shell/busy.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/season_prints.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::columnTexts;

namespace {

class SeasonPrints : public pv::test::RaceWeekPrints {
protected:
    void SetUp() override
    {
        RaceWeekPrints::SetUp();
        fx.db.execute("UPDATE Deltagere SET Præmie = 10 WHERE [Ring nummer] = '123-25-0711'");
        // Statistics of the season: the club's lines (1), loft 7's member lines (2), the section's (9).
        const struct {
            const char* type;
            const char* kk;
            const char* ring;
            int loft;
            // A speed of 0 stands for a pigeon without arrival, so 123-25-1211 is the line that
            // sorting 3 must leave out.
            double speed;
        } lines[] = {{"1", "88", "123-25-0701", 7, 1234.5}, {"1", "91", "123-25-1211", 12, 0},
                     {"2", "88", "123-25-0701", 7, 1234.5}, {"9", "95", "123-25-0711", 7, 1100},
                     {"2", "88", "123-25-4101", 41, 999}};
        // The year is fixed at 2026, the same year the saved statistics query is later compared
        // with. dbFailOnError makes a refused insert an error, so no test runs on a table that is
        // short of lines.
        for (const auto& l : lines)
            fx.db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Hastighed, Ringnummer, "
                                            "Kodenr, Station, År, [Nr egne], [Antal egne]) VALUES (?, '20', ?, ?, ?, ?, "
                                            "'1', 2026, 1, 2)"),
                          dao::dbFailOnError,
                          dao::Parameters{Variant(l.type), Variant(l.kk), Variant(l.speed), Variant(l.ring),
                                          Variant(l.loft)});
    }
    static Udskriftsjob accounts(const char* valg, const QString& loft, bool weeks)
    {
        Udskriftsjob j;
        j.Rapporttype = QString::fromUtf8("Årsregnskab");
        j.Valg = QString::fromUtf8(valg);
        j.Param1 = Variant(loft);
        // True is stored as -1, as in Access; it selects the templates whose names end in w.
        j.Flag = weeks ? -1 : 0;
        return j;
    }
    static Udskriftsjob statistics(const char* valg, int sorting, const QString& loft, int own)
    {
        Udskriftsjob j;
        j.Rapporttype = "Statistik";
        j.Valg = valg;
        j.Sortering = std::int16_t(sorting);
        j.Param1 = Variant(loft);
        j.Param2 = Variant(own);
        return j;
    }
};

} // namespace

TEST_F(SeasonPrints, YearlyAccountsByTypeAndWeekTotals)
{
    const QString l7 = fx.loftName(7);
    const struct {
        const char* valg;
        QString loft;
        bool weeks;
        const char* templateName;
        // A loft does not narrow Forening, which keeps 10 rows, but it cuts Slag from 10 rows to 4
        // for loft 7 and to 1 for the quoted loft.
        int rows;
    } cases[] = {
        {"Forening", "", false, "regnsfy.rpt", 10},  {"Forening", l7, true, "regnsfyw.rpt", 10},
        {"Slag", "", false, "regnssy.rpt", 10},      {"Slag", l7, true, "regnssyw.rpt", 4},
        {"Slag", PrintFixture::quotedLoft(), false, "regnssy.rpt", 1},
        {"Præmier", "", false, "praem.rpt", 4},      {"Præmier", l7, true, "praemw.rpt", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.valg) + " " + c.loft.toStdString());
        const auto& r = print(accounts(c.valg, c.loft, c.weeks));
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, QString::fromUtf8("Årsregnskab"));
        EXPECT_EQ(r.table1->rows.size(), c.rows);
    }
    // Read after the loop, so this is the query as the last of the prints left it.
    EXPECT_FALSE(fx.db.queryDef("Q_KapflyvningsregnskabF1").sql().contains("AntalSlag"));
}

TEST_F(SeasonPrints, StatisticsOfTheClubOrAMemberWithTheOwnRaces)
{
    const auto rings = [&](const Udskriftsjob& j) {
        const auto& r = print(j);
        QStringList out;
        for (const auto& row : r.table1->rows)
            out << CStr(row[r.table1->column("Statistiktype")]) + ":" + CStr(row[r.table1->column("Ringnummer")]);
        // Sorted so that the comparison is about which lines are printed, whatever order the
        // requested sorting gives them.
        out.sort();
        return out;
    };
    // Without a loft the club's lines (1) and the section's (9) come out, and both member lines
    // (2) stay away.
    EXPECT_EQ(rings(statistics("Stat", 1, "", 0)), QStringList({"1:123-25-0701", "1:123-25-1211", "9:123-25-0711"}));
    EXPECT_EQ(reports.last().templateName(), "stat.rpt");
    EXPECT_EQ(rings(statistics("Stat", 3, "", 0)), QStringList({"1:123-25-0701", "9:123-25-0711"})) << "with arrival";
    // With a loft the member lines replace the club's: pigeon 123-25-0701 has a line of type 1 and
    // one of type 2 for loft 7, and only the latter may show.
    EXPECT_EQ(rings(statistics("Stat", 2, fx.loftName(7), 0)), QStringList({"2:123-25-0701", "9:123-25-0711"}));
    EXPECT_EQ(reports.last().templateName(), "stat2.rpt");
    EXPECT_EQ(rings(statistics("Stat", 2, PrintFixture::quotedLoft(), 0)), QStringList({"2:123-25-4101"}));
    // The private race 97 is in no statistics line: its placed pigeons come as type 0 lines.
    EXPECT_EQ(rings(statistics("Stat", 1, fx.loftName(12), 1)), QStringList({"0:123-25-1211"}));
    EXPECT_EQ(fx.db.queryDef("Q_Statistik").sql(), statisticsStatement(1, fx.loftName(12), Variant(2026), true));
    // Release dates of two years: no statistics line, the own races only.
    fx.db.execute("UPDATE Kapflyvninger SET SlipDato = #05/16/2025# WHERE RecordCounter = 2");
    // The result equals the one before the date change, so the SQL check that follows is what
    // shows that the statistics lines are now shut out.
    EXPECT_EQ(rings(statistics("Stat", 1, fx.loftName(12), 1)), QStringList({"0:123-25-1211"}));
    EXPECT_TRUE(fx.db.queryDef("Q_Statistik").sql().contains("AND FALSE"));
    // The count of pigeons still gives its four rows although the releases now span two years.
    const auto& count = print(statistics("AntalDuer", 0, "", 0));
    EXPECT_EQ(count.templateName(), "duerprre.rpt");
    EXPECT_EQ(columnTexts(*count.table1, "Kodenr").size(), 4);
}

// Each golden file carries the name of the template it covers, and together they take in all nine
// templates that the two tests above expect.
TEST_F(SeasonPrints, TemplatesPrintAsTheGoldenPages)
{
    const QString l7 = fx.loftName(7);
    const struct {
        const char* golden;
        Udskriftsjob request;
    } cases[] = {
        {"regnsfy.txt", accounts("Forening", "", false)}, {"regnsfyw.txt", accounts("Forening", "", true)},
        {"regnssy.txt", accounts("Slag", l7, false)},     {"regnssyw.txt", accounts("Slag", l7, true)},
        {"praem.txt", accounts("Præmier", "", false)},    {"praemw.txt", accounts("Præmier", "", true)},
        {"duerprre.txt", statistics("AntalDuer", 0, "", 0)}, {"stat.txt", statistics("Stat", 1, "", 1)},
        {"stat2.txt", statistics("Stat", 2, l7, 1)},
    };
    for (const auto& c : cases)
        pv::test::expectPrintsAsGolden(c.request, fx, c.golden);
}

TEST_F(SeasonPrints, SeasonStatisticsNeedOneReleaseYearAndStopAtAFailedOwnRace)
{
    const QString noYear = QString::fromUtf8("Statistikår kunne ikke udledes af slipdata.");
    // No value means success; a returned text is the reason for failure.
    EXPECT_EQ(prepareSeasonStatistics(fx.db, false), std::nullopt);

    // The private race 97 is recomputed with the own races; one that cannot be computed stops them.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    EXPECT_EQ(prepareSeasonStatistics(fx.db, true), std::nullopt);
    // A cleared Beregn on race 4 shows that the call with own races really computed it, as the
    // update above had set the flag on every race.
    EXPECT_FALSE(CBool(fx.db.openRecordset("SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = 4",
                                           dao::RecordsetType::Snapshot).value(0)));
    // Beregn has to be set again because the successful run cleared it; the changed Farvekode is
    // what makes this race impossible to compute.
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True, Farvekode = '86' WHERE RecordCounter = 4");
    const std::optional<QString> failed = prepareSeasonStatistics(fx.db, true);
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->isEmpty());
    // The failing path must also end the busy state, or the count would stay above 0.
    EXPECT_EQ(shell::busyCount(), 0);

    // Releases of two years, or none, give no season.
    fx.db.execute("UPDATE Kapflyvninger SET SlipDato = #05/10/2025# WHERE RecordCounter = 2");
    // One race moved to 2025 is enough to leave the season without a single year. value_or turns
    // an unexpected success into an empty text, which fails the check instead of being
    // dereferenced.
    EXPECT_TRUE(prepareSeasonStatistics(fx.db, false).value_or(QString()).startsWith(noYear));
    fx.db.execute("UPDATE Kapflyvninger SET SlipDato = Null");
    // Race 4 still has the Farvekode that stopped the earlier run, yet the text must begin with
    // the missing year, so that problem is reported ahead of the own races.
    EXPECT_TRUE(prepareSeasonStatistics(fx.db, true).value_or(QString()).startsWith(noYear));
}
