/*
 * Checks the olympiad calculation from the text boxes of a category to the stored results. Box
 * texts are validated and turned into an SQL selection and a list of sub-categories; a table of
 * which flight fits which sub-category then goes into the search, which writes its choice and
 * scores back into the flights. The search is held against an exhaustive one, on fixed cases and
 * on random ones. The database tests share one fixture and check that a run replaces a category's
 * results or, when it fails, keeps the old ones, and that a category is stored box by box.
 */
#include "calculation/olympiad.h"

#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "tests/support/club_database.h"
#include "tests/support/olympiad_oracle.h"
#include "tests/support/race_tables.h"
#include "tests/support/row_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

OLBoxes boxes(std::initializer_list<std::pair<int, const char*>> texts, const char* beregning = "Koefficient")
{
    // The index is the box number. As the tests below show, 2 and 3 are the first and last year, 4
    // the number of placings and 7 the cap on the field. From 11 on the tens digit is the row of a
    // sub-category and the last digit its column: 1 and 2 limit the distance, 3 and 4 the number
    // of flights, and 7 is the percentage. Boxes not named stay empty.
    OLBoxes b;
    b.code = u("AB1");
    b.beregning = u(beregning);
    for (const auto& [i, t] : texts)
        b.txt[std::size_t(i)] = u(t);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Checks and the selection.

TEST(OlympiadSettings, TheExampleSelection)
{
    const OLBoxes b = boxes({{2, "2020"}, {3, "2024"}, {4, "3"}, {11, "100"}, {12, "300"}, {17, "25"}, {21, "301"}});
    // Each row in use becomes one branch of the Or. Row 2 has just a minimum distance, so its
    // percentage falls back to 100. The season 2024 lies within 2020 to 2024, and statistics rows
    // without a year are therefore let in.
    EXPECT_EQ(olympiadSelection(b, Variant(2024)),
              u("(Statistiktype = '1' Or Statistiktype = '9') And [Nr Sektion] > 0 And (År Is Null Or (År >= 2020 And "
                "År <= 2024)) And ((Afstand >= 100 And Afstand <= 300 And 100 * [Nr sektion] / [Antal sektion] <= 25) "
                "Or (Afstand >= 301 And 100 * [Nr sektion] / [Antal sektion] <= 100))"));
    // Races of two seasons: statistics rows without a season never count.
    EXPECT_TRUE(olympiadSelection(b, Variant::null()).contains(u("> 0 And År >= 2020 And År <= 2024 And ((")));
    // The years end in 2023, so the season 2024 lies outside them and rows without a year are shut
    // out again. With no row filled in, there is no condition on distance or percentage either.
    const OLBoxes none = boxes({{2, "2020"}, {3, "2023"}, {4, "3"}});
    EXPECT_EQ(olympiadSelection(none, Variant(2024)),
              u("(Statistiktype = '1' Or Statistiktype = '9') And [Nr Sektion] > 0 And År >= 2020 And År <= 2023"));
    // Row 1 empty and row 2 in use: one sub-category.
    const auto subs = olSubCategories(boxes({{4, "3"}, {23, "1"}}));
    ASSERT_EQ(subs.size(), 1u);
    // Empty boxes take defaults: the maximum becomes the number of placings, 3, and the percentage
    // 100.
    EXPECT_EQ(subs[0].minAnt, 1);
    EXPECT_EQ(subs[0].maxAnt, 3);
    EXPECT_EQ(subs[0].praemKoef, 100);
}

TEST(OlympiadSettings, ChecksInTheirOrder)
{
    // Each case fills in just enough to get past the checks before the one it aims at, which pins
    // their order. The focus is the box the message belongs to. It is nullopt where the sum over
    // several rows fails and no single box is to blame: minimums of 2 + 2 exceed 3 placings,
    // maximums of 1 + 1 fall short of them. The method x passes, so these checks ask just that the
    // box is not empty.
    const struct {
        std::vector<std::pair<int, const char*>> texts;
        const char* beregning;
        const char* message; // nullptr: passes
        std::optional<int> focus;
    } cases[] = {
        {{}, "x", "Angiv startår.", 2},
        {{{2, "2020"}}, "x", "Angiv slutår.", 3},
        {{{2, "2020"}, {3, "2024"}}, "x", "Angiv antal placeringer.", 4},
        {{{2, "2020"}, {3, "2024"}, {4, "0"}}, "x", "Antal placeringer skal være et positivt heltal.", 4},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}}, "", "Vælg beregningsmetode.", kBeregningBox},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {7, "0"}}, "x",
         "Max. antal deltagende duer i koefficientberegning skal være større end nul.", 7},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {21, "300"}, {22, "200"}}, "x", "Minimum afstand overstiger maximumafstand.", 21},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {13, "4"}}, "x",
         "Minimum antal flyvninger overstiger antal placeringer ialt.", 13},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {33, "2"}, {34, "1"}}, "x",
         "Minimum antal flyvninger overstiger maximum antal flyvninger.", 33},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {13, "2"}, {23, "2"}}, "x",
         "Minimum antal flyvninger overstiger antal placeringer ialt.", std::nullopt},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {14, "1"}, {24, "1"}}, "x",
         "Maximum antal flyvninger er lavere end antal placeringer ialt.", std::nullopt},
        {{{2, "2020"}, {3, "2024"}, {4, "3"}, {13, "2"}}, "x", nullptr, std::nullopt},
    };
    for (const auto& t : cases) {
        // Filled directly, since boxes takes an initializer list and a case holds a vector.
        OLBoxes b;
        b.beregning = u(t.beregning);
        for (const auto& [i, text] : t.texts)
            b.txt[std::size_t(i)] = u(text);
        const auto failure = olympiadChecks(b);
        if (!t.message) {
            // The message is evaluated just when the expectation fails, which is when there is a
            // failure to read it from.
            EXPECT_FALSE(failure) << failure->message.toStdString();
            continue;
        }
        // An assertion, because the lines after it dereference the optional.
        ASSERT_TRUE(failure) << t.message;
        EXPECT_EQ(failure->message, u(t.message));
        EXPECT_EQ(failure->focus, t.focus) << t.message;
    }
}

