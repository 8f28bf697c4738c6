/*
 * Checks upgrade steps from 25 on: what they do to existing rows, which fields, indexes and
 * defaults they leave, and what happens when they run again. Simple data changes share one table
 * of cases, while steps with more to check have their own tests. Most tests go through runSteps,
 * which starts from version 0; those about a resumed or complete upgrade call the engine directly,
 * because there the stored version matters. The scripted host collects questions, errors, logons
 * and progress calls for the checks.
 */
#include "schema_fixture.h"

#include "platform/dao/dao_error.h"
#include "tests/support/row_text.h"

#include <QDate>

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

// Resets the version to 0 so that a step can be run again on the same file. A caller has to list
// any earlier step whose fields or queries the tested one needs, because nothing else is run.
UpgradeResult runSteps(ClubFile& file, ScriptedUpgradeHost& host, const QList<int>& steps)
{
    file.setVersion("0");
    return runUpgradeSteps(file.db, host, onlySteps(steps));
}

// Gives the rows of a query as texts, which the tests compare with NULL for an empty value and
// True or False for a flag. The order counts in the comparison, so queries whose rows differ need
// an Order By.
QStringList column(ClubFile& file, const QString& sql)
{
    return pv::test::joinedRows(file.db, sql);
}

std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }

// One data change, run on a file of its own: the prepare steps, then the setup statements, then
// the tested steps, then the query whose rows must equal expected.
struct MigrationCase {
    const char* name;
    QList<int> prepare;                   // steps run first, so the fields the setup fills exist
    QStringList setup;
    QList<int> steps;
    QString query;                        // one column, the rows in a fixed order
    QStringList expected;
};

// The order within a case matters. Fields such as Beregn or Point are made by earlier steps, so
// setup statements that fill them would fail without the prepare run.
TEST(Steps25To116, DataMigrations)
{
    // Two digits with a leading zero, so 2005 would give 05, as in the middle part of a ring
    // number.
    const QString year = QString::number(QDate::currentDate().year() % 100).rightJustified(2, '0');
    const QString race = "Insert Into Kapflyvninger (Uge, Farvekode) Values (20, '91 - A')";
    // In case 47 the second pigeon has year 99, or 98 when 99 is the current year, so it is not of
    // this year and keeps U. In case 62 the digits stand for first date, second date and second
    // inspector; 100 means that just the first date is left. Case 72 runs its own step as
    // preparation and then stores 5, which shows that the step overwrites a value already there.
    // In case 109 just the Sektion row drops to 0, and Qvn keeps 7.
    const QList<MigrationCase> cases = {
        {"47 this year's pigeons become X", {},
         {QString::fromUtf8("Insert Into Duebestand ([Ring nummer], Køn) Values ('045-%1-0001', 'A')").arg(year),
          QString::fromUtf8("Insert Into Duebestand ([Ring nummer], Køn) Values ('045-%1-0002', 'U')")
              .arg(year == "99" ? "98" : "99")},
         {47}, QString::fromUtf8("Select Køn From Duebestand Order By Right([Ring nummer], 4)"), {"X", "U"}},
        {"53 statistics emptied", {3}, {"Insert Into Statistik (Uge, KK) Values ('20', '91')"}, {53},
         "Select Count(*) From Statistik", {"0"}},
        {"54 Point made again as a number, empty", {23},
         {"Insert Into Deltagere ([Ring nummer], KapflyvningREF, Point) Values ('045-24-0001', 1, 5)"}, {54},
         "Select Point From Deltagere", {"NULL"}},
        {"62 second vaccination cleared", {40},
         {"Insert Into Duebestand ([Ring nummer], VaccDato1, VaccDato2, VaccKontrollant2) "
          "Values ('045-24-0001', #1/5/2024#, #2/5/2024#, 'Hans')"},
         {62}, "Select IIf(IsNull(VaccDato1), 0, 1) & IIf(IsNull(VaccDato2), 0, 1) & IIf(IsNull(VaccKontrollant2), 0, 1) "
               "From Duebestand", {"100"}},
        {"72 winner's points 1000 also where set before", {72}, {"Insert Into Markering (Id, MestPoint91) Values (1, 5)"},
         {72}, "Select MestPoint91 From Markering", {"1000"}},
        {"79 no free pigeons", {}, {race}, {79}, "Select GratisDuer From Kapflyvninger", {"0"}},
        {"79 winner's points of 81 to 85 and 90", {}, {"Insert Into Markering (Id) Values (1)"}, {79},
         "Select MestPoint85 From Markering", {"1000"}},
        {"90 no fee per loft", {}, {race}, {90}, "Select GebyrSlag From Kapflyvninger", {"0"}},
        {"109 the section's R stake", {30},
         {"Insert Into Indskud (Regi, KL_R) Values ('Qvn', 7)", "Insert Into Indskud (Regi, KL_R) Values ('Sektion', 7)"},
         {109}, "Select KL_R From Indskud Order By Regi", {"7", "0"}},
        {"112 Kelvor version 1", {}, {}, {112}, "Select KelvorVersion From Generelt", {"1"}},
        {"25 every race recalculated", {23}, {race, "Update Kapflyvninger Set Beregn = False"}, {25},
         "Select Beregn From Kapflyvninger", {"True"}},
        {"34 every race recalculated", {23}, {race, "Update Kapflyvninger Set Beregn = False"}, {34},
         "Select Beregn From Kapflyvninger", {"True"}},
        {"51 every race recalculated", {23}, {race, "Update Kapflyvninger Set Beregn = False"}, {51},
         "Select Beregn From Kapflyvninger", {"True"}},
        {"74 every race recalculated", {23}, {race, "Update Kapflyvninger Set Beregn = False"}, {74},
         "Select Beregn From Kapflyvninger", {"True"}},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for the case keeps rows and fields of the previous ones out of its result.
        auto file = ClubFile::base();
        ScriptedUpgradeHost prepare;
        // This run moves the stored version past the steps; the later runSteps call sets it back
        // to 0, without which case 72 could not run its step again.
        runSteps(*file, prepare, c.prepare);
        for (const QString& statement : c.setup)
            file->exec(statement);
        ScriptedUpgradeHost host;
        runSteps(*file, host, c.steps);
        EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
        EXPECT_EQ(column(*file, c.query), c.expected);
    }
}

