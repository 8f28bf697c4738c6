/*
 * Checks how release dates and times are typed, validated and tied to a week, and then how a
 * race's entries are recomputed from the stored release. The first tests call plain functions; the
 * Recomputation tests run GemNySlipTid on a small club set up in a database. There the save
 * callback runs first, the entries are calculated and stored next, and the optional refresh
 * callback comes last. Messages end up in a scripted interaction, whose answers must be queued
 * before the run that asks. Results are read back from the Deltagere table rather than from return
 * values.
 */
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/format.h"
#include "races/release.h"
#include "tests/races/race_fixture.h"
#include "tests/support/race_tables.h"
#include "tests/support/scripted_interaction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pv::races {
namespace {

// Here completing and moving on come in one answer, unlike the grid cells, where the completed
// text must come in again. "31-05-2025" is shortened to a two-digit year. Unfinished texts, and
// those with other separators, come back unchanged with moveOn false.
TEST(ReleaseTyping, DigitsAreCompletedAndCompleteTextsMoveOn)
{
    const struct {
        const char *typed, *shown;
        bool moveOn;
    } dates[] = {{"310525", "31-05-25", true}, {"31-05-25", "31-05-25", true}, {"31-05-2025", "31-05-25", true},
                 {"31052", "31052", false}, {"31.05.25", "31.05.25", false}, {"", "", false}};
    for (const auto& c : dates) {
        const TypedText t = dateTyping(c.typed);
        EXPECT_EQ(t.text, c.shown) << c.typed;
        EXPECT_EQ(t.moveOn, c.moveOn) << c.typed;
    }
    const struct {
        const char *typed, *shown;
        bool moveOn;
    } times[] = {{"1430", "14:30", true}, {"14:30", "14:30", true}, {"143", "143", false}, {"14-30", "14-30", false}};
    for (const auto& c : times) {
        const TypedText t = timeTyping(c.typed);
        EXPECT_EQ(t.text, c.shown) << c.typed;
        EXPECT_EQ(t.moveOn, c.moveOn) << c.typed;
    }
}

TEST(ReleaseChecks, DatesInTheirFormsAndRealOnly)
{
    const struct {
        const char* typed;
        // An empty text is not a refusal: an empty box is accepted with an invalid QDate as its
        // date. The kept text holds on to a four-digit year, which dateTyping would shorten.
        const char* kept; // nullptr: refused
        QDate date;
    } cases[] = {
        {"", "", QDate()},
        {"310525", "31-05-25", QDate(2025, 5, 31)},
        {"31-05-25", "31-05-25", QDate(2025, 5, 31)},
        {"31-05-2025", "31-05-2025", QDate(2025, 5, 31)},
        {"29-02-24", "29-02-24", QDate(2024, 2, 29)},
        {"31-02-25", nullptr, {}},
        {"00-06-25", nullptr, {}},
        {"15-13-25", nullptr, {}},
        {"5-6-25", nullptr, {}},
        {"05.06.25", nullptr, {}},
        {"0506255", nullptr, {}},
        {"x5-06-25", nullptr, {}},
    };
    for (const auto& c : cases) {
        const std::optional<CheckedDate> checked = checkRaceDate(c.typed);
        ASSERT_EQ(checked.has_value(), c.kept != nullptr) << c.typed;
        if (checked) {
            EXPECT_EQ(checked->text, c.kept) << c.typed;
            EXPECT_EQ(checked->date, c.date) << c.typed;
        }
    }
}

TEST(ReleaseChecks, TimesAreRealTimesOfDayInDigits)
{
    // Both accepted forms are kept as TT:MM, and hours end at 23, so "24:00" is refused rather
    // than taken as midnight. " 1:30" has the right length but a space where a digit must stand.
    const struct {
        const char* typed;
        const char* kept; // nullptr: refused
    } cases[] = {{"", ""}, {"1430", "14:30"}, {"14:30", "14:30"}, {"00:00", "00:00"}, {"23:59", "23:59"},
                 {"12:60", nullptr}, {"25:00", nullptr}, {"24:00", nullptr}, {"24:59", nullptr},
                 {"1430x", nullptr}, {"14-30", nullptr}, {"1a30", nullptr}, {" 1:30", nullptr}};
    for (const auto& c : cases) {
        const std::optional<QString> checked = checkReleaseTime(c.typed);
        ASSERT_EQ(checked.has_value(), c.kept != nullptr) << c.typed;
        if (checked) {
            EXPECT_EQ(*checked, c.kept);
        }
    }
}

TEST(ReleaseChecks, TheReleaseIsReadOnceFromItsBoxes)
{
    // What a box may hold once shown or accepted, and what the calculation gets of it; the bound
    // time box shows TT:MM:SS until the header writes it as TT:MM, a text that is no release time.
    const struct {
        const char *date, *time;
        // Date and time are judged apart, so one can be Null while the other is read. In the last
        // case the date has the wrong separators, but "00:00" still gives midnight, which is a
        // value and not Null.
        const char *day, *clock; // nullptr: Null
    } cases[] = {
        {"31-05-25", "07:00", "31-05-2025", "07:00:00"}, {"31-05-2025", "23:59", "31-05-2025", "23:59:00"},
        {"310525", "0700", "31-05-2025", "07:00:00"},    {"", "", nullptr, nullptr},
        {"31-02-25", "24:00", nullptr, nullptr},         {"31-05-25", "07:00:00", "31-05-2025", nullptr},
        {"31.05.25", "00:00", nullptr, "00:00:00"},
    };
    for (const auto& c : cases) {
        const RaceRelease release = readRelease("12", c.date, c.time);
        EXPECT_EQ(release.station, "12");
        // A value that is neither Null nor a date is shown by its debug text, so a Variant of the
        // wrong type fails the comparison instead of being formatted into a match.
        const auto shown = [](const Variant& v, const char* picture) {
            return v.isNull() ? QStringLiteral("<Null>") : (v.isDate() ? FormatS(v, picture) : v.debugString());
        };
        EXPECT_EQ(shown(release.date, "dd-mm-yyyy"), c.day ? c.day : "<Null>") << c.date;
        EXPECT_EQ(shown(release.time, "hh:nn:ss"), c.clock ? c.clock : "<Null>") << c.time;
        // A date is stored as a number of days with the time of day as its fraction. The formatted
        // comparison above would not notice a stray time in the date or a stray day in the time,
        // so the raw numbers are checked as well.
        if (!release.date.isNull()) {
            EXPECT_EQ(release.date.rawDouble(), std::floor(release.date.rawDouble())) << "a day without its time";
        }
        if (!release.time.isNull()) {
            EXPECT_LT(release.time.rawDouble(), 1.0) << "a time without its day";
        }
    }
}

TEST(WeekWindows, EachWindowWithinAYearAndAcrossItsEnd)
{
    using W = WeekWindow;
    // The function is given a week but no year, so the year has to follow from the date. Comparing
    // the date's own week number would not do: 1 January 2026 belongs to week 1, yet it is also
    // the Thursday after week 52 of 2025, which the control window admits and the release window,
    // ending on Wednesday, does not.
    const struct {
        QDate date;
        int week;
        W window;
        bool in;
    } cases[] = {
        // Week 22 of 2025 runs from Monday 26 May to Sunday 1 June.
        {QDate(2025, 5, 31), 22, W::Release, true},
        {QDate(2025, 6, 4), 22, W::Release, true},   // Wednesday after
        {QDate(2025, 6, 5), 22, W::Release, false},  // Thursday after
        {QDate(2025, 5, 25), 22, W::Release, false}, // Sunday before
        {QDate(2024, 5, 29), 22, W::Release, true},  // week 22 of another year
        {QDate(2025, 5, 25), 22, W::Start, true},
        {QDate(2025, 5, 24), 22, W::Start, false},
        {QDate(2025, 6, 5), 22, W::Control, true},
        {QDate(2025, 6, 6), 22, W::Control, false},
        {QDate(2025, 6, 1), 22, W::Control, true},
        // Across the year end: week 52 of 2025 ends on Sunday 28 December; week 1 of 2026 starts
        // on Monday 29 December 2025.
        {QDate(2025, 12, 29), 52, W::Release, true},
        {QDate(2025, 12, 31), 52, W::Release, true},
        {QDate(2026, 1, 1), 52, W::Release, false},
        {QDate(2026, 1, 1), 52, W::Control, true},
        {QDate(2025, 12, 28), 1, W::Start, true},
        {QDate(2025, 12, 27), 1, W::Start, false},
        // 2026 has 53 weeks: its week 53 ends on Sunday 3 January 2027.
        {QDate(2027, 1, 6), 53, W::Release, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inWeekWindow(c.date, c.week, c.window), c.in) << c.date.toString("dd-MM-yyyy").toStdString()
                                                                << " week " << c.week;
    EXPECT_EQ(weekWindowMessage(22, W::Release), "Dato skal ligge indenfor uge 22 eller senest onsdag i efterfølgende uge.");
    EXPECT_EQ(weekWindowMessage(22, W::Start), "Dato skal ligge indenfor uge 22 eller søndag i foregående uge.");
    EXPECT_EQ(weekWindowMessage(22, W::Control), "Dato skal ligge indenfor uge 22 eller senest torsdag næste uge.");
}

// ---- Recomputation of the race's entries -------------------------------------------------------

double day(int y, int m, int d)
{
    // Counts days from 30 December 1899, day zero of Access dates, so 31 May 2025 becomes 45808.
    return QDate(1899, 12, 30).daysTo(QDate(y, m, d));
}
double at(int h, int m)
{
    // The time as a fraction of a day: 07:00 is 420 / 1440, about 0.29. The divisor must be a
    // floating-point number, or integer division would turn every time of day into 0.
    return (h * 60 + m) / 1440.0;
}

// GoogleTest builds a new fixture object for each test, so changed releases, clocks and recorded
// messages do not carry over to the next one.
class Recomputation : public ::testing::Test {
protected:
    void SetUp() override
    {
        club.addStation("123", "Padborg");
        club.addLoft(1, "Hansen");
        club.addLoft(2, "Jensen");
        // The distance fits a figure checked later: 300 km flown in the 300 minutes from 07:00 to
        // 12:00 gives 1000 metres per minute.
        for (int nr : {1, 2})
            club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, '123', 300)", {Variant(nr)});
        // Both lofts get a clock "01" for week 22, which the entries name by loft, clock number
        // and week. Its deviation is zero, so the flying times come out as the plain difference
        // between arrival and release.
        for (const char* slag : {"Hansen", "Jensen"})
            test::addRow(club.db, "Uroplysninger",
                         {{"Slag", slag}, {"Ur nr", "01"}, {"UgeRef", 22}, {"Start dato", Variant::date(day(2025, 5, 30))},
                          {"Start tid", Variant::date(at(8, 0))}, {"Kontrol dato", Variant::date(day(2025, 6, 1))},
                          {"Kontrol tid", Variant::date(at(20, 0))}, {"Fejlgang_OK", true}, {"Fejlgang/sek", 0.0}});
        // The race has to exist before the entries, because entry() writes its number into their
        // KapflyvningREF.
        race = club.addRace(22, "81 - Privat", Variant("123"));
        club.exec("UPDATE Kapflyvninger SET SlipDato = ?, Sliptid = ?",
                  {Variant::date(day(2025, 5, 31)), Variant::date(at(7, 0))});
        entry("123-21-0456", "Hansen", at(12, 0));
        entry("123-21-0457", "Hansen", at(12, 10));
        entry("123-21-0500", "Jensen", at(13, 0));
    }
    // Leaves the calculated fields out, so a Tid found later was stored by a run and Null means
    // that the entry was never calculated or has no flying time.
    void entry(const char* ring, const char* slag, double hjemkomst)
    {
        test::addRow(club.db, "Deltagere",
                     {{"Ring nummer", ring}, {"KapflyvningREF", race}, {"Uge", 22}, {"SlagRef", slag}, {"Ur nr", "01"},
                      {"Døgn", 1}, {"Hjemkomst", Variant::date(hjemkomst)}});
    }
    QString field(const char* ring, const char* name)
    {
        // Opens a new snapshot for each call, so the value read is the one stored by the latest
        // run. The ring number alone picks the row and must therefore be unique in these tests.
        dao::Recordset rs = club.db.openRecordset("SELECT * FROM Deltagere WHERE [Ring nummer] = ?",
                                                  dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(ring)});
        const Variant v = rs.value(QString::fromUtf8(name));
        // Null gets a text of its own, which keeps it apart from an empty value in the
        // comparisons.
        return v.isNull() ? QStringLiteral("<Null>") : CStr(v);
    }
    // Nothing is left to save, so the callback does nothing and the calculation uses the release
    // already in the table.
    bool run() { return GemNySlipTid(club.db, race, [] {}); }

