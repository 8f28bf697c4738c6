/*
 * Checks how stakes, settings and DM choices are read from and written to a club database,
 * together with the small rules they rest on. Tests that store something build their own club,
 * change it through the functions under test and then count or read rows with SQL, so that what
 * was stored is judged rather than what was returned. Failing saves are provoked on purpose to
 * show that they leave the earlier rows and marks as they were. Questions to the person are
 * answered from a queue that must be filled before the call that asks.
 */
#include "championships/stakes.h"
#include "platform/value/errors.h"
#include "tests/championships/championship_club.h"
#include "tests/support/scripted_interaction.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::champs;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Every races' Beregn, as "colour code=0/1".
QStringList marks(test::ChampionshipClub& club)
{
    QStringList out;
    for (dao::Recordset rs = club.db.openRecordset(u("SELECT Farvekode, Beregn FROM Kapflyvninger ORDER BY Farvekode"),
                                                   dao::RecordsetType::Snapshot, dao::dbReadOnly);
         !rs.eof(); rs.moveNext())
        out << QStringLiteral("%1=%2").arg(rs.value(0).rawText()).arg(rs.value(1).numberValue() != 0 ? 1 : 0);
    return out;
}

} // namespace

TEST(Stakes, RowsAreFoundByRegistryAndOnlyTheSectionRowIsStored)
{
    test::ChampionshipClub club;
    // Stored with the section row first: each row is still found by its registry.
    club.exec(u("DELETE FROM Indskud"));
    // KL_Z starts as Null here, so the 0 read back further down can only come from the save.
    club.exec(u("INSERT INTO Indskud (Regi, A_Klasse1, KL_Z) VALUES ('Sektion', 3, Null)"));
    club.exec(u("INSERT INTO Indskud (Regi, A_Klasse1, KL_R) VALUES ('Qvn', 7, 12)"));
    EXPECT_EQ(readStakes(club.db, u("Qvn"))->value(u("A_Klasse1")), u("7"));
    EXPECT_EQ(readStakes(club.db, u("Sektion"))->value(u("A_Klasse1")), u("3"));
    // A registry without a row gives an empty optional. The uses of -> and * in this test rely on
    // the rows inserted above.
    EXPECT_FALSE(readStakes(club.db, u("Privat")));

    // Starts from the whole row as read, so the save gets the untouched fields too and not only
    // the two that are edited.
    QHash<QString, QString> edits = *readStakes(club.db, u("Sektion"));
    edits[u("A_Klasse1")] = u("5");
    edits[u("KL_Z")] = u(" ");
    saveSectionStakes(club.db, edits);
    EXPECT_EQ(readStakes(club.db, u("Sektion"))->value(u("A_Klasse1")), u("5"));
    EXPECT_EQ(readStakes(club.db, u("Sektion"))->value(u("KL_Z")), u("0"));
    // The federation's row keeps its 7 although the saved map holds the same field name with 5.
    EXPECT_EQ(readStakes(club.db, u("Qvn"))->value(u("A_Klasse1")), u("7"));

    // Only the empty text and exactly one blank become "0"; two blanks are returned unchanged.
    EXPECT_EQ(blankStake(u("")), u("0"));
    EXPECT_EQ(blankStake(u(" ")), u("0"));
    EXPECT_EQ(blankStake(u("  ")), u("  "));
}

TEST(Settings, StepPointCoupling)
{
    struct Case {
        bool leavingPigeons;
        const char* pigeons;
        const char* step;
        const char* wantPigeons;
        const char* wantStep;
    };
    // The box just left rules the other one. If it is filled and the other empty, the other gets a
    // default: step 1 after pigeons, pigeons 2 after step. If it is empty, the other is emptied
    // too. Two filled boxes stay as they are.
    const Case cases[] = {
        {true, "3", "", "3", "1"}, {true, "", "4", "", ""},  {true, "3", "4", "3", "4"},
        {false, "", "5", "2", "5"}, {false, "3", "", "", ""}, {false, "3", "4", "3", "4"},
    };
    for (const Case& c : cases) {
        const StepPoints in{u(c.pigeons), u(c.step)};
        const StepPoints out = c.leavingPigeons ? afterLeavingPigeons(in) : afterLeavingStep(in);
        EXPECT_EQ(out.pigeons, u(c.wantPigeons)) << c.pigeons << "/" << c.step;
        EXPECT_EQ(out.step, u(c.wantStep)) << c.pigeons << "/" << c.step;
    }
}