// ---------------------------------------------------------------------------------------------
// The search.

OLFlyvning flight(int nr, int antal, double afstand = 300, int slag = 20)
{
    OLFlyvning f;
    f.nrSektion = nr;
    f.antalSektion = antal;
    f.slagSektion = slag;
    f.afstand = afstand;
    return f;
}

OLDelkategori sub(int maxAnt, double praemKoef = 100, int minAnt = 0)
{
    // minAnt and maxAnt bound how many of the chosen flights this sub-category takes. praemKoef is
    // the percentage of the field that wins a prize, and a flight placed beyond it does not fit.
    OLDelkategori d;
    d.maxAnt = maxAnt;
    d.minAnt = minAnt;
    d.praemKoef = praemKoef;
    return d;
}

std::vector<int> chosen(const std::vector<OLFlyvning>& flights)
{
    // Per flight, 0 means left out; otherwise it is the number of the sub-category, counted from
    // 1.
    std::vector<int> c;
    for (const OLFlyvning& f : flights)
        c.push_back(f.bedsteDelkategori);
    return c;
}

TEST(OlympiadSearch, ScoresAndChoices)
{
    // The settings are, in order, the number of flights to choose, whether to score by 100 points,
    // the cap on the field and the total distance to reach. By points, 25 percent of 40 gives 10
    // prize places: placing 1 gets 100 * (10 + 1 - 1) / 10 = 100 and placing 10 gets 100 * 1 / 10
    // = 10.
    OLSettings hundred{2, true, std::nullopt, std::nullopt};
    EXPECT_DOUBLE_EQ(olScore(flight(1, 40), sub(2, 25), hundred), 100);
    EXPECT_DOUBLE_EQ(olScore(flight(10, 40), sub(2, 25), hundred), 10);
    // The coefficient is 1000 times the placing over the field, with the field cut to the cap:
    // 1000 * 5 / 250 = 20.
    OLSettings coef{2, false, 250, std::nullopt};
    EXPECT_DOUBLE_EQ(olScore(flight(5, 400), sub(2), coef), 20);
    // Without the cap the full field divides: 1000 * 5 / 400 = 12.5. The cases below use coef in
    // this state.
    coef.maxDeltDuer.reset();
    EXPECT_DOUBLE_EQ(olScore(flight(5, 400), sub(2), coef), 12.5);

    struct Case {
        const char* name;
        OLSettings settings;
        std::vector<OLDelkategori> subs;
        std::vector<OLFlyvning> flights;
        double total;
        std::vector<int> chosen;
    };
    // Ties go to the later choice: of three equal flights the last two are taken, and a flight
    // scoring the same in both sub-categories ends in 2. By points, placing 4 of 100 gets 94 in
    // the 50 percent band and 70 in the 10 percent band, so sub-category 1 wins there. In the
    // distance case 300 + 500 meets 800 exactly, which is enough; otherwise the pair of 500 and
    // 400 would win with a total of 50. Where no complete choice exists, the total is 0 and no
    // flight is marked.
    const std::vector<Case> cases = {
        {"equal flights: the last choice", coef, {sub(2)}, {flight(1, 100), flight(1, 100), flight(1, 100)}, 20,
         {0, 1, 1}},
        {"a flight fitting 1 and 2 ends in 2", OLSettings{1, false, std::nullopt, std::nullopt}, {sub(1), sub(1)},
         {flight(4, 100)}, 40, {2}},
        {"100 points: the higher band of sub-category 1 scores more", OLSettings{1, true, std::nullopt, std::nullopt},
         {sub(1, 50), sub(1, 10)}, {flight(4, 100)}, 100 * (50 + 1 - 4) / 50.0, {1}},
        {"100 points: the highest total", OLSettings{2, true, std::nullopt, std::nullopt}, {sub(2)},
         {flight(4, 100), flight(1, 100), flight(2, 100)}, 100 + 99, {0, 1, 1}},
        {"coefficient: the lowest total", coef, {sub(2)}, {flight(4, 100), flight(1, 100), flight(2, 100)}, 30,
         {0, 1, 1}},
        {"total distance 800", OLSettings{2, false, std::nullopt, 800}, {sub(2)},
         {flight(1, 100, 300), flight(2, 100, 500), flight(3, 100, 400)}, 30, {1, 1, 0}},
        {"a minimum no flight can meet", coef, {sub(2), [] { auto d = sub(2, 1, 1); return d; }()},
         {flight(4, 100), flight(5, 100)}, 0, {0, 0}},
        {"all flights needed, one fits nothing", OLSettings{2, false, std::nullopt, std::nullopt}, {sub(2, 5)},
         {flight(1, 100), flight(50, 100)}, 0, {0, 0}},
    };
    // Taken by copy, because the search writes into the flights and the list of cases is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Copied before the first search runs, so that the exhaustive one starts from untouched
        // flights. Both work from the same fit table.
        std::vector<OLFlyvning> reference = c.flights;
        const OLPasser fits = olFitTable(c.flights, c.subs);
        EXPECT_DOUBLE_EQ(FindBestMatch(c.flights, c.subs, fits, c.settings), c.total);
        EXPECT_EQ(chosen(c.flights), c.chosen);
        EXPECT_DOUBLE_EQ(test::findBestMatchExhaustive(reference, c.subs, fits, c.settings), c.total);
        EXPECT_EQ(chosen(reference), c.chosen);
    }
}

