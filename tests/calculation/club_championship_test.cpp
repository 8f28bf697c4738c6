/*
 * Checks how a club championship is worked out, from the admission of single entries to the stored
 * standings. The first tests hand rows straight to scoreClubChampionship and read totals, counted
 * races and display texts, with no database. The later ones fill a small club database and check
 * the SQL selection, the distance factors and the mean distance that come before scoring. The last
 * tests run beregnMesterskab whole, with a callback in place of the race calculation, and read the
 * result tables back; the closing one runs BeregnMesterskab with the real calculation.
 */
#include "calculation/club_championship.h"

#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/region.h"
#include "tests/support/club_database.h"
#include "tests/support/race_tables.h"
#include "tests/calculation/standings_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------------------------
// Scoring, a pure pass over the selection's rows.

SelectionRow pts(const char* loft, std::int32_t race, double point, double mpm = 0)
{
    return SelectionRow{u(loft), Variant(1), race, point, mpm, Variant::null(), Variant::null()};
}

// Points stay 0 and the speed is a fixed 1000, so an HB result can only come from placing and
// field size: placing 5 of 20 adds 5 / 20 = 0.25 to the second total.
SelectionRow hb(const char* loft, std::int32_t race, int placering, int field)
{
    return SelectionRow{u(loft), Variant(1), race, 0, 1000, Variant(placering), Variant(field)};
}

using Counted = std::vector<std::optional<double>>;
// Means no limit when passed as a rule and not counted when it stands in a Counted list. Both
// differ from 0: a limit of 0 lets nothing count, and a counted race may score 0.
constexpr std::nullopt_t no = std::nullopt;

// One loft's rows and what scoring must make of them. Race numbers in the rows start at 1, so race
// 2 has the kind kinds[1]; counted runs parallel to kinds, with one slot for each race.
struct ScoringCase {
    const char* name;
    ScoringRules rules;
    std::vector<RaceKind> kinds;
    std::vector<SelectionRow> rows;
    double total, total2;
    Counted counted;
};

// Limits left out mean no limit. The caps are indexed by RaceKind: slot 0 is kind none, slot 1
// long races, the last two section and private races. Reordering the enum would change what the
// cap lists below mean.
ScoringRules rules(ClubType type, std::optional<int> medtag = no, std::optional<int> antal = no,
                   std::array<std::optional<int>, RaceKindCount> caps = {})
{
    return ScoringRules{type, medtag, antal, caps};
}

