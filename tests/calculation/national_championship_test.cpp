/*
 * Checks the national championship in three layers: the qualifying test for one entry, the scoring
 * of rows held in memory, and the complete calculation against a database. The scoring tests build
 * races and rows by hand, tie a row to its race by keys counted from 1, and compare the totals and
 * cell texts of one loft. The database tests first write races, entries and each loft's chosen
 * races, then run the calculation and read the standings and crosstab tables back. The step done
 * for a race is passed in as a callback, so a test can record the calls or make one fail.
 */
#include "calculation/national_championship.h"

#include "tests/calculation/standings_fixture.h"

#include <gtest/gtest.h>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------------------------
// The qualifying test.

DmEntry bird(int placering, int field = 200)
{
    // With a positive placing this bird passes when no criterion is set, so a case changes just
    // the property it is about. The year class cases compare with the middle part of the ring, 21.
    // The field of 200 makes each place worth 5: placing 4 scores 1000 * 4 / 200 = 20.
    DmEntry e;
    e.ring = u("123-21-0001");
    e.placering = placering;
    e.foreningIalt = field;
    e.mpm = 1000.0;
    return e;
}

TEST(NationalChampionshipQualifying, EachCriterionOnItsOwn)
{
    // The two functions alter criteria and entry in place after both were built with their
    // defaults, so a case states just what differs from the plain one.
    struct Case {
        const char* name;
        std::function<void(EntryCriteria&)> criteria;
        std::function<void(DmEntry&)> entry;
        RaceKind kind;
        bool qualifies;
    };
    // A generic lambda, because the same no-op has to convert to a function over EntryCriteria and
    // to one over DmEntry.
    const auto none = [](auto&) {};
    // The percentage limit is inclusive: placing 40 of 200 is exactly 20 percent and passes, 41 is
    // 20.5 and fails. The two marking criteria run in opposite directions: markings "AB" accepts a
    // forening found in that list, while marking "A" accepts a forening that contains A. A ring is
    // looked up in the list together with its bars, so 23-21-0001 is refused although it is part
    // of the listed 123-21-0001.
    const Case cases[] = {
        {"plain", none, none, RaceKind::None, true},
        {"no ring", none, [](DmEntry& e) { e.ring = Variant::null(); }, RaceKind::None, false},
        {"placing 0", none, [](DmEntry& e) { e.placering = 0; }, RaceKind::None, false},
        {"placing Null", none, [](DmEntry& e) { e.placering = Variant::null(); }, RaceKind::None, false},
        {"top 20: placing 40 of 200", [](EntryCriteria& c) { c.topProc = 20; }, [](DmEntry& e) { e.placering = 40; },
         RaceKind::None, true},
        {"top 20: placing 41 of 200", [](EntryCriteria& c) { c.topProc = 20; }, [](DmEntry& e) { e.placering = 41; },
         RaceKind::None, false},
        {"only sport: none", [](EntryCriteria& c) { c.onlySport = true; }, none, RaceKind::None, false},
        {"only sport: S", [](EntryCriteria& c) { c.onlySport = true; }, [](DmEntry& e) { e.sportsdue = "S"; },
         RaceKind::None, true},
        {"no sport: X", [](EntryCriteria& c) { c.noSport = true; }, [](DmEntry& e) { e.sportsdue = "X"; },
         RaceKind::None, false},
        {"only DM: X", [](EntryCriteria& c) { c.onlyDm = true; }, [](DmEntry& e) { e.rSpil = "X"; }, RaceKind::None,
         true},
        {"only DM: Null", [](EntryCriteria& c) { c.onlyDm = true; }, none, RaceKind::None, false},
        {"markings AB: A", [](EntryCriteria& c) { c.markings = "AB"; }, [](DmEntry& e) { e.forening = "A"; },
         RaceKind::None, true},
        {"markings AB: C", [](EntryCriteria& c) { c.markings = "AB"; }, [](DmEntry& e) { e.forening = "C"; },
         RaceKind::None, false},
        {"markings AB: Null", [](EntryCriteria& c) { c.markings = "AB"; }, none, RaceKind::None, false},
        {"marking A: AB", [](EntryCriteria& c) { c.marking = "A"; }, [](DmEntry& e) { e.forening = "AB"; },
         RaceKind::None, true},
        {"marking A: B", [](EntryCriteria& c) { c.marking = "A"; }, [](DmEntry& e) { e.forening = "B"; },
         RaceKind::None, false},
        {"year 21", [](EntryCriteria& c) { c.yearClass = "21"; }, none, RaceKind::None, true},
        {"year 20", [](EntryCriteria& c) { c.yearClass = "20"; }, none, RaceKind::None, false},
        {"not year 21", [](EntryCriteria& c) { c.notYearClass = "21"; }, none, RaceKind::None, false},
        {"sex U: U", [](EntryCriteria& c) { c.sex = "U"; }, [](DmEntry& e) { e.koen = "U"; }, RaceKind::None, true},
        {"sex U: Null", [](EntryCriteria& c) { c.sex = "U"; }, none, RaceKind::None, false},
        {"ring list", [](EntryCriteria& c) { c.ringList = "|123-21-0001|"; }, none, RaceKind::None, true},
        {"ring list, partial ring", [](EntryCriteria& c) { c.ringList = "|123-21-0001|"; },
         [](DmEntry& e) { e.ring = "23-21-0001"; }, RaceKind::None, false},
    };
    for (const Case& c : cases) {
        // Criteria and bird are built anew for each case, so no change carries over to the next
        // one.
        EntryCriteria criteria;
        c.criteria(criteria);
        DmEntry e = bird(1);
        c.entry(e);
        EXPECT_EQ(dmQualifies(e, c.kind, criteria), c.qualifies) << c.name;
    }
}

