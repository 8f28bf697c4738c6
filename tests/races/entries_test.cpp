/*
 * Exercises the rules for entering pigeons in a race against a club database: which columns are
 * locked, which pigeons are offered, how entries are stored and counted, and how sport pigeons are
 * reviewed. The tests fill the tables through plain SQL and the RaceClub helpers, call one
 * function at a time, and check its result or count the rows left in Deltagere. The settings
 * tables Markering and Indskud are emptied before each test, so a test sees only the limits and
 * stakes it inserts itself. Several functions return an optional text, where an empty optional
 * means the input was accepted.
 */
#include "platform/dao/dao_error.h"
#include "platform/value/conversions.h"
#include "races/entries.h"
#include "tests/races/race_fixture.h"
#include "tests/support/race_tables.h"

#include <gtest/gtest.h>

namespace pv::races {
namespace {

// googletest builds a new fixture object for each TEST_F and runs SetUp before the body, so a loft
// named Hansen exists in every test here. Pigeons and races are left to the single test.
class Entries : public ::testing::Test {
protected:
    void SetUp() override
    {
        club.exec("DELETE FROM Markering");
        club.exec("DELETE FROM Indskud");
        club.addLoft(5, "Hansen");
    }
    // Column names with a space or a Danish letter are bracketed in the SQL. The default "X" makes
    // the pigeon active; passing Null gives one that the lists must leave out.
    void pigeon(const QString& ring, const QString& slag, const char* koen, int lnr, const Variant& aktiv = Variant("X"))
    {
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, [Køn], Aktiv, Lnr) VALUES (?, ?, ?, ?, ?)",
                  {Variant(ring), Variant(slag), Variant(koen), aktiv, Variant(lnr)});
    }
    test::RaceClub club;
};

TEST_F(Entries, ColumnLocksFollowRegistryRaceKindStakesAndLimits)
{
    // The stakes mix zero, Null and positive values. In the Sektion row KL_P is 5 and KL_E is
    // Null, so with all three race boxes ticked pulje comes out open and elite locked.
    club.exec("INSERT INTO Indskud (Regi, A_Klasse1, B_Klasse3, KL_P, KL_E, KL_Z) VALUES ('Qvn', 5, 0, 0, 0, 0)");
    club.exec("INSERT INTO Indskud (Regi, A_Klasse2, KL_P, KL_E, KL_Z) VALUES ('Sektion', 5, 5, Null, 5)");
    // The sport limit depends on registry and race kind: a Qvn race of kind L is expected locked
    // with Sport_Qvn_L at 0 although Sport_Qvn is 4, while kind O is open.
    club.exec("INSERT INTO Markering (Id, Sport_Qvn, Sport_Qvn_L, Sport_Sektion, Sport_Privat, Max_DM_lang) "
              "VALUES (1, 4, 0, 3, Null, 2)");
    // Apart from headerEnabled, true means that the column is locked. The values stand in the
    // order of the fields, so a new field must be added at the same place in each row below.
    struct Case {
        const char* name;
        RaceHeader race;
        bool headerEnabled, sekA, grpA, sekB, pulje, elite, zone, sport, dm, mark;
    };
    // The last four header texts are limits typed for the race. An empty text and "0" differ: with
    // Sport_Privat Null, the private race with "0" has sport locked and the one with "" has it
    // open. The "o" case shows that the race kind is also accepted in lower case, since grpA opens
    // as it does for "O".
    const Case cases[] = {
        {"Qvn L", {"Qvn", "L", "91", true, true, true, "", "", "", ""}, false, false, true, true, true, false, true, true,
         false, true},
        {"Qvn O", {"Qvn", "O", "91", false, false, false, "", "", "", ""}, false, false, false, true, true, true, true,
         false, true, true},
        {"Sektion", {"Sektion", "", "95", true, true, true, "", "", "", "00"}, true, false, true, true, false, true,
         false, false, true, false},
        {"Privat by the section row", {"Privat", "o", "97", false, false, false, "", "0", "", "0"}, true, false, false,
         true, true, true, true, true, true, true},
        {"a typed DM limit", {"Privat", "", "97", false, false, false, "", "", "3", ""}, true, false, true, true, true,
         true, true, false, false, true},
    };
    for (const Case& c : cases) {
        const EntryLocks l = entryLocks(club.db, c.race);
        EXPECT_EQ(l.headerEnabled, c.headerEnabled) << c.name;
        EXPECT_EQ(l.sekA, c.sekA) << c.name;
        EXPECT_EQ(l.grpA, c.grpA) << c.name;
        EXPECT_EQ(l.sekB, c.sekB) << c.name;
        EXPECT_EQ(l.pulje, c.pulje) << c.name;
        EXPECT_EQ(l.elite, c.elite) << c.name;
        EXPECT_EQ(l.zone, c.zone) << c.name;
        EXPECT_EQ(l.sport, c.sport) << c.name;
        EXPECT_EQ(l.dm, c.dm) << c.name;
        EXPECT_EQ(l.mark, c.mark) << c.name;
    }
    // Without any stakes row the class columns are locked even though the race header has its
    // three boxes ticked.
    club.exec("DELETE FROM Indskud");
    const EntryLocks none = entryLocks(club.db, {"Sektion", "O", "95", true, true, true, "", "", "", ""});
    EXPECT_TRUE(none.sekA && none.grpA && none.sekB && none.grpB && none.pulje && none.elite && none.zone);
}