TEST(ClubChampionshipScoring, PicksTheBestRacesUnderTheRules)
{
    using K = RaceKind;
    // In the long race case the cap of 1 keeps 80 and drops 60, and the race of kind none adds 10
    // in spite of the 0 in its slot, giving 90. The speed case ignores the 99 points and adds the
    // best two speeds, 1200 + 1100 = 2300. In the first HB case race 1 wins with two entries
    // against one and has 1/10 + 5/20 = 0.35. In the second both races have two entries, and race
    // 2 wins with 0.1 + 0.2 = 0.3 against 0.5.
    const std::vector<ScoringCase> cases = {
        {"point sums every entry", rules(ClubType::Point), {K::None, K::None},
         {pts("A", 1, 50), pts("A", 1, 30), pts("A", 2, 20)}, 100, 0, {80, 20}},
        {"medtag duer 1 keeps the best entry", rules(ClubType::Point, 1), {K::None, K::None},
         {pts("A", 1, 50), pts("A", 1, 30), pts("A", 2, 20)}, 70, 0, {50, 20}},
        {"antal flyvninger 1", rules(ClubType::Point, no, 1), {K::None, K::None},
         {pts("A", 1, 50), pts("A", 2, 60)}, 60, 0, {no, 60}},
        {"antal flyvninger above the races flown", rules(ClubType::Point, no, 5), {K::None, K::None},
         {pts("A", 1, 50), pts("A", 2, 60)}, 110, 0, {50, 60}},
        {"antal flyvninger 0 scores nothing", rules(ClubType::Point, no, 0), {K::None},
         {pts("A", 1, 50)}, 0, 0, {no}},
        {"cap on long races, kind none never capped", rules(ClubType::Point, no, no, {0, 1, no, no, no}),
         {K::Long, K::Long, K::None}, {pts("A", 1, 80), pts("A", 2, 60), pts("A", 3, 10)}, 90, 0, {80, no, 10}},
        {"cap 0 on section and private races", rules(ClubType::Point, no, no, {no, no, no, 0, 0}),
         {K::Section, K::Private, K::Middle}, {pts("A", 1, 80), pts("A", 2, 60), pts("A", 3, 10)}, 10, 0,
         {no, no, 10}},
        {"equal scores keep the earlier race", rules(ClubType::Point, no, 1), {K::None, K::None},
         {pts("A", 1, 50), pts("A", 2, 50)}, 50, 0, {50, no}},
        {"a race scoring 0 shifts and counts last with 0",
         rules(ClubType::NoPlacPoint), {K::None, K::None}, {pts("A", 1, 0), pts("A", 2, 40)}, 40, 0, {0, 40}},
        {"a race scoring 0 loses the only pick", rules(ClubType::NoPlacPoint, no, 1), {K::None, K::None},
         {pts("A", 1, 0), pts("A", 2, 40)}, 40, 0, {no, 40}},
        {"mpm sums the speeds", rules(ClubType::Mpm, 2), {K::None},
         {pts("A", 1, 99, 1200), pts("A", 1, 99, 1100), pts("A", 1, 99, 900)}, 2300, 0, {2300}},
        {"hb counts entries and sums placing fractions", rules(ClubType::HB, no, 1), {K::None, K::None},
         {hb("A", 1, 1, 10), hb("A", 1, 5, 20), hb("A", 2, 1, 10)}, 2, 0.35, {2, no}},
        {"hb breaks equal counts by the smaller fractions", rules(ClubType::HB, no, 1), {K::None, K::None},
         {hb("A", 1, 3, 10), hb("A", 1, 2, 10), hb("A", 2, 1, 10), hb("A", 2, 2, 10)}, 2, 0.3, {no, 2}},
    };
    for (const ScoringCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ChampionshipRace> list;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            ChampionshipRace r;
            r.key = std::int32_t(i + 1);
            r.kind = c.kinds[i];
            list.push_back(r);
        }
        const auto lofts = scoreClubChampionship(c.rows, list, c.rules);
        // The lines below read lofts[0], so a wrong size must end the test here, the later cases
        // included.
        ASSERT_EQ(lofts.size(), 1u);
        EXPECT_DOUBLE_EQ(lofts[0].total, c.total);
        EXPECT_NEAR(lofts[0].total2, c.total2, 1e-12);
        // Comparing the optionals tells a race counted with 0 from one not counted, which the
        // totals can't show.
        EXPECT_EQ(lofts[0].counted, c.counted);
    }
}

TEST(ClubChampionshipScoring, LoftsInTheOrderMetAndTheirTexts)
{
    setCurrentRegion(u("DK"));
    const auto list = test::raceList({RaceKind::None});
    const auto lofts = scoreClubChampionship({hb("Anna", 1, 1, 10), hb("Anna", 1, 5, 20), hb("Bent", 1, 2, 10)}, list,
                                             rules(ClubType::HB));
    ASSERT_EQ(lofts.size(), 2u);
    // The rows of both lofts carry the same second field, so the name is what splits them, and the
    // result keeps the order in which the names turn up.
    EXPECT_EQ(lofts[1].loft, u("Bent"));
    const StandingTexts t = standingTexts(lofts[0], ClubType::HB, true);
    EXPECT_EQ(t.points, u("2"));
    // Anna's fractions 1/10 + 5/20 = 0.35 are divided by her two entries and shown per thousand:
    // 0.35 / 2 * 1000 = 175.
    EXPECT_EQ(t.points2.rawText(), u("175,000"));
    // Nothing counted: Points "0" and a Null Points2.
    EXPECT_TRUE(standingTexts(LoftStanding{u("C"), Variant(3), 0, 0, {}}, ClubType::HB, false).points2.isNull());

    LoftStanding big{u("D"), Variant(4), 12345.678, 0, {}};
    // The last argument asks for two decimals: 12345.678 becomes 12.345,68 with it and is rounded
    // to 12.346 without.
    EXPECT_EQ(standingTexts(big, ClubType::Point, true).points, u("12.345,68"));
    EXPECT_EQ(standingTexts(big, ClubType::Point, false).points, u("12.346"));
    EXPECT_EQ(standingTexts(big, ClubType::Point, false).points2.rawText(), u("0"));
    EXPECT_EQ(racePointsText(2, ClubType::HB, true), u("2"));
    EXPECT_EQ(racePointsText(1.5, ClubType::Mpm, true), u("1,50"));
}