TEST(NationalChampionshipQualifying, MinimumSpeedsByRaceKind)
{
    // 750 m/min against 800 for long federation races ("O" counts as long here) and 600 for the
    // rest; an entry without speed passes.
    EntryCriteria c;
    c.minimumSpeeds = true;
    c.minimumLong = 800;
    c.minimumOther = 600;
    // Both values decide whether a race is long: with 91, L and O are held to 800 while M, U and
    // Null get 600; with 95 or 97 even L gets the lower limit.
    const struct {
        const char* farvekode;
        Variant lmu;
        bool qualifies;
    } cases[] = {{"91", "L", false}, {"91", "O", false}, {"91", "M", true}, {"91", "U", true},
                 {"91", Variant::null(), true}, {"95", "L", true}, {"97", "L", true}};
    DmEntry e = bird(1);
    e.mpm = 750.0;
    for (const auto& t : cases)
        EXPECT_EQ(dmQualifies(e, raceKind(u(t.farvekode), t.lmu), c), t.qualifies)
            << t.farvekode << " " << CStr(t.lmu).toStdString();
    e.mpm = Variant::null();
    EXPECT_TRUE(dmQualifies(e, RaceKind::Long, c));
    // With the switch off the limits stay in the criteria but are ignored, so even 10 m/min
    // passes.
    c.minimumSpeeds = false;
    e.mpm = 10.0;
    EXPECT_TRUE(dmQualifies(e, RaceKind::Long, c));
    // Lower scores are better. The scoring cases below are built from these numbers.
    EXPECT_DOUBLE_EQ(birdScore(bird(4)), 20);
    EXPECT_DOUBLE_EQ(birdScore(bird(9)), 45);
}

// ---------------------------------------------------------------------------------------------
// Counting birds, choosing races and the cells.

DmRow row(std::int32_t race, int placering, const char* loft = "Anna")
{
    // The race number refers to a key given out by dmRaces, so row(2, 4) is placing 4 in the
    // second race of the list.
    DmRow r;
    r.loft = u(loft);
    r.kodenr = 1;
    r.race = race;
    r.entry = bird(placering);
    return r;
}

