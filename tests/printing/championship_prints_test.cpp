/*
 * Prints the championship reports from a small race-week database and compares template, title,
 * column values and whole pages with what is expected. The fixture fills the standings,
 * national-championship choices and olympiad tables; a test then builds a request with
 * printRequest, hands it to print and reads the resulting tables through columnTexts. The diploma
 * command is tested one step earlier: prepareDiplomaPrint looks up the championship, runs a
 * standings routine and leaves its request in the shared udskriftsjob(), which the test then
 * inspects or prints. Several tests change the database between cases, so the order of their cases
 * matters.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/championship_prints.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/raised.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::columnTexts;
using pv::test::printRequest;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::ScriptedInteraction;

namespace {

// Danish letters in the literals must be read as UTF-8, or expected texts such as "2. Præmie"
// would not match the printed ones.
QString u(const char* s) { return QString::fromUtf8(s); }

// The race week with standings rows, national-championship choices and olympiad results written
// directly, as the standings routines and the olympiad calculation leave them.
class ChampionshipPrints : public pv::test::RaceWeekPrints {
protected:
    // The base set-up comes first because the rows below are written into its database. The shared
    // job is emptied so that a request left by a preceding test cannot be taken for one made here.
    void SetUp() override
    {
        RaceWeekPrints::SetUp();
        udskriftsjob() = Udskriftsjob{};
        // The codes 1 to 4 are the keys the tests pass as Valg or look up by combo text, one for
        // each type that the diploma command tells apart. Only the first element names std::tuple;
        // the others take their type from it.
        for (const auto& [kode, title, type] : {std::tuple{"1", "Foreningsmesterskab", "Point"}, {"2", "HB-mesterskab", "HB"},
                                                {"3", "DM", "DM"}, {"4", "Es-due", "Due/point"}})
            fx.db.execute(u("Insert Into Mesterskaber (Kode, Tittel, Type) Values (?, ?, ?)"), dao::dbFailOnError,
                          {Variant(kode), Variant(title), Variant(type)});
        // Five lofts over two crosstab pages: the plain standings give 5 rows and the per-race
        // ones 5 x 2 = 10.
        writeStandings(1, "Foreningsmesterskab", 5, 2);
        pv::test::addDmChoices(fx);
        pv::test::addOlympiad(fx);
    }
    void writeStandings(int key, const char* title, int lofts, int pages, int other = 0)
    {
        pv::test::writeStandings(fx, key, title, lofts, pages, other);
    }

    // Runs the preparation of a print alone and returns the text of the error it raises. Callers
    // take a non-empty text as a refusal.
    QString refusal(const Udskriftsjob& j)
    {
        return test::errorTextOf([&] { preparePrintOut(j, fx.db); });
    }
};

// The template follows the two parameters of the request, not the type stored with the
// championship: the same standings of championship 1 go through each of the templates here.
TEST_F(ChampionshipPrints, StandingsTemplateByTypeAndPerRacePoints)
{
    // Per-race points turn mestdm.rpt into mestdmt.rpt, while the other types share mesterst.rpt.
    // The type is compared exactly: "hb" in small letters and "DM " with a trailing blank fall
    // back to mestersk.rpt, and so do two Null parameters.
    const struct {
        Variant perRace;
        Variant type;
        const char* templateName;
        int rows;
    } cases[] = {
        {Variant(0), Variant("HB"), "mesthb.rpt", 5},        {Variant(1), Variant("HB"), "mesterst.rpt", 10},
        {Variant(0), Variant("DM"), "mestdm.rpt", 5},        {Variant(1), Variant("DM"), "mestdmt.rpt", 10},
        {Variant(0), Variant("Point"), "mestersk.rpt", 5},   {Variant(1), Variant("Due/point"), "mesterst.rpt", 10},
        {Variant(0), Variant("hb"), "mestersk.rpt", 5},      {Variant(0), Variant("DM "), "mestersk.rpt", 5},
        {Variant::null(), Variant::null(), "mestersk.rpt", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        const auto& r = print(printRequest("Mesterskab", "1", c.perRace, c.type));
        EXPECT_EQ(r.templateName(), c.templateName);
        EXPECT_EQ(r.title, u("Mesterskab"));
        EXPECT_EQ(r.table1->rows.size(), c.rows);
    }
    // Per-race points: by page, then placing.
    const auto& r = print(printRequest("Mesterskab", "1", Variant(1), Variant("Point")));
    // The first digit is the crosstab page and the last two the placing, so "203" is the third
    // loft on the second page. Sorting by placing first would mix the pages.
    EXPECT_EQ(columnTexts(*r.table1, "CrosstabResult.F1"),
              QStringList({"101", "102", "103", "104", "105", "201", "202", "203", "204", "205"}));
    EXPECT_EQ(columnTexts(*r.table1, "CrosstabHeaders.F1").last(), u("Uge 2 Hamborg"));

    // A second run for another championship: the print shows only its rows, whatever Valg says.
    writeStandings(2, "HB-mesterskab", 3, 0);
    // The request still names championship 1, but the three rows just written for championship 2
    // are what comes out.
    const auto& second = print(printRequest("Mesterskab", "1", Variant(0), Variant("HB")));
    EXPECT_EQ(columnTexts(*second.table1, "MesterskabTitel"), QStringList(3, u("HB-mesterskab")));
    EXPECT_EQ(columnTexts(*second.table1, "Placering"), QStringList({"1", "2", "3"}));
    // The standings were written with 0 pages, so the per-race print has no rows although three
    // lofts have a placing.
    EXPECT_TRUE(print(printRequest("Mesterskab", "2", Variant(1), Variant("HB"))).table1->rows.isEmpty()) << "no crosstab";
}

// An empty Valg takes in the lofts that have chosen, a number just that loft. Loft 7 chose races
// 88 and 91, loft 12 races 88 and 95, so "12" leaves the last two of the four rows.
TEST_F(ChampionshipPrints, DmChoicesOfAllLoftsOrOne)
{
    const auto& all = print(printRequest("DM-valg", ""));
    EXPECT_EQ(all.templateName(), "DMvalg.rpt");
    EXPECT_EQ(all.title, u("DM-valg"));
    EXPECT_EQ(columnTexts(*all.table1, "Slagnr"), QStringList({"7", "7", "12", "12"}));
    EXPECT_EQ(columnTexts(*all.table1, "KFK"), QStringList({"88", "91", "88", "95"}));
    const auto& one = print(printRequest("DM-valg", "12"));
    EXPECT_EQ(columnTexts(*one.table1, "KFK"), QStringList({"88", "95"}));
    EXPECT_EQ(columnTexts(*one.table1, "Stationsnavn"), QStringList({"Hamborg", "Hamborg"}));
    EXPECT_TRUE(print(printRequest("DM-valg", "3")).table1->rows.isEmpty()) << "choices of another championship";
    // The loft has to be a whole number. A condition tacked on to a number, a word and a fraction
    // raise an error rather than give an empty print.
    for (const char* bad : {"7 Or 1 = 1", "x", "7.5"})
        EXPECT_FALSE(refusal(printRequest("DM-valg", u(bad))).isEmpty()) << bad;
}

// A national championship's standings or race choices with nothing in them say why in their one
// line: no loft chose its races, the chosen loft did not, or the championship's conditions leave
// out every loft that did. Each change stays for the cases after it.
TEST_F(ChampionshipPrints, AnEmptyNationalChampionshipOrRaceChoiceSaysWhy)
{
    // Wraps a statement so that it runs when its case is reached. Run while the table is being
    // built, the deletions would already have emptied the tables for the first case.
    const auto sql = [this](const char* statement) { return [this, statement] { fx.db.execute(u(statement)); }; };
    const QString noChoice = u("der er ikke valgt DM-flyvninger for noget slag");
    // The first two cases need the choices in place: loft 3 is missing among those who chose, then
    // the results are gone while the choices remain. Once the choices are deleted, the very
    // request of the second case gives another reason. The last case shows the general reason
    // taking precedence: with no choices left at all, loft 7 is not named as loft 003 was.
    const struct {
        const char* name;
        std::function<void()> change;
        Udskriftsjob job;
        const char* title;
        QString why; // empty: the print is only named
    } cases[] = {
        {"a loft without choices", {}, printRequest("DM-valg", "3"), "DM-valg", u("slag 003 har ikke valgt nogen DM-flyvninger")},
        {"standings that leave out every loft", sql("DELETE FROM Mesterskabsresultat"), printRequest("Mesterskab", "3", Variant(0), Variant("DM")),
         "Mesterskab", u("ingen af de slag, der har valgt DM-flyvninger, opfylder mesterskabets betingelser")},
        {"a club championship", {}, printRequest("Mesterskab", "1", Variant(0), Variant("Point")), "Mesterskab", {}},
        {"no loft chose", sql("DELETE FROM DMKapflyvningerSlag WHERE Mesterskab = 'DM'"),
         printRequest("Mesterskab", "3", Variant(0), Variant("DM")), "Mesterskab", noChoice},
        {"no choices of any loft", {}, printRequest("DM-valg", ""), "DM-valg", noChoice},
        {"no choices of loft 7", {}, printRequest("DM-valg", "7"), "DM-valg", noChoice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change)
            c.change();
        // A club championship has no reason to give, so its line ends after the name of the print;
        // the national ones get the reason added by nothingOn.
        EXPECT_EQ(pv::test::nothingToPrintTold(c.job, fx.db),
                  c.why.isEmpty() ? u("Der er intet at udskrive på \"%1\".").arg(u(c.title)) : pv::test::nothingOn(c.title, c.why));
    }
}

TEST_F(ChampionshipPrints, ChampionshipDiplomasOfTheChosenChampionshipOnly)
{
    writeStandings(1, "Foreningsmesterskab", 5, 0, 4);
    // The count arrives as text. Empty means the first three placings, "10" gives the five that
    // exist without an error, and "0" is accepted and gives no diplomas.
    const struct {
        Variant count;
        QStringList placings;
    } cases[] = {{Variant(""), {"1", "2", "3"}}, {Variant("2"), {"1", "2"}}, {Variant("10"), {"1", "2", "3", "4", "5"}},
                 {Variant("0"), {}}};
    for (const auto& c : cases) {
        const auto& r = print(printRequest("Mesterskabsdiplomer", "1", c.count));
        EXPECT_EQ(r.templateName(), "mestdipl.rpt");
        EXPECT_EQ(r.title, u("Mesterskabsdiplomer"));
        EXPECT_EQ(columnTexts(*r.table1, "Placering"), c.placings);
    }
    const auto& r = print(printRequest("Mesterskabsdiplomer", "1", Variant("2")));
    EXPECT_EQ(columnTexts(*r.table1, "Slagnavn"), QStringList({fx.loftName(1), fx.loftName(2)}));
    EXPECT_EQ(columnTexts(*r.table1, "Titel"), QStringList(2, u("Foreningsmesterskab")));
    EXPECT_EQ(columnTexts(*r.table1, "Foreningsnr"), QStringList(2, u("123")));
    // The saved query keeps the statement of the latest print, so this must follow the request
    // with count 2 and not one of the cases in the loop.
    EXPECT_EQ(fx.db.queryDef("Q_MesterskDiplomer").sql(), championshipDiplomasStatement("1", "2"));
    EXPECT_TRUE(fx.db.queryDef("Q_MesterskDiplomer").sql().contains("MesterskabID = '1'"));
    // Unlike "0" or an empty count, a fraction, an added condition and a word are refused.
    for (const char* bad : {"2.5", "3 Or 1=1", "x"})
        EXPECT_FALSE(refusal(printRequest("Mesterskabsdiplomer", "1", Variant(u(bad)))).isEmpty()) << bad;
}

TEST_F(ChampionshipPrints, RaceDiplomasByPlacingOrSportPlacing)
{
    // Race 88's sport placings: 0702 first, 1201 second; the others none (0 or Null).
    fx.db.execute(u("Update Deltagere Set SportPlac = 1 Where [Ring nummer] = '123-25-0702'"), dao::dbFailOnError);
    fx.db.execute(u("Update Deltagere Set SportPlac = 2 Where [Ring nummer] = '123-25-1201'"), dao::dbFailOnError);
    fx.db.execute(u("Update Deltagere Set SportPlac = 0 Where [Ring nummer] = '123-25-0701'"), dao::dbFailOnError);
    fx.db.execute(u("Update Kapflyvninger Set Uge = 19 Where Farvekode = '97'"), dao::dbFailOnError);
    // An empty week takes both weeks and an empty count the winners alone: race 97, now in week
    // 19, comes first, then the three races of week 20. Count 2 in week 20 gives 3 x 2 = 6
    // diplomas, race by race. By sport placing, count 5 yields just the two pigeons of race 88
    // that have one, and week 19 yields none, since 0 and Null do not count as placings.
    const struct {
        const char* week;
        Variant count;
        Variant sport;
        QStringList rings;
        QStringList titles;
    } cases[] = {
        {"", Variant(""), Variant(0), {"123-25-0711", "123-25-0701", "123-25-0711", "123-25-0711"},
         {"Foreningsvinder", "Foreningsvinder", "Foreningsvinder", "Foreningsvinder"}},
        {"20", Variant("2"), Variant(0), {"123-25-0701", "123-25-1201", "123-25-0711", "123-25-1211", "123-25-0711", "123-25-1211"},
         {"Foreningsvinder", "2. Præmie", "Foreningsvinder", "2. Præmie", "Foreningsvinder", "2. Præmie"}},
        {"20", Variant("5"), Variant(1), {"123-25-0702", "123-25-1201"}, {"Foreningsvinder", "2. Præmie"}},
        {"19", Variant("5"), Variant(1), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.week);
        const auto& r = print(printRequest("Kapflyvningsdiplomer", u(c.week), c.count, c.sport));
        EXPECT_EQ(r.templateName(), "kapfdipl.rpt");
        EXPECT_EQ(r.title, u("Kapflyvningsdiplomer"));
        EXPECT_EQ(columnTexts(*r.table1, "Ringnummer"), c.rings);
        EXPECT_EQ(columnTexts(*r.table1, "Titel"), c.titles);
    }
    const auto& r = print(printRequest("Kapflyvningsdiplomer", "20", Variant("1"), Variant(0)));
    EXPECT_EQ(columnTexts(*r.table1, "Station"), QStringList({"Hamborg", "Bremen", "Hamborg"}));
    // The day and month stand without leading zeros, and the speeds below keep two decimals after
    // a comma, so 1298 reads "1298,00".
    EXPECT_EQ(columnTexts(*r.table1, "SlipF"), QStringList(3, u("16/5/2026")));
    EXPECT_EQ(columnTexts(*r.table1, "MPM"), QStringList({"1234,57", "1298,00", "1297,00"}));
    // The statement takes the count before the week, the reverse of their order in the request.
    EXPECT_EQ(fx.db.queryDef("Q_KapflDiplomer").sql(), raceDiplomasStatement("1", "20", false));
    // Weeks 0 and 54 are out of range, and an added condition is refused as well. In the last pair
    // the empty week is allowed, so it is the count "x" that fails.
    for (const auto& [week, count] : {std::pair{"54", "1"}, {"0", "1"}, {"20 Or 1=1", "1"}, {"20", "1.5"}, {"", "x"}})
        EXPECT_FALSE(refusal(printRequest("Kapflyvningsdiplomer", u(week), Variant(u(count)), Variant(0))).isEmpty()) << week << count;
}

// Race diplomas with nothing in them say why in their one line: no race in the week, or no pigeon
// with the places asked for (sport places, when those were asked for). Each change stays for the
// cases after it.
TEST_F(ChampionshipPrints, EmptyRaceDiplomasSayWhy)
{
    // Week 19 has no races in this test, as none is moved there. The reason follows the request:
    // an empty count reads "placering 1", count 3 reads "1 til 3", and an empty week drops the
    // words about the week.
    const struct {
        const char* name;
        const char* change;
        const char* week;
        const char* count;
        int sport;
        const char* why;
    } cases[] = {
        {"a week without races", nullptr, "19", "5", 0, "der er ingen kapflyvninger i uge 19"},
        {"the week's winners, none placed", "UPDATE Deltagere SET Placering = 0", "20", "", 0,
         "ingen duer har placering 1 i uge 20"},
        {"sport places of every week, none placed", "UPDATE Deltagere SET SportPlac = 0", "", "3", 1,
         "ingen duer har sportsplacering 1 til 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.change)
            fx.db.execute(u(c.change));
        EXPECT_EQ(pv::test::nothingToPrintTold(printRequest("Kapflyvningsdiplomer", u(c.week), Variant(u(c.count)),
                                                            Variant(c.sport)),
                                               fx.db),
                  pv::test::nothingOn("Kapflyvningsdiplomer", u(c.why)));
    }
}

TEST_F(ChampionshipPrints, OlympiadOfOneCategoryOrAll)
{
    const auto& all = print(printRequest("Olympiade", ""));
    EXPECT_EQ(all.templateName(), "OL.rpt");
    EXPECT_EQ(all.title, u("Olympiade"));
    // Highest total first for "100 points", lowest first for the placing coefficient.
    EXPECT_EQ(columnTexts(*all.table1, "Kategori"), QStringList({"A", "A", "K'1", "K'1"}));
    // The order turns with the category: pigeon 1201 leads in A with the highest total and in K'1
    // with the lowest, 1,25 before 3,5.
    EXPECT_EQ(columnTexts(*all.table1, "Ringnummer"), QStringList({"123-25-1201", "123-25-0701", "123-25-1201", "123-25-0701"}));
    EXPECT_EQ(all.table2->rows.size(), 8);
    // An empty category must leave the condition out altogether; a comparison with an empty text
    // would find no rows.
    EXPECT_FALSE(fx.db.queryDef("Q_OL_Resultat").sql().contains("WHERE"));
    const auto& quoted = print(printRequest("Olympiade", "K'1"));
    EXPECT_EQ(columnTexts(*quoted.table1, "TotalResultat"), QStringList({"1,25", "3,5"}));
    EXPECT_EQ(columnTexts(*quoted.table2, "ÅrUge").size(), 4);
    // The quote in K'1 would end a plain SQL text early, so this category shows that the name is
    // quoted properly in the statement.
    EXPECT_EQ(fx.db.queryDef("Q_OL_Resultat").sql(), olympiadStatement("K'1"));
    EXPECT_TRUE(print(printRequest("Olympiade", "Z")).table1->rows.isEmpty());
}

// The diploma command: the championship looked up by its combo text, its standings computed by
// the routine of its type, then the request.
TEST_F(ChampionshipPrints, DiplomaRequestRunsTheRoutineOfTheType)
{
    QStringList calls;
    bool ok = true;
    const auto routine = [&](const char* name) {
        return [&, name](dao::Database&, const Variant& key, bool perRace, bool decimals) {
            calls << QStringLiteral("%1 %2 %3 %4").arg(u(name), CStr(key)).arg(perRace).arg(decimals);
            return calc::StandingsOutcome{ok, ok ? QString() : u("Fejl i beregningen")};
        };
    };
    // The order is club, national, ace pigeon. There is no routine for HB of its own: championship
    // 2 is expected to go to the club routine.
    const StandingsRoutines routines{routine("club"), routine("dm"), routine("ace")};
    // Is not passed to prepareDiplomaPrint; while it exists it receives the messages that would
    // otherwise be shown, and it hands back the queued answers.
    ScriptedInteraction ui;
    const struct {
        const char* text;
        const char* call;
    } cases[] = {{"1 - Foreningsmesterskab", "club 1 0 0"}, {"2 - HB-mesterskab", "club 2 0 0"}, {"3 - DM", "dm 3 0 0"},
                 {"4 - Es-due", "ace 4 0 0"}};
    for (const auto& c : cases) {
        calls.clear();
        DiplomaChoices choices;
        choices.championshipText = u(c.text);
        choices.count = u("2");
        EXPECT_EQ(prepareDiplomaPrint(fx.db, choices, routines), DiplomaStep::Print);
        EXPECT_EQ(calls, QStringList{u(c.call)});
        EXPECT_EQ(udskriftsjob().Rapporttype, u("Mesterskabsdiplomer"));
        // The key is the second word of the expected call: "ace 4 0 0" gives "4".
        EXPECT_EQ(udskriftsjob().Valg, QString(c.call).section(' ', 1, 1));
        EXPECT_EQ(CStr(udskriftsjob().Param1.value()), u("2"));
    }
    EXPECT_TRUE(ui.calls().isEmpty());

    // A failing routine has shown its error; nothing is requested.
    udskriftsjob().Rapporttype = u("Tidligere");
    // The routines see this change through their reference to ok. The report type set just before
    // is a marker: it must still be there after the failure, which proves that the job was left
    // untouched.
    ok = false;
    ui.setNextAnswer(Answer::Ok);
    DiplomaChoices choices;
    choices.championshipText = u("3 - DM");
    EXPECT_EQ(prepareDiplomaPrint(fx.db, choices, routines), DiplomaStep::Stop);
    EXPECT_EQ(ui.last().text, u("Fejl i beregningen"));
    EXPECT_EQ(ui.last().title, u("Fejl"));
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Tidligere"));

    // The two lookup messages; the text is bound, so a quote finds nothing and breaks nothing.
    calls.clear();
    for (const auto& [text, message] : {std::pair{"", "Angiv mesterskab."}, {"9 - Ingen", "Mesterskab kunne ikke findes."},
                                        {"1 - Foreningsmesterskab\" Or \"1\" = \"1", "Mesterskab kunne ikke findes."}}) {
        ui.clear();
        ui.setNextAnswer(Answer::Ok);
        choices.championshipText = u(text);
        EXPECT_EQ(prepareDiplomaPrint(fx.db, choices, routines), DiplomaStep::FocusChampionship);
        ASSERT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(ui.last().text, u(message));
    }
    // The lookup messages carry no title of their own, whereas a failed calculation is titled
    // "Fejl".
    EXPECT_EQ(ui.last().title, QString());
    EXPECT_TRUE(calls.isEmpty());

    // The races: no calculation, the week, count and sport box as they stand.
    choices = DiplomaChoices{false, QString(), u("20"), u(""), true};
    // ok is still false, so a routine run by mistake would end in Stop here instead of Print.
    EXPECT_EQ(prepareDiplomaPrint(fx.db, choices, routines), DiplomaStep::Print);
    EXPECT_EQ(udskriftsjob().Rapporttype, u("Kapflyvningsdiplomer"));
    EXPECT_EQ(udskriftsjob().Valg, u("20"));
    EXPECT_EQ(CInt(udskriftsjob().Param2.value()), 1);
    EXPECT_TRUE(calls.isEmpty());
}

// The real standings routine leaves the rows the diplomas print.
TEST_F(ChampionshipPrints, DiplomasFollowTheComputedStandings)
{
    // Enters race 88 of week 20 in championship 1, which gives the routine a race to count.
    fx.db.execute(u("Insert Into Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) Values (1, 1, 20, "
                    "'88')"),
                  dao::dbFailOnError);
    ScriptedInteraction ui;
    DiplomaChoices choices;
    choices.championshipText = u("1 - Foreningsmesterskab");
    // Without the third argument the real routines run. If they fail, the message they showed is
    // printed with the test failure.
    ASSERT_EQ(prepareDiplomaPrint(fx.db, choices), DiplomaStep::Print) << ui.last().text.toStdString();
    const auto& r = print(udskriftsjob());
    // Has to be fatal: first() on the column of an empty table would read past an empty list.
    ASSERT_FALSE(r.table1->rows.isEmpty());
    EXPECT_EQ(columnTexts(*r.table1, "Placering").first(), u("1"));
    EXPECT_EQ(columnTexts(*r.table1, "Titel").first(), u("Foreningsmesterskab"));
}

TEST_F(ChampionshipPrints, TemplatesPrintAsTheGoldenPages)
{
    fx.db.execute(u("Update Deltagere Set SportPlac = 1 Where [Ring nummer] = '123-25-0702'"), dao::dbFailOnError);
    // The standings requests name championship 1 with different types, so the same five lofts pass
    // through each layout. The per-race ones fill two pages because the fixture wrote two crosstab
    // pages.
    const struct {
        const char* golden;
        Udskriftsjob request;
    } cases[] = {
        {"mestersk.txt", printRequest("Mesterskab", "1", Variant(0), Variant("Point"))},
        {"mesthb.txt", printRequest("Mesterskab", "1", Variant(0), Variant("HB"))},
        {"mestdm.txt", printRequest("Mesterskab", "1", Variant(0), Variant("DM"))},
        {"mesterst_two_pages.txt", printRequest("Mesterskab", "1", Variant(1), Variant("Point"))},
        {"mestdmt_two_pages.txt", printRequest("Mesterskab", "1", Variant(1), Variant("DM"))},
        {"DMvalg.txt", printRequest("DM-valg", "")},
        {"mestdipl_three.txt", printRequest("Mesterskabsdiplomer", "1", Variant(""))},
        {"kapfdipl.txt", printRequest("Kapflyvningsdiplomer", "20", Variant("1"), Variant(0))},
        {"OL.txt", printRequest("Olympiade", "")},
    };
    for (const auto& c : cases)
        pv::test::expectPrintsAsGolden(c.request, fx, u(c.golden));
}

} // namespace