    test::RaceClub club;
    // Not passed to GemNySlipTid, but its messages are recorded here all the same.
    test::ScriptedInteraction ui;
    int race = 0;
};

TEST_F(Recomputation, EveryEntryGetsItsFlyingTimeFromTheStoredRelease)
{
    EXPECT_TRUE(run());
    EXPECT_EQ(field("123-21-0456", "Tid"), "05:00:00");
    EXPECT_EQ(field("123-21-0500", "Tid"), "06:00:00");
    EXPECT_EQ(field("123-21-0456", "Meter / min"), "1000");
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(Recomputation, AReleaseAfterArrivalsAsksUntilNoAndKeepsTheCorrectedArrival)
{
    // This run, with the release still at 07:00, stores the corrected arrival that the second run
    // must leave alone.
    EXPECT_TRUE(run());
    const QString korrigeret = field("123-21-0456", "Korrigeret hjemkomst");
    // Moves the release past Hansen's arrivals at 12:00 and 12:10, but not past Jensen's at 13:00,
    // which is left with half an hour of flying time.
    club.exec("UPDATE Kapflyvninger SET Sliptid = ?", {Variant::date(at(12, 30))});
    ui.setNextAnswer(Answer::No);
    EXPECT_TRUE(run());
    ASSERT_EQ(ui.calls().size(), 1) << "No silences the second arrival of Hansen";
    EXPECT_EQ(ui.last().text, "Slag: Hansen, Ringnummer: 123-21-0456. Hjemkomst ligger før sliptid. Check sliptid og "
                              "-dato. Vil du se flere af disse meddelelser?");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().icon, Icon::Question);
    // The silenced entry is treated like the reported one: No stops the messages, not the
    // calculation. Both lose their flying time and get speed 0.
    for (const char* ring : {"123-21-0456", "123-21-0457"}) {
        EXPECT_EQ(field(ring, "Tid"), "<Null>") << ring;
        EXPECT_EQ(field(ring, "Meter / min"), "0") << ring;
        EXPECT_NE(field(ring, "Korrigeret hjemkomst"), "<Null>") << ring;
    }
    EXPECT_EQ(field("123-21-0456", "Korrigeret hjemkomst"), korrigeret);
    EXPECT_EQ(field("123-21-0500", "Tid"), "00:30:00");

    // Yes shows the next one; each run asks afresh.
    ui.setNextAnswer(Answer::Yes);
    // Two answers are needed, because after the first Yes the second early arrival of Hansen asks
    // as well.
    ui.setNextAnswer(Answer::Yes);
    EXPECT_TRUE(run());
    // The calls add up over the whole test: one from the run answered with No and two from this
    // one.
    EXPECT_EQ(ui.calls().size(), 3);
}