TEST(ClubChampionshipScoring, RaceKindByColourCodeAndLmu)
{
    struct Case {
        const char* farvekode;
        Variant lmu;
        RaceKind kind;
    };
    // Codes 95 and 96 make a section race and 87 and 97 a private one, whatever the distance
    // letter says: 95 with L is Section, not Long. For the other codes here the letter decides,
    // with L and O long, M middle, and U or Null none.
    const Case cases[] = {
        {"91 - Åben", "L", RaceKind::Long}, {"88", "O", RaceKind::Long},   {"94 - x", "M", RaceKind::Middle},
        {"92", "U", RaceKind::None},        {"92", Variant::null(), RaceKind::None},
        {"95 - Sektion", "L", RaceKind::Section}, {"96", "M", RaceKind::Section},
        {"87", "L", RaceKind::Private},     {"97 - Privat", "L", RaceKind::Private},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raceKind(splitFarvekode(u(c.farvekode)).code, c.lmu), c.kind) << c.farvekode;
    EXPECT_EQ(splitFarvekode(u("91 - Åben klasse")).name, u("Åben klasse"));
    EXPECT_EQ(splitFarvekode(u("91")).name, QString());
}

// ---------------------------------------------------------------------------------------------
// The database: a club of three lofts and races already calculated.

class ClubChampionship : public test::StandingsFixture {};

// The one race of the selection tests and its eleven entries.
struct SelectionCase {
    const char* name;
    std::vector<std::pair<const char*, Variant>> fields;
    // The last four characters of the ring numbers let through, so these must differ between the
    // entries.
    std::set<QString> admitted;
    const char* betingelser;
};

