/*
 * Checks how the upgrade engine picks its steps, stores the version and deals with errors. Most
 * tests give it short lists of steps that do nothing or fail on purpose, so the result depends on
 * the engine and not on real schema changes. The stored version is the number of the next step to
 * run, and a run without failures ends at 117. What the engine tells or asks the user goes to a
 * host object, which the tests script and then inspect.
 */
#include "schema_fixture.h"

#include "platform/dao/dao_error.h"
#include "tests/support/scripted_interaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pv::schema::test {
namespace {

// The numbers of the steps that exist: every version but 1, 7 to 10, 12, 14 and 111.
QList<int> existingStepNumbers()
{
    // The list is written out by hand instead of being taken from upgradeSteps, so that a step
    // lost or added there shows up as a difference. Whoever adds a step has to extend it here too.
    QList<int> n{0, 2, 3, 4, 5, 6, 11, 13};
    for (int k = 15; k <= 110; ++k)
        n << k;
    for (int k = 112; k <= 116; ++k)
        n << k;
    return n;
}

// Keeps the ascending order. From 112 on it gives 112 to 116, which is what a file at version 111
// still needs, as 111 has no step.
QList<int> numbersFrom(int first)
{
    QList<int> out;
    for (int n : existingStepNumbers())
        if (n >= first)
            out << n;
    return out;
}

void noStep(UpgradeRun&) {}

// The real numbers with empty bodies: choice of steps and version counting can be tested without
// changing any table.
QList<UpgradeStep> emptySteps()
{
    QList<UpgradeStep> steps;
    for (int n : existingStepNumbers())
        steps << UpgradeStep{n, noStep};
    return steps;
}

// Compares the order as well as the numbers, so a step registered out of sequence fails too.
TEST(UpgradeEngine, HasAStepForEveryVersionButTheGaps)
{
    QList<int> numbers;
    for (const UpgradeStep& s : upgradeSteps())
        numbers << s.number;
    EXPECT_EQ(numbers, existingStepNumbers());
}

// A stored version with the steps, the final version and the number of messages it must lead to.
struct VersionCase {
    const char* stored;  // SQL literal for Generelt.Version
    QList<int> expectedSteps;
    int expectedVersion;
    int infos;
};

// A file at 5 starts with step 5 itself and a file at 116 runs just that one. Versions 1 and 111
// have no step and go on with the next existing one. Null counts as 0. A version above 117 is kept
// and brings one message.
TEST(UpgradeEngine, RunsTheStepsThatFollowTheStoredVersion)
{
    const QList<VersionCase> cases = {
        {"117", {}, 117, 0},
        {"130", {}, 130, 1},
        {"Null", existingStepNumbers(), 117, 0},
        {"0", existingStepNumbers(), 117, 0},
        {"1", numbersFrom(2), 117, 0},
        {"5", numbersFrom(5), 117, 0},
        {"22", numbersFrom(22), 117, 0},
        {"111", numbersFrom(112), 117, 0},
        {"116", {116}, 117, 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.stored);
        auto file = ClubFile::base();
        file->setVersion(c.stored);
        ScriptedUpgradeHost host;
        const UpgradeResult r = runUpgradeSteps(file->db, host, emptySteps());
        EXPECT_EQ(r.stepsRun, c.expectedSteps);
        EXPECT_EQ(file->storedVersion(), c.expectedVersion);
        EXPECT_EQ(host.infos.size(), c.infos);
        EXPECT_TRUE(host.questions.isEmpty());
        // The logon follows also when there was no step to run.
        EXPECT_EQ(host.logons, 1);
    }
}

// Runs the real upgrade, not the empty steps, so that a change to the file would be possible at
// all.
TEST(UpgradeEngine, NewerDatabaseIsLeftAsItIsAndTheUserToldOnce)
{
    auto file = ClubFile::base();
    file->setVersion("130");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgrade(file->db, host);
    EXPECT_TRUE(r.stepsRun.isEmpty());
    EXPECT_EQ(file->storedVersion(), 130);
    EXPECT_EQ(host.infos, QStringList{newerDatabaseText(130)});
    // Step 0 would have created this table, so its absence shows that the schema was not touched.
    EXPECT_FALSE(file->db.hasTableDef("Mesterskabsresultat"));
}

// Changes the triggers behind the engine's back in a file that is already at the current version,
// then expects the next start-up to put them back although no step runs.
TEST(UpgradeEngine, AFileOfTheCurrentVersionGetsTheRuleTriggersWrittenNow)
{
    auto file = ClubFile::base();
    file->setVersion(QString::number(kCurrentVersion));
    sqlite3* h = file->db.handle();
    // Gives name and SQL of the triggers, sorted by name, so that two snapshots can be compared as
    // plain lists.
    const auto triggers = [&] {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name || ': ' || sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    };
    ScriptedUpgradeHost host;
    runUpgrade(file->db, host); // what a start-up leaves
    const QStringList current = triggers();
    ASSERT_TRUE(current.join("\n").contains("Deltagere$jet_update: CREATE TRIGGER \"Deltagere$jet_update\" BEFORE UPDATE ON \"Deltagere\" WHEN NOT jet_checked()"));
    // As an earlier build left them: an update trigger without the guard, an insert trigger gone.
    const QString unguarded = current.filter("Deltagere$jet_update: ").value(0).section(": ", 1);
    ASSERT_EQ(sqlite3_exec(h, "DROP TRIGGER \"Deltagere$jet_update\"; DROP TRIGGER \"Deltagere$jet_insert\"", nullptr, nullptr, nullptr), SQLITE_OK);
    // replace changes the string it is called on, so it works on a copy.
    ASSERT_EQ(sqlite3_exec(h, QString(unguarded).replace(" WHEN NOT jet_checked()", "").toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Makes sure the damage was done; otherwise the comparison after the second run would pass
    // without a repair.
    ASSERT_NE(triggers(), current);

    const UpgradeResult r = runUpgrade(file->db, host);
    EXPECT_TRUE(r.stepsRun.isEmpty());
    EXPECT_EQ(file->storedVersion(), kCurrentVersion);
    EXPECT_EQ(triggers(), current);
    // The rules refuse as before.
    try {
        // Tries the restored triggers instead of just comparing their text.
        file->exec("INSERT INTO Deltagere ([Ring nummer]) VALUES ('123-25-0001')");
        ADD_FAILURE() << "an entry without a race was saved";
    } catch (const dao::DaoError& e) {
        EXPECT_EQ(e.number(), 3058);
    }
}

// A settings table without the field counts as the oldest version: the run starts at step 0, and
// the field has to exist by then for the version to be stored.
TEST(UpgradeEngine, MissingVersionFieldIsCreatedAsLongAndEveryStepRuns)
{
    auto file = ClubFile::base();
    file->db.tableDef("Generelt").deleteField("Version");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, emptySteps());
    EXPECT_EQ(r.stepsRun, existingStepNumbers());
    EXPECT_EQ(file->db.tableDef("Generelt").field("Version").type(), dao::FieldType::Long);
    EXPECT_EQ(file->storedVersion(), 117);
}

// Without a row there would be nowhere to store the version. The engine adds exactly one, and
// starts at step 0.
TEST(UpgradeEngine, EmptySettingsTableGetsARowThatEndsAtTheCurrentVersion)
{
    auto file = ClubFile::base();
    file->exec("Delete From Generelt");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, emptySteps());
    EXPECT_EQ(r.stepsRun, existingStepNumbers());
    EXPECT_EQ(file->value("Select Count(*) From Generelt").numberValue(), 1);
    EXPECT_EQ(file->storedVersion(), 117);
}

// Unlike a missing field or row, a missing settings table is not repaired. The run ends before the
// first step, and there is no logon.
TEST(UpgradeEngine, UnopenableSettingsTableShowsTheErrorAndRunsNothing)
{
    auto file = ClubFile::base();
    file->db.deleteTableDef("Generelt");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, emptySteps());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(r.stepsRun.isEmpty());
    EXPECT_EQ(host.logons, 0);
}