// A chosen race without any entry of the loft.
DmRow noEntry(std::int32_t race)
{
    // The entry keeps its defaults and does not qualify. The row still matters, because it records
    // that the loft chose the race; a race with no row at all gives a Null cell instead.
    DmRow r;
    r.loft = u("Anna");
    r.kodenr = 1;
    r.race = race;
    return r;
}

std::vector<DmRace> dmRaces(std::initializer_list<std::pair<RaceKind, bool>> races)
{
    // Keys run from 1 in list order, so cell j belongs to the race with key j + 1. With placed
    // false a race is one nobody flew: it counts in rest and not in flown.
    std::vector<DmRace> list;
    std::int32_t key = 1;
    for (const auto& [kind, placed] : races) {
        DmRace r;
        r.race.key = key++;
        r.race.kind = kind;
        r.placed = placed;
        list.push_back(r);
    }
    return list;
}

// DmRules holds, in order, the birds counted per race (the N of the case names), the races counted
// (Antal_flyvninger) and the limits per kind of race; nullopt sets no limit. missing is the number
// of unfilled bird places in the counted races, where with N Null a race without a bird misses
// one. valueTotal adds up the scores of the birdsTotal birds that count.
struct ScoreCase {
    const char* name;
    DmRules rules;
    std::vector<DmRace> races;
    std::vector<DmRow> rows;
    double missing, valueTotal;
    long birdsTotal, flown, rest;
    std::vector<const char*> cells; // nullptr: Null
};

constexpr auto K0 = RaceKind::None;
constexpr auto KL = RaceKind::Long;

