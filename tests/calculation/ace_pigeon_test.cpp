/*
 * Checks how ace pigeon standings are calculated, first on plain values and then through a
 * database. The pure tests follow a score from the race counts of a championship to slots per kind
 * of race, to the flights that fill them, and to the cut per loft. The database tests build races,
 * entries and a championship with the fixture, then read the selection directly or run beregnEsdue
 * and compare the stored standings. Expected values are worked out by hand from points, speed,
 * placing and distance. The direction of the ranking matters throughout: the coefficient type puts
 * the lowest total first, the summing types the highest.
 */
#include "calculation/ace_pigeon.h"

#include "platform/value/format.h"
#include "tests/calculation/standings_fixture.h"

#include <gtest/gtest.h>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// ---------------------------------------------------------------------------------------------
// Pure passes.

FieldRow counts(Variant all, Variant l, Variant m, Variant s = Variant::null(), Variant p = Variant::null())
{
    // The S and P counts are Null unless given, which flightSlots must read as 0 slots.
    FieldRow row;
    row.set(u("Antal_flyvninger"), all);
    row.set(u("Antal_L_flyvninger"), l);
    row.set(u("Antal_M_flyvninger"), m);
    row.set(u("Antal_S_flyvninger"), s);
    row.set(u("Antal_P_flyvninger"), p);
    return row;
}

TEST(AcePigeonScoring, FlightSlotsAndKinds)
{
    // The first slot count is what the total leaves after the kinds: 5 - 2 - 2 = 1. With a total
    // of 3 the rest would be -1 and is held at 0, because -1 means no limit, as for the Null total
    // below.
    EXPECT_EQ(flightSlots(counts(5, 2, 2)), (FlightSlots{1, 2, 2, 0, 0}));
    EXPECT_EQ(flightSlots(counts(3, 2, 2)), (FlightSlots{0, 2, 2, 0, 0}));
    EXPECT_EQ(flightSlots(counts(Variant::null(), 2, 2)), (FlightSlots{-1, 2, 2, 0, 0}));
    // A kind whose count is Null is kind none.
    const FieldRow row = counts(5, 2, Variant::null());
    EXPECT_EQ(aceRaceKind(RaceKind::Long, row), RaceKind::Long);
    EXPECT_EQ(aceRaceKind(RaceKind::Middle, row), RaceKind::None);
    EXPECT_EQ(aceRaceKind(RaceKind::Section, row), RaceKind::None);
    // The mixed case shows that letter case does not matter, and "Point", which is none of the
    // known types, falls back to the coefficient.
    for (const auto& [text, type] : {std::pair{"due/POINT", AceType::DuePoint}, {"Es-due-kilometer", AceType::Kilometer},
                                     {"NO ES-DUE KM-TILLÆG", AceType::NoKmTillaeg}, {"Point", AceType::Koefficient}})
        EXPECT_EQ(aceType(Variant(text)), type) << text;
}

AceRow flight(const char* ring, std::int32_t race, double score, int kodenr = 1)
{
    return AceRow{u(ring), Variant("U"), Variant(kodenr), u("Anna"), race, score};
}

TEST(AcePigeonScoring, BestFlightsWithinTheSlots)
{
    using K = RaceKind;
    // Race numbers in the rows count from 1 in this list: races 1 to 3 are long, 4 and 5 are of
    // kind none.
    const auto races = test::raceList({K::Long, K::Long, K::Long, K::None, K::None});
    // Two long flights and one of kind none count.
    const FlightSlots limits{1, 2, 0, 0, 0};
    const std::vector<AceRow> rows = {flight("A", 3, 90), flight("A", 1, 80), flight("A", 2, 70), flight("A", 4, 60),
                                      flight("A", 5, 50), flight("B", 4, 40)};
    auto rings = scoreAcePigeons(rows, races, limits, AceType::DuePoint);
    ASSERT_EQ(rings.size(), 2u);
    // The 90 and 80 take the two long slots, so 70 is left out. The 60 takes the single slot of
    // kind none, so 50 is left out, and the total is 230.
    EXPECT_DOUBLE_EQ(rings[0].total, 90 + 80 + 60);
    // One place per race in race order, not in order of score. A flight that did not count leaves
    // its place empty, as races 2 and 5 do here.
    EXPECT_EQ(rings[0].scores, (std::vector<std::optional<double>>{80, std::nullopt, 90, 60, std::nullopt}));
    EXPECT_EQ(rings[0].label, u("A U 01 - Anna"));
    // Ring B fills no long slot: a summing type writes it, the coefficient does not.
    EXPECT_DOUBLE_EQ(rings[1].total, 40);
    rings = scoreAcePigeons(rows, races, limits, AceType::Koefficient);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].ring, u("A"));

    // Every flight beyond full slots: still a row for Due/point, with 0.
    rings = scoreAcePigeons({flight("C", 1, 90)}, test::raceList({K::Long}), FlightSlots{0, 0, 0, 0, 0}, AceType::DuePoint);
    ASSERT_EQ(rings.size(), 1u);
    // The total must be a real 0 that prints as "0", not an empty text.
    EXPECT_EQ(Format(rings[0].total, acePointsFormat(AceType::DuePoint, false)), u("0"));
    // No limits: every flight of kind none counts and every ring is complete.
    rings = scoreAcePigeons(rows, test::raceList({K::None, K::None, K::None, K::None, K::None}), FlightSlots{-1, 0, 0, 0, 0},
                            AceType::Koefficient);
    // With -1 nothing is cut off: ring A counts all five flights, 350 in all, and ring B is kept
    // by the coefficient too, which dropped it above.
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_DOUBLE_EQ(rings[0].total, 90 + 80 + 70 + 60 + 50);
}

