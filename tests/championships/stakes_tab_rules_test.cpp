/*
 * Checks the rules of the stakes, settings and DM tabs as plain functions, without a window or a
 * database. The tests give a state, such as the registry shown, the texts of the boxes or the
 * races read, and compare what the tab should show, enable or store. DM races are told apart by
 * their recordcounter and carry the person's mark in valgt. No state is shared between the tests.
 */
#include "championships/stakes_tab_rules.h"

#include <gtest/gtest.h>

using namespace pv::champs;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Sets only the key and the mark, which are what the test of kept marks looks at; the other fields
// keep their defaults.
DmRace race(int key, bool marked)
{
    DmRace r;
    r.recordcounter = key;
    r.valgt = marked;
    return r;
}

} // namespace

TEST(StakesTabRules, RegistryShownAndItsSwitch)
{
    struct Case {
        const char* regi;
        bool found;
        bool editable, dmShown;
    };
    // Whether the row was found matters only for "Sektion", which can be edited just when it
    // exists. "Qvn" is read-only either way and is the one that shows the DM stake.
    const Case cases[] = {{"Qvn", true, false, true},
                          {"Qvn", false, false, true},
                          {"Sektion", true, true, false},
                          {"Sektion", false, false, false}};
    for (const Case& c : cases) {
        const StakesView view = stakesView(u(c.regi), c.found);
        EXPECT_EQ(view.editable, c.editable) << c.regi << c.found;
        EXPECT_EQ(view.dmStakeShown, c.dmShown) << c.regi << c.found;
    }
    // The result is the registry to switch to. Clicking the one already shown gives nothing, so
    // there is no switch to carry out.
    EXPECT_EQ(registryAfterClick(u("Qvn"), u("Sektion")), u("Sektion"));
    EXPECT_EQ(registryAfterClick(u("Sektion"), u("Qvn")), u("Qvn"));
    EXPECT_FALSE(registryAfterClick(u("Qvn"), u("Qvn")));
    EXPECT_FALSE(registryAfterClick(u("Sektion"), u("Sektion")));
    EXPECT_TRUE(sectionToStore(u("Sektion"), true));
    EXPECT_FALSE(sectionToStore(u("Sektion"), false)); // no row to store into
    EXPECT_FALSE(sectionToStore(u("Qvn"), true));      // the federation's row is never stored
}

TEST(StakesTabRules, SettingsTicksBlanksAndPlacingPoints)
{
    // An unknown text such as "x" counts as ticked; only the empty text, "0" and "false" in any
    // case do not.
    for (const char* ticked : {"1", "-1", "True", "true", "x"})
        EXPECT_TRUE(settingTicked(u(ticked))) << ticked;
    for (const char* unticked : {"", "0", "False", "FALSE", "false"})
        EXPECT_FALSE(settingTicked(u(unticked))) << unticked;

    // Only the sport, speed and supplement boxes, and only blank ones.
    const QHash<QString, QString> texts{{u("Sport_Qvn_L"), u("")},      {u("Sport_Qvn_M"), u("3")},
                                        {u("Hastighed_9192"), u("")},   {u("Fast_tillæg"), u("")},
                                        {u("Sport_Privat"), u("")},     {u("MestPoint81"), u("")},
                                        {u("Tillæg_per_due"), u(" ")}};
    // The result holds just the boxes to change. Sport_Qvn_M keeps its 3 and is left out,
    // Sport_Privat and MestPoint81 stay blank, and the single space in Tillæg_per_due is left
    // alone.
    const QHash<QString, QString> filled{{u("Sport_Qvn_L"), u("0")}, {u("Hastighed_9192"), u("0")},
                                         {u("Fast_tillæg"), u("0")}};
    EXPECT_EQ(zeroFilledOnActivation(texts), filled);

    // The second argument decides alone when it is given; without it the first one does.
    EXPECT_TRUE(placingPointsMarkRaces(true, std::nullopt));
    EXPECT_FALSE(placingPointsMarkRaces(false, std::nullopt));
    EXPECT_FALSE(placingPointsMarkRaces(true, true));
    EXPECT_TRUE(placingPointsMarkRaces(false, true));
}