TEST_F(Entries, TheListOffersAPigeonOncePerGroupOfTheWeek)
{
    // The name holds both kinds of quote, so a query that builds the loft name into its text
    // without doubling the delimiter would fail or find nothing.
    const QString slag = QStringLiteral("Ole \"Store\" O'Hara");
    pigeon("123-21-0001", slag, "A", 1);
    pigeon("123-21-0002", slag, "U", 2);
    pigeon("123-24-0003", slag, "X", 3);
    pigeon("123-21-0004", slag, "A", 4, Variant::null());
    pigeon("123-21-0005", "Hansen", "A", 5);
    const int qvn = club.addRace(20, "91 - Orange skema", Variant::null(), "Qvn");
    const int sektion = club.addRace(20, "95 - Blå skema", Variant::null(), "Sektion");
    const int p97 = club.addRace(20, "97 - Privat");
    const int p97b = club.addRace(20, "97 - Privat anden");
    const int p98 = club.addRace(20, "98 - Privat");
    // Pigeon 0001 is entered in the Qvn race and 0002 in the second 97 race, both in week 20. The
    // expected lists below differ only by these two entries, the week and the two flags.
    club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) VALUES ('123-21-0001', ?, 20, ?)",
              {Variant(qvn), Variant(slag)});
    club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) VALUES ('123-21-0002', ?, 20, ?)",
              {Variant(p97b), Variant(slag)});
    (void)sektion;
    (void)p98;
    const QStringList all = {"123-21-0001", "123-21-0002", "123-24-0003"};
    // Colour codes 91 and 95 share a group, so 0001 is already used up for a 95 race, while 0002,
    // entered under 97, is still offered.
    EXPECT_EQ(availablePigeons(club.db, slag, 20, "95 - Blå skema", true, true), QStringList({"123-21-0002", "123-24-0003"}));
    // The list compares private races by less than the whole text: an entry under "97 - Privat
    // anden" also removes 0002 from "97 - Privat". Code 98 is a group of its own and offers all
    // three.
    EXPECT_EQ(availablePigeons(club.db, slag, 20, "97 - Privat", true, true), QStringList({"123-21-0001", "123-24-0003"}));
    EXPECT_EQ(availablePigeons(club.db, slag, 20, "98 - Privat", true, true), all);
    EXPECT_EQ(availablePigeons(club.db, slag, 21, "91 - Orange skema", true, true), all);
    // The two flags choose which pigeons are listed: the first brings in the X pigeon with the 24
    // ring, the second the A and U pigeons with 21 rings. With both off the list is empty.
    EXPECT_EQ(availablePigeons(club.db, slag, 21, "91", false, true), QStringList({"123-21-0001", "123-21-0002"}));
    EXPECT_EQ(availablePigeons(club.db, slag, 21, "91", true, false), QStringList({"123-24-0003"}));
    EXPECT_TRUE(availablePigeons(club.db, slag, 21, "91", false, false).isEmpty());
    EXPECT_TRUE(club.db.queryDef("Q_Delt").sql().contains("O''Hara")) << "the loft name is a literal of the query";

    // A club file opened read-only keeps its saved query and gives the same lists.
    dao::Database readOnly = dao::Workspace::defaultWorkspace().openDatabase(club.path(), false, true, {});
    // On the writable database the call leaves the loft name in Q_Delt. Here the text is saved
    // before the calls and compared afterwards, so the lists must come about without changing the
    // stored query.
    const QString stored = readOnly.queryDef("Q_Delt").sql();
    EXPECT_EQ(availablePigeons(readOnly, slag, 20, "95 - Blå skema", true, true), QStringList({"123-21-0002", "123-24-0003"}));
    EXPECT_EQ(availablePigeons(readOnly, slag, 20, "97 - Privat", true, true), QStringList({"123-21-0001", "123-24-0003"}));
    EXPECT_EQ(readOnly.queryDef("Q_Delt").sql(), stored);
    readOnly.close();

    // The serial search groups by registry: private races by the whole colour code.
    auto rings = [&](const QString& serial, const char* regi, const char* kode) {
        QStringList out;
        for (const SerialCandidate& c : serialCandidates(club.db, slag, serial, 20, regi, kode))
            out << c.ring;
        return out;
    };
    EXPECT_TRUE(rings("0001", "Sektion", "95 - Blå skema").isEmpty());
    EXPECT_EQ(rings("0001", "Privat", "97 - Privat"), QStringList({"123-21-0001"}));
    // Unlike the list above, this search keeps the two 97 races apart: 0002 is refused for "97 -
    // Privat anden", where it is entered, but found for "97 - Privat".
    EXPECT_TRUE(rings("0002", "Privat", "97 - Privat anden").isEmpty());
    EXPECT_EQ(rings("0002", "Privat", "97 - Privat"), QStringList({"123-21-0002"}));
    EXPECT_TRUE(rings("0004", "Privat", "97 - Privat").isEmpty()) << "an inactive pigeon";
    EXPECT_TRUE(rings("0005", "Privat", "97 - Privat").isEmpty()) << "another loft's pigeon";
    EXPECT_TRUE(enteredInRace(club.db, qvn, "123-21-0001"));
    EXPECT_FALSE(enteredInRace(club.db, p97, "123-21-0001"));
}