TEST(OlympiadSearch, SameAnswerAsTheExhaustiveSearch)
{
    // Scores are exact binary fractions (fields of 100, 200, 400 and bands giving 4, 5 or 10 prize
    // places), so equal totals are equal to the bit, and ties are many.
    std::mt19937 random(20260612);
    // Both ends are included. The generator has a fixed seed, so one build repeats the same rounds
    // from run to run, and the round in a message identifies the failing input.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 400; ++round) {
        const int n = pick(1, 10), m = pick(1, 3);
        // There are never more placings to fill than flights, so the number alone does not rule
        // out a complete choice; fit, distance or a minimum still can.
        OLSettings s{pick(1, std::min(n, 5)), pick(0, 1) == 1, std::nullopt, std::nullopt};
        if (pick(0, 3) == 0)
            s.totAfstand = pick(2, 12) * 100;
        // The cap plays a part in coefficients. It changes the order of flights too: 3 of 400
        // drops from 30 to 7.5 without it, and 1 of 100 stays at 10 either way.
        if (!s.hundredPoints && pick(0, 2) == 0)
            s.maxDeltDuer = 100;
        std::vector<OLDelkategori> subs;
        for (int d = 0; d < m; ++d) {
            // A maximum of 0 can meet a minimum of 1, which nothing satisfies, so rounds without a
            // valid choice are possible and both searches have to agree on those as well.
            OLDelkategori k = sub(pick(0, s.placeringer), pick(0, 1) ? 10 : 5, pick(0, 1));
            if (pick(0, 2) == 0)
                k.minAfst = pick(1, 4) * 100;
            subs.push_back(k);
        }
        std::vector<OLFlyvning> flights;
        for (int f = 0; f < n; ++f) {
            // The shift yields 1, 2 or 4, hence fields of 100, 200 or 400.
            OLFlyvning fl = flight(pick(1, 4), 100 * (1 << pick(0, 2)), pick(1, 5) * 100);
            // About one flight in ten has no distance. Both searches have to treat it alike when a
            // total distance is asked for.
            if (pick(0, 9) == 0)
                fl.afstand = Variant::null();
            flights.push_back(fl);
        }
        std::vector<OLFlyvning> reference = flights;
        const OLPasser fits = olFitTable(flights, subs);
        const double fast = FindBestMatch(flights, subs, fits, s);
        const double slow = test::findBestMatchExhaustive(reference, subs, fits, s);
        // Compared exactly, not within a tolerance. The choices and the score of each flight are
        // compared too, because different flights can add up to the same total.
        ASSERT_EQ(fast, slow) << "round " << round;
        ASSERT_EQ(chosen(flights), chosen(reference)) << "round " << round;
        for (std::size_t f = 0; f < flights.size(); ++f)
            ASSERT_EQ(flights[f].bedsteResultat, reference[f].bedsteResultat) << "round " << round;
    }
}