TEST(AcePigeonScoring, EachLoftKeepsItsBestRings)
{
    setCurrentRegion(u("DK"));
    // Loft 1 has three rings with 10, 30 and 20, and loft 2 has one, so a cut at two can only
    // remove a ring from loft 1.
    std::vector<AceRing> rings;
    for (const auto& [ring, loft, total] : {std::tuple{"A", 1, 10.0}, {"B", 1, 30.0}, {"C", 1, 20.0}, {"D", 2, 5.0}})
        rings.push_back(AceRing{u(ring), u(ring), Variant(loft), total, {}});
    // Sorts the names, so the checks are about which rings are kept and not about the order they
    // come back in.
    const auto names = [](const std::vector<AceRing>& kept) {
        QStringList n;
        for (const AceRing& r : kept)
            n << r.ring;
        n.sort();
        return n.join(u(","));
    };
    // Due/point keeps the highest two of loft 1, 30 and 20, and the coefficient the lowest two, 10
    // and 20. No number means no cut, while 0 keeps nothing.
    EXPECT_EQ(names(cutPerLoft(rings, 2, AceType::DuePoint, false)), u("B,C,D"));
    EXPECT_EQ(names(cutPerLoft(rings, 2, AceType::Koefficient, false)), u("A,C,D"));
    EXPECT_EQ(names(cutPerLoft(rings, std::nullopt, AceType::DuePoint, false)), u("A,B,C,D"));
    EXPECT_EQ(names(cutPerLoft(rings, 0, AceType::DuePoint, false)), u(""));
}

// ---------------------------------------------------------------------------------------------
// The database.

class AcePigeon : public test::StandingsFixture {
protected:
    test::Rows aceStandings() { return standings("Placering, Slag, Points, Type"); }
    // A step callback that succeeds without doing anything, for tests where only the scoring
    // matters.
    static bool ok(dao::Database&, std::int32_t, QString*) { return true; }
};

TEST_F(AcePigeon, EachTypeScoresAndRanksInItsDirection)
{
    const int r1 = race(23, "91 - Åben");
    const int r2 = race(24, "97 - Privat");
    // After ring and owner come points, speed, placing and the number of pigeons the placing is
    // out of. The two pigeons are set so that the winner changes with the type.
    entry(r1, {"001-24-0001", "Anna", 80, 1200, 1, 30});
    entry(r2, {"001-24-0001", "Anna", 60, 1100, 6, 30});
    entry(r1, {"001-24-0002", "Bent", 70, 1300, 2, 30});
    entry(r2, {"001-24-0002", "Bent", 90, 1000, 12, 30});
    const struct {
        const char* type;
        test::Rows expected;
    } cases[] = {
        {"Due/point", {{"1", "001-24-0002  02 - Bent", "160", "Point"}, {"2", "001-24-0001  01 - Anna", "140", "Point"}}},
        {"Due/mpm", {{"1", "001-24-0001  01 - Anna", "2.300", "MPM"}, {"2", "001-24-0002  02 - Bent", "2.300", "MPM"}}},
        // Anna 100 + 50, Bent 90 + 0 (placing 12 of 30).
        {"NO due/point", {{"1", "001-24-0001  01 - Anna", "150", "Point"}, {"2", "001-24-0002  02 - Bent", "90", "Point"}}},
        // Anna 33,3 + 200, Bent 66,7 + 400: the lowest first.
        {"Es-due-koefficient",
         {{"1", "001-24-0001  01 - Anna", "233,333", "Koef."}, {"2", "001-24-0002  02 - Bent", "466,667", "Koef."}}},
        // Points plus the loft's distance: Anna 100 km, Bent 200 km.
        {"Es-due-kilometer",
         {{"1", "001-24-0002  02 - Bent", "560", "Km+Point"}, {"2", "001-24-0001  01 - Anna", "340", "Km+Point"}}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.type);
        // The flag lets slow pigeons in, so the minimum speeds play no part in these totals.
        const int key = championship({{"Type", t.type}, {"Medtag duer under min-mpm", true}}, {r1, r2});
        const StandingsOutcome out = beregnEsdue(c.db, key, false, false, ok);
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(aceStandings(), t.expected);
    }
}