// The existing rows have to get usable values in the new fields: Sport_Privat takes over the 7
// from Sport_Sektion, the championships get type Point with the filter off, and KL_R starts at 0
// and not at Null.
TEST(Steps25To116, Step30FillsTheNewClassesAndFilters)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Markering (Id, Sport_Sektion) Values (1, 7)");
    file->exec("Insert Into Mesterskaber (Kode) Values ('A')");
    file->exec("Insert Into Mesterskaber (Kode) Values ('B')");
    file->exec("Insert Into Indskud (Regi) Values ('Qvn')");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {30});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(file->value("Select Sport_Privat From Markering").numberValue(), 7);
    EXPECT_EQ(column(*file, "Select Type From Mesterskaber"), (QStringList{"Point", "Point"}));
    EXPECT_EQ(column(*file, "Select Kun_Begyndere From Mesterskaber"), (QStringList{"False", "False"}));
    EXPECT_EQ(column(*file, "Select KL_R From Indskud"), QStringList{"0"});
}

// The second pass finds the table filled. Comparing the whole list shows rows added twice as well
// as rows lost.
TEST(Steps25To116, Step40LeavesExactlyTheNumbers0To59AlsoWhenItRunsAgain)
{
    auto file = ClubFile::base();
    QStringList expected;
    for (int n = 0; n < 60; ++n)
        expected << QString::number(n);
    for (int pass = 0; pass < 2; ++pass) {
        ScriptedUpgradeHost host;
        runSteps(*file, host, {40});
        EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
        EXPECT_EQ(column(*file, "Select Nr From VaccNr Order By Nr"), expected);
    }
}

// A has the flag set, B has it off and C leaves it out. Just A may get the X; the other two have
// to end as Null, not as an empty text.
TEST(Steps25To116, Step50CarriesTheOldFlagIntoTheClubMarking)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Mesterskaber (Kode, [Kun Foreningsafkrydsede duer]) Values ('A', True)");
    file->exec("Insert Into Mesterskaber (Kode, [Kun Foreningsafkrydsede duer]) Values ('B', False)");
    file->exec("Insert Into Mesterskaber (Kode) Values ('C')");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {50, 89, 94});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(column(*file, "Select Foreningsmarkering From Mesterskaber Order By Kode"),
              (QStringList{"X", "NULL", "NULL"}));
    dao::TableDef t = file->db.tableDef("Mesterskaber");
    // Neither the old flag nor the helper field Temp may be left once the three steps are done.
    EXPECT_FALSE(t.hasField("Kun Foreningsafkrydsede duer"));
    EXPECT_FALSE(t.hasField("Temp"));
    EXPECT_EQ(t.field("Foreningsmarkering").size(), 10);
}