TEST(OlympiadSearch, ImportedRowsWithoutAFieldOrPlacingScoreNothing)
{
    // Imported statistics may hold a placing of 0 or a field of 0 or less, and a stored category a cap
    // of 0: no such row may put an infinite or undefined score into a standing.
    const OLSettings hundred{1, true, std::nullopt, std::nullopt}, capZero{1, false, 0, std::nullopt},
        coef{1, false, std::nullopt, std::nullopt};
    // fits is the expected answer of olFits. A placing of 0.5 in a field of 5 is exactly 10
    // percent and fits, yet 10 percent of 5 leaves no whole prize place to divide by, so its score
    // has to be 0. A cap of 0 is treated as none: 1000 * 3 / 400 = 7.5.
    const struct {
        const char* name;
        Variant nr, antal;
        double praemKoef;
        OLSettings settings;
        bool fits;
        double score;
    } cases[] = {
        {"placing 0 in a field without prize places", 0, 5, 10, hundred, false, 0},
        {"placing 0 under a cap of 0", 0, 5, 100, capZero, false, 0},
        {"a cap of 0 is no cap", 3, 400, 100, capZero, true, 7.5},
        {"a negative field", 1, -10, 0, hundred, false, 0},
        {"a negative field cannot beat a real one", 1, -10, 100, coef, false, 0},
        {"a field of 0", 0, 0, 100, coef, false, 0},
        {"a placing below 1 in a field without prize places", 0.5, 5, 10, hundred, true, 0},
        {"a real flight", 10, 40, 25, hundred, true, 10},
    };
    std::vector<OLFlyvning> flights;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper takes whole numbers, so it gets zeros and the values of the case, such as
        // 0.5, are set afterwards.
        OLFlyvning f = flight(0, 0);
        f.nrSektion = c.nr;
        f.antalSektion = c.antal;
        const OLDelkategori d = sub(1, c.praemKoef);
        ASSERT_EQ(olFits(f, d), c.fits);
        if (!c.fits)
            continue;
        // Not reached for a row that does not fit; the score of 0 listed for those is not put to
        // olScore.
        const double score = olScore(f, d, c.settings);
        EXPECT_TRUE(std::isfinite(score));
        EXPECT_DOUBLE_EQ(score, c.score);
    }
    // The search over a pigeon with such rows chooses the real flight.
    for (const auto& c : cases) {
        OLFlyvning f = flight(0, 0);
        f.nrSektion = c.nr;
        f.antalSektion = c.antal;
        flights.push_back(f);
    }
    // At 10 percent two of the rows fit: 3 of 400 with a coefficient of 7.5 and 0.5 of 5 with 100.
    // The lower one wins. Placing 10 of 40 is 25 percent and stays out.
    const std::vector<OLDelkategori> subs = {sub(1, 10)};
    const double total = FindBestMatch(flights, subs, olFitTable(flights, subs), capZero);
    EXPECT_DOUBLE_EQ(total, 1000 * 3 / 400.0);
    EXPECT_EQ(flights[2].bedsteDelkategori, 1);
}