TEST_F(Entries, EnteringStoresAllOrNoneAndCountsBySex)
{
    pigeon("123-21-0001", "Hansen", "A", 1);
    pigeon("123-21-0002", "Hansen", "U", 2);
    const int race = club.addRace(20, "81 - Privat");
    // An empty optional means the entry was stored, hence EXPECT_FALSE. The row must carry Lnr and
    // sex from Duebestand, and race kind O gives Døgn 2, where L gives 1 further down.
    EXPECT_FALSE(enterPigeons(club.db, {race, 20, "O"}, "Hansen", {"123-21-0001"}));
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Døgn = 2 AND [Ur nr] = '01' AND Lnr = 1 AND [Køn] = 'A' AND "
                         "RgnManÆndret AND Uge = 20"),
              1);
    // The duplicate stands second on purpose: 0002 comes before it and would remain in the table
    // if the pigeons were stored one by one without undoing them.
    const std::optional<QString> refused =
        enterPigeons(club.db, {race, 20, "L"}, "Hansen", {"123-21-0002", "123-21-0001", "123-21-0009"});
    EXPECT_EQ(refused, QStringLiteral("Ring nummer 123-21-0001 er allerede afsendt!"));
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 1) << "a refusal stores none of the click";
    // 0009 is not in Duebestand and is still accepted, but its entry gets no sex.
    EXPECT_FALSE(enterPigeons(club.db, {race, 20, "L"}, "Hansen", {"123-21-0002", "123-21-0009"}));
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Døgn = 1"), 2);

    // Three entries exist: 0001 as A, 0002 as U and 0009 without sex. The sex counts are 1 and 1,
    // so they don't add up to the loft's 3.
    const EntryCounts c = countEntries(club.db, race, "Hansen");
    EXPECT_EQ(c.raceA, 1);
    EXPECT_EQ(c.loftU, 1);
    EXPECT_EQ(c.loft, 3) << "an entry without sex counts in the loft's count only";
    EXPECT_EQ(countEntries(club.db, race, "Jensen").loft, 0);
}

// The race window may show a race, or offer a loft, that another program deleted meanwhile: it
// takes no entry.
TEST_F(Entries, AGoneRaceOrLoftTakesNoEntry)
{
    pigeon("123-21-0001", "Hansen", "A", 1);
    const int race = club.addRace(20, "81 - Privat");
    const int gone = club.addRace(21, "81 - Privat");
    club.exec("DELETE FROM Kapflyvninger WHERE RecordCounter = ?", {Variant(gone)});
    const struct {
        const char* what;
        int race;
        const char* exec;
    } cases[] = {{"a gone race", gone, ""}, {"a gone loft", race, "DELETE FROM Slag WHERE Navn = 'Hansen'"}};
    // The order of the cases matters: the second deletes the loft for good, so a case that needs
    // Hansen must come before it.
    for (const auto& c : cases) {
        if (*c.exec)
            club.exec(c.exec);
        // A missing race or loft is reported by an exception, not by the refusal text used for a
        // duplicate. ADD_FAILURE doesn't throw, so the loop goes on to the next check.
        try {
            enterPigeons(club.db, {c.race, 20, "L"}, "Hansen", {"123-21-0001"});
            ADD_FAILURE() << c.what << " took an entry";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), dao::jet::RecordDeleted) << c.what;
        }
        // requireRaceStored looks at the race alone. It must return for the stored race even when
        // the loft is gone, and throw for the deleted one.
        try {
            requireRaceStored(club.db, c.race);
            EXPECT_EQ(c.race, race) << c.what;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(c.race, gone) << c.what;
            EXPECT_EQ(e.number(), dao::jet::RecordDeleted) << c.what;
        }
    }
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 0);
}

