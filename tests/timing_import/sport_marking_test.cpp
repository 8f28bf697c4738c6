// Sport-pigeon marking: the limit categories, the limits and the whole-or-nothing marking.

#include "tests/support/scripted_long_work.h"
#include "tests/support/timing_fixture.h"
#include "timing_import/sport_marking.h"

using namespace pv;
using namespace pv::timing;

namespace {

// The tests add lofts, pigeons and entries to the fixture's club database, collect candidates and
// let one marking call decide on them, then read the rows back. Candidates gather in groups, one
// for each race and loft, and a group is marked as a whole or left alone. The limits are loaded
// from the database just before marking and passed in, so a test must write its limit row first.
// What the user is told is checked through the scripted ui.
class SportMarkingTest : public test::TimingFixture {
protected:
    // The race is read afresh on each call, so a change to its row, such as MaxAntSport for 91,
    // must be written before the call.
    SportRace race(int key)
    {
        dao::Recordset rs = club.db.openRecordset(QStringLiteral("Select * From Kapflyvninger Where RecordCounter = ?"),
                                                  dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(key)});
        return SportRace::of(rs);
    }
    // The Id is fixed at 1, so this fits one call in a test. The arguments follow the order of
    // categories 1 to 5.
    void setLimits(int qvnL, int qvnM, int qvn, int sektion, int privat)
    {
        club.exec(QStringLiteral("Insert Into Markering (Id, Sport_Qvn_L, Sport_Qvn_M, Sport_Qvn, Sport_Sektion, Sport_Privat) "
                                 "Values (1, ?, ?, ?, ?, ?)"),
                  {Variant(qvnL), Variant(qvnM), Variant(qvn), Variant(sektion), Variant(privat)});
    }
    // Case is kept, which lets a test tell a new "X" from an old "x". An unmarked pigeon gives an
    // empty string.
    QString mark(int raceKey, const QString& ring) { return text(entry(raceKey, ring, QStringLiteral("Sportsdue"))); }

    test::ScriptedLongWork work;
};