// ---------------------------------------------------------------------------------------------
// The run over the database.

class OlympiadRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets up one loft with three pigeons and a distance of 300 to both stations. S2 gets a
        // distance but no row in Stationer, a gap the first run test depends on.
        dao::Transaction tx(c.db);
        test::addRow(c.db, "Slag", {{"Kodenr", Variant::integer(1)}, {"Navn", "Anna"}, {"Temp", true}});
        for (const char* st : {"S1", "S2"})
            test::addRow(c.db, "Afstandsliste", {{"SlagRef", Variant::integer(1)}, {"Stationsnr", st}, {"Afstand", 300.0}});
        test::addRow(c.db, "Stationer", {{"Stationsnr", "S1"}, {"Navn", "Hamborg"}});
        for (const char* ring : {"001-20-0001", "001-20-0002", "001-20-0003"})
            test::addRow(c.db, "Duebestand", {{"Ring nummer", ring}, {"SlagRef", "Anna"}});
        tx.commit();
    }
    void stat(const char* ring, int nr, int antal, const char* station = "S1", Variant aar = 2023)
    {
        // Type 9 is one of the two types the selection accepts. The row carries no distance; the
        // 300 in the results comes from Afstandsliste, which is kept per loft and station.
        test::addRow(c.db, "Statistik", {{"Statistiktype", "9"}, {"År", aar}, {"Uge", "23"}, {"KK", "95"},
                                         {"Station", station}, {"Ringnummer", ring}, {"Kodenr", Variant::integer(1)},
                                         {"Nr sektion", nr}, {"Antal sektion", antal}, {"Slag sektion", 20}});
    }
    QStringList rows(const char* sql) { return test::joinedRows(c.db, u(sql)); }
    test::ClubDatabase c;
};