TEST_F(ClubChampionship, SelectionAdmitsByTypeAndCriteria)
{
    const int r = race(23, "91 - Åben", "M");
    const int p = race(24, "97 - Privat");
    const int l = race(25, "92", "L");
    {
        dao::Transaction tx(c.db);
        // After the ring come loft, points, speed, placing and field size, then the club marking,
        // sport mark, sex and DM mark, which may be left out.
        entry(r, {"001-24-0001", "Anna", 90, 1300, 1, 10, "A", "X", "A", "X"});
        entry(r, {"001-24-2401", "Anna", 80, 1200, 2, 10, "B", Variant::null(), "U"});
        entry(r, {"001-23-0003", "Bent", 70, 1100, 3, 10, "AB", "S", "A"});
        entry(r, {"001-23-0004", "Bent", 60, 700, 4, 10, "BA"});
        entry(r, {"001-22-0005", "Carl", 0, 0, 0, 10});
        entry(r, {"001-22-0006", "Carl", 40, 900, 6, 10, "[", Variant::null(), "'"});
        entry(p, {"001-24-0007", "Anna", 50, 650, 1, 2});
        entry(p, {"001-24-0008", "Bent", 40, 550, 2, 2});
        entry(l, {"001-24-0009", "Carl", 30, 750, 1, 1}); // under the long races' 800
        tx.commit();
    }
    using S = std::set<QString>;
    // Marking AB admits an entry whose own marking is a part of that text: A, B and AB pass, BA
    // and an empty one don't. Marking letter B asks the reverse, that the entry's marking contains
    // B, so B, AB and BA pass. Top 20 % compares placing with field size: 1 and 2 of 10 pass,
    // while 1 of 2 is already 50 % and fails. Beginner, junior and pensioner belong to the loft
    // and widen each other, so two groups admit the lofts of both. Year class 2* is taken
    // literally and admits nothing.
    const std::vector<SelectionCase> cases = {
        {"point: points above 0 and the minimum speeds", {}, S{"0001", "2401", "0003", "0004", "0006", "0007"}, ""},
        {"mpm under min-mpm kept", {{"Type", "Mpm"}, {"Medtag duer under min-mpm", true}},
         S{"0001", "2401", "0003", "0004", "0006", "0007", "0008", "0009"}, ""},
        {"no plac.point: placed entries", {{"Type", "NO Plac.point"}, {"Medtag duer under min-mpm", true}},
         S{"0001", "2401", "0003", "0004", "0006", "0007", "0008", "0009"}, ""},
        {"beginners", {{"Kun_Begyndere", true}}, S{"0001", "2401", "0007"}, "Kun begyndere. "},
        {"juniors", {{"Kun junior duer", true}}, S{"0003", "0004"}, "Kun juniorer. "},
        {"pensioners", {{"Kun_Pensionister", true}}, S{"0006"}, "Kun pensionister. "},
        {"all three groups", {{"Kun_Begyndere", true}, {"Kun junior duer", true}, {"Kun_Pensionister", true}},
         S{"0001", "2401", "0003", "0004", "0006", "0007"}, "Kun begyndere + juniorer + pensionister. "},
        {"beginners and pensioners", {{"Kun_Begyndere", true}, {"Kun_Pensionister", true}},
         S{"0001", "2401", "0006", "0007"}, "Kun begyndere + pensionister. "},
        {"code 1 holding a quote", {{"Kun_kode1", "'"}}, S{"0003", "0004"}, "Kun kode 1 = '. "},
        {"sport pigeons", {{"Kun sportsduer", true}}, S{"0001", "0003"}, "Kun sportsduer. "},
        {"no sport pigeons", {{"Ekskl_sportsduer", true}}, S{"2401", "0004", "0006", "0007"}, "Udelad sportsduer. "},
        {"DM pigeons", {{"Kun_DM_Duer", true}}, S{"0001"}, "Kun DM-duer. "},
        {"marking AB", {{"Foreningsmarkering", "AB"}, {"Medtag duer under min-mpm", true}},
         S{"0001", "2401", "0003"}, "Foreningsmarkeringer = AB. "},
        {"marking letter B", {{"Foreningsmarkering1", "B"}, {"Medtag duer under min-mpm", true}},
         S{"2401", "0003", "0004"}, "Kun foreningsmarkering = B. "},
        {"year class 24, not a serial beginning 24", {{"Kun årgang", "24"}}, S{"0001", "2401", "0007"},
         "Kun årgang 24. "},
        {"year class pattern characters", {{"Kun årgang", "2*"}}, S{}, "Kun årgang 2*. "},
        {"without year class 24", {{"Ekskl_Årgang", "24"}}, S{"0003", "0004", "0006"}, "Eksklusiv årgang 24. "},
        {"sex holding a quote", {{"Køn", "'"}}, S{"0006"}, "Kun køn '. "},
        {"top 20 %", {{"TopProc", 20}}, S{"0001", "2401"}, "Kun top 20 %. "},
        {"count items singular", {{"Medtag duer", 1}, {"Antal_flyvninger", 1}, {"Antal_M_flyvninger", 1}},
         S{"0001", "2401", "0003", "0004", "0006", "0007"},
         "1 due pr. kapflyvning. 1 kapflyvning medtalt. 1 mellemdistanceflyvning medtalt. "},
        {"count items plural",
         {{"Medtag duer", 3}, {"Antal_flyvninger", 0}, {"Antal_L_flyvninger", 2}, {"Antal_S_flyvninger", 2},
          {"Antal_P_flyvninger", 5}},
         S{"0001", "2401", "0003", "0004", "0006", "0007"},
         "3 duer pr. kapflyvning. 0 kapflyvninger medtalt. 2 langdistanceflyvninger medtalt. 2 sektionsflyvninger "
         "medtalt. 5 privatflyvninger medtalt. "},
    };
    // The limits on pigeons and races in the count cases change only the text. The selection still
    // admits the same six entries as the first case, since cutting down to the best is left to
    // scoring.
    for (const SelectionCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        dao::Recordset rs = c.db.openRecordset(u("Mesterskaber"), dao::RecordsetType::Table);
        rs.addNew();
        // Set before the case's own fields, so that a case naming Medtag duer wins and the others
        // expect no item about pigeons per race.
        rs.setValue(u("Medtag duer"), Variant::null());
        for (const auto& [name, value] : sc.fields)
            rs.setValue(u(name), value);
        rs.update();
        dao::Recordset n = c.db.openRecordset(u("Select Max(Recordcounter) As Nr From Mesterskaber"),
                                              dao::RecordsetType::Snapshot);
        const int key = int(n.value(u("Nr")).numberValue());
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key}, {"Uge", 23}});
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", p}, {"MesterskabsREF", key}, {"Uge", 24}});
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", l}, {"MesterskabsREF", key}, {"Uge", 25}});

        const Mesterskabsudvalg udvalg = BygMesterskabsudvalg(c.db, row(key), key, u("1"));
        std::set<QString> admitted;
        dao::Recordset sel = c.db.openRecordset(udvalg.sql, dao::RecordsetType::Snapshot, 0, udvalg.parameters);
        for (; !sel.eof(); sel.moveNext()) {
            // The ring is found again through race, loft and speed, so two entries of one loft in
            // one race must not share a speed.
            dao::Recordset ring = c.db.openRecordset(
                u("Select [Ring nummer] From Deltagere Where KapflyvningREF = ? And SlagRef = ? And [Meter / min] = ?"),
                dao::RecordsetType::Snapshot, 0,
                {sel.value(u("KapflyvningREF")), sel.value(u("SlagRef")), sel.value(u("Meter / min"))});
            admitted.insert(CStr(ring.value(0)).right(4));
        }
        EXPECT_EQ(admitted, sc.admitted);
        EXPECT_EQ(udvalg.betingelser, u(sc.betingelser));
    }
}

