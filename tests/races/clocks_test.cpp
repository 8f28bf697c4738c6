/*
 * Checks the rules for the clocks that time the arrivals. The first tests cover the deviation of a
 * clock, the questions it raises and the checks of typed dates and times, all without a database.
 * The fixture ClockRows adds one with three lofts for creating and numbering clocks, and
 * ClockRecomputation puts races, entries and a clock on top, to show what a changed clock does to
 * flight times and when it may not be renamed or deleted. Questions to the user are answered by a
 * scripted interaction, which also records them.
 */
#include "platform/value/conversions.h"
#include "races/clocks.h"
#include "tests/races/race_fixture.h"
#include "tests/support/race_tables.h"
#include "tests/support/scripted_interaction.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace pv::races {
namespace {

// Seconds since midnight, the unit of the times in ClockReading: 12:00:00 is 43200.
int hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// The rate is the control time less the time the clock shows, divided by the seconds from start to
// control. It is positive for a slow clock and negative for a fast one. Three seconds in six hours
// are 3 / 21600, exactly 1 / 7200, which is still allowed; over 21599 seconds the same three are
// too much.
TEST(ClockDeviation, BothFormsAtTheLimitBeyondItAndAroundMidnight)
{
    const QDate d(2024, 5, 1);
    using F = ClockForm;
    const struct {
        const char* name;
        // In order: start date and time, control date and time, and the time the clock showed at
        // the control.
        ClockReading r;
        F form;
        bool refused, tooLarge;
        double rate;
        // The shown time that comes back. The grid replaces it by the control time when the two
        // differ by no more than two seconds, and the rate is then 0; the dialog leaves it alone.
        int udviser;
    } cases[] = {
        {"exactly 1/7200", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(17, 59, 57)}, F::Dialog, false, false, 3.0 / 21600,
         hms(17, 59, 57)},
        {"4 s in six hours", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(17, 59, 56)}, F::Dialog, false, true, 4.0 / 21600,
         hms(17, 59, 56)},
        {"grid at the limit", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(17, 59, 57)}, F::Grid, false, false, 3.0 / 21600,
         hms(17, 59, 57)},
        {"grid one second short of six hours", {d, hms(12, 0, 1), d, hms(18, 0, 0), hms(17, 59, 57)}, F::Grid, false,
         true, 3.0 / 21599, hms(17, 59, 57)},
        {"fast clock", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(18, 0, 10)}, F::Dialog, false, true, -10.0 / 21600,
         hms(18, 0, 10)},
        {"grid snaps 2 s", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(17, 59, 58)}, F::Grid, false, false, 0,
         hms(18, 0, 0)},
        {"grid snaps 1 s fast", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(18, 0, 1)}, F::Grid, false, false, 0,
         hms(18, 0, 0)},
        {"dialog keeps 2 s", {d, hms(12, 0, 0), d, hms(18, 0, 0), hms(17, 59, 58)}, F::Dialog, false, false,
         2.0 / 21600, hms(17, 59, 58)},
        {"midnight: 7 s slow", {d, hms(12, 0, 0), d.addDays(1), hms(0, 0, 5), hms(23, 59, 58)}, F::Dialog, false, true,
         7.0 / (12 * 3600 + 5), hms(23, 59, 58)},
        {"control at the start", {d, hms(12, 0, 0), d, hms(12, 0, 0), hms(11, 0, 0)}, F::Dialog, true, false, 0,
         hms(11, 0, 0)},
        {"control before the start", {d, hms(12, 0, 0), d, hms(11, 0, 0), hms(11, 0, 0)}, F::Grid, true, false, 0,
         hms(11, 0, 0)},
        {"control date before the start date", {d, hms(12, 0, 0), d.addDays(-1), hms(13, 0, 0), hms(13, 0, 0)},
         F::Dialog, true, false, 0, hms(13, 0, 0)},
    };
    for (const auto& c : cases) {
        // In the midnight case the clock shows 23:59:58 against a control at 00:00:05. That must
        // count as 7 seconds slow, not as almost a day fast. A refused reading gets rate 0 and is
        // not called too large as well.
        const Deviation dev = clockDeviation(c.r, c.form);
        EXPECT_EQ(dev.refused, c.refused) << c.name;
        EXPECT_EQ(dev.tooLarge, c.tooLarge) << c.name;
        EXPECT_DOUBLE_EQ(dev.rate, c.rate) << c.name;
        EXPECT_EQ(dev.udviser, c.udviser) << c.name;
    }
    EXPECT_EQ(clockOrderMessage(F::Grid), "FEJL - Kontrol dato skal være senere end Start dato.");
    EXPECT_EQ(clockOrderMessage(F::Dialog), "Kontroldato kan ikke ligge før startdato.");
}