TEST(StakesTabRules, DmRowsScrollAndControls)
{
    struct ScrollCase {
        int races;
        bool shown;
        int maximum;
    };
    // Nine rows fit, so the scroll bar appears at ten races and its maximum is races minus nine:
    // 25 gives 16.
    for (const ScrollCase& c : {ScrollCase{0, false, 0}, ScrollCase{9, false, 0}, ScrollCase{10, true, 1},
                                ScrollCase{25, true, 16}}) {
        EXPECT_EQ(dmScroll(c.races).shown, c.shown) << c.races;
        EXPECT_EQ(dmScroll(c.races).maximum, c.maximum) << c.races;
    }
    EXPECT_EQ(dmRaceOfRow(0, 0, 3), 0);
    // The race is the row plus the scroll position: 4 + 8 = 12, which exists among 13 races but
    // not among 12.
    EXPECT_EQ(dmRaceOfRow(4, 8, 13), 12);
    EXPECT_FALSE(dmRaceOfRow(4, 8, 12)); // past the last race: an empty row
    EXPECT_FALSE(dmRaceOfRow(0, 3, 3));

    struct ControlCase {
        bool editing, hasLoft;
        DmControls expected;
    };
    // The six flags stand in the order of the tuple below. Editing locks the loft box and printing
    // and opens saving and cancelling. Marks and reset need a chosen loft unless editing is
    // already under way.
    const ControlCase cases[] = {
        {false, false, {true, false, false, true, false, false}},
        {false, true, {true, false, false, true, true, true}},
        {true, true, {false, true, true, false, true, true}},
        {true, false, {false, true, true, false, true, true}},
    };
    for (const ControlCase& c : cases) {
        const DmControls got = dmControls(c.editing, c.hasLoft);
        // Spreads the struct into a tuple, which has its own comparison, so all six flags are
        // checked at once.
        const auto tuple = [](const DmControls& d) {
            return std::tuple{d.loftBox, d.gem, d.annuller, d.udskriv, d.marks, d.nulstil};
        };
        EXPECT_EQ(tuple(got), tuple(c.expected)) << c.editing << c.hasLoft;
    }
}

TEST(StakesTabRules, EditedMarksStayOnTheRacesKept)
{
    const QList<DmRace> before{race(1, true), race(2, false), race(3, true)};
    QList<DmRace> again{race(3, false), race(4, true), race(1, false)}; // 2 deleted, 4 added
    // Marks are matched by recordcounter, not by position: race 3 moves from index 2 to index 0
    // and takes its mark along, although it was just read as unmarked.
    keepEditedMarks(again, before);
    EXPECT_TRUE(again[0].valgt);
    EXPECT_FALSE(again[1].valgt) << "a new race is not marked by the stored choice while editing";
    EXPECT_TRUE(again[2].valgt);
}

TEST(StakesTabRules, LeavingTheLoftBoxAndTheClosingQuestion)
{
    const QStringList lofts{u("12 - Hansen"), u("7 - Jensen"), u("120 - Hansen og Søn")};
    EXPECT_FALSE(dmLoftLeft(lofts, QString()).refused);
    EXPECT_TRUE(dmLoftLeft(lofts, QString()).entry.isEmpty());
    // The text is matched as part of the entry without regard to case, and a single hit is
    // completed to the full entry. "Hansen" occurs in lofts 12 and 120, so it is refused, while an
    // empty text is accepted as no loft.
    EXPECT_EQ(dmLoftLeft(lofts, u("jensen")).entry, u("7 - Jensen"));
    EXPECT_TRUE(dmLoftLeft(lofts, u("Hansen")).refused) << "two lofts have the text";
    EXPECT_TRUE(dmLoftLeft(lofts, u("Olsen")).refused);
    EXPECT_EQ(dmUnsavedQuestion(u("7 - Jensen")),
              u("DM-markeringer for slag 7 - Jensen er ikke gemt. Ønsker du at gemme markeringerne?"));
}