// Steps 2 and 5 finish; step 3 meets two unexpected errors and step 4 one.
void fails(UpgradeRun& r) { r.attempt([] { throw RuntimeError(3000, "Boom"); }); }
// The second error is met because attempt does not pass the exception on when the user wants to
// continue; after Cancel the step is left at the first.
void failsTwice(UpgradeRun& r)
{
    fails(r);
    fails(r);
}
// Together the steps raise three errors, two in step 3 and one in step 4, which is the number of
// questions when none is silenced.
QList<UpgradeStep> failingSteps() { return {{2, noStep}, {3, failsTwice}, {4, fails}, {5, noStep}}; }

// Compares the full text, with its line breaks, error number and message, because this is what the
// user sees.
TEST(UpgradeEngine, UnexpectedErrorAsksTheExactQuestion)
{
    auto file = ClubFile::base();
    file->setVersion("2");
    ScriptedUpgradeHost host;
    runUpgradeSteps(file->db, host, failingSteps());
    ASSERT_FALSE(host.questions.isEmpty());
    EXPECT_EQ(host.questions.first(), QString::fromUtf8("Fejl ved opgradering af database. Vil du se andre "
                                                        "fejlmeddelelser?\r\n\r\nFejlkode: 3000: Boom"));
}

// Uses the real host instead of the scripted one, so the question takes the path through the
// interaction service. The answer No has to cover the two later errors as well, which leaves one
// call.
TEST(UpgradeEngine, TheQuestionGoesThroughTheInteractionServiceAndNoSilencesTheRest)
{
    pv::test::ScriptedInteraction ui;
    ui.setNextAnswer(Answer::No);
    auto file = ClubFile::base();
    file->setVersion("2");
    UpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, failingSteps());
    EXPECT_EQ(r.stepsRun, (QList<int>{2, 3, 4, 5}));
    ASSERT_EQ(ui.calls().size(), 1);
    const auto call = ui.last();
    EXPECT_EQ(call.text, kUpgradeQuestion + "\r\n\r\nFejlkode: 3000: Boom");
    EXPECT_EQ(call.title, "Fejl");
    EXPECT_EQ(call.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(call.icon, Icon::Question);
    EXPECT_EQ(call.defaultButton, 1);
}