TEST_F(Recomputation, ARaceThatCannotBeSavedTouchesNoEntry)
{
    ui.setNextAnswer(Answer::Ok);
    // The error from the save callback is caught inside and turned into a message and a false
    // result. Since saving comes before the calculation, the entries keep their Null times.
    EXPECT_FALSE(GemNySlipTid(club.db, race, [] { throw RuntimeError(3022, QStringLiteral("dubleret")); }));
    EXPECT_EQ(ui.last().text, "Fejl ved opdatering af kapflyvning.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(field("123-21-0456", "Tid"), "<Null>");
}

TEST_F(Recomputation, AnArrivalsGridThatCannotBeReadAgainIsReported)
{
    int refreshed = 0;
    EXPECT_TRUE(GemNySlipTid(club.db, race, [] {}, [&] { ++refreshed; }));
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(ui.calls().isEmpty());

    ui.setNextAnswer(Answer::Ok);
    // Unlike a failed save, a failed refresh still returns true, because the entries have been
    // stored by the time it is called.
    EXPECT_TRUE(GemNySlipTid(club.db, race, [] {}, [] { throw RuntimeError(3021, QStringLiteral("ingen post")); }));
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, "Fejl ved opdatering af hjemkomsttider.");
    EXPECT_EQ(ui.last().title, "Fejl");
    EXPECT_EQ(field("123-21-0456", "Tid"), "05:00:00") << "the entries are stored all the same";
}

TEST_F(Recomputation, AnEntryWithoutClockStoresWhatTheCalculationGives)
{
    // Gives the entry a flying time first, so that the second run has to replace stored values
    // with Null and 0 instead of merely leaving them unset.
    EXPECT_TRUE(run());
    // The fixture sets up no clock "02" for Jensen, so this entry now points to a clock that does
    // not exist.
    club.exec("UPDATE Deltagere SET [Ur nr] = '02' WHERE [Ring nummer] = '123-21-0500'");
    EXPECT_TRUE(run());
    EXPECT_EQ(field("123-21-0500", "Tid"), "<Null>");
    EXPECT_EQ(field("123-21-0500", "Meter / min"), "0");
    EXPECT_EQ(field("123-21-0456", "Tid"), "05:00:00");
    EXPECT_TRUE(ui.calls().isEmpty()) << "codes 1 to 4 show nothing";
}

} // namespace
} // namespace pv::races