TEST_F(ClubChampionship, SelectionOfParticipatingLoftsAndRings)
{
    const int r = race(23, "91 - Åben");
    entry(r, {"001-24-0001", "Anna", 90, 1300, 1, 4});
    entry(r, {"001-24-0002", "Bent", 80, 1200, 2, 4});
    entry(r, {"001-24-0003", "Carl", 70, 1100, 3, 4});
    const int key = championship({}, {r});
    // Loft 3 goes in before loft 1, yet the text lists 1, 3: the numbers are sorted, not taken in
    // the order stored.
    for (const auto& [slag, nr] : {std::pair{3, 1}, {1, 2}})
        test::addRow(c.db, "MesterskaberSlag", {{"Mesterskab", key}, {"Slag", Variant::integer(std::int16_t(slag))}});
    Mesterskabsudvalg udvalg = BygMesterskabsudvalg(c.db, row(key), key, u("1"));
    EXPECT_EQ(udvalg.betingelser, u("Deltagende slag: 1, 3. "));
    EXPECT_EQ(c.count(udvalg.sql, udvalg.parameters), 2);

    test::addRow(c.db, "MesterskaberDuer", {{"Mesterskab", key}, {"Ringnummer", "001-24-0003"}});
    // No entry has this ring. It still shows in the text, and ahead of the ring stored first,
    // because rings are sorted too.
    test::addRow(c.db, "MesterskaberDuer", {{"Mesterskab", key}, {"Ringnummer", "001-23-0002"}});
    udvalg = BygMesterskabsudvalg(c.db, row(key), key, u("1"));
    EXPECT_EQ(udvalg.betingelser, u("Deltagende slag: 1, 3. Deltagende ringnumre: 001-23-0002, 001-24-0003. "));
    // Loft and ring must both match: Anna's loft is listed but her ring is not, which leaves
    // Carl's single entry.
    EXPECT_EQ(c.count(udvalg.sql, udvalg.parameters), 1);
}

