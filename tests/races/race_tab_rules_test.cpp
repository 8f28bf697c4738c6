/*
 * Checks the rules behind a race's tabs as plain function calls: text, column numbers or counts go
 * in, and a description of what should happen comes out. No window or database is involved, so
 * moving the cursor, writing a row or showing a message appears here as a returned value to
 * compare. The tests share no state and can run in any order. Most walk a local table of cases and
 * stream the input into the failure text, so that a broken row can be found. An empty optional
 * generally stands for nothing to change, report or refuse.
 */
#include "platform/value/variant.h"
#include "races/race_tab_rules.h"
#include "races/release.h"

#include <gtest/gtest.h>

#include <optional>

namespace pv::races {
namespace {

// Zero doubles as "no week", so callers need no separate test for Null, empty or unreadable
// values. Text is read leniently, as " 7 " gives 7 and "05" gives 5, but "54" is out of range and
// falls back to 0 like "QPP".
TEST(RaceTabRules, TheWeekShownIsANumberOrNoWeek)
{
    const struct {
        Variant week;
        int number;
    } cases[] = {
        {Variant(20), 20},    {Variant("20"), 20}, {Variant("05"), 5}, {Variant(" 7 "), 7},
        {Variant("QPP"), 0},  {Variant(""), 0},    {Variant("54"), 0}, {Variant::null(), 0},
        {Variant(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raceWeekNumber(c.week), c.number) << c.week.rawText().toStdString();
}

TEST(RaceTabRules, EnterInEachGridGoesToItsNextColumnOrWritesTheRow)
{
    // arrivalGridEnter also needs to know whether the row is the last one. These lambdas fix that
    // flag and, having no captures, convert to the same function pointer type as the other grids'
    // functions, so one table can hold all of them.
    GridStep (*arrivals)(int) = [](int column) { return arrivalGridEnter(column, false); };
    GridStep (*lastArrival)(int) = [](int column) { return arrivalGridEnter(column, true); };
    const struct {
        const char* grid;
        GridStep (*enter)(int);
        int column;
        // The first part says whether Enter writes the row, the second which column comes next.
        // Leaving Forening gives {true, Ring}: the row is written and typing goes on in Ring.
        GridStep step;
    } cases[] = {
        {"entries", entryGridEnter, entry_grid::Ring, {false, entry_grid::Sex}},
        {"entries", entryGridEnter, entry_grid::Markering, {false, entry_grid::Forening}},
        {"entries", entryGridEnter, entry_grid::Forening, {true, entry_grid::Ring}},
        {"clocks", clockGridEnter, clock_grid::Slag, {false, clock_grid::Ur}},
        {"clocks", clockGridEnter, clock_grid::KontrolTid, {false, clock_grid::Udviser}},
        {"clocks", clockGridEnter, clock_grid::Udviser, {true, clock_grid::Slag}},
        {"arrivals", arrivals, arrival_grid::Ring, {false, arrival_grid::Hjemkomst}},
        {"arrivals", arrivals, arrival_grid::Hjemkomst, {false, arrival_grid::Doegn}},
        {"arrivals", arrivals, arrival_grid::Ur, {false, arrival_grid::Speed}},
        {"arrivals", arrivals, arrival_grid::Speed, {false, arrival_grid::Korrigeret}},
        {"arrivals", arrivals, arrival_grid::Korrigeret, {true, arrival_grid::Ring}},
        // The last row's arrival has no row below to go down to: Enter writes it.
        {"arrivals' last row", lastArrival, arrival_grid::Hjemkomst, {true, arrival_grid::Doegn}},
        {"arrivals' last row", lastArrival, arrival_grid::Doegn, {false, arrival_grid::Ur}},
        {"arrivals' last row", lastArrival, arrival_grid::Korrigeret, {true, arrival_grid::Ring}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.enter(c.column), c.step) << c.grid << " column " << c.column;
}

TEST(RaceTabRules, ALockedMarkColumnIsCrossedInTheDirectionOfTheMove)
{
    using namespace entry_grid;
    // A locked column passes the cursor on, and the column it came from decides which way.
    // Arriving at SekA from Sport lands on SekB, while arriving from SekB lands on Sport. Ring and
    // Forening are kept even when locked is true, and SekA reached from SekA stays put because
    // there is no direction to follow.
    const struct {
        int column, last;
        bool locked;
        int landed;
    } cases[] = {
        {SekA, Sport, true, SekB},       {SekA, SekB, true, Sport},    {SekA, Sport, false, SekA},
        {Markering, DM, true, Forening}, {Ring, Forening, true, Ring}, {Forening, Markering, true, Forening},
        {SekA, SekA, true, SekA},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entryColumnAfterMove(c.column, c.last, c.locked), c.landed) << c.column << " from " << c.last;
}

TEST(RaceTabRules, TypedCellsAreCompletedOrMoveOn)
{
    // Stands for "leave the typed text as it is". It differs from a replacement text, which the
    // cell should show instead.
    const std::optional<QString> same;
    const struct {
        const char* grid;
        CellTyping (*typing)(int, const QString&);
        int column;
        const char* typed;
        // Completing a text and moving on are two separate answers. "130524" in StartDato becomes
        // "13-05-24" with no key to follow; when that completed text is passed in, it is left
        // alone and Enter follows. A partial text such as "12345" gives the default result. In
        // SekA a second digit replaces the first, so "12" becomes "2".
        CellTyping result;
    } cases[] = {
        {"entries", entryCellTyping, entry_grid::Sport, "X", {same, FollowKey::Down}},
        {"entries", entryCellTyping, entry_grid::SekA, "12", {QString("2"), FollowKey::None}},
        {"entries", entryCellTyping, entry_grid::Markering, " x ", {same, FollowKey::Down}},
        {"entries", entryCellTyping, entry_grid::Forening, "AB", {}},
        {"entries", entryCellTyping, entry_grid::Ring, "1", {}},
        {"clocks", clockCellTyping, clock_grid::StartDato, "130524", {QString("13-05-24"), FollowKey::None}},
        {"clocks", clockCellTyping, clock_grid::StartDato, "13-05-24", {same, FollowKey::Enter}},
        {"clocks", clockCellTyping, clock_grid::Udviser, "12:34:56", {same, FollowKey::Enter}},
        {"clocks", clockCellTyping, clock_grid::StartTid, "12345", {}},
        {"clocks", clockCellTyping, clock_grid::Ur, "01", {}},
        {"arrivals", arrivalCellTyping, arrival_grid::Hjemkomst, "123456", {QString("12:34:56"), FollowKey::None}},
        {"arrivals", arrivalCellTyping, arrival_grid::Hjemkomst, "12:34:56", {same, FollowKey::Down}},
        {"arrivals", arrivalCellTyping, arrival_grid::Hjemkomst, "12345a", {}},
        {"arrivals", arrivalCellTyping, arrival_grid::Doegn, "1", {same, FollowKey::Enter}},
        {"arrivals", arrivalCellTyping, arrival_grid::Ur, "0", {}},
        {"arrivals", arrivalCellTyping, arrival_grid::Ur, "02", {same, FollowKey::Enter}},
        {"arrivals", arrivalCellTyping, arrival_grid::Ring, "12", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.typing(c.column, QString::fromUtf8(c.typed)), c.result) << c.grid << " '" << c.typed << "'";
}

TEST(RaceTabRules, StoredCellsNameTheStakeTheyNeed)
{
    using namespace entry_grid;
    // For the class columns the field name is put together from the column and the typed digit:
    // GrpB with "3" needs B_Klasse3. The columns marked with X have one fixed field each, and a
    // blank cell, even one holding a space, needs no stake.
    const struct {
        int column;
        const char* text;
        const char* field; // nullptr: no stake needed
        bool presence;
        const char* message;
    } cases[] = {
        {SekA, "1", "A_Klasse1", false, "Indtast først en værdi i A-Spil, under 'Indskud, præmier og markeringer'"},
        {GrpB, "3", "B_Klasse3", false, "Indtast først en værdi i B-Spil, under 'Indskud, præmier og markeringer'"},
        {SekB, "", nullptr, false, nullptr},
        {Pulje, "X", "KL_P", false, "Der er ikke markeret P-Spil, under 'Indskud, præmier og markeringer'"},
        {Elite, "X", "KL_E", true, "Der er ikke markeret E-Spil, under 'Indskud, præmier og markeringer'"},
        {Zone, "X", "KL_Z", false, "Der er ikke markeret Zone-spil, under 'Indskud, præmier og markeringer'"},
        {Pulje, " ", nullptr, false, nullptr},
        {Sport, "X", nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<StakeNeed> need = entryStakeNeed(c.column, QString::fromUtf8(c.text));
        // A mismatch ends the test here, so the block below runs only for cases that do expect a
        // stake and carry a field and message.
        ASSERT_EQ(need.has_value(), c.field != nullptr) << c.column;
        if (need) {
            EXPECT_EQ(need->field, c.field);
            EXPECT_EQ(need->presence, c.presence) << c.field;
            EXPECT_EQ(need->message, QString::fromUtf8(c.message));
        }
    }
    // The same two amounts are judged under both kinds of need. Without presence a stake of 0
    // counts as missing just like Null; with presence a stored 0 is enough and only Null is
    // missing.
    const StakeNeed value{"KL_P", false, ""}, presence{"KL_E", true, ""};
    EXPECT_TRUE(stakeMissing(value, Variant::null()));
    EXPECT_TRUE(stakeMissing(value, Variant(0)));
    EXPECT_FALSE(stakeMissing(value, Variant(5)));
    EXPECT_TRUE(stakeMissing(presence, Variant::null()));
    EXPECT_FALSE(stakeMissing(presence, Variant(0))) << "E-Spil only needs to be set";
    EXPECT_EQ(stakeRegistry("Qvn"), "Qvn");
    EXPECT_EQ(stakeRegistry("Privat"), "Sektion") << "a private race uses the section's stakes";
}

TEST(RaceTabRules, MarksStayWithinTheRacesQuotaPerLoft)
{
    using namespace entry_grid;
    const struct {
        int column;
        // No limit and a limit of 0 are different cases. For Sport a missing limit is refused with
        // a request to fill it in, and Pulje accepts a mark without any limit. A limit of 0 is a
        // real quota that refuses the first mark.
        std::optional<int> limit;
        // The marks already counted, without the one being set. The new mark needs room for
        // itself, so with a limit of 2 one other mark is accepted and two others are refused.
        int others;
        const char* message; // nullptr: accepted
        const char* title;
        bool exclamation;
    } cases[] = {
        {Sport, std::nullopt, 0, "Der er ikke udfyldt antal sportsduer under 'Indskud, præmier og markeringer'",
         "Manglende indtastning", true},
        {Sport, 2, 1, nullptr, nullptr, false},
        {Sport, 2, 2, "Der er registreret for mange sportsduer", "Fejl: for mange sportsduer markeret", false},
        {DM, std::nullopt, 0, "Der er ikke udfyldt antal DM-duer under 'Indskud, præmier og markeringer'",
         "Manglende indtastning", true},
        {DM, 0, 0, "Der er registreret for mange DM-duer.", "Fejl: for mange DM-duer markeret", false},
        {Markering, 3, 3, "Der er registreret for mange duermarkeringer", "Fejl: for mange duemarkeringer", false},
        {Markering, 3, 2, nullptr, nullptr, false},
        {Pulje, std::nullopt, 9, nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        const std::optional<MarkRefusal> r = markQuotaRefusal(c.column, c.limit, c.others);
        ASSERT_EQ(r.has_value(), c.message != nullptr) << c.column << " with " << c.others;
        if (r) {
            EXPECT_EQ(r->message, QString::fromUtf8(c.message));
            EXPECT_EQ(r->title, QString::fromUtf8(c.title));
            EXPECT_EQ(r->exclamation, c.exclamation) << c.message;
        }
    }
}

TEST(RaceTabRules, ListsShowTheRememberedRowOrTheNextOrTheLast)
{
    // Sorted as whole texts but not by their last four digits, which run 0001, 0003, 0002. The
    // cases with a tail depend on that.
    const QStringList rings{"005-21-0001", "005-21-0003", "005-22-0002"};
    const struct {
        const char* remembered;
        // With -1 the whole texts are compared; with 4 only the last four characters. The search
        // takes the first row that is not below the remembered text, so "005-20-0002" with tail 4
        // stops at 0003 in row 1 although row 2 ends in 0002. When nothing is at or after it, the
        // last row is taken.
        int tail;
        int row;
    } cases[] = {
        {"005-21-0003", -1, 1}, {"005-21-0002", -1, 1}, {"", -1, 0}, {"005-23-0001", -1, 2},
        {"005-20-0002", 4, 1},  {"005-29-0001", 4, 0},  {"005-20-0009", 4, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowAtOrAfter(rings, c.remembered, c.tail), c.row) << c.remembered << " tail " << c.tail;
    // An empty list has no last row to fall back on, so -1 tells that there is none.
    EXPECT_EQ(rowAtOrAfter({}, "x"), -1);
}

TEST(RaceTabRules, TypedLoftDigitsAddUpAndEscStartsAfresh)
{
    EXPECT_EQ(typedLoftNumber("", QChar('1')), QString("1"));
    EXPECT_EQ(typedLoftNumber("1", QChar('2')), QString("12"));
    // Esc gives an empty text, which clears what was typed. That must stay distinct from the empty
    // optional below, which means that the character is not part of a loft number.
    EXPECT_EQ(typedLoftNumber("12", QChar(27)), QString());
    EXPECT_EQ(typedLoftNumber("12", QChar('a')), std::nullopt);
    EXPECT_EQ(typedLoftNumber("12", QChar(' ')), std::nullopt);
}

TEST(RaceTabRules, ForfaldBoxesStandForTheLoftsAtTheScrollPosition)
{
    using S = ForfaldScroll::Shown;
    // From position 12 the offset is the position less 11, so 12 gives 1 and 15 gives 4. The
    // positions 7 and 11 hide the boxes and leave the offset at 0.
    EXPECT_EQ(forfaldScroll(0), (ForfaldScroll{S::AsMade, 0}));
    EXPECT_EQ(forfaldScroll(7), (ForfaldScroll{S::Hidden, 0}));
    EXPECT_EQ(forfaldScroll(11), (ForfaldScroll{S::Hidden, 0}));
    EXPECT_EQ(forfaldScroll(12), (ForfaldScroll{S::Scrolling, 1}));
    EXPECT_EQ(forfaldScroll(15), (ForfaldScroll{S::Scrolling, 4}));
    // The arguments are offset, box and number of lofts. The loft is offset plus box, as long as
    // that is below the count: 4 + 10 = 14 exists among 15 lofts but not among 14.
    EXPECT_EQ(forfaldLoftOf(0, 0, 7), 0);
    EXPECT_EQ(forfaldLoftOf(0, 6, 7), 6);
    EXPECT_EQ(forfaldLoftOf(0, 7, 7), std::nullopt);
    EXPECT_EQ(forfaldLoftOf(4, 10, 15), 14);
    EXPECT_EQ(forfaldLoftOf(4, 10, 14), std::nullopt) << "a stale page points past the last loft";
}

TEST(RaceTabRules, LeavingADateOrTheReleaseTime)
{
    // Taken from the function itself, so the cases below settle when this message is given; its
    // wording is checked with the week windows in release_test.cpp.
    const QString window = weekWindowMessage(20, WeekWindow::Release);
    const struct {
        RaceDate which;
        const char *typed, *old;
        // Holds the text to show, the message if the input was refused, and whether the value
        // changed. A refusal puts the old text back and reports no change. 1 June 2025 lies
        // outside the window of week 20 and is refused as release date, yet the same typing is
        // accepted as delivery date.
        BoxLeave leave;
    } cases[] = {
        {RaceDate::Release, "170525", "16-05-25", {"17-05-25", std::nullopt, true}},
        {RaceDate::Release, "17-05-25", "17-05-25", {"17-05-25", std::nullopt, false}},
        {RaceDate::Release, "", "17-05-25", {"", std::nullopt, true}},
        {RaceDate::Release, "010625", "17-05-25", {"17-05-25", window, false}},
        {RaceDate::Release, "320525", "17-05-25", {"17-05-25", QString::fromUtf8(kReleaseDateMessage), false}},
        {RaceDate::Delivery, "010625", "", {"01-06-25", std::nullopt, true}},
        {RaceDate::Delivery, "x", "", {"", QString::fromUtf8(kDeliveryDateMessage), false}},
        {RaceDate::Stipulated, "31-02-25", "", {"", QString::fromUtf8(kStipulatedDateMessage), false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leaveRaceDate(c.which, c.typed, c.old, 20), c.leave) << c.typed;

    EXPECT_EQ(leaveReleaseTime("0715", "07:00"), (BoxLeave{"07:15", std::nullopt, true}));
    EXPECT_EQ(leaveReleaseTime("07:00", "07:00"), (BoxLeave{"07:00", std::nullopt, false}));
    EXPECT_EQ(leaveReleaseTime("2460", "07:00"), (BoxLeave{"07:00", QString::fromUtf8(kReleaseTimeMessage), false}));
    // An emptied fee becomes "0"; a filled one gives no replacement, so the box keeps its text.
    EXPECT_EQ(feeLeft(""), QString("0"));
    EXPECT_EQ(feeLeft("25"), std::nullopt);
}

TEST(RaceTabRules, ClockTextsAndTheDefaultsOfNewClocks)
{
    // The argument is seconds since midnight, here 25509.
    EXPECT_EQ(clockTimeText(7 * 3600 + 5 * 60 + 9), "07:05:09");
    // The cut is made at the first " - " only, so a loft name that contains the separator itself
    // survives whole. Without a separator the text is returned as it is.
    EXPECT_EQ(loftNameOfSlagId("005 - Hansen - Nord"), "Hansen - Nord");
    EXPECT_EQ(loftNameOfSlagId("Hansen"), "Hansen");
    EXPECT_EQ(clockCellText(Variant::null(), true), "");
    EXPECT_EQ(clockCellText(Variant("13-05-24"), true), "13-05-24") << "a typed text as it stands";

    const struct {
        // The order is start date, start time, control date, control time, and the result is an
        // index into it. The first empty box wins: with just the date filled in, box 1 is reported
        // although 2 and 3 are empty too.
        QStringList boxes;
        int missing; // -1: none
        const char* message;
    } cases[] = {
        {{"", "08:00:00", "18-05-25", "20:00:00"}, 0, "Angiv startdato."},
        {{"16-05-25", "", "", ""}, 1, "Angiv starttid."},
        {{"16-05-25", "08:00:00", "", "20:00:00"}, 2, "Angiv kontroldato."},
        {{"16-05-25", "08:00:00", "18-05-25", ""}, 3, "Angiv kontroltid."},
        {{"16-05-25", "08:00:00", "18-05-25", "20:00:00"}, -1, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<MissingDefault> missing = missingClockDefault(c.boxes);
        ASSERT_EQ(missing.has_value(), c.missing >= 0) << c.missing;
        if (missing) {
            EXPECT_EQ(missing->box, c.missing);
            EXPECT_EQ(missing->message, QString::fromUtf8(c.message));
        }
    }
}

} // namespace
} // namespace pv::races