TEST_F(Entries, TheLimitPerLoftAndTheCellRules)
{
    // The limit applies to the sum of existing and new entries: 8 + 3 = 11 exceeds 10 and is
    // refused, 8 + 2 = 10 just fits. "0" allows none, while an empty text means no limit.
    const struct {
        const char* max;
        int count, adding;
        bool refused;
    } limits[] = {{"10", 10, 1, true}, {"10", 8, 3, true}, {"10", 8, 2, false}, {"0", 0, 1, true}, {"", 500, 1, false}};
    for (const auto& l : limits)
        EXPECT_EQ(limitRefusal(l.max, l.count, l.adding).has_value(), l.refused) << l.max << " " << l.count;
    EXPECT_EQ(limitRefusal("10", 10, 1), QStringLiteral("Der kan kun anmeldes 10 duer på den valgte flyvning."));

    for (const char* ok : {"", "1", "6"})
        EXPECT_FALSE(classCellRefusal(ok)) << ok;
    // The cell text is not trimmed, so "1 " is refused although "1" is accepted.
    for (const char* bad : {"0", "7", "1 ", "x"})
        EXPECT_EQ(classCellRefusal(bad), QStringLiteral("Den indtastede værdi skal være i intervallet (1-6) eller være tom."));
    // An S is kept only in the sport column; elsewhere it becomes a blank. Clearing gives one
    // space, not an empty text, and lower case is raised.
    const struct {
        const char *typed, *flag, *sport;
    } flags[] = {{"X", "X", "X"}, {"j", "X", "X"}, {"s", " ", "S"}, {"S", " ", "S"}, {"n", " ", " "}, {"", " ", " "}};
    for (const auto& f : flags) {
        EXPECT_EQ(flagCell(f.typed, false), f.flag) << f.typed;
        EXPECT_EQ(flagCell(f.typed, true), f.sport) << f.typed;
    }
}

TEST_F(Entries, TheSportReviewAsksAndMarksTheRest)
{
    const int race = club.addRace(20, "81 - Privat");
    for (const char* r : {"123-21-0001", "123-21-0002", "123-21-0003"})
        club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, SlagRef) VALUES (?, ?, 'Hansen')",
                  {Variant(r), Variant(race)});
    // One of three entries is marked, which gives the review a count of 1 to compare with the
    // limits 4, 2 and 1 below.
    club.exec("UPDATE Deltagere SET Sportsdue = 'S' WHERE [Ring nummer] = '123-21-0001'");
    RaceHeader header{"Privat", "", "81", false, false, false, "", "", "", ""};
    EXPECT_FALSE(reviewSport(club.db, race, "Hansen", header).ask) << "no limit, no question";
    header.maxAntSport = "4";
    // With limit 4 all three entries fit, so the question offers to mark the rest.
    SportReview r = reviewSport(club.db, race, "Hansen", header);
    EXPECT_TRUE(r.ask);
    EXPECT_TRUE(r.offerMarking);
    EXPECT_EQ(r.question(), "Der er kun markeret 1 sportsduer. Det er tilladt at tilmelde 4. Skal alle duer automatisk "
                            "markeres som sportsduer.");
    EXPECT_EQ(otherMarked(club.db, race, "Hansen", "123-21-0002", Mark::Sport), 1);
    EXPECT_EQ(otherMarked(club.db, race, "Hansen", "123-21-0001", Mark::Sport), 0) << "the edited entry never counts";
    // Only unmarked entries get an X; the existing S must survive. Afterwards the review is silent
    // although 3 is still below the limit of 4, because no entry is left to mark.
    markAllSport(club.db, race, "Hansen");
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Sportsdue = 'X'"), 2);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Sportsdue = 'S'"), 1);
    EXPECT_FALSE(reviewSport(club.db, race, "Hansen", header).ask) << "all are sport pigeons";

    club.exec("UPDATE Deltagere SET Sportsdue = Null WHERE Sportsdue = 'X'");
    // With limit 2 the review still asks, since only 1 is marked, but marking all three would pass
    // the limit, so the offer and its sentence drop out.
    header.maxAntSport = "2";
    r = reviewSport(club.db, race, "Hansen", header);
    EXPECT_TRUE(r.ask);
    EXPECT_FALSE(r.offerMarking);
    EXPECT_EQ(r.question(), "Der er kun markeret 1 sportsduer. Det er tilladt at tilmelde 2.");
    header.maxAntSport = "1";
    EXPECT_FALSE(reviewSport(club.db, race, "Hansen", header).ask) << "the limit is reached";
}

} // namespace
} // namespace pv::races
