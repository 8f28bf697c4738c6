/*
 * Tests the clean-up between seasons, which asks about outdated vaccinations, then about active
 * pigeons without a vaccination, then about the sex of this year's young birds. The day is passed
 * in, so the tests can stand on either side of a date limit. Most of them use a database of their
 * own and a list of answers; one goes through the start-up to see that a refusal ends it. An
 * update is made right after its question is accepted, so a later refusal does not undo it.
 */
#include "tests/core/club_fixture.h"

#include "core/season_cleanup.h"
#include "platform/dao/file_state.h"
#include "platform/value/value_functions.h"

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// The season turns on 1 November: up to 31 October the cutoff lies in the year before, and from 1
// November in the same year. On 1 January 2026 it is therefore still 1 November 2025.
TEST(SeasonCutoff, FirstOfNovemberOfTheSeasonJustEnded)
{
    EXPECT_EQ(seasonCutoff(QDate(2025, 10, 31)), QDate(2024, 11, 1));
    EXPECT_EQ(seasonCutoff(QDate(2025, 11, 1)), QDate(2025, 11, 1));
    EXPECT_EQ(seasonCutoff(QDate(2025, 12, 31)), QDate(2025, 11, 1));
    EXPECT_EQ(seasonCutoff(QDate(2026, 1, 1)), QDate(2025, 11, 1));
}

class SeasonCleanup : public ::testing::Test {
protected:
    void SetUp() override
    {
        createClubDatabase(folder.filePath("data.mdb"));
        db = dao::Workspace::defaultWorkspace().openDatabase(folder.filePath("data.mdb"));
    }
    void TearDown() override { db.close(); }

    // Runs the clean-up on `today`, answering the questions in order; the questions asked.
    QStringList run(const QDate& today, QList<bool> answers, CleanupOutcome expected = CleanupOutcome::Done)
    {
        // Holds the clock on the same day as the argument, so that the two agree for whatever
        // reads the time during the run.
        FixedClock clock(QDateTime(today, QTime(9, 0)));
        QStringList asked;
        const CleanupOutcome outcome = runSeasonCleanup(db, today, [&](const QString& q) {
            asked << q;
            // A question beyond the answers given is refused, so an unexpected one also shows in
            // the outcome.
            return answers.isEmpty() ? false : answers.takeFirst();
        });
        EXPECT_EQ(outcome, expected);
        return asked;
    }

    Variant field(const QString& ring, const QString& name)
    {
        dao::Recordset rs = db.openRecordset("Select * From Duebestand Where [Ring nummer] = ?",
                                             dao::RecordsetType::Snapshot, 0, {Variant(ring)});
        return rs.eof() ? Variant() : rs.value(name);
    }

    ProgramFolder folder;
    dao::Database db;
    const QString koen = QString::fromUtf8("Køn");
};

TEST_F(SeasonCleanup, EmptyInventoryAsksNothing)
{
    EXPECT_TRUE(run(QDate(2025, 3, 1), {}).isEmpty());
}

// The cutoff is 1 November 2024 and the first pigeon was vaccinated the day before. That one date
// is enough to clear all three, the pigeon vaccinated in April 2025 included. Afterwards no pigeon
// is active, so there is nothing for the second question to ask about.
TEST_F(SeasonCleanup, VaccinationBeforeCutoffClearsEveryPigeonAndSkipsTheSecondQuestion)
{
    addPigeons(db, {{"123-24-0001", "A", "X", dateValue(2024, 10, 31)},
                    {"123-24-0002", "U", "X", dateValue(2025, 4, 1), dateValue(2025, 5, 1)},
                    {"123-24-0003", "A", "X"}});
    const QStringList asked = run(QDate(2025, 10, 31), {true});
    EXPECT_EQ(asked, QStringList{cleanupVaccinationText()});
    for (const char* ring : {"123-24-0001", "123-24-0002", "123-24-0003"})
        for (const char* name : {"Aktiv", "VaccDato1", "VaccKontrollant1", "VaccDato2", "VaccKontrollant2"})
            EXPECT_TRUE(field(ring, name).isNull()) << ring << " " << name;
}

TEST_F(SeasonCleanup, VaccinationOnTheCutoffDayIsThisSeason)
{
    // The date equals the cutoff for 31 October 2025 and is not before it. One day later the
    // cutoff is 1 November 2025, and the same date is outdated.
    addPigeons(db, {{"123-24-0001", "A", "X", dateValue(2024, 11, 1)}});
    EXPECT_TRUE(run(QDate(2025, 10, 31), {}).isEmpty());
    // From 1 November the season just ended is last season.
    EXPECT_EQ(run(QDate(2025, 11, 1), {true}), QStringList{cleanupVaccinationText()});
}