// The answer has three values: true for an accepted deviation, false for one kept without a
// calculated result, and an empty optional when the user declines both.
TEST(ClockDeviation, ATooLargeDeviationIsAcceptedOrKeptOrRefused)
{
    test::ScriptedInteraction ui;
    Deviation big;
    big.tooLarge = true;
    EXPECT_EQ(acceptDeviation(Deviation(), ClockForm::Grid), true);
    // A deviation within the limit must not raise a question.
    EXPECT_TRUE(ui.calls().isEmpty());

    ui.setNextAnswer(Answer::Yes);
    EXPECT_EQ(acceptDeviation(big, ClockForm::Grid), true);
    EXPECT_EQ(ui.last().text, "Fejlgangen er for stor - er det OK i foreningen?");

    // Answers are used in the order they are queued. A No to the first question leads to the
    // second, so two are needed here.
    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::Yes);
    EXPECT_EQ(acceptDeviation(big, ClockForm::Dialog), false);
    EXPECT_EQ(ui.last().text, "Resultatet vil ikke blive beregnet. Er det ok?");

    ui.setNextAnswer(Answer::No);
    ui.setNextAnswer(Answer::No);
    EXPECT_EQ(acceptDeviation(big, ClockForm::Dialog), std::nullopt);
}

// Week 22 of 2025 runs from Monday 26 May to Sunday 1 June. A start may lie on Sunday 25 May and a
// control as late as Thursday 5 June; one day outside is refused. Just the week number is passed,
// so the window must also work where the year changes.
TEST(ClockEntries, DatesInTheirWindowsAndTimesOfDay)
{
    const struct {
        const char* typed;
        int week;
        ClockDate which;
        // The text is put into the form with hyphens even when the date is refused for its week:
        // 060625 comes back as 06-06-25.
        const char *text, *refusal;
    } dates[] = {
        {"250525", 22, ClockDate::Start, "25-05-25", nullptr}, // the Sunday before
        {"05-06-25", 22, ClockDate::Control, "05-06-25", nullptr}, // the Thursday after
        {"28-12-25", 1, ClockDate::Start, "28-12-25", nullptr}, // across the year end
        {"01-01-26", 52, ClockDate::Control, "01-01-26", nullptr},
        {"", 22, ClockDate::Start, "", nullptr},
        {"24-05-25", 22, ClockDate::Start, "24-05-25", "Dato skal ligge indenfor uge 22 eller søndag i foregående uge."},
        {"060625", 22, ClockDate::Control, "06-06-25", "Dato skal ligge indenfor uge 22 eller senest torsdag næste uge."},
        {"31-02-25", 22, ClockDate::Start, "31-02-25", "Indtast dato på formen DDMMÅÅ"},
    };
    for (const auto& c : dates) {
        const ClockCheck check = checkClockDate(c.typed, c.week, c.which);
        EXPECT_EQ(check.text, c.text) << c.typed;
        EXPECT_EQ(check.refusal.value_or(QString()), QString::fromUtf8(c.refusal ? c.refusal : "")) << c.typed;
    }
    EXPECT_EQ(checkClockTime("235959").text, "23:59:59");
    EXPECT_FALSE(checkClockTime("").refusal);
    for (const char* bad : {"240000", "12:60:00", "1a:00:00", "12:00"})
        EXPECT_EQ(checkClockTime(bad).refusal, QStringLiteral("Indtast tid på formen TTMMSS")) << bad;

    // While typing, the separators are put in once all six digits are there, and moveOn then lets
    // the cursor leave the field. Five digits are not enough.
    EXPECT_EQ(clockDateTyping("130524").text, "13-05-24");
    EXPECT_TRUE(clockDateTyping("130524").moveOn);
    EXPECT_EQ(clockTimeTyping("123456").text, "12:34:56");
    EXPECT_FALSE(clockTimeTyping("12345").moveOn);
}