TEST(Settings, SavingMarksTheRacesOfChangedColourCodesOnly)
{
    test::ChampionshipClub club;
    // "93 a" and "93 b" share the number 93, so a change to the settings of 93 has to mark both
    // races.
    for (const char* cc : {"93 a", "93 b", "94", "99", "81"})
        club.addRace(20, u(cc));
    // The settings live in one row of Markering, which must exist before they can be read.
    club.exec(u("INSERT INTO Markering (Id) VALUES (1)"));
    QHash<QString, QString> boxes = readSettings(club.db);
    ASSERT_FALSE(boxes.isEmpty());

    // Saving what was just read changes nothing, so no code is reported and no race is marked.
    EXPECT_TRUE(saveSettings(club.db, boxes, {}).isEmpty());
    EXPECT_EQ(marks(club), (QStringList{u("81=0"), u("93 a=0"), u("93 b=0"), u("94=0"), u("99=0")}));

    boxes[stepField(93)] = u("5");
    boxes[stepPigeonsField(93)] = u("2");
    // The result lists the changed codes as numbers, without the letter that follows in the races'
    // own texts.
    EXPECT_EQ(saveSettings(club.db, boxes, {}), QList<int>{93});
    EXPECT_EQ(marks(club), (QStringList{u("81=0"), u("93 a=1"), u("93 b=1"), u("94=0"), u("99=0")}));
    EXPECT_EQ(readSettings(club.db).value(stepField(93)), u("5"));

    // The hidden row 99 is compared and saved; emptied boxes store Null.
    club.exec(u("UPDATE Kapflyvninger SET Beregn = False"));
    boxes[maxPointField(99)] = u("700");
    boxes[stepField(93)] = QString();
    boxes[stepPigeonsField(93)] = QString();
    // The comparison is with what is stored now: 93 goes from 5 and 2 to empty, and 99 gets a new
    // maximum. Anvend_mpm comes in through the separate map of ticks; it is stored but adds no
    // code to the result.
    EXPECT_EQ(saveSettings(club.db, boxes, {{u("Anvend_mpm"), true}}), (QList<int>{93, 99}));
    EXPECT_EQ(club.count(u("SELECT * FROM Markering WHERE SE_PointStep93 IS NULL AND SE_PointPrSlag93 IS NULL "
                           "AND MestPoint99 = 700 AND Anvend_mpm")),
              1);

    // A text its field refuses stores nothing and marks nothing.
    club.exec(u("UPDATE Kapflyvninger SET Beregn = False"));
    boxes[maxPointField(81)] = u("mange");
    EXPECT_THROW(saveSettings(club.db, boxes, {}), RuntimeError);
    // The marks were cleared just before, so five zeros show that no race was marked ahead of the
    // failing write.
    EXPECT_EQ(marks(club), (QStringList{u("81=0"), u("93 a=0"), u("93 b=0"), u("94=0"), u("99=0")}));

    markEveryRace(club.db);
    EXPECT_EQ(club.count(u("SELECT * FROM Kapflyvninger WHERE NOT Beregn")), 0);
}

TEST(Settings, MinimumSpeedsShowAndKeepTheirDecimals)
{
    test::ChampionshipClub club;
    club.exec(u("INSERT INTO Markering (Id, Hastighed_9192) VALUES (1, 950.5)"));
    QHash<QString, QString> boxes = readSettings(club.db);
    // The box shows a decimal comma, while the SQL in this test writes a point.
    EXPECT_EQ(boxes.value(u("Hastighed_9192")), u("950,5"));
    boxes[u("Hastighed_Andre")] = u("1000,25");
    saveSettings(club.db, boxes, {});
    // Hastighed_9192 was not edited but was saved along with the rest, so its half has to survive
    // the way to text and back.
    EXPECT_EQ(club.count(u("SELECT * FROM Markering WHERE Hastighed_9192 = 950.5 AND Hastighed_Andre = 1000.25")), 1);
}