TEST_F(ClubChampionship, PlacingPointsDistanceFactorsAndMeanDistance)
{
    const int r = race(23, "91 - Åben");
    for (int place = 1; place <= 5; ++place)
        entry(r, {qPrintable(QStringLiteral("001-24-000%1").arg(place)), "Anna", 1, 1000, place, 10});
    const int key = championship({{"Type", "NO Plac.point"}, {"Medtag duer under min-mpm", true}}, {r});
    const Mesterskabsudvalg udvalg = BygMesterskabsudvalg(c.db, row(key), key, u("1"));
    std::vector<double> points;
    dao::Recordset rs = c.db.openRecordset(udvalg.sql, dao::RecordsetType::Snapshot, 0, udvalg.parameters);
    for (; !rs.eof(); rs.moveNext())
        points.push_back(rs.value(u("Point")).numberValue());
    // In this field of 10 each place costs 30 points; place 5 would come to 100 - 4 * 30 = -20 and
    // is held at 0.
    EXPECT_EQ(points, (std::vector<double>{100, 70, 40, 10, 0}));

    // The seeded factors: 180 1.5, 270 2, 360 2.5, 475 3, 570 3.5.
    const QString expr = KmFaktorUdtryk(c.db);
    // The highest limit not above the mean distance gives the factor: 400 lies between 360 and 475
    // and gets 2.5, and 570 reaches its own limit and gets 3.5. Below the first limit, or with a
    // Null mean, the factor is 1.
    for (const auto& [mean, factor] : {std::pair{Variant(400.0), 2.5}, {Variant(150.0), 1.0}, {Variant::null(), 1.0},
                                       {Variant(570.0), 3.5}}) {
        c.exec(u("Update Kapflyvninger Set Middelafstand = ?"), {mean});
        dao::Recordset f = c.db.openRecordset(u("Select ") + expr + u(" As F From Kapflyvninger"),
                                              dao::RecordsetType::Snapshot);
        EXPECT_DOUBLE_EQ(f.value(u("F")).numberValue(), factor) << CStr(mean).toStdString();
    }
    c.exec(u("Delete From KM_faktorer"));
    // An empty table must still give a usable SQL expression, since the result is spliced into a
    // Select.
    EXPECT_EQ(KmFaktorUdtryk(c.db), u("1"));

    // Anna flies 100 km; Bent's and Carl's entries weigh one each.
    entry(r, {"001-24-0011", "Carl", 1, 1000, 6, 10});
    GemMiddelafstand(c.db, r);
    dao::Recordset m = c.db.openRecordset(u("Select Middelafstand From Kapflyvninger Where RecordCounter = ?"),
                                          dao::RecordsetType::Snapshot, 0, {r});
    // Five entries at 100 km and one at 300 km give 800 / 6, about 133.3; a mean over the two
    // lofts would give 200.
    EXPECT_DOUBLE_EQ(m.value(0).numberValue(), (5 * 100.0 + 300) / 6);
    c.exec(u("Delete From Afstandsliste"));
    GemMiddelafstand(c.db, r);
    // A snapshot keeps the rows it read, so it must be run again. With no distances left, the old
    // mean is replaced by Null rather than kept.
    m.requery();
    EXPECT_TRUE(m.value(0).isNull());
}