class ClockRows : public ::testing::Test {
protected:
    // The third loft is the one that createClocks passes over, so the count after a run shows
    // whether it was left out.
    void SetUp() override
    {
        club.addLoft(1, "Hansen");
        club.addLoft(2, "Jensen");
        club.addLoft(3, "Lokal", Variant("1"), true);
    }
    // The condition is put into the query as it stands; without one, all clocks are counted.
    int clocks(const QString& where = QStringLiteral("True"))
    {
        return static_cast<int>(club.count("SELECT * FROM Uroplysninger WHERE " + where));
    }
    test::RaceClub club;
    test::ScriptedInteraction ui;
};

TEST_F(ClockRows, TheNextClockNumberAsksBeforeASecondOrThird)
{
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 20), "01");
    addClock(club.db, "Hansen", "02", 20, {});
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 20), "01") << "02 alone: 01 without a question";
    addClock(club.db, "Hansen", "01", 20, {});
    // Leaves clock 01 alone, and with 03 added next there is a gap, which shows that the next
    // number is the first free one and not the highest plus one.
    club.exec("DELETE FROM Uroplysninger WHERE [Ur nr] = '02'");
    addClock(club.db, "Hansen", "03", 20, {});
    ui.setNextAnswer(Answer::Yes);
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 20), "02");
    EXPECT_EQ(ui.last().text, "Ur 01 er allerede oprettet. Vil du oprette ur 02?");
    // Declining gives no number, so that the caller adds no clock.
    ui.setNextAnswer(Answer::No);
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 20), std::nullopt);
    addClock(club.db, "Hansen", "02", 20, {});
    // With all three in use there is nothing to choose, just a message to confirm.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 20), std::nullopt);
    EXPECT_EQ(ui.last().text, "Ur 01, 02 og 03 er allerede oprettet");
    EXPECT_EQ(nextClockNumber(club.db, "Hansen", 21), "01") << "another week";
    // A name with an apostrophe must not break the query; this loft has no clocks and gets 01.
    EXPECT_EQ(nextClockNumber(club.db, "Hans'en", 20), "01");

    // The same loft, number and week cannot be stored twice.
    EXPECT_THROW(addClock(club.db, "Hansen", "02", 20, {}), RuntimeError);
    // Blank control fields must become Null, not an empty text or a zero date.
    addClock(club.db, "Jensen", "01", 20, {"18-05-25", "20:00:00", "", ""});
    EXPECT_EQ(clocks("Slag = 'Jensen' AND [Start dato] = #2025-05-18# AND [Kontrol dato] Is Null"), 1);
}

TEST_F(ClockRows, CreatingClocksAddsClockOneWhereItLacksOnly)
{
    addClock(club.db, "Hansen", "01", 20, {"18-05-25", "19:00:00", "19-05-25", "20:00:00"});
    // Gives the existing clock a value that createClocks does not write, so an overwritten row
    // would be noticed.
    club.exec("UPDATE Uroplysninger SET [Fejlgang/sek] = 0.5");
    const ClockDefaults d{"18-05-25", "20:00:00", "21-05-25", "21:00:00"};
    createClocks(club.db, 20, d);
    EXPECT_EQ(clocks(), 2) << "Temp lofts get none";
    EXPECT_EQ(clocks("Slag = 'Hansen' AND [Fejlgang/sek] = 0.5"), 1) << "an existing clock stays as it was";
    // A new clock starts without a deviation: it is marked OK with rate 0, and its shown time
    // equals the control time.
    EXPECT_EQ(clocks("Slag = 'Jensen' AND Fejlgang_OK AND [Fejlgang/sek] = 0 AND Udvisen = #21:00:00# AND "
                     "[Start tid] = #20:00:00# AND [Kontrol dato] = #2025-05-21#"),
              1);
    createClocks(club.db, 20, d);
    EXPECT_EQ(clocks(), 2) << "a second run adds nothing";

    // A failure leaves none of the run's rows.
    club.exec("DELETE FROM Uroplysninger");
    // The trigger makes the second loft's insert fail. ABORT in SQLite undoes just the failing
    // statement, so the first loft's row disappears only if createClocks runs its inserts in one
    // transaction and rolls it back.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Uroplysninger WHEN NEW.Slag = 'Jensen' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_THROW(createClocks(club.db, 21, d), RuntimeError);
    EXPECT_EQ(clocks(), 0) << "Hansen's clock, added before the failure, is gone too";
}