TEST(DmChoice, FindLoftByNumberOrNamePart)
{
    const QStringList lofts{u("05 - Hansen"), u("15 - Jensen"), u("27 - Østergård"), u("30 - Hanne Jensen")};
    struct Case {
        const char* text;
        bool numberMatch;
        const char* want;
    };
    // With numberMatch, loft 05 wins over 15 for "5", and "7" reaches 27 by its second digit.
    // Otherwise the text must occur in exactly one entry, in any case of letters: "jensen" fits
    // two lofts, the empty text fits all four, and "5" without numberMatch fits both 05 and 15, so
    // they name none.
    const Case cases[] = {
        {"5", true, "05 - Hansen"},      {"15", true, "15 - Jensen"},    {"7", true, "27 - Østergård"},
        {"østER", false, "27 - Østergård"}, {"jensen", false, ""},        {"Hanne", false, "30 - Hanne Jensen"},
        {"", false, ""},                 {"99", true, ""},               {"5", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findDmLoft(lofts, u(c.text), c.numberMatch), u(c.want)) << c.text;
    // Without loft 5, "5" finds loft 15 by its second character.
    EXPECT_EQ(findDmLoft({u("15 - Jensen")}, u("5"), true), u("15 - Jensen"));
    // With one loft, the empty text names it.
    EXPECT_EQ(findDmLoft({u("15 - Jensen")}, u(""), false), u("15 - Jensen"));
    EXPECT_EQ(dmLoftNumber(u("07 - Hansen")), 7);
}

TEST(DmChoice, TotalsCountLongRacesAndAddDistances)
{
    // Fills only kind, distance and mark, the fields the totals are worked out from.
    auto race = [](const char* lmu, double afstand, bool valgt) {
        DmRace r;
        r.lmu = QString::fromUtf8(lmu);
        r.afstand = afstand;
        r.valgt = valgt;
        return r;
    };
    // The marked races of kind L and O count as long, which gives 3. M adds its distance without
    // counting, and the unmarked 800 is left out: 1000 + 1500 + 1999.5 + 300 = 4799.5, which is
    // above the 4500 needed.
    const DmTotals t = calcDmTotals({race("L", 1000, true), race("O", 1500, true), race("L", 1999.5, true),
                                     race("M", 300, true), race("L", 800, false)});
    EXPECT_EQ(t.longRaces, 3);
    EXPECT_DOUBLE_EQ(t.distance, 4799.5);
    EXPECT_FALSE(t.tooFewLongRaces());
    EXPECT_FALSE(t.tooShort());
    // Half a kilometre short is short: the figures, not the rounded label, decide.
    const DmTotals shortOne = calcDmTotals({race("L", 4499.5, true), race("M", 0, true)});
    EXPECT_EQ(shortOne.longRaces, 1);
    EXPECT_TRUE(shortOne.tooFewLongRaces());
    EXPECT_TRUE(shortOne.tooShort());
    EXPECT_EQ(calcDmTotals({}).longRaces, 0);
}

TEST(DmChoice, GemAsksBelowTheMinimumsAndStoresTheChoiceWhole)
{
    test::ChampionshipClub club;
    test::ScriptedInteraction ui;
    club.addStation(u("100"), u("Hamborg"));
    club.addLoft(5, u("Hansen"));
    QList<int> keys;
    // Makes weeks 20 to 23 with codes 90 to 93; the last race is of kind U, the other three are
    // long.
    for (int i = 0; i < 4; ++i) {
        const int key = club.addRace(20 + i, QStringLiteral("9%1").arg(i), Variant("100"), u("Qvn"));
        club.setRaceKind(key, i == 3 ? u("U") : u("L"));
        keys << key;
    }
    club.exec(u("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (5, '100', 1200)"));
    // The stored choice points to the U race, which the list leaves out. So no race is marked
    // after loading, and the later count of 2 shows that saving replaced this row.
    club.exec(u("INSERT INTO DMKapflyvningerSlag VALUES ('DM', 5, ?)"), {Variant(keys[3])});

    QList<DmRace> races = loadDmRaces(club.db);
    ASSERT_EQ(races.size(), 3) << "the U race is not offered";
    // Marks and distances belong to a loft, so they are filled into the list in a second step.
    loadDmChoice(club.db, races, 5);
    EXPECT_DOUBLE_EQ(races[0].afstand, 1200);
    EXPECT_EQ(races[0].stationNavn, u("Hamborg"));
    EXPECT_FALSE(races[0].valgt);

    EXPECT_TRUE(confirmDmMinimums(races)) << "nothing marked asks nothing";
    // Two long races of 1200 km miss both minimums: 2 is below 3, and 2400 is below 4500.
    races[0].valgt = races[1].valgt = true;
    // Cancel at the first question ends the check, so one answer is enough here.
    ui.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(confirmDmMinimums(races));
    EXPECT_EQ(ui.last().text, u("Mindst tre langflyvninger skal vælges."));
    // Ok at the first question leads on to the second, so two answers must be waiting, in that
    // order.
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Cancel);
    EXPECT_FALSE(confirmDmMinimums(races));
    EXPECT_EQ(ui.last().text, u("Samlet afstand skal mindst være 4500 km."));
    EXPECT_EQ(ui.last().icon, Icon::Critical);
    ui.setNextAnswer(Answer::Ok);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(confirmDmMinimums(races));

    saveDmChoice(club.db, 5, races);
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5")), 2);

    // A failure keeps the stored choice.
    races[2].valgt = true;
    club.refuseInserts("DMKapflyvningerSlag");
    EXPECT_THROW(saveDmChoice(club.db, 5, races), RuntimeError);
    // Still the two rows of the earlier save: the old choice must not be lost when the new one
    // cannot be written.
    EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5")), 2);

    QList<DmRace> again = loadDmRaces(club.db);
    loadDmChoice(club.db, again, 5);
    EXPECT_TRUE(again[0].valgt && again[1].valgt && !again[2].valgt);
    // Without a loft the same list is reset: marks and distances of the loft shown before do not
    // linger.
    loadDmChoice(club.db, again, std::nullopt);
    EXPECT_FALSE(again[0].valgt);
    EXPECT_DOUBLE_EQ(again[0].afstand, 0);
}