TEST_F(ClubChampionship, WritesRanksAndPagesTheStandings)
{
    // Fifteen races are one more than a crosstab page holds, which forces a second page. The last
    // has a colour code without a name, to show that form of the heading.
    std::vector<int> races;
    for (int w = 1; w <= 15; ++w)
        races.push_back(race(w + 10, w == 15 ? "91" : "91 - Åben klasse"));
    entry(races[0], {"001-24-0001", "Anna", 50, 1000, 1, 3});
    entry(races[14], {"001-24-0002", "Anna", 50, 1000, 1, 3});
    entry(races[0], {"001-24-0003", "Bent", 100, 1000, 2, 3});
    entry(races[1], {"001-24-0004", "Carl", 100, 1000, 3, 3});
    std::vector<int> keys(races.begin(), races.end());
    const int key = championship({{"Medtag duer under min-mpm", true}}, {});
    // The links are written by hand to give each its own Farvekode text. The week r + 10 agrees
    // with the w + 10 above only while the race keys run from 1 to 15.
    for (int r : races)
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key},
                                                    {"Uge", r + 10}, {"Farvekode", r == races[14] ? "91" : "91 - Åben klasse"}});
    std::vector<std::int32_t> calculated;
    // The key is passed as text here and as a number in the tests below. The fourth argument asks
    // for decimals: false gives 100, where true in the region test gives two decimals.
    const StandingsOutcome out = beregnMesterskab(c.db, QString::number(key), true, false,
                                                  [&](dao::Database&, std::int32_t k, QString*) {
                                                      calculated.push_back(k);
                                                      return true;
                                                  });
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // The callback is asked once for each linked race, also the twelve nobody flew.
    EXPECT_EQ(calculated.size(), 15u);
    // Equal Points: the unrounded totals tie too, so loft name decides; places run on.
    EXPECT_EQ(standings(), (test::Rows{{"1", "01 - Anna", "100", "0", "Point"},
                                                              {"2", "02 - Bent", "100", "0", "Point"},
                                                              {"3", "03 - Carl", "100", "0", "Point"}}));
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 2);
    dao::Recordset h = c.db.openRecordset(u("Select * From CrosstabHeaders Order By Page"), dao::RecordsetType::Snapshot);
    EXPECT_EQ(CStr(h.value(u("F1"))), u("11\r\n91 Åben\r\n Hamborg "));
    // Page one is full: weeks 11 to 24 fill F1 to F14, and week 25 starts again at F1 on page two.
    EXPECT_FALSE(h.value(u("F14")).isNull());
    h.moveNext();
    EXPECT_EQ(CStr(h.value(u("F1"))), u("25\r\n91 \r\n Hamborg "));
    EXPECT_TRUE(h.value(u("F2")).isNull());
    // Three lofts on two pages give six rows; a loft gets its row also on a page where it has no
    // points.
    EXPECT_EQ(c.count(u("Select * From CrosstabResult")), 6);
    dao::Recordset cr = c.db.openRecordset(u("Select * From CrosstabResult Where IdText = '01 - Anna' Order By Page"),
                                           dao::RecordsetType::Snapshot);
    EXPECT_EQ(CStr(cr.value(u("F1"))), u("50"));
    EXPECT_TRUE(cr.value(u("F2")).isNull());
    cr.moveNext();
    EXPECT_EQ(CStr(cr.value(u("F1"))), u("50"));
    dao::Recordset res = c.db.openRecordset(u("Select * From Mesterskabsresultat"), dao::RecordsetType::Snapshot);
    EXPECT_EQ(CStr(res.value(u("MesterskabID"))), QString::number(key));
    EXPECT_EQ(CStr(res.value(u("KapflUger"))).count(u("\r\n")), 14);
    EXPECT_TRUE(CStr(res.value(u("KapflStationer"))).startsWith(u("11 Hamborg, 12 Hamborg")));
    EXPECT_TRUE(res.value(u("Betingelser")).isNull());
}

TEST_F(ClubChampionship, HbLoftWithoutCountedEntryRanksLast)
{
    // Carl flies only the long race, and no long race may count.
    const int r = race(23, "91 - Åben", "U");
    const int l = race(24, "91 - Åben", "L");
    entry(r, {"001-24-0001", "Anna", 1, 1000, 1, 10});
    entry(r, {"001-24-0002", "Anna", 1, 1000, 5, 20});
    entry(r, {"001-24-0003", "Bent", 1, 1000, 2, 10});
    entry(l, {"001-24-0004", "Carl", 1, 1000, 1, 10});
    // The limit of 0 on long races keeps Carl's placing 1 of 10 out of the count, but his entry is
    // still selected, so he gets a row.
    const int key = championship({{"Type", "HB"}, {"Medtag duer under min-mpm", true}, {"Antal_L_flyvninger", 0}},
                                 {r, l});
    const StandingsOutcome out = beregnMesterskab(c.db, key, false, false, [](auto&, auto, auto*) { return true; });
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // Anna has (1/10 + 5/20) / 2 = 0.175 and Bent 2/10 = 0.2, shown per thousand. More counted
    // entries rank first, and Carl's Null must not pass for a low and therefore good second value.
    EXPECT_EQ(standings(), (test::Rows{{"1", "01 - Anna", "2", "175,000", "HB"},
                                                              {"2", "02 - Bent", "1", "200,000", "HB"},
                                                              {"3", "03 - Carl", "0", "NULL", "HB"}}));
}