TEST_F(AcePigeon, PlacingPointsAndDistanceFactors)
{
    const int r = race(23, "91 - Åben");
    int serial = 1;
    // Placings on both sides of the point where the points run out. Each gets its own ring number,
    // padded to four digits. The qPrintable text lives until the end of the statement, which
    // covers the call to entry.
    for (int placing : {1, 6, 11, 12})
        entry(r, {qPrintable(QStringLiteral("001-24-%1").arg(serial++, 4, 10, QChar(u'0'))), "Anna", 1, 1000, placing, 30});
    const int key = championship({{"Type", "NO due/point"}, {"Medtag duer under min-mpm", true}}, {r});
    const AceSelection sel = aceSelection(c.db, row(key), key, AceType::NoDuePoint, QString());
    std::vector<double> points;
    dao::Recordset rs = c.db.openRecordset(sel.sql, dao::RecordsetType::Snapshot, 0, sel.parameters);
    for (; !rs.eof(); rs.moveNext())
        points.push_back(rs.value(u("Point")).numberValue());
    // Ten points are lost per place after the first: placing 6 gives 100 - 50 = 50 and placing 11
    // gives 0. Placing 12 would give -10 and is held at 0.
    EXPECT_EQ(points, (std::vector<double>{100, 50, 0, 0}));

    // Without distance factors the km type scores as the placing points; with them, Anna's mean
    // of 100 km reaches no threshold either.
    c.exec(u("Delete From KM_faktorer"));
    ASSERT_TRUE(beregnEsdue(c.db, key, false, true, ok).ok);
    const auto plain = aceStandings();
    const int km = championship({{"Type", "NO es-due km-tillæg"}, {"Medtag duer under min-mpm", true}}, {r});
    ASSERT_TRUE(beregnEsdue(c.db, km, false, true, ok).ok);
    // Both types must store the same rows here, the unit text included, because no distance factor
    // applies.
    EXPECT_EQ(aceStandings(), plain);
    dao::Recordset m = c.db.openRecordset(u("Select Middelafstand From Kapflyvninger"), dao::RecordsetType::Snapshot);
    EXPECT_DOUBLE_EQ(m.value(0).numberValue(), 100);
}

TEST_F(AcePigeon, CriteriaAndMinimumSpeedsInTheSelection)
{
    // 750 m/min in a long federation race fails the 800; "O" races and the rest are held to 600;
    // an entry without speed never passes.
    const struct {
        const char* farvekode;
        Variant lmu;
        bool passes;
    } cases[] = {{"91", "L", false}, {"91", "O", true}, {"91", "M", true}, {"91", Variant::null(), true},
                 {"95", "L", true},  {"97", "L", true}};
    std::vector<int> races;
    // Ring numbers follow the order of the cases, 0001 to 0006, so the last two digits in the
    // result tell which case passed.
    int serial = 1;
    for (const auto& t : cases) {
        races.push_back(race(23, t.farvekode, t.lmu));
        entry(races.back(), {qPrintable(QStringLiteral("001-24-%1").arg(serial++, 4, 10, QChar(u'0'))), "Anna", 10, 750, 1, 200});
    }
    entry(races[0], {"001-24-0099", "Anna", 10, 0, 40, 200});
    // The entry is made with speed 0 and then set to Null, so that a missing speed is tested and
    // not merely a low one.
    c.exec(u("Update Deltagere Set [Meter / min] = Null Where [Ring nummer] = '001-24-0099'"));
    const int key = championship({{"Type", "Due/point"}}, {});
    for (int r : races)
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key}, {"Uge", 23}});
    AceSelection sel = aceSelection(c.db, row(key), key, AceType::DuePoint, QString());
    QStringList rings;
    dao::Recordset rs = c.db.openRecordset(sel.sql, dao::RecordsetType::Snapshot, 0, sel.parameters);
    for (; !rs.eof(); rs.moveNext())
        rings << CStr(rs.value(u("Ring nummer"))).right(2);
    // 01 falls to the limit of 800 and 99 has no speed. The other five, at 750, are above 600.
    EXPECT_EQ(rings, (QStringList{"02", "03", "04", "05", "06"}));

    // TopProc 20 among 200: placing 40 passes, 41 does not.
    c.exec(u("Update Deltagere Set Placering = 41, [Meter / min] = 1000 Where [Ring nummer] = '001-24-0001'"));
    c.exec(u("Update Deltagere Set Placering = 40, [Meter / min] = 1000 Where [Ring nummer] = '001-24-0099'"));
    c.exec(u("Update Mesterskaber Set TopProc = 20, [Medtag duer under min-mpm] = True, [Kun_kode1] = ? Where "
             "Recordcounter = ?"),
           {"A", key});
    sel = aceSelection(c.db, row(key), key, AceType::DuePoint, QString());
    // Each condition ends with a full stop and a space, so the text has a space at its end as
    // well.
    EXPECT_EQ(sel.betingelser, u("Kun kode 1 = A. Kun top 20 %. "));
    rings.clear();
    rs = c.db.openRecordset(sel.sql, dao::RecordsetType::Snapshot, 0, sel.parameters);
    for (; !rs.eof(); rs.moveNext())
        rings << CStr(rs.value(u("Ring nummer"))).right(2);
    EXPECT_EQ(rings, (QStringList{"02", "03", "04", "05", "06", "99"}));
}