class ClockRecomputation : public ClockRows {
protected:
    void SetUp() override
    {
        // The lofts must exist before the distance and the entries below refer to them.
        ClockRows::SetUp();
        club.addStation("123", "Padborg");
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '123', 300)");
        // Two races of the same week with one entry each, both timed on clock 01 of the same loft.
        // A change to that clock therefore has to reach more than one race. Each entry arrives at
        // noon on the release day, five hours after the release.
        for (const char* kode : {"81 - Privat", "95 - Blå skema"}) {
            const int race = club.addRace(20, kode, Variant("123"));
            club.exec("UPDATE Kapflyvninger SET SlipDato = #2025-05-17#, Sliptid = #07:00#, Beregn = False "
                      "WHERE RecordCounter = ?",
                      {Variant(race)});
            test::addRow(club.db, "Deltagere",
                         {{"Ring nummer", "123-21-0456"}, {"KapflyvningREF", race}, {"Uge", 20}, {"SlagRef", "Hansen"},
                          {"Ur nr", "01"}, {"Døgn", 1}, {"Hjemkomst", Variant::date(12.0 / 24)}});
        }
        // A race of another week, which must stay unmarked. The next statement clears the mark on
        // all three races, so a mark found later was set by the test's own call.
        club.addRace(21, "81 - Privat");
        club.exec("UPDATE Kapflyvninger SET Beregn = False");
        addClock(club.db, "Hansen", "01", 20, {"16-05-25", "08:00:00", "18-05-25", "20:00:00"});
    }
};

TEST_F(ClockRecomputation, WritingAClockMarksTheWeeksRacesAndRecomputesItsEntries)
{
    // With no deviation the flight time is plainly 12:00 less 07:00, the 05:00:00 looked for
    // below.
    club.exec("UPDATE Uroplysninger SET Fejlgang_OK = True, [Fejlgang/sek] = 0");
    EXPECT_TRUE(recomputeClock(club.db, 20, "Hansen", "01"));
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn"), 2) << "the races of week 20 only";
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Tid = '05:00:00'"), 2);
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(ClockRecomputation, ARefusedDeviationAsksPerCodeUntilNo)
{
    // The deviation is marked as not accepted, so neither entry can be calculated.
    club.exec("UPDATE Uroplysninger SET Fejlgang_OK = False, [Fejlgang/sek] = 0.01");
    // One answer for two failing entries: after No, the second must be handled without a question.
    // The run still goes through both and returns true.
    ui.setNextAnswer(Answer::No);
    EXPECT_TRUE(recomputeClock(club.db, 20, "Hansen", "01"));
    ASSERT_EQ(ui.calls().size(), 1) << "No silences code 2 for this run";
    EXPECT_EQ(ui.last().text,
              "Slag: Hansen, Ringnummer: 123-21-0456. Fejlgang er for stor. Vil du se flere af disse meddelelser?");
    EXPECT_EQ(ui.last().title, "Fejl");
    // The two entries lose their time and get speed 0, so no result from an earlier clock setting
    // remains.
    EXPECT_EQ(club.count("SELECT * FROM Deltagere WHERE Tid Is Null AND [Meter / min] = 0"), 2);

    // With Yes each time, both entries ask, which brings the total from one to three. The earlier
    // No is not remembered between runs.
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Yes);
    recomputeClock(club.db, 20, "Hansen", "01");
    EXPECT_EQ(ui.calls().size(), 3) << "the next run asks again";
}

