/*
 * Prints the entry list, the participant list, the correction form and the race plan over the
 * fixture's race week. Requests go through print(), whose record gives the template, title and
 * table rows, while the saved query left in the database shows the statement behind them. The page
 * tests render through the report engine instead and read the texts and positions of its dump. A
 * change to the database holds for the later prints of the same test, so the order of cases can
 * matter.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "core/session.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/race_entries.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;

namespace {

class RaceEntries : public pv::test::RaceWeekPrints {
protected:
    // The scope in Param2 says how valg is read: a race's number for "Kapflyvning", a week for
    // "Uge", and for other texts a week too, with the scope itself as the registry. Flag holds
    // true as -1.
    static Udskriftsjob job(const char* kind, const QString& valg, const QString& scope, const QString& loft,
                            bool allLofts, bool blank = false)
    {
        Udskriftsjob j;
        j.Rapporttype = QString::fromUtf8(kind);
        j.Valg = valg;
        j.Param1 = Variant(loft);
        j.Param2 = Variant(scope);
        j.Param3 = Variant(blank);
        j.Flag = allLofts ? -1 : 0;
        return j;
    }
};

} // namespace

// The three kinds share one selection, so each case expects the same number of entries from all of
// them. Week 20 has 13: 7 in race 1, 2 in race 2 and 4 in the section and private races.
TEST_F(RaceEntries, ScopeAndLoftSelectTheEntriesOfEveryEntryKind)
{
    // Race 2 gets its registry in mixed case. The QVN case then expects 7 + 2 = 9 entries, where a
    // comparison that minded case would stop at race 1's 7.
    fx.db.execute("UPDATE Kapflyvninger SET Regi = 'Qvn' WHERE RecordCounter = 2");
    const QString l7 = fx.loftName(7), q41 = PrintFixture::quotedLoft();
    const struct {
        const char* name;
        QString valg, scope, loft;
        bool all;
        const char* entryTemplate;
        int entries; // entry rows
    } cases[] = {
        {"one race, every loft", "1", "Kapflyvning", "", true, "kapanm.rpt", 7},
        {"one race, loft 7", "1", "Kapflyvning", l7, false, "kapanm.rpt", 3},
        {"one race, the loft with quotes", "1", "Kapflyvning", q41, false, "kapanm.rpt", 1},
        {"the week, every loft", "20", "Uge", "", true, "kapanm2.rpt", 13},
        {"the week, loft 7", "20", "Uge", l7, false, "kapanm2.rpt", 6},
        {"regi QVN matches Qvn", "20", "QVN", "", true, "kapanm2.rpt", 9},
        {"regi sektion, loft 7", "20", "sektion", l7, false, "kapanm2.rpt", 1},
        {"an unknown regi", "20", "Ingen", "", true, "kapanm2.rpt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& list = print(job("Kapflyvningsanmeldelse", c.valg, c.scope, c.loft, c.all));
        EXPECT_EQ(list.templateName(), c.entryTemplate);
        EXPECT_EQ(list.title, "Kapflyvningsanmeldelse");
        EXPECT_EQ(list.table1->rows.size(), c.entries);
        // The print writes its selection into the saved query, so the stored text is checked too:
        // the right number of rows could also come from a wrong condition.
        EXPECT_TRUE(fx.db.queryDef("Q_Kapflyvningsanmeldelse2").sql().endsWith(
            entryCondition({c.scope, c.valg, c.all, c.loft})));

        const auto& deltagere = print(job("Deltagerliste", c.valg, c.scope, c.loft, c.all));
        EXPECT_EQ(deltagere.templateName(), "deltlist.rpt");
        EXPECT_EQ(deltagere.title, "Deltagerliste");
        EXPECT_EQ(deltagere.table1->rows.size(), c.entries);
        EXPECT_EQ(fx.db.queryDef("Q_DeltListe").sql(), participantListStatement({c.scope, c.valg, c.all, c.loft}));

        const auto& korr = print(job("Korrektionsskema", c.valg, c.scope, c.loft, c.all));
        EXPECT_EQ(korr.templateName(), "anmeld.rpt");
        EXPECT_EQ(korr.title, "Korrektionsskema");
        // The form's rows are entries (Nr 0) and the numbered blank lines that fill its pages, so
        // a plain row count would be too high.
        int entryRows = 0;
        for (const auto& row : korr.table1->rows)
            entryRows += CInt(row[korr.table1->column("Nr")]) == 0;
        EXPECT_EQ(entryRows, c.entries);
        EXPECT_EQ(fx.db.queryDef("Q_Anmeld").sql(), correctionFormStatement({c.scope, c.valg, c.all, c.loft}, false));
    }
}

// An entry list with nothing in it says why in its one line: the race is gone, the race, loft or
// week has no entries, or the entries lack what the list joins them with (the race's station, its
// registry's stakes, which a private race takes from the section, the lofts' distances). Each
// change stays for the cases after it.
TEST_F(RaceEntries, AnEmptyEntryListSaysWhy)
{
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    // The fixture has four races, so this one gets number 5; it stays without entries for the
    // cases of race 5 and week 23.
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station) VALUES (23, '12', 'Privat', 'M', '1')");
    const QString l20 = fx.loftName(20);
    // Wraps a statement to run at its case's turn; run while the table is built, the deletions
    // would already spoil the cases before them.
    const auto sql = [this](const char* statement) { return [this, statement] { fx.db.execute(statement); }; };
    const struct {
        const char* name;
        std::function<void()> change;
        QString valg, scope, loft;
        QString why;
    } cases[] = {
        {"a race that is gone", {}, "9", "Kapflyvning", "", u("kapflyvningen findes ikke")},
        {"a race without entries", {}, "5", "Kapflyvning", "", u("der er ingen duer tilmeldt kapflyvningen")},
        {"a loft without entries", {}, "1", "Kapflyvning", l20, u("slaget %1 har ingen duer tilmeldt kapflyvningen").arg(l20)},
        {"a week without entries", {}, "23", "Uge", "", u("der er ingen duer tilmeldt uge 23")},
        {"a registry without entries", {}, "20", "Qvn", l20, u("slaget %1 har ingen duer tilmeldt regi Qvn i uge 20").arg(l20)},
        {"a private race, its stakes the section's, without distances", sql("DELETE FROM Afstandsliste WHERE Stationsnr = '3'"),
         "4", "Kapflyvning", "", u("der er ikke angivet afstand fra stationen til de tilmeldte slag")},
        {"no station", sql("UPDATE Kapflyvninger SET Station = Null WHERE RecordCounter = 4"), "4", "Kapflyvning", "",
         u("kapflyvningen har ingen station")},
        {"no stakes", sql("DELETE FROM Indskud WHERE Regi = 'QVN'"), "1", "Kapflyvning", "",
         u("der er ikke angivet indskud for kapflyvningens regi")},
        {"no distances", sql("DELETE FROM Afstandsliste"), "20", "Uge", "",
         u("der er ikke angivet afstand fra stationen til de tilmeldte slag")},
    };
    // The order counts, as the changes add up. The missing station is told although the case
    // before took away that station's distances, and the last case tells of distances although the
    // QVN stakes are gone by then.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change)
            c.change();
        EXPECT_EQ(pv::test::nothingToPrintTold(job("Kapflyvningsanmeldelse", c.valg, c.scope, c.loft, c.loft.isEmpty()), fx.db),
                  pv::test::nothingOn("Kapflyvningsanmeldelse", c.why));
    }
}

// Valg goes into the statement as a bare number, so other text must throw, under a registry scope
// too. 54 is a whole number but past the last week a year can have, 53, and throws as well.
TEST_F(RaceEntries, OnlyWholeNumbersReachTheCondition)
{
    for (const auto& s : {EntrySelection{"Kapflyvning", "1 Or 1=1", true, ""}, EntrySelection{"Uge", "54", true, ""},
                          EntrySelection{"QVN", "x", true, ""}})
        EXPECT_THROW(entryCondition(s), RuntimeError) << s.valg.toStdString();
    // A registry scope is joined to its week, and the apostrophe in the loft's name is doubled so
    // that it does not end the quoted text.
    EXPECT_EQ(entryCondition({"QVN", "20", false, "O'Hara"}),
              "Where Deltagere.Uge = 20 And UCase(Kapflyvninger.Regi) = 'QVN' And Slag.Navn = 'O''Hara'");
}

TEST_F(RaceEntries, StakesAreInKronerWithTheirOere)
{
    const auto& r = print(job("Kapflyvningsanmeldelse", "1", "Kapflyvning", fx.loftName(7), false));
    const report::ReportTable& t = *r.table1;
    QMap<QString, double> amount;
    for (const auto& row : t.rows)
        amount[row[t.column("Ring nummer")].rawText()] = CDbl(row[t.column("Beløb")]);
    // 0701, the loft's first pigeon: Tild 1,50 + Geb 2,50 + Tilf 5,05 + Gebf 10 + P 7 + A1 5 + A2 10 + A1 5 (group A).
    EXPECT_NEAR(amount["123-25-0701"], 46.05, 1e-9);
    // 0702: Tild + Geb + E 8 + B1 3.
    EXPECT_NEAR(amount["123-25-0702"], 15.0, 1e-9);
    // 0703: Tild 1,50 + Geb 2,50 and nothing more; Tilf and Gebf are charged on the loft's first
    // pigeon alone.
    EXPECT_NEAR(amount["123-25-0703"], 4.0, 1e-9);
    EXPECT_EQ(t.rows[0][t.column("SLabel")].rawText(), "Indskud i slagspil S");
    EXPECT_EQ(CDbl(t.rows[0][t.column("S")]), 50);

    // The correction form charges the loft game on the loft's first pigeon.
    const auto& korr = print(job("Korrektionsskema", "1", "Kapflyvning", fx.loftName(7), false));
    const report::ReportTable& k = *korr.table1;
    int at = 0;
    while (at < k.rows.size() && k.rows[at][k.column("Ringnummer")].rawText() != "123-25-0701")
        ++at;
    ASSERT_LT(at, k.rows.size());
    const auto& first = k.rows[at];
    // The pigeon's 46,05 from the entry list + 50 for the loft game = 96,05.
    EXPECT_NEAR(CDbl(first[k.column("Pris")]), 96.05, 1e-9);
    EXPECT_EQ(CStr(first[k.column("SektionA")]), "2");
    EXPECT_EQ(CStr(first[k.column("GruppeA")]), "1");
    EXPECT_EQ(first[k.column("E_anlæg")].rawText(), "E");
    EXPECT_EQ(first[k.column("S_Spil")].rawText(), "X");
}

// A loft's blank lines in a race are 27 less the remainder of its entries by 27: 3 entries give
// 24, 1 gives 26, none gives 27. A full page of 27 has remainder 0 and is followed by 27 blank
// lines, so there is still room to add pigeons.
TEST_F(RaceEntries, CorrectionFormFillsEachLoftAndRaceToWholePagesOf27)
{
    // Loft 12 gets 27 entries in race 2, a whole page.
    for (int i = 1; i <= 26; ++i)
        fx.addEntry(2, QStringLiteral("123-25-5%1").arg(i, 3, 10, QChar('0')), fx.loftName(12), 0, 0, 0, 0, 0, 2);
    const auto count = [](const report::ReportTable& t, const QString& loft, const QString& kfk) {
        int entries = 0, blank = 0;
        QList<int> order;
        for (const auto& row : t.rows) {
            if (row[t.column("Slagnavn")].rawText() != loft || row[t.column("Farvekode")].rawText() != kfk)
                continue;
            (CInt(row[t.column("Nr")]) == 0 ? entries : blank)++;
        }
        return std::make_pair(entries, blank);
    };
    const auto& week = print(job("Korrektionsskema", "20", "Uge", "", true));
    const report::ReportTable& t = *week.table1;
    EXPECT_EQ(count(t, fx.loftName(7), "88"), std::make_pair(3, 24));
    EXPECT_EQ(count(t, PrintFixture::quotedLoft(), "88"), std::make_pair(1, 26));
    EXPECT_EQ(count(t, fx.loftName(1), "88"), std::make_pair(0, 27)) << "a loft without entries";
    EXPECT_EQ(count(t, fx.loftName(12), "91"), std::make_pair(27, 27)) << "a whole page of entries";
    // 4 races x 41 lofts x 27 lines = 4428, and loft 12's second page in race 2 makes 4455.
    EXPECT_EQ(t.rows.size(), 4 * 41 * 27 + 27) << "every loft of every race";

    // The blank form leaves out loft 7's three entries in race 1 and gives one page of numbered
    // lines, but keeps the mark of the loft game.
    const auto& blank = print(job("Korrektionsskema", "1", "Kapflyvning", fx.loftName(7), false, true));
    const report::ReportTable& b = *blank.table1;
    EXPECT_EQ(b.rows.size(), 27);
    for (const auto& row : b.rows) {
        EXPECT_GT(CInt(row[b.column("Nr")]), 0);
        EXPECT_EQ(CInt(row[b.column("Duer")]), 0);
        EXPECT_EQ(row[b.column("S_Spil")].rawText(), "X") << "loft 7 plays the loft game";
    }
}

// Nothing is printed beforehand, so the form cannot lean on what an earlier print left in the
// database. Race 1 has 7 entries in all, so no loft fills a page and each of the 41 gets one: 41 x
// 27 = 1107 rows.
TEST(RaceEntriesFreshClub, CorrectionFormPrintsOnAClubThatNeverPrintedOne)
{
    PrintFixture fx;
    fx.addRaceWeek();
    RecordingReportService reports;
    Udskriftsjob j;
    j.Rapporttype = "Korrektionsskema";
    j.Valg = "1";
    j.Param1 = Variant(QString());
    j.Param2 = Variant("Kapflyvning");
    j.Param3 = Variant(false);
    j.Flag = -1;
    ASSERT_NO_THROW(preparePrintOut(j, fx.db));
    EXPECT_EQ(reports.last().table1->rows.size(), 41 * 27 + 0 * 1) << "every loft on whole pages";
}

// The plan reads the request in its own way: Valg is the tick for QVN races (88 and 91), Param1
// for section races (95) and Param2 for private ones (97). With no tick the plan still opens, with
// an empty table.
TEST_F(RaceEntries, RacePlanTakesTheTickedClassesOfRaces)
{
    const struct {
        const char* qvn;
        int section, privat;
        QStringList codes;
    } cases[] = {
        {"1", 1, 1, {"88", "91", "95", "97"}}, {"1", 0, 0, {"88", "91"}}, {"0", 1, 0, {"95"}},
        {"0", 0, 1, {"97"}},                   {"0", 0, 0, {}},
    };
    for (const auto& c : cases) {
        Udskriftsjob j;
        j.Rapporttype = "Kapflyvningsplan";
        j.Valg = c.qvn;
        j.Param1 = Variant(c.section);
        j.Param2 = Variant(c.privat);
        const auto& r = print(j);
        EXPECT_EQ(r.templateName(), "Kapplan.rpt");
        EXPECT_EQ(r.title, "Kapflyvningsplan");
        QStringList codes;
        for (const auto& row : r.table1->rows)
            codes << row[r.table1->column("Skema")].rawText();
        codes.sort();
        EXPECT_EQ(codes, c.codes) << c.qvn << c.section << c.privat;
        EXPECT_EQ(fx.db.queryDef("Q_Kapflyvningsplan").sql(), racePlanStatement(c.qvn[0] == '1', c.section, c.privat));
    }
}

TEST_F(RaceEntries, TemplatesPrintAsTheGoldenPages)
{
    // The date between # signs is month first: 14 May 2026.
    fx.db.execute("UPDATE Kapflyvninger SET IndlevDato = #05/14/2026#, Farvekode = '88 - Hamborg Lang' "
                  "WHERE RecordCounter = 1");
    // These are requests only; the pages are made in the loop below, after the extra entries are
    // added. So the week's golden pages hold loft 12's 26 extra pigeons as well as the two-page
    // form.
    const struct {
        const char* golden;
        Udskriftsjob request;
    } cases[] = {
        {"kapanm_race.txt", job("Kapflyvningsanmeldelse", "1", "Kapflyvning", "", true)},
        {"kapanm2_week.txt", job("Kapflyvningsanmeldelse", "20", "Uge", "", true)},
        {"deltlist_week.txt", job("Deltagerliste", "20", "Uge", "", true)},
        {"anmeld_two_pages.txt", job("Korrektionsskema", "2", "Kapflyvning", fx.loftName(12), false)},
    };
    // Loft 12 has 27 entries in race 2: a whole page of entries and one of blank lines.
    for (int i = 1; i <= 26; ++i)
        fx.addEntry(2, QStringLiteral("123-25-5%1").arg(i, 3, 10, QChar('0')), fx.loftName(12), 0, 0, 0, 0, 0, 2);
    for (const auto& c : cases)
        pv::test::expectPrintsAsGolden(c.request, fx, c.golden);
    // Built by hand, as job() would put a loft and a scope where the plan expects its ticks.
    Udskriftsjob plan;
    plan.Rapporttype = "Kapflyvningsplan";
    plan.Valg = "1";
    plan.Param1 = Variant(1);
    plan.Param2 = Variant(1);
    pv::test::expectPrintsAsGolden(plan, fx, "Kapplan.txt");
}

namespace {

// The rows of a page dump with columns, without the page lines.
QStringList dumpRows(const Udskriftsjob& j, PrintFixture& fx)
{
    QStringList rows = report::dumpColumns(pv::test::renderedPages(j, fx)).split('\n', Qt::SkipEmptyParts);
    rows.removeIf([](const QString& r) { return r.startsWith("--- Side"); });
    return rows;
}

// A dump row starts with its height on the page and a colon.
double rowTop(const QString& row) { return row.section(':', 0, 0).toDouble(); }

} // namespace

TEST_F(RaceEntries, EntryListOfOneRaceGivesEachLoftItsOwnPageAndDistance)
{
    // Race 88 flies from Hamborg; every loft has its own distance (300 + 1,5 per loft number + 100).
    const report::Document d = pv::test::renderedPages(job("Kapflyvningsanmeldelse", "1", "Kapflyvning", "", true), fx);
    const QStringList lofts = {"03 " + fx.loftName(3), "07 " + fx.loftName(7), "12 " + fx.loftName(12),
                               "41 " + PrintFixture::quotedLoft()};
    const QStringList stations = {"Hamborg, 404,5 km.", "Hamborg, 410,5 km.", "Hamborg, 418 km.", "Hamborg, 461,5 km."};
    ASSERT_EQ(d.pages.size(), lofts.size());
    for (int i = 0; i < lofts.size(); ++i) {
        // The document is cut down to one page before the dump, so a loft's name and distance must
        // stand on its own page and not just somewhere in the print.
        report::Document page = d;
        page.pages = {d.pages[i]};
        const QString dump = report::dumpColumns(page);
        // The line end in the text shows that nothing follows on the row. Distances have a decimal
        // comma and drop an empty decimal: 300 + 1,5 x 12 + 100 is written 418.
        EXPECT_TRUE(dump.contains("<52.0 " + stations[i] + " | >198.0 Slag: 4\n")) << dump.toStdString();
        EXPECT_TRUE(dump.contains("<12.0 " + lofts[i] + "\n")) << dump.toStdString();
    }
}

TEST_F(RaceEntries, WeekEntryListHeadsTheRaceWithItsStationAndEachLoftWithItsDistance)
{
    const QStringList rows = dumpRows(job("Kapflyvningsanmeldelse", "20", "Uge", "", true), fx);
    // The race's heading must come once, with its station but no distance, since the distance
    // differs from loft to loft.
    const QStringList race = rows.filter("KFK 88");
    ASSERT_EQ(race.size(), 1);
    EXPECT_TRUE(race[0].contains("| <52.0 Hamborg | >198.0 Slag: 4")) << race[0].toStdString();
    EXPECT_EQ(rows.filter(" km.").filter("Afstand").size(), rows.filter(" km.").size()) << "only lofts show a distance";
    // Loft 7 flies from Hamborg in races 88 and 95, from Bremen in 91.
    EXPECT_EQ(rows.filter("<12.0 07 " + fx.loftName(7) + " | >198.0 Afstand 410,5 km.").size(), 2);
    EXPECT_EQ(rows.filter("<12.0 07 " + fx.loftName(7) + " | >198.0 Afstand 510,5 km.").size(), 1);
    // Each loft's heading stands as far below the previous loft's last line, with or without the
    // loft game's lines (loft 7 plays it in race 88).
    QList<double> gaps;
    // A loft heading right under the row with "Beløb kr." has no loft above it in its race, so its
    // gap is not taken.
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].contains("Afstand ") && !rows[i - 1].contains("Beløb kr."))
            gaps << rowTop(rows[i]) - rowTop(rows[i - 1]);
    // Without a few gaps the comparison would prove little, and with none first() would have
    // nothing to read.
    ASSERT_GE(gaps.size(), 3);
    for (double g : gaps)
        EXPECT_DOUBLE_EQ(g, gaps.first());
    EXPECT_GE(gaps.first(), 7.0);
}

// The races are added as weeks 24, 26 and 22, so the expected order cannot come from insertion. An
// order by date that puts empty dates first would move 24 and 26 ahead of week 20.
TEST_F(RaceEntries, RacePlanPrintsTheReleaseDateAndKeepsUndatedRacesInTheirWeek)
{
    for (int week : {24, 26, 22})
        fx.db.execute(QString::fromUtf8("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, "
                                        "Beregn, Kommentarer) VALUES (?, '88', 'QVN', 'L', '1', ?, False, '')"),
                      dao::dbFailOnError,
                      dao::Parameters{Variant(week), week == 22 ? Variant::date(DateSerial(2026, 5, 30)) : Variant::null()});
    Udskriftsjob plan;
    plan.Rapporttype = "Kapflyvningsplan";
    plan.Valg = "1";
    plan.Param1 = Variant(1);
    plan.Param2 = Variant(1);
    QStringList weeks, released;
    // Race rows have a number at 12.0 followed by a column at 23.0. In "85.0: <12.0 20 | <23.0 88
    // | ..." the week is the third word of the first column; the release date is the fourth
    // column.
    for (const QString& row : dumpRows(plan, fx).filter(QRegularExpression("^[0-9.]+: <12.0 [0-9]+ \\| <23.0 "))) {
        weeks << row.section(" | ", 0, 0).section(' ', 2);
        released << row.section(" | ", 3, 3);
    }
    EXPECT_EQ(weeks, QStringList({"20", "20", "20", "20", "22", "24", "26"}));
    // The undated races of weeks 24 and 26 show ∅ in place of a date.
    EXPECT_EQ(released, QStringList({"<71.0 16-05-2026", "<71.0 16-05-2026", "<71.0 16-05-2026", "<71.0 16-05-2026",
                                     "<71.0 30-05-2026", "<71.0 ∅", "<71.0 ∅"}));
}