TEST(NationalChampionshipScoring, CountsChoosesAndMarksTheCells)
{
    const std::nullopt_t no = std::nullopt;
    // A counted cell shows the mean of its birds: placings 4 and 9 give (20 + 45) / 2 = 32.5,
    // shown as 33. Birds short of N come first with a minus, so two of three give -1/33; with N
    // Null the number of birds follows, as in 35/2. An uncounted race with all its birds shows its
    // value negated, as -50. A dash is a counted race without a bird, a point a race that adds no
    // bird and misses none.
    const std::vector<ScoreCase> cases = {
        {"N 2: placings 4, 9, 15 of 200", {2, no, {}}, dmRaces({{K0, true}}), {row(1, 4), row(1, 9), row(1, 15)},
         0, 65, 2, 1, 0, {"33"}},
        {"N 1", {1, no, {}}, dmRaces({{K0, true}}), {row(1, 4), row(1, 9)}, 0, 20, 1, 1, 0, {"20"}},
        {"N 1: a counted race without a bird", {1, no, {}}, dmRaces({{K0, true}}), {noEntry(1)}, 1, 0, 0, 1, 0, {"-"}},
        {"N 0 counts no bird", {0, no, {}}, dmRaces({{K0, true}}), {row(1, 4)}, 0, 0, 0, 1, 0, {"."}},
        {"N Null: every bird, the lowest positive value first", {no, 1, {}},
         dmRaces({{K0, true}, {K0, true}}), {row(1, 40), row(1, 40), row(2, 4), row(2, 10)}, 0, 70, 2, 2, 0,
         {"200/-2", "35/2"}},
        {"N Null: a counted race without a bird", {no, no, {}}, dmRaces({{K0, true}}), {noEntry(1)}, 1, 0, 0, 1, 0,
         {"-"}},
        {"N 3, two birds: one missing", {3, no, {}}, dmRaces({{K0, true}}), {row(1, 4), row(1, 9)}, 1, 65, 2, 1, 0,
         {"-1/33"}},
        {"N 3, no bird in either counted race", {3, no, {}}, dmRaces({{K0, true}, {K0, true}}),
         {noEntry(1), row(2, 0)}, 6, 0, 0, 2, 0, {"-", "-"}},
        {"a race nobody flew", {1, no, {}}, dmRaces({{K0, true}, {K0, false}}), {row(1, 4), noEntry(2)}, 0, 20, 1, 1,
         1, {"20", "?"}},
        {"a race the loft did not choose", {1, no, {}}, dmRaces({{K0, true}, {K0, true}}), {row(1, 4)}, 0, 20, 1, 1,
         0, {"20", nullptr}},
        {"Antal_flyvninger 1: the other race shows its negative", {1, 1, {}}, dmRaces({{K0, true}, {K0, true}}),
         {row(1, 10), row(2, 4)}, 0, 20, 1, 2, 0, {"-50", "20"}},
        {"Antal_flyvninger 1, N 2: more birds win", {2, 1, {}}, dmRaces({{K0, true}, {K0, true}}),
         {row(1, 10), row(1, 12), row(2, 4)}, 0, 110, 2, 2, 0, {"55", "1/-7"}},
        {"Antal_flyvninger 1: an uncounted race without a bird", {1, 1, {}}, dmRaces({{K0, true}, {K0, true}}),
         {row(1, 10), noEntry(2)}, 0, 50, 1, 2, 0, {"50", "."}},
        {"Antal_L_flyvninger 1: a better long race drops out", {1, no, {no, 1, no, no, no}},
         dmRaces({{KL, true}, {KL, true}, {K0, true}}), {row(1, 10), row(2, 4), row(3, 20)}, 0, 120, 2, 3, 0,
         {"-50", "20", "100"}},
    };
    // Filled places decide before scores which races count: with N 2 and one race to count, the
    // birds worth 50 and 60 beat the single bird worth 20. A limit on one kind of race holds even
    // at a cost: of the long races worth 50 and 20 just the 20 stays, and the other race comes in
    // with 100, for a total of 120.
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument switches decimals off. Default criteria still check the placing, which
        // is why row(2, 0) counts as no bird.
        const auto lofts = scoreNationalChampionship(c.rows, c.races, EntryCriteria{}, c.rules, false);
        // The rows of each case belong to Anna, so one loft must come back; the assertion ends the
        // test before lofts[0] would be read from an empty list.
        ASSERT_EQ(lofts.size(), 1u);
        const DmLoft& l = lofts[0];
        EXPECT_DOUBLE_EQ(l.missing, c.missing);
        EXPECT_DOUBLE_EQ(l.valueTotal, c.valueTotal);
        EXPECT_EQ(l.birdsTotal, c.birdsTotal);
        EXPECT_EQ(l.flown, c.flown);
        EXPECT_EQ(l.rest, c.rest);
        // The sizes must agree first, since the loop indexes both lists with the same j.
        ASSERT_EQ(l.cells.size(), c.cells.size());
        for (std::size_t j = 0; j < c.cells.size(); ++j) {
            if (c.cells[j])
                EXPECT_EQ(CStr(l.cells[j]), u(c.cells[j])) << j;
            else
                EXPECT_TRUE(l.cells[j].isNull()) << j;
        }
    }
}

TEST(NationalChampionshipScoring, DecimalsAndMean)
{
    // The decimal comma in the expected texts comes from the region, so it is set before a number
    // is formatted.
    setCurrentRegion(u("DK"));
    const auto lofts = scoreNationalChampionship({row(1, 4), row(1, 9)}, dmRaces({{K0, true}}), EntryCriteria{},
                                                 DmRules{3, std::nullopt, {}}, true);
    // Two birds of three: one missing, then 65 / 2 with two decimals. The mean text leaves out the
    // missing bird, and a loft without birds has a Null mean, not zero.
    EXPECT_EQ(CStr(lofts[0].cells[0]), u("-1/32,50"));
    EXPECT_EQ(CStr(dmMeanText(lofts[0], true)), u("32,50"));
    EXPECT_TRUE(dmMeanText(DmLoft{}, true).isNull());
}

// ---------------------------------------------------------------------------------------------
// The database.