TEST_F(OlympiadRun, WritesTheBestFlightsAndPassesOverShortCandidates)
{
    // Ring 1: three flights from S1; ring 2: one from S1 and one from S2, which has no station row;
    // ring 3: one flight only.
    stat("001-20-0001", 4, 100);
    // With two flights to choose, placing 4 is the worst of the three and must not appear among
    // the stored flights.
    stat("001-20-0001", 1, 100);
    stat("001-20-0001", 2, 100);
    stat("001-20-0002", 1, 100);
    stat("001-20-0002", 1, 100, "S2");
    stat("001-20-0003", 1, 100);
    // Even a 0 in box 23 puts row 2 in use and so creates a sub-category with defaults. It is the
    // first one in use, which is why the stored flights name sub-category 1.
    const OLBoxes b = boxes({{2, "2020"}, {3, "2024"}, {4, "2"}, {23, "0"}});
    ASSERT_FALSE(olympiadChecks(b));
    // An older result of the same category for a pigeon without statistics; it has to be gone
    // after the run.
    c.exec(u("Insert Into OL_Resultat (Kategori, Ringnummer, Resultat) Values ('AB1', '009-20-0009', 1)"));
    std::vector<int> progress;
    // done * 10 + total packs both arguments into one number: 12 and 22 are steps 1 and 2 of two
    // candidates. Ring 3, with one flight where two are needed, is not among them. Ring 2 is, but
    // its S2 flight cannot be used, so it ends without a result.
    const QStringList given = beregnOlympiade(c.db, b, [&](int done, int total) { progress.push_back(done * 10 + total); });
    EXPECT_EQ(given, QStringList{u("001-20-0001")});
    EXPECT_EQ(progress, (std::vector<int>{12, 22}));
    EXPECT_EQ(rows("Select Ringnummer, Slagnr, Slagnavn, Resultat From OL_Resultat"),
              (QStringList{u("001-20-0001|1|Anna|30")}));
    // The coefficients 1000 * 1 / 100 = 10 and 1000 * 2 / 100 = 20 add up to the 30 stored for the
    // pigeon. KapNo numbers the chosen flights from 1.
    EXPECT_EQ(rows("Select KapNo, Delkategori, År, Stationsnr, Stationsnavn, Placering, AntDuer, Afstand, Resultat From "
                   "OL_Resultat_Flyvninger Order By KapNo"),
              (QStringList{u("1|1|2023|S1|Hamborg|1|100|300|10"), u("2|1|2023|S1|Hamborg|2|100|300|20")}));

    // A failure halfway leaves the results of before.
    const auto before = rows("Select * From OL_Resultat_Flyvninger");
    // A second flight makes ring 3 eligible, so a completed run would add rows for it. The
    // exception leaves the progress callback at the second candidate and has to reach the caller
    // with the stored flights unchanged.
    stat("001-20-0003", 3, 100);
    EXPECT_THROW(beregnOlympiade(c.db, b, [](int done, int) {
                     if (done == 2)
                         throw RuntimeError(3000, u("Databasefejl"));
                 }),
                 RuntimeError);
    EXPECT_EQ(rows("Select * From OL_Resultat_Flyvninger"), before);

    // Without candidates the category's results are emptied, silently.
    const OLBoxes later = boxes({{2, "2025"}, {3, "2026"}, {4, "2"}});
    // The statistics are from 2023, outside 2025 to 2026. The progress callback may be left out.
    EXPECT_TRUE(beregnOlympiade(c.db, later).isEmpty());
    EXPECT_TRUE(rows("Select * From OL_Resultat").empty());
    EXPECT_TRUE(rows("Select * From OL_Resultat_Flyvninger").empty());
}

TEST_F(OlympiadRun, DeletingACategoryTakesItsRowsTogether)
{
    // One category has rows in three tables, and a second one has a quote in its code; doubled in
    // the SQL, it is a single quote in the stored value. Deleting AB1 must empty the dependent
    // tables and leave X'Y alone.
    c.exec(u("Insert Into OL_Kategorier (Kategori, Titel) Values ('AB1', 'x')"));
    c.exec(u("Insert Into OL_Delkategorier (Kategori, Delkategori) Values ('AB1', 1)"));
    c.exec(u("Insert Into OL_Resultat (Kategori, Ringnummer, Resultat) Values ('AB1', '001-20-0001', 1)"));
    c.exec(u("Insert Into OL_Kategorier (Kategori, Titel) Values ('X''Y', 'x')"));
    sletOlympiadekategori(c.db, u("AB1"));
    EXPECT_EQ(rows("Select Kategori From OL_Kategorier"), (QStringList{u("X'Y")}));
    EXPECT_TRUE(rows("Select * From OL_Delkategorier").empty());
    EXPECT_TRUE(rows("Select * From OL_Resultat").empty());
}

} // namespace
} // namespace pv::calc

#include "calculation/olympiad_categories.h"