// A list read before a race was deleted, or turned into a 'U' race, never stores a choice of it.
TEST(DmChoice, ARaceGoneSinceTheListWasReadRefusesTheWholeChoice)
{
    for (const char* change : {"DELETE FROM Kapflyvninger WHERE RecordCounter = ?", "UPDATE Kapflyvninger SET LMU = 'U' WHERE RecordCounter = ?"}) {
        SCOPED_TRACE(change);
        test::ChampionshipClub club;
        club.addLoft(5, u("Hansen"));
        const int kept = club.addRace(20, u("91"), Variant("100"), u("Qvn"));
        const int gone = club.addRace(22, u("93"), Variant("100"), u("Qvn"));
        club.exec(u("INSERT INTO DMKapflyvningerSlag VALUES ('DM', 5, ?)"), {Variant(kept)});
        // The list is read while both races can still be chosen; the change comes after it, as
        // when someone else edits the races meanwhile.
        QList<DmRace> races = loadDmRaces(club.db);
        ASSERT_EQ(races.size(), 2);
        races[0].valgt = races[1].valgt = true;
        club.exec(u(change), {Variant(gone)});
        // Caught by hand because both the number and the text of the error are checked, which
        // EXPECT_THROW cannot do.
        try {
            saveDmChoice(club.db, 5, races);
            ADD_FAILURE() << "stored a race that is gone";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), kRaceGone);
            EXPECT_EQ(e.text(), u("Kapflyvningen i uge 22 med farvekode 93 findes ikke længere. Valget er ikke gemt."));
        }
        // One row for the kept race and one row in all: the valid half of the new choice was not
        // added, and the earlier choice was not removed.
        EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag WHERE Slag = 5 AND Kapflyvning = ?"), {Variant(kept)}), 1);
        EXPECT_EQ(club.count(u("SELECT * FROM DMKapflyvningerSlag")), 1);
    }
}