class NationalChampionship : public test::StandingsFixture {
protected:
    // Choices are stored under the text DM and not under a championship key, so one set serves
    // each championship a test creates.
    void choose(int kodenr, int race)
    {
        test::addRow(c.db, "DMKapflyvningerSlag",
                     {{"Mesterskab", "DM"}, {"Slag", Variant::integer(std::int16_t(kodenr))}, {"Kapflyvning", race}});
    }
    // Points holds the missing birds and Points2 the mean, so in both the lower value is better.
    test::Rows dmStandings() { return standings("Placering, Slag, Points, Points2, AntFlyvninger, AntFlyvningerRest, Type"); }
    // Takes the place of the step done per race and reports success, for tests that are about
    // something else.
    static bool ok(dao::Database&, std::int32_t, QString*) { return true; }
};

TEST_F(NationalChampionship, SelectsTheChosenRacesRanksAndPages)
{
    std::vector<int> races;
    for (int w = 1; w <= 15; ++w)
        races.push_back(race(w + 10, w == 15 ? "91" : "90 - Sport klasse"));
    // Anna: her best bird of race 1 and her bird of race 2. Carl: one bird, one missing. Bent chose
    // races 1 and 3 only and has no qualifying bird: one missing and no mean, so after Carl.
    entry(races[0], {"001-24-0001", "Anna", 1, 1000, 4, 200});
    // Placing 16 would score 80. With one bird counted per race Anna keeps placing 4, worth 20,
    // and race 2 adds placing 6, worth 30: a mean of 25.
    entry(races[0], {"001-24-0002", "Anna", 1, 1000, 16, 200});
    entry(races[1], {"001-24-0005", "Anna", 1, 1000, 6, 200});
    // Placing 0 does not qualify, yet race 1 still counts as flown for Bent.
    entry(races[0], {"001-24-0003", "Bent", 1, 1000, 0, 200});
    entry(races[0], {"001-24-0004", "Carl", 1, 1000, 10, 200});
    for (int l : {1, 3})
        for (int r : races)
            choose(l, r);
    choose(2, races[0]);
    choose(2, races[2]);
    // One bird counts per race and no limit on the number of races is set, so both flown races
    // count for Carl and the one without a bird leaves him one short.
    const int key = championship({{"Type", "DM"}, {"Medtag duer", 1}, {"Medtag duer under min-mpm", true}}, {});
    std::vector<std::int32_t> calculated;
    // The key is passed as text here and as a number in the tests below; both must find the
    // championship.
    const StandingsOutcome out = beregnDM(c.db, QString::number(key), true, false,
                                          [&](dao::Database&, std::int32_t k, QString*) {
                                              calculated.push_back(k);
                                              return true;
                                          });
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // The lofts made 15 + 15 + 2 = 32 choices, but a race chosen by several lofts is handed to the
    // callback once.
    EXPECT_EQ(calculated.size(), 15u);
    // Fewer missing birds rank first, then the lower mean. Anna and Carl chose 15 races of which
    // two were flown, which leaves 13; Bent has one flown and one left.
    EXPECT_EQ(dmStandings(), (test::Rows{{"1", "01 - Anna", "0", "25", "2", "13", "DM"},
                                                                {"2", "03 - Carl", "1", "50", "2", "13", "DM"},
                                                                {"3", "02 - Bent", "1", "NULL", "1", "1", "DM"}}));
    // Two pages of headers, and three lofts times two pages of results.
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 2);
    EXPECT_EQ(c.count(u("Select * From CrosstabResult")), 6);
    dao::Recordset h = c.db.openRecordset(u("Select * From CrosstabHeaders Order By Page"), dao::RecordsetType::Snapshot);
    // The first line of a header is the week. Page 2 opens with week 25, the fifteenth race, so
    // page 1 took fourteen.
    EXPECT_EQ(CStr(h.value(u("F1"))), u("11\r\n90 Sport\r\n Hamborg "));
    h.moveNext();
    EXPECT_EQ(CStr(h.value(u("F1"))), u("25\r\n91 \r\n Hamborg "));
    dao::Recordset cr = c.db.openRecordset(u("Select * From CrosstabResult Where IdText = '02 - Bent' Order By Page"),
                                           dao::RecordsetType::Snapshot);
    // Bent has three different gaps side by side: race 1 without a qualifying bird, race 2 not
    // chosen, race 3 chosen but flown by nobody.
    EXPECT_EQ(CStr(cr.value(u("F1"))), u("-"));
    EXPECT_TRUE(cr.value(u("F2")).isNull());
    EXPECT_EQ(CStr(cr.value(u("F3"))), u("?"));
}