TEST_F(ClubChampionship, RanksOnTheStoredTextsInTheRegionsForm)
{
    // "1.234,50" is above "999,00" only when read with Danish signs; the rounded texts tie for
    // Bent and Carl, whose unrounded totals decide.
    const int r = race(23, "91 - Åben");
    // 999 would come first if the texts were compared character by character, or if the point in
    // 1.234,50 were read as a decimal sign.
    entry(r, {"001-24-0001", "Anna", 999, 1000, 1, 3});
    entry(r, {"001-24-0002", "Bent", 1234.501, 1000, 2, 3});
    entry(r, {"001-24-0003", "Carl", 1234.504, 1000, 3, 3});
    const int key = championship({{"Medtag duer under min-mpm", true}, {"Type", "Point"}}, {r});
    ASSERT_TRUE(beregnMesterskab(c.db, key, false, true, [](auto&, auto, auto*) { return true; }).ok);
    EXPECT_EQ(standings(), (test::Rows{{"1", "03 - Carl", "1.234,50", "0,00", "Point"},
                                                              {"2", "02 - Bent", "1.234,50", "0,00", "Point"},
                                                              {"3", "01 - Anna", "999,00", "0,00", "Point"}}));
}

TEST_F(ClubChampionship, FailuresLeaveTheEarlierStandings)
{
    const int r = race(23, "91 - Åben");
    entry(r, {"001-24-0001", "Anna", 50, 1000, 1, 2});
    const int key = championship({{"Medtag duer under min-mpm", true}}, {r});
    const auto ok = [](auto&, auto, auto*) { return true; };
    ASSERT_TRUE(beregnMesterskab(c.db, key, true, true, ok).ok);
    const auto before = standings();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0][2], u("50,00"));

    // A failing race: its own text, nothing changed.
    StandingsOutcome out = beregnMesterskab(c.db, key, true, false, [](auto&, auto, QString* e) {
        *e = u("Løbet fejlede");
        return false;
    });
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, u("Løbet fejlede"));
    EXPECT_EQ(standings(), before);

    // Points over 10 characters: the write fails whole.
    c.exec(u("Update Deltagere Set Point = 123456789"));
    // With decimals the text is 123.456.789,00, 14 characters. The callback succeeds here, so this
    // failure comes later than the one above, in the writing.
    out = beregnMesterskab(c.db, key, true, true, ok);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(standings(), before);
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 1);

    // A key without a row.
    out = beregnMesterskab(c.db, key + 100, false, false, ok);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(standings(), before);

    // No races: nothing written, true.
    const int empty = championship({}, {});
    EXPECT_TRUE(beregnMesterskab(c.db, empty, true, false, ok).ok);
    // Success clears the tables: the standings kept through the three failures are gone, with no
    // rows in their place.
    EXPECT_TRUE(standings().empty());
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 0);
}

TEST_F(ClubChampionship, BringsRacesUpToDateWithTheRaceCalculation)
{
    const int r = race(23, "91 - Åben");
    // Beregn marks the race as due for calculation; the run must handle it and clear the mark,
    // which is read back as 0 below.
    c.exec(u("Update Kapflyvninger Set Beregn = True"));
    const int key = championship({}, {r});
    QString error;
    EXPECT_TRUE(BeregnMesterskab(c.db, key, false, false, &error)) << error.toStdString();
    dao::Recordset rs = c.db.openRecordset(u("Select Beregn From Kapflyvninger"), dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs.value(0).numberValue(), 0);

    // A race with an arrival the calculation could not place (no clock data) stops the standings
    // with the reason, rather than counting as a race nobody flew.
    c.exec(u("Update Kapflyvninger Set Beregn = True, SlipDato = #2026-06-06#, Sliptid = #07:00#"));
    test::addRow(c.db, "Deltagere", {{"Ring nummer", "123-26-0001"}, {"KapflyvningREF", r}, {"Uge", 23},
                                     {"SlagRef", "Bent"}, {"Ur nr", "1"}, {"Døgn", 1},
                                     {"Hjemkomst", Variant::date(TimeSerial(11, 0, 0))}});
    EXPECT_FALSE(BeregnMesterskab(c.db, key, false, false, &error));
    // The message names the race by week and colour code, then the loft and the refusal text, the
    // same one BeregnFlyvetid gives when it finds no clock row.
    EXPECT_EQ(error, u("Kapflyvningen i uge 23 med farvekode 91 kan ikke beregnes.\nSlag Bent: Der mangler "
                       "uroplysninger for slag."));
}

} // namespace
} // namespace pv::calc