TEST_F(ClockRecomputation, TheDeleteGuardLooksForArrivalsOfTheWeek)
{
    EXPECT_TRUE(clockHasArrivals(club.db, 20, "Hansen", "01"));
    EXPECT_FALSE(clockHasArrivals(club.db, 20, "Hansen", "02"));
    EXPECT_FALSE(clockHasArrivals(club.db, 21, "Hansen", "01"));
    // The entries still name the clock, but without an arrival they do not hold it back.
    club.exec("UPDATE Deltagere SET Hjemkomst = Null");
    EXPECT_FALSE(clockHasArrivals(club.db, 20, "Hansen", "01"));
}

// A clock keeps its number while arrivals of its week are timed on it, as it cannot be deleted:
// renamed, they would name a clock that no longer exists.
TEST_F(ClockRecomputation, AClockWithArrivalsKeepsItsNumber)
{
    const QString renamed = QString::fromUtf8("Der er registreret hjemkomster på dette ur. Uret kan ikke omdøbes.");
    // Adds an entry on the second loft's clock 02 without an arrival. Min picks one existing race
    // of week 20 for it to belong to.
    club.exec("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Ur nr]) SELECT '123-21-0457', "
              "Min(RecordCounter), 20, 'Jensen', '02' FROM Kapflyvninger WHERE Uge = 20");
    const struct {
        const char* what;
        int week;
        const char* slag;
        const char* stored;
        const char* typed;
        // The typed text is compared with the stored one as text, so 1 counts as a change from 01.
        // Typing the same number again is no rename and passes even with arrivals on the clock.
        bool refused;
    } cases[] = {
        {"arrivals on it", 20, "Hansen", "01", "05", true},
        {"the same number without its leading zero", 20, "Hansen", "01", "1", true},
        {"emptied", 20, "Hansen", "01", "", true},
        {"typed as it was", 20, "Hansen", "01", "01", false},
        {"another week's clock of the loft", 21, "Hansen", "01", "05", false},
        {"the loft's other clock", 20, "Hansen", "02", "05", false},
        {"an entry on it without an arrival", 20, "Jensen", "02", "05", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QString> refusal = clockRenameRefusal(club.db, c.week, c.slag, c.stored, c.typed);
        EXPECT_EQ(refusal, c.refused ? std::optional(renamed) : std::nullopt);
    }
    // Deleting follows the same rule as renaming, with a message of its own. An entry without an
    // arrival blocks neither.
    EXPECT_EQ(clockDeleteRefusal(club.db, 20, "Hansen", "01"),
              QString::fromUtf8("Der er registreret hjemkomster på dette ur. Uret kan ikke slettes."));
    EXPECT_EQ(clockDeleteRefusal(club.db, 20, "Jensen", "02"), std::nullopt);
}

TEST_F(ClockRows, TheDialogsRowIsFoundOrAdded)
{
    const ClockReading r{QDate(2025, 5, 16), hms(8, 0, 0), QDate(2025, 5, 18), hms(20, 0, 0), hms(19, 59, 50)};
    // The acceptance and the rate are stored as passed in. The reading itself, ten seconds in
    // sixty hours, would give a far smaller rate than 0.001.
    storeClockRow(club.db, "Hansen", "04", 20, r, true, 0.001);
    EXPECT_EQ(clocks("Slag = 'Hansen' AND [Ur nr] = '04' AND UgeRef = 20 AND Fejlgang_OK AND [Fejlgang/sek] = 0.001 "
                     "AND Udvisen = #19:59:50#"),
              1);
    // The same loft, number and week find the row again, and both values are replaced in it.
    storeClockRow(club.db, "Hansen", "04", 20, r, false, 0.002);
    EXPECT_EQ(clocks(), 1) << "an existing row is updated";
    EXPECT_EQ(clocks("NOT Fejlgang_OK AND [Fejlgang/sek] = 0.002"), 1);
}

} // namespace
} // namespace pv::races