TEST_F(NationalChampionship, LoftsCriteriaAndParticipantsFilterTheSelection)
{
    const int r = race(23, "91 - Åben");
    entry(r, {"001-24-0001", "Anna", 1, 1000, 1, 3});
    entry(r, {"001-24-0002", "Bent", 1, 1000, 2, 3});
    entry(r, {"001-24-0003", "Carl", 1, 1000, 3, 3});
    for (int l = 1; l <= 3; ++l)
        choose(l, r);
    // The code looked for is a single quote, the character that ends a string in SQL, so it has to
    // reach the query intact to find Bent and no other loft.
    int key = championship({{"Type", "DM"}, {"Kun_kode1", "'"}, {"Medtag duer under min-mpm", true}}, {});
    ASSERT_TRUE(beregnDM(c.db, key, false, false, ok).ok);
    EXPECT_EQ(dmStandings().size(), 1u);
    EXPECT_EQ(dmStandings()[0][1], u("02 - Bent"));

    key = championship({{"Type", "DM"}, {"Kun_Begyndere", true}, {"Kun_Pensionister", true}}, {});
    // Loft 3 is stored before loft 2; the text below lists them in ascending order all the same.
    test::addRow(c.db, "MesterskaberSlag", {{"Mesterskab", key}, {"Slag", Variant::integer(3)}});
    test::addRow(c.db, "MesterskaberSlag", {{"Mesterskab", key}, {"Slag", Variant::integer(2)}});
    // This is the fixture's row with one argument, not the helper above, which needs a placing
    // too. The SQL of the selection carries parameters, so both are handed over together when its
    // rows are counted.
    const DmSelection sel = dmSelection(c.db, row(key), key);
    EXPECT_EQ(sel.betingelser, u("Deltagende slag: 2, 3. Kun begyndere + pensionister. "));
    EXPECT_EQ(c.count(sel.sql, sel.parameters), 1); // Carl alone
}

TEST_F(NationalChampionship, FailuresLeaveTheEarlierStandings)
{
    const int r = race(23, "91 - Åben");
    entry(r, {"001-24-0001", "Anna", 1, 1000, 1, 3});
    choose(1, r);
    const int key = championship({{"Type", "DM"}, {"Medtag duer under min-mpm", true}}, {});
    ASSERT_TRUE(beregnDM(c.db, key, false, false, ok).ok);
    // The successful run comes first so that there are standings to lose; an empty table that
    // stays empty would prove nothing.
    const auto before = dmStandings();
    // The callback's own message must come out as the error of the whole run.
    StandingsOutcome out = beregnDM(c.db, key, false, false, [](auto&, auto, QString* e) {
        *e = u("Løbet fejlede");
        return false;
    });
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, u("Løbet fejlede"));
    EXPECT_EQ(dmStandings(), before);
    out = beregnDM(c.db, key + 50, false, false, ok);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(dmStandings(), before);
    // Having no chosen races is an empty result and not a failure: the run succeeds and clears the
    // standings, unlike the two failed runs above.
    c.exec(u("Delete From DMKapflyvningerSlag"));
    EXPECT_TRUE(beregnDM(c.db, key, true, false, ok).ok);
    EXPECT_TRUE(dmStandings().empty());
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 0);
}

} // namespace
} // namespace pv::calc