TEST_F(SeasonCleanup, ActiveWithoutAnyVaccinationBecomeInactive)
{
    // The second pigeon has just the second date, which is enough to count as vaccinated. The
    // third is not active and so is not asked about.
    addPigeons(db, {{"123-24-0001", "A", "X"},
                    {"123-24-0002", "A", "X", Variant::null(), dateValue(2025, 5, 1)},
                    {"123-24-0003", "A"}});
    EXPECT_EQ(run(QDate(2025, 10, 1), {true}), QStringList{cleanupInactiveText()});
    EXPECT_TRUE(field("123-24-0001", "Aktiv").isNull());
    EXPECT_EQ(CStr(field("123-24-0002", "Aktiv")), "X");
}

TEST_F(SeasonCleanup, YoungBirdsOfThisYearGetSexXOnlyJanuaryToAugust)
{
    // The middle part of the ring number gives the year: 25 is this year's bird in 2025, while the
    // bird of 24 keeps its sex.
    addPigeons(db, {{"123-25-0001", "A"}, {"123-25-0002"}, {"123-24-0003", "U"}});
    EXPECT_TRUE(run(QDate(2025, 9, 1), {}).isEmpty());
    const QStringList asked = run(QDate(2025, 8, 31), {true});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], cleanupYoungBirdsText(QDate(2025, 8, 31)));
    EXPECT_TRUE(asked[0].contains(QString::fromUtf8("årgang 25 med køn")));
    EXPECT_EQ(CStr(field("123-25-0001", koen)), "X");
    EXPECT_EQ(CStr(field("123-25-0002", koen)), "X"); // Null sex is set too
    EXPECT_EQ(CStr(field("123-24-0003", koen)), "U");
}

TEST_F(SeasonCleanup, OnlyNullSexAsksNothing)
{
    // A missing sex alone does not raise the question, though it is filled in once another young
    // bird has raised it, as in the test above.
    addPigeons(db, {{"123-25-0002"}});
    EXPECT_TRUE(run(QDate(2025, 3, 1), {}).isEmpty());
}

TEST_F(SeasonCleanup, CancelStopsAndKeepsEarlierUpdates)
{
    // In March 2025 the cutoff is 1 November 2024, so the date in May 2024 is outdated. Accepting
    // that clears the active mark too, which is why the young birds come as the second question
    // asked. Refusing it leaves the sex at A while the vaccination stays cleared.
    addPigeons(db, {{"123-25-0001", "A", "X", dateValue(2024, 5, 1)}});
    const QStringList asked = run(QDate(2025, 3, 1), {true, false}, CleanupOutcome::Refused);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(field("123-25-0001", "VaccDato1").isNull());
    EXPECT_EQ(CStr(field("123-25-0001", koen)), "A");
}

TEST_F(SeasonCleanup, CancelOnFirstQuestionChangesNothing)
{
    addPigeons(db, {{"123-25-0001", "A", "X", dateValue(2024, 5, 1)}});
    run(QDate(2025, 3, 1), {false}, CleanupOutcome::Refused);
    EXPECT_FALSE(field("123-25-0001", "VaccDato1").isNull());
}

class StartupCleanup : public StartupTest {};

TEST_F(StartupCleanup, CancelEndsStartupBeforeTheRecordsets)
{
    createClubDatabase(dataPath(), ClubRow{true, "000"});
    {
        // Closed again before start() opens the same file.
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(dataPath());
        addPigeons(db, {{"123-24-0001", "A", "X"}});
        db.close();
    }
    script.setNextAnswer(Answer::Cancel);
    EXPECT_TRUE(start().has_value());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.last().buttons, Buttons::OkCancel);
    EXPECT_EQ(script.last().icon, Icon::Critical);
    EXPECT_EQ(script.last().title, "Info");
    // The refusal must come before the session's recordsets are opened.
    EXPECT_FALSE(s.RsSlag.isOpen());
}

// An update that fails after an "OK" is told, never passed over as if done.
TEST_F(SeasonCleanup, FailedUpdateIsToldWithItsReason)
{
    // Added while the file can still be written; it is then closed and opened anew with a reason
    // that refuses writing.
    addPigeons(db, {{"123-24-0001", "A", "X", dateValue(2024, 10, 31)}});
    db.close();
    dao::setReadOnlyReason(folder.filePath("data.mdb"), "Kan ikke skrives.");
    db = dao::Workspace::defaultWorkspace().openDatabase(folder.filePath("data.mdb"), dao::OpenOptions{false, true, {}});
    FixedClock clock(QDateTime(QDate(2025, 10, 31), QTime(9, 0)));
    QStringList failures;
    // The outcome is Done even though the update failed, so the failure is known through the
    // second callback alone. A caller that leaves it out would not learn of it.
    EXPECT_EQ(runSeasonCleanup(
                  db, QDate(2025, 10, 31), [](const QString&) { return true; },
                  [&](const QString& error) { failures << error; }),
              CleanupOutcome::Done);
    EXPECT_EQ(failures, QStringList{"Kan ikke skrives."});
    EXPECT_FALSE(field("123-24-0001", "VaccDato1").isNull());
    // The reason was set for the file's path and not on db, so it is taken back here.
    dao::setReadOnlyReason(folder.filePath("data.mdb"), {});
}

} // namespace
} // namespace pv::test