namespace pv::calc {
namespace {

TEST(OlympiadCategories, BoxesAndMethodAsTheyAreLeft)
{
    // A year of two digits is completed, 24 to 2024, while a refused text stays as it was typed.
    // An empty box is accepted here, even where olympiadChecks later insists on a value. 000 is
    // refused for its value, so a comparison with the text 0 would not be enough.
    const struct {
        int index;
        const char* typed;
        const char* stored;  // the text after completion
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {2, "24", "2024", nullptr},          {2, "202", "202", "Ugyldigt årstal. Indtast fire cifre."},
        {3, "2a24", "2a24", "Ugyldig talværdi."}, {2, "", "", nullptr},
        {4, "0", "0", "Antal placeringer skal være et positivt heltal."},
        {4, "000", "000", "Antal placeringer skal være et positivt heltal."}, {4, "", "", nullptr},
        {7, "0", "0", "Max. antal deltagende duer i koefficientberegning skal være større end nul."},
        {1, "Titel's 1", "Titel's 1", nullptr}, {21, "150", "150", nullptr},
    };
    for (const auto& t : cases) {
        QString text = u(t.typed);
        // The text is passed by reference and may be rewritten, so it is compared after the call.
        const auto refusal = olBoxRefusal(t.index, text, 2026);
        EXPECT_EQ(text, u(t.stored)) << t.typed;
        // An accepted text has no refusal, which becomes an empty string here and matches the
        // nullptr of the case.
        EXPECT_EQ(refusal.value_or(QString()), t.refusal ? u(t.refusal) : QString()) << t.typed;
    }
    // The beginning of a method name is completed to the whole name. An empty text is a valid
    // answer and stays empty, which is not the same as the missing value of a refusal: p fails
    // because case counts, and Plac.x because no name begins that way.
    EXPECT_EQ(olCompleteMethod(u("1")), u("100 points"));
    EXPECT_EQ(olCompleteMethod(u("P")), u("Plac.koefficient"));
    EXPECT_EQ(olCompleteMethod(u("")), u(""));
    for (const char* refused : {"p", "x", "Plac.x"})
        EXPECT_FALSE(olCompleteMethod(u(refused))) << refused;
}

TEST_F(OlympiadRun, CategoriesAreStoredBoxByBox)
{
    // Loading an unknown code creates its row, with the code in capitals and the other columns
    // Null. Loading it a second time must find that row and not add another.
    OLCategory cat = olLoadCategory(c.db, u("ab1"));
    EXPECT_EQ(cat.boxes.code, u("AB1"));
    EXPECT_EQ(rows("Select * From OL_Kategorier"),
              (QStringList{u("AB1|NULL|NULL|NULL|NULL|NULL|NULL|NULL")}));
    olLoadCategory(c.db, u("AB1"));
    EXPECT_EQ(rows("Select Kategori From OL_Kategorier").size(), 1u);

    cat.boxes.txt[2] = u("2024");
    // The index tells which box to write; its text is taken from the boxes passed along, so those
    // have to be updated first.
    olStoreBox(c.db, u("AB1"), 2, cat.boxes);
    olStoreMethod(c.db, u("AB1"), u("100 points"));
    // Box 21 belongs to row 2. Its sub-category row comes into being with the first value stored
    // and keeps the number 2 although there is no row 1, unlike the stored flights of a run, which
    // count the rows in use.
    cat.boxes.txt[21] = u("150");
    olStoreBox(c.db, u("AB1"), 21, cat.boxes);
    EXPECT_EQ(rows("Select Delkategori, MinAfst, MaxAfst From OL_Delkategorier"), (QStringList{u("2|150|NULL")}));
    const OLCategory again = olLoadCategory(c.db, u("AB1"));
    EXPECT_EQ(again.boxes.txt[2], u("2024"));
    EXPECT_EQ(again.boxes.txt[21], u("150"));
    EXPECT_EQ(again.boxes.beregning, u("100 points"));
    // Once its last value is cleared, the sub-category row is removed as well, so no empty row
    // stays behind.
    cat.boxes.txt[21].clear();
    olStoreBox(c.db, u("AB1"), 21, cat.boxes);
    EXPECT_TRUE(rows("Select * From OL_Delkategorier").empty());
    // A code longer than its field is refused by the database and stores nothing.
    EXPECT_THROW(olLoadCategory(c.db, u("ABCDEF")), RuntimeError);
    EXPECT_EQ(rows("Select Kategori From OL_Kategorier").size(), 1u);
}

} // namespace
} // namespace pv::calc