TEST_F(SportMarkingTest, CategoryByRaceCodeAndLmu)
{
    // LMU decides only for some codes: 88 with "L" gives 1 and 94 with "M" gives 2, but 95 with
    // "L" and 96 with "M" both give 4. 87 and 97 give 5 in spite of their "L", as does an empty
    // code.
    struct Case {
        const char* code;
        Variant lmu;
        int category;
    } cases[] = {
        {"88", Variant("L"), 1}, {"94", Variant("M"), 2}, {"90", Variant("O"), 3}, {"90", Variant::null(), 3},
        {"91", Variant("x"), 3}, {"95", Variant("L"), 4}, {"96", Variant("M"), 4}, {"87", Variant("L"), 5},
        {"97", Variant("L"), 5}, {"", Variant::null(), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sportCategory(QString::fromUtf8(c.code), c.lmu), c.category) << c.code;
}

TEST_F(SportMarkingTest, LimitsComeFromMarkeringAndTheRace)
{
    EXPECT_EQ(loadSportLimits(club.db), (SportLimitTable{0, 0, 0, 0, 0, 0})) << "no Markering row";
    setLimits(1, 2, 3, 4, 5);
    // The table is indexed by category, so slot 0 stays 0 whatever Markering holds. Five different
    // values make a swapped column show.
    EXPECT_EQ(loadSportLimits(club.db), (SportLimitTable{0, 1, 2, 3, 4, 5}));
}

TEST_F(SportMarkingTest, GroupsAreMarkedWholeOrNotAtAll)
{
    // 95 with LMU "L" uses Sport_Sektion (2); 88 "L" uses Sport_Qvn_L (3); 91 has its own limit 0.
    setLimits(3, 9, 9, 2, 9);
    club.exec(QStringLiteral("Update Kapflyvninger Set MaxAntSport = 0 Where RecordCounter = ?"), {Variant(k91)});
    // 88, Hansen: two sport pigeons already ("x" and "s" in lower case count), one candidate fits.
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"), Variant(1), Variant("x"));
    addEntry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"), Variant(1), Variant("s"));
    addEntry(k88, QStringLiteral("123-26-0003"), QStringLiteral("Hansen"), Variant(1));
    // 88, the loft with a quote in its name: two candidates, none there: fits the limit 3.
    addLoft(30, QStringLiteral("O'Hara"));
    addEntry(k88, QStringLiteral("123-26-0031"), QStringLiteral("O'Hara"), Variant(1));
    addEntry(k88, QStringLiteral("123-26-0032"), QStringLiteral("O'Hara"), Variant(1));
    // 95, Jensen: three candidates over the limit 2: none marked, a message.
    for (const char* ring : {"123-26-0011", "123-26-0012", "123-26-0013"})
        addEntry(k95, QString::fromUtf8(ring), QStringLiteral("Jensen"), Variant(1));
    // 91, Hansen: limit 0 of the race's own: nothing, no message.
    addEntry(k91, QStringLiteral("123-26-0021"), QStringLiteral("Hansen"), Variant(1));

    // Seven registrations give four groups: Hansen in 88, O'Hara in 88, Jensen in 95 and Hansen in
    // 91. The same loft in two races counts twice.
    SportCandidates k;
    k.clear();
    k.RegSportsdue(race(k88), QStringLiteral("Hansen"), QStringLiteral("123-26-0003"));
    k.RegSportsdue(race(k88), QStringLiteral("O'Hara"), QStringLiteral("123-26-0031"));
    k.RegSportsdue(race(k88), QStringLiteral("O'Hara"), QStringLiteral("123-26-0032"));
    for (const char* ring : {"123-26-0011", "123-26-0012", "123-26-0013"})
        k.RegSportsdue(race(k95), QStringLiteral("Jensen"), QString::fromUtf8(ring));
    k.RegSportsdue(race(k91), QStringLiteral("Hansen"), QStringLiteral("123-26-0021"));
    ASSERT_EQ(k.AntalKandidater, 4);
    // Each ring is followed by a bar, the last one too, in the order of registration.
    EXPECT_EQ(k.groups()[1].rings, QStringLiteral("123-26-0031|123-26-0032|"));
    EXPECT_EQ(k.groups()[2].category, 4);

    ui.setNextAnswer(Answer::Ok);
    // Hansen has 2 marked and 1 candidate, 3 in all, which the limit 3 allows. O'Hara has 0 + 2.
    // Jensen has 0 + 3 against 2 and is refused.
    k.MarkerSportsduer(club.db, loadSportLimits(club.db), work);
    // The whole list is compared, so this also proves that the group with limit 0 raised no
    // message.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Kapflyvning 95, slag Jensen: Sportsduer kunne ikke markeres. For mange duer.")});
    EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
    EXPECT_EQ(mark(k88, QStringLiteral("123-26-0003")), QStringLiteral("X"));
    EXPECT_EQ(mark(k88, QStringLiteral("123-26-0001")), QStringLiteral("x")) << "old marks stay as they were";
    EXPECT_EQ(mark(k88, QStringLiteral("123-26-0031")), QStringLiteral("X"));
    EXPECT_EQ(mark(k88, QStringLiteral("123-26-0032")), QStringLiteral("X"));
    // The first of the three rings is the telling one: marking up to the limit would have given it
    // an "X".
    EXPECT_EQ(mark(k95, QStringLiteral("123-26-0011")), QString());
    EXPECT_EQ(mark(k91, QStringLiteral("123-26-0021")), QString());
    EXPECT_EQ(work.statuses().first(), QStringLiteral("Checker sportsduer for KFK 88 slag Hansen."));
}

TEST_F(SportMarkingTest, LimitReachedOrNoLimitsSaysNothing)
{
    // No Markering row: every limit 0, nothing marked, nothing said.
    addEntry(k88, QStringLiteral("123-26-0003"), QStringLiteral("Hansen"), Variant(1));
    SportCandidates k;
    k.RegSportsdue(race(k88), QStringLiteral("Hansen"), QStringLiteral("123-26-0003"));
    k.MarkerSportsduer(club.db, loadSportLimits(club.db), work);
    // Category 1 has limit 0 here, since the table was loaded without a Markering row.
    EXPECT_EQ(mark(k88, QStringLiteral("123-26-0003")), QString());
    EXPECT_TRUE(ui.calls().isEmpty());

    // A new import starts the list afresh.
    k.clear();
    // Without the clear before it, Hansen's group from race 88 would still be there and the count
    // would be 2.
    k.RegSportsdue(race(k95), QStringLiteral("Jensen"), QStringLiteral("123-26-0011"));
    EXPECT_EQ(k.AntalKandidater, 1);
    EXPECT_EQ(k.groups().size(), 1);
}

} // namespace