// The four codes differ in one point each: a match, one digit instead of two, text after Sprint,
// and no class at all. A looser pattern would change one of the last three.
TEST(Steps25To116, Step110TurnsSprintIntoSportOnlyAfterAClassOfTwoDigits)
{
    auto file = ClubFile::base();
    for (const char* code : {"12 - Sprint", "1 - Sprint", "12 - Sprint 2", "Sprint"})
        file->exec(QString("Insert Into Kapflyvninger (Uge, Farvekode) Values (20, '%1')").arg(code));
    ScriptedUpgradeHost host;
    runSteps(*file, host, {110});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(column(*file, "Select Farvekode From Kapflyvninger Order By RecordCounter"),
              (QStringList{"12 - Sport", "1 - Sprint", "12 - Sprint 2", "Sprint"}));
}

// Row 1 exists before the step and row 2 comes after it. A new default does not reach back, so row
// 1 stays Null while row 2 gets 1000. SE_PointStep89 has no default, so it is Null in both.
TEST(Steps25To116, Step116GivesTheDefaultToNewRowsOnly)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Markering (Id) Values (1)");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {116});
    file->exec("Insert Into Markering (Id) Values (2)");
    EXPECT_EQ(column(*file, "Select MestPoint88 From Markering Order By Id"), (QStringList{"NULL", "1000"}));
    EXPECT_EQ(column(*file, "Select SE_PointStep89 From Markering Order By Id"), (QStringList{"NULL", "NULL"}));
}

// Uses runUpgrade, the complete upgrade, instead of single steps. The weeks 0 and 54 lie just
// outside the limits.
TEST(Steps25To116, WeekOutsideOneTo53IsRefusedAfterTheUpgrade)
{
    auto file = ClubFile::base();
    ScriptedUpgradeHost host;
    runUpgrade(file->db, host);
    for (int week : {0, 54}) {
        try {
            file->exec(QString("Insert Into Kapflyvninger (Uge, Farvekode) Values (%1, '91 - A')").arg(week));
            // Reached when the insert did not throw, which means the rule is not in force.
            ADD_FAILURE() << "week " << week << " was stored";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8("Uge skal være mellem 1 og 53")) << week;
        }
    }
    // 53 is the upper limit itself. If it were refused, the exception would fail the test.
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode) Values (53, '91 - A')");
}

// Hansen and hansen count as the same name, since the comparison ignores case. The unique index
// can then not be built, and the user has to be told which name is in the way, without Jensen
// being mentioned.
TEST(Steps25To116, DuplicateLoftNamesStopTheUpgradeAndKeepTheOldIndex)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Slag (Kodenr, Navn) Values (1, 'Hansen')");
    file->exec("Insert Into Slag (Kodenr, Navn) Values (2, 'hansen')");
    file->exec("Insert Into Slag (Kodenr, Navn) Values (3, 'Jensen')");
    ScriptedUpgradeHost host;
    const UpgradeResult r = runSteps(*file, host, {21, 56, 57});
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors.first().contains("Hansen")) << host.errors.first().toStdString();
    EXPECT_FALSE(host.errors.first().contains("Jensen"));
    // Step 56 counts as run although it stopped the upgrade; step 57 is not started. The logon
    // still takes place.
    EXPECT_EQ(r.stepsRun, (QList<int>{21, 56}));
    EXPECT_EQ(host.logons, 1);
    // Step 21 finished, so 22 is stored. The failed step 56 does not move the version on.
    EXPECT_EQ(file->storedVersion(), 22);
    dao::TableDef t = file->db.tableDef("Slag");
    ASSERT_TRUE(t.hasIndex("Navn"));
    // The index that allows duplicates has to survive the failed attempt, so that Slag is not left
    // without one on Navn.
    EXPECT_FALSE(t.index("Navn").unique());

    // Once the names differ, the next run goes on from there.
    file->exec("Update Slag Set Navn = 'Hansen 2' Where Kodenr = 2");
    ScriptedUpgradeHost next;
    // Calls the engine directly, because runSteps would set the version back to 0 and run step 21
    // again. From 22 the next listed step is 56.
    const UpgradeResult r2 = runUpgradeSteps(file->db, next, onlySteps({21, 56, 57}));
    EXPECT_EQ(r2.stepsRun, (QList<int>{56, 57}));
    EXPECT_TRUE(next.errors.isEmpty()) << lines(next.errors);
    EXPECT_TRUE(file->db.tableDef("Slag").index("Navn").unique());
    EXPECT_EQ(file->storedVersion(), 117);
}