TEST_F(AcePigeon, PagesPerRingAndALabelWithoutSex)
{
    // Fifteen races are one more than a page holds. Anna flies in the first and Bent in the last,
    // so each page has a score from just one of them.
    std::vector<int> races;
    for (int w = 1; w <= 15; ++w)
        races.push_back(race(w + 10, "91 - Åben"));
    entry(races[0], {"001-24-0001", "Anna", 50, 1000, 1, 3, Variant::null(), Variant::null(), "A"});
    entry(races[14], {"001-24-0002", "Bent", 40, 1000, 1, 3}); // no Køn: an empty text in the label
    const int key = championship({{"Type", "Due/point"}, {"Medtag duer under min-mpm", true}}, {});
    for (int r : races)
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key}, {"Uge", r + 10}});
    ASSERT_TRUE(beregnEsdue(c.db, key, true, false, ok).ok);
    EXPECT_EQ(aceStandings(), (test::Rows{{"1", "001-24-0001 A 01 - Anna", "50", "Point"},
                                                                 {"2", "001-24-0002  02 - Bent", "40", "Point"}}));
    EXPECT_EQ(c.count(u("Select * From CrosstabHeaders")), 2);
    // Two rings on two pages give four rows: a ring gets a row on a page even when it has no score
    // there.
    EXPECT_EQ(c.count(u("Select * From CrosstabResult")), 4);
    dao::Recordset cr = c.db.openRecordset(
        u("Select * From CrosstabResult Where IdText = '001-24-0002  02 - Bent' Order By Page"), dao::RecordsetType::Snapshot);
    // Bent's first page is empty in F1. His 40 stands in F1 of the second page, so race 15 is the
    // first column there and a page holds 14 races.
    EXPECT_TRUE(cr.value(u("F1")).isNull());
    cr.moveNext();
    EXPECT_EQ(CStr(cr.value(u("F1"))), u("40"));
}

TEST_F(AcePigeon, FailuresLeaveTheEarlierStandings)
{
    std::vector<int> races;
    for (int w = 1; w <= 3; ++w) {
        races.push_back(race(w + 10, "91 - Åben"));
        entry(races.back(), {qPrintable(QStringLiteral("001-24-000%1").arg(w)), "Anna", 50, 1000, 1, 3});
    }
    const int key = championship({{"Type", "Due/point"}, {"Medtag duer under min-mpm", true}}, {});
    for (int r : races)
        test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key}, {"Uge", r + 10}});
    ASSERT_TRUE(beregnEsdue(c.db, key, false, false, ok).ok);
    const auto before = aceStandings();
    // Three rows must be stored first, otherwise "unchanged" could also mean that there was
    // nothing to lose.
    ASSERT_EQ(before.size(), 3u);

    int calls = 0;
    StandingsOutcome out = beregnEsdue(c.db, key, false, false, [&](auto&, auto, QString* e) {
        // Succeeds twice and fails on the third call, so the calculation is broken off after work
        // has been done and not before it starts.
        if (++calls < 3)
            return true;
        *e = u("Løbet fejlede");
        return false;
    });
    EXPECT_FALSE(out.ok);
    // The callback's own text must come through unchanged, with nothing put before or after it.
    EXPECT_EQ(out.error, u("Løbet fejlede"));
    EXPECT_EQ(aceStandings(), before);

    // No championship has this key, so the calculation fails when it reads the record. The
    // standings must survive this early failure as they did the late one.
    out = beregnEsdue(c.db, key + 40, false, false, ok);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, u("Fejl ved læsning af mesterskabsrecord."));
    EXPECT_EQ(aceStandings(), before);
}

} // namespace
} // namespace pv::calc