// The answer given to the questions, and the number of questions, the steps and the logons that
// have to follow from it.
struct AnswerCase {
    UpgradeAnswer answer;
    int questions;
    QList<int> steps;
    int logons;
};

TEST(UpgradeEngine, AnswersToTheQuestion)
{
    const QList<AnswerCase> cases = {
        {UpgradeAnswer::Yes, 3, {2, 3, 4, 5}, 1},  // asked again at every unexpected error
        {UpgradeAnswer::No, 1, {2, 3, 4, 5}, 1},   // silenced for the rest of the run
        {UpgradeAnswer::Cancel, 1, {2}, 0},        // stops at once: no further step, no logon
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        auto file = ClubFile::base();
        file->setVersion("2");
        ScriptedUpgradeHost host;
        // Five answers are more than the three questions that can come, so the script does not run
        // out.
        host.answers.assign(5, c.answer);
        const UpgradeResult r = runUpgradeSteps(file->db, host, failingSteps());
        EXPECT_EQ(host.questions.size(), c.questions);
        // After Cancel just step 2 is listed: step 3 was broken off and does not count as run.
        EXPECT_EQ(r.stepsRun, c.steps);
        EXPECT_EQ(host.logons, c.logons);
        EXPECT_EQ(r.cancelled, c.answer == UpgradeAnswer::Cancel);
        EXPECT_TRUE(r.failed);
        // Step 2 finished before the failure and is recorded; step 3 did not finish.
        EXPECT_EQ(file->storedVersion(), 3);
    }
}

// The first run stores 3 and still goes on to step 5. The second, with steps that now succeed,
// repeats 4 and 5 along with 3, so steps have to bear being run more than once.
TEST(UpgradeEngine, RerunStartsAtTheStepThatFailed)
{
    auto file = ClubFile::base();
    file->setVersion("2");
    {
        ScriptedUpgradeHost host;
        host.answers = {UpgradeAnswer::No};
        runUpgradeSteps(file->db, host, failingSteps());
    }
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, {{2, noStep}, {3, noStep}, {4, noStep}, {5, noStep}});
    EXPECT_EQ(r.stepsRun, (QList<int>{3, 4, 5}));
    EXPECT_EQ(file->storedVersion(), 117);
}

// Creating what exists and fetching or deleting what is missing pass silently; the same number
// from a statement that does not expect it is an error.
void expectedErrorsOnly(UpgradeRun& r)
{
    // Slag, its field Navn and the query Q_slag are already in the base file, so these three calls
    // meet objects that exist. The next one names a query that does not.
    r.createTable(catalogueTable("Slag", {"Kodenr"}));
    r.addFieldsTo("Slag", {catalogueField("Slag", "Navn")});
    r.createQuery("Q_slag", "Select 1");
    r.setQuerySql("Q_Findes_ikke", "Select 1");
    r.beginBlock();
    // A failed fetch gives back nothing and sets the error flag, which a step can test before it
    // goes on.
    EXPECT_FALSE(r.fetchTable("Findes_ikke"));
    EXPECT_TRUE(r.errorFlag());
    if (auto t = r.fetchTable("Slag")) {
        r.deleteField(*t, "Findes_ikke");
        r.deleteIndex(*t, "Findes_ikke");
        r.createIndex(*t, IndexSpec{"PrimaryKey", {"Kodenr"}, true, true, true});
        // Asks for a second primary key under another name, which has to pass as silently as the
        // repeated PrimaryKey above.
        r.createIndex(*t, IndexSpec{"Anden", {"Navn"}, true, true, true});
    }
    r.deleteTable("Findes_ikke");
}

TEST(UpgradeEngine, ExpectedErrorsPassSilently)
{
    auto file = ClubFile::base();
    file->setVersion("5");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, {{5, expectedErrorsOnly}});
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join("\n").toStdString();
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(file->storedVersion(), 117);
    // The query still has the SQL of the template, not Select 1, so creating it again did not
    // overwrite it.
    EXPECT_EQ(file->db.queryDef("Q_slag").sql(), templateBase().query("Q_slag")->sql);
}

// Raises the error inside a plain attempt, which expects none, instead of through one of the fetch
// or delete calls.
void unexpectedItemNotFound(UpgradeRun& r)
{
    r.attempt([] { throw dao::DaoError::of(dao::jet::ItemNotFound); });
}

// The counterpart of the test before: the error brings one question and marks the run as failed,
// and the version stays at 5, so step 5 runs again next time.
TEST(UpgradeEngine, ItemNotFoundWhereNoneIsExpectedIsAnError)
{
    auto file = ClubFile::base();
    file->setVersion("5");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgradeSteps(file->db, host, {{5, unexpectedItemNotFound}});
    EXPECT_EQ(host.questions.size(), 1);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(file->storedVersion(), 5);
}

} // namespace
} // namespace pv::schema::test