// The table exists with one factor that differs from the usual ones: 9 for 270 km. Step 94 has to
// add the other four distances and leave the 9 alone.
TEST(Steps25To116, Step94AddsOnlyTheMissingFactors)
{
    auto file = ClubFile::base();
    dao::TableDef t = file->db.createTableDef("KM_faktorer");
    t.appendField(t.createField("KM", dao::FieldType::Integer));
    t.appendField(t.createField("Faktor", dao::FieldType::Double));
    dao::Index key = t.createIndex("PrimaryKey");
    key.addField("KM");
    key.setPrimary(true);
    key.setUnique(true);
    // The key gets its field and flags before it is appended, and the table goes into the file
    // last, complete with its key.
    t.appendIndex(key);
    file->db.appendTableDef(t);
    file->exec("Insert Into KM_faktorer (KM, Faktor) Values (270, 9)");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {94});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(column(*file, "Select KM From KM_faktorer Order By KM"),
              (QStringList{"180", "270", "360", "475", "570"}));
    EXPECT_EQ(column(*file, "Select Faktor From KM_faktorer Order By KM"), (QStringList{"1.5", "9", "2.5", "3", "3.5"}));
}

// Step 25 makes fields anew, which empties them. On its second run it has to see that the work is
// done, or the stored 12,5 would be lost.
TEST(Steps25To116, RecreatedFieldsAreNotEmptiedByASecondPass)
{
    auto file = ClubFile::base();
    ScriptedUpgradeHost host;
    runSteps(*file, host, {0, 25});
    file->exec("Insert Into Mesterskabsresultat (MesterskabID, Points) Values ('1', '12,5')");
    ScriptedUpgradeHost again;
    runSteps(*file, again, {25});
    EXPECT_EQ(file->value("Select Points From Mesterskabsresultat").rawText(), "12,5");
}

// The X stored before step 97 has to be there afterwards, in a text field of size 10.
TEST(Steps25To116, ClubEntryKeepsItsValueAsText)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Deltagere ([Ring nummer], KapflyvningREF, Forening) Values ('045-24-0001', 1, 'X')");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {97});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(file->value("Select Forening From Deltagere").rawText(), "X");
    EXPECT_EQ(file->db.tableDef("Deltagere").field("Forening").size(), 10);
}

// The preparing run has its own host, so the calls of step 65 are not counted here.
TEST(Steps25To116, Steps71And97MakeNoProgressCalls)
{
    auto file = ClubFile::base();
    ScriptedUpgradeHost prepare;
    runSteps(*file, prepare, {65}); // creates the query that step 71 rewrites
    ScriptedUpgradeHost host;
    runSteps(*file, host, {71, 97});
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_EQ(host.progressCalls, 0);
    // Shows that step 97 did its work, so the count of 0 does not come from a step that was
    // skipped.
    EXPECT_EQ(file->db.tableDef("Deltagere").field("Forening").size(), 10);
}

// The federation's minimum speeds have decimals; a file made when they were whole numbers, at an
// old version or already at the current one, gets the decimal type with its values at start-up.
TEST(Steps25To116, MinimumSpeedsBecomeDecimalsWithTheirValuesKept)
{
    // At version 117 no numbered step is left to run, so the change of type cannot depend on one.
    for (const char* version : {"0", "117"}) {
        SCOPED_TRACE(version);
        auto file = ClubFile::base();
        file->exec("Insert Into Markering (Id, Hastighed_9192, Hastighed_Andre) Values (1, 950, 800)");
        file->setVersion(version);
        for (int pass = 0; pass < 2; ++pass) {
            ScriptedUpgradeHost host;
            const UpgradeResult result = runUpgrade(file->db, host);
            EXPECT_FALSE(result.failed) << lines(host.errors) << lines(host.questions);
            EXPECT_EQ(result.storedVersion, kCurrentVersion);
            for (const char* field : {"Hastighed_9192", "Hastighed_Andre"})
                EXPECT_EQ(file->db.tableDef("Markering").field(field).type(), dao::FieldType::Double) << field;
            // The first pass shows the whole numbers kept. The second shows 950,5, stored at the
            // end of the first, so converting again must not round it. The comma is the decimal
            // sign used when a number is joined to text.
            EXPECT_EQ(column(*file, "Select Hastighed_9192 & '/' & Hastighed_Andre From Markering"),
                      QStringList{pass == 0 ? "950/800" : "950,5/800"});
            // A value with a decimal for the next pass; a whole-number field would not keep the
            // half.
            file->exec("Update Markering Set Hastighed_9192 = 950.5");
        }
    }
}

} // namespace
} // namespace pv::schema::test
