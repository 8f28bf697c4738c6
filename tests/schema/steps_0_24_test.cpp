/*
 * Runs single upgrade steps numbered 0 to 24 on a fresh club file and checks what they leave in
 * tables, queries and rows. A test fills the file with SQL, runs its chosen steps through runSteps
 * with a scripted host, then reads the file back. The host records the questions the engine would
 * put to the user, so an empty list means that no step met an unexpected error. Some tests run a
 * step again on the same file, because a step has to leave its own earlier result alone.
 */
#include "schema_fixture.h"

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

// Sets the stored version to 0 before the run, since the engine skips steps below the stored
// version. Without that reset a second call on the same file would run nothing, and the tests that
// repeat a step would prove nothing. The unnamed namespace lets another test file define a
// function of the same name.
UpgradeResult runSteps(ClubFile& file, ScriptedUpgradeHost& host, const QList<int>& steps)
{
    file.setVersion("0");
    return runUpgradeSteps(file.db, host, onlySteps(steps));
}

// Row A holds a number and row B Null, so the test covers both a value that has to be converted
// and one that has to stay Null instead of turning into an empty text.
TEST(Steps0To24, KunAargangBecomesTextKeepingItsValues)
{
    auto file = ClubFile::base();
    file->exec(QString::fromUtf8("Insert Into Mesterskaber (Kode, [Kun årgang]) Values ('A', 95)"));
    file->exec(QString::fromUtf8("Insert Into Mesterskaber (Kode, [Kun årgang]) Values ('B', Null)"));
    ScriptedUpgradeHost host;
    runSteps(*file, host, {4, 16});
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join("\n").toStdString();
    dao::TableDef t = file->db.tableDef("Mesterskaber");
    const dao::Field f = t.field(QString::fromUtf8("Kun årgang"));
    EXPECT_EQ(f.type(), dao::FieldType::Text);
    // Two characters are just enough for a year such as 95.
    EXPECT_EQ(f.size(), 2);
    EXPECT_TRUE(f.allowZeroLength());
    // No field named Årg may remain beside the converted one.
    EXPECT_FALSE(t.hasField(QString::fromUtf8("Årg")));
    const Variant a = file->value(QString::fromUtf8("Select [Kun årgang] From Mesterskaber Where Kode = 'A'"));
    // Stops here if the value is still a number, because the next line compares its raw text.
    ASSERT_TRUE(a.isText());
    EXPECT_EQ(a.rawText(), "95");
    EXPECT_TRUE(file->value(QString::fromUtf8("Select [Kun årgang] From Mesterskaber Where Kode = 'B'")).isNull());

    // A second pass finds the field text already and leaves it alone.
    ScriptedUpgradeHost again;
    // runSteps sets the version back to 0, so step 4 really runs again, now on a field that is
    // text.
    runSteps(*file, again, {4});
    EXPECT_TRUE(again.questions.isEmpty());
    EXPECT_EQ(file->value(QString::fromUtf8("Select [Kun årgang] From Mesterskaber Where Kode = 'A'")).rawText(), "95");
}

// Gives step 4 one entry with an arrival time and one without, both with outdated results, and
// replaces the calculation by a callback. That shows which values the step collects from race and
// entry, and that it writes back what the callback returns, Null included.
TEST(Steps0To24, EveryEntryIsRecomputedWithItsRaceData)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode, Station, SlipDato, Sliptid) "
               "Values (20, '91 - Sprint', '101', #5/16/2026#, #06:00:00#)");
    // The database assigns RecordCounter, so it is read back here to link the entries to their
    // race.
    const Variant race = file->value("Select RecordCounter From Kapflyvninger");
    const QString r = QString::number(static_cast<int>(race.numberValue()));
    file->exec(QString::fromUtf8("Insert Into Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, [Ur nr], Døgn, "
                                 "Hjemkomst, Tid, [Meter / min]) Values ('045-24-0001', ") + r +
               ", 20, 'Hansen', '01', 1, #11:00:00#, '99:99:99', 5)");
    // No arrival, clock or day here. The stored 01:00:00 and 7 have to give way to Null and 0.
    file->exec("Insert Into Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Tid, [Meter / min]) "
               "Values ('045-24-0002', " + r + ", 20, 'Hansen', '01:00:00', 7)");
    ScriptedUpgradeHost host;
    QList<FlyvetidArgs> seen;
    // The three results are set to their empty values first, so the early return for an entry
    // without arrival leaves Null, 0 and Null behind. With an arrival they become 05:00:00, 1000
    // and the arrival itself.
    host.calculation = [&](const FlyvetidArgs& a, Variant& tid, Variant& mpm, Variant& korr) {
        seen << a;
        tid = Variant::null();
        mpm = Variant::integer(0);
        korr = Variant::null();
        if (a.hjemkomst.isNull())
            return;
        tid = Variant("05:00:00");
        mpm = Variant(1000.0);
        korr = a.hjemkomst;
    };
    runSteps(*file, host, {4});
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join("\n").toStdString();
    ASSERT_EQ(seen.size(), 2);
    // The order in which the step visits the entries is not part of the test, so the entry with an
    // arrival is picked by its content.
    const FlyvetidArgs& a = seen[0].hjemkomst.isNull() ? seen[1] : seen[0];
    EXPECT_EQ(a.slagRef.rawText(), "Hansen");
    EXPECT_EQ(a.station.rawText(), "101");
    EXPECT_EQ(a.uge.numberValue(), 20);
    EXPECT_EQ(a.urNr.rawText(), "01");
    EXPECT_EQ(a.doegn.numberValue(), 1);
    // Station and release date and time stand in the race row, not in the entry, so these values
    // show that the step looked up the race.
    EXPECT_TRUE(a.slipDato.isDate());
    EXPECT_TRUE(a.slipTid.isDate());

    const QString one = "Select * From Deltagere Where [Ring nummer] = '045-24-0001'";
    EXPECT_EQ(file->value(one, "Tid").rawText(), "05:00:00");
    EXPECT_EQ(file->value(one, "Meter / min").numberValue(), 1000.0);
    EXPECT_TRUE(file->value(one, "Korrigeret hjemkomst").isDate());
    const QString two = "Select * From Deltagere Where [Ring nummer] = '045-24-0002'";
    EXPECT_TRUE(file->value(two, "Tid").isNull());
    EXPECT_EQ(file->value(two, "Meter / min").numberValue(), 0.0);
    EXPECT_TRUE(file->value(two, "Korrigeret hjemkomst").isNull());
}

// For queries that give one number, such as Select Count(*); the value is cut to an int.
int countRows(ClubFile& f, const QString& sql) { return static_cast<int>(f.value(sql).numberValue()); }

// Race 20 already has cash row 1 and race 21 has nothing. With three cash templates and one loft
// template, step 5 has to add cash rows 2 and 3 to race 20 and rows 1 to 3 to race 21, and one
// loft row to both.
TEST(Steps0To24, MissingPrizeRowsComeFromTheTemplates)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode) Values (20, '91 - A')");
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode) Values (21, '92 - B')");
    const QString race = QString::number(
        static_cast<int>(file->value("Select RecordCounter From Kapflyvninger Where Uge = 20").numberValue()));
    file->exec(QString::fromUtf8("Insert Into KontantPræmier (KapRef, Række, Antal, Værdi) Values (") + race +
               ", 1, 5, 10)");
    // Row k gets the number 2k and the value 100k, so row 1 is 2 and 100. The race's own row 1 has
    // 5 and 10, which makes an overwritten row visible.
    for (int k = 1; k <= 3; ++k)
        file->exec(QString::fromUtf8("Insert Into KontantPræmieInit (Række, Antal, Værdi) Values (%1, %2, %3)")
                       .arg(k)
                       .arg(k * 2)
                       .arg(k * 100));
    file->exec(QString::fromUtf8("Insert Into SlagPræmieInit (Række, Antal, Værdi) Values (1, 1, 50)"));
    ScriptedUpgradeHost host;
    runSteps(*file, host, {5});
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join("\n").toStdString();

    const QString cash = QString::fromUtf8("Select * From KontantPræmier Where KapRef = ") + race;
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From KontantPræmier Where KapRef = ") + race), 3);
    // Row 1 keeps the race's own figures; rows 2 and 3 carry those of the templates, 4 being 2 * 2
    // and 300 being 3 * 100.
    EXPECT_EQ(file->value(cash + QString::fromUtf8(" And Række = 1"), "Antal").numberValue(), 5);
    EXPECT_EQ(file->value(cash + QString::fromUtf8(" And Række = 1"), QString::fromUtf8("Værdi")).numberValue(), 10);
    EXPECT_EQ(file->value(cash + QString::fromUtf8(" And Række = 2"), "Antal").numberValue(), 4);
    EXPECT_EQ(file->value(cash + QString::fromUtf8(" And Række = 3"), QString::fromUtf8("Værdi")).numberValue(), 300);
    // Three cash rows for both races make 6, and one loft row for both makes 2.
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From KontantPræmier")), 6);
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From SlagPræmier")), 2);

    // Again: nothing is missing any more.
    ScriptedUpgradeHost again;
    runSteps(*file, again, {5});
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From KontantPræmier")), 6);
}

// The two prize kinds are filled independently: having no cash templates must not keep the step
// from adding the loft row.
TEST(Steps0To24, EmptyCashTemplateAddsOnlyLoftPrizes)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode) Values (20, '91 - A')");
    file->exec(QString::fromUtf8("Insert Into SlagPræmieInit (Række, Antal, Værdi) Values (1, 1, 50)"));
    ScriptedUpgradeHost host;
    runSteps(*file, host, {5});
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From KontantPræmier")), 0);
    EXPECT_EQ(countRows(*file, QString::fromUtf8("Select Count(*) From SlagPræmier")), 1);
}

// The four fields cover a zero, a real class mark and a Null. Zero turns into Null, while 2 and
// Null stay as they are.
TEST(Steps0To24, ZeroClassMarksBecomeNullAndLoseTheirDefault)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Deltagere ([Ring nummer], KapflyvningREF, [Sektion A], [Sektion B], [Gruppe A], "
               "[Gruppe B]) Values ('045-24-0001', 1, 0, 2, Null, 0)");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {5});
    const QString row = "Select * From Deltagere";
    EXPECT_TRUE(file->value(row, "Sektion A").isNull());
    EXPECT_EQ(file->value(row, "Sektion B").numberValue(), 2);
    EXPECT_TRUE(file->value(row, "Gruppe A").isNull());
    EXPECT_TRUE(file->value(row, "Gruppe B").isNull());
    // A default left on these fields would put a value into later entries that leave them out.
    for (const char* f : {"Sektion A", "Sektion B", "Gruppe A", "Gruppe B"})
        EXPECT_EQ(file->db.tableDef("Deltagere").field(f).defaultValue(), "") << f;
}

// The same padded name is stored in four tables. Step 13 trims the three references but leaves
// Slag.Navn with its blanks, so the padded name and its references differ as raw text afterwards.
TEST(Steps0To24, LoftReferencesAreTrimmedButNotTheLoftName)
{
    auto file = ClubFile::base();
    file->exec("Insert Into Slag (Kodenr, Navn) Values (1, '  Hansen  ')");
    file->exec("Insert Into Deltagere ([Ring nummer], KapflyvningREF, SlagRef) Values ('045-24-0001', 1, '  Hansen  ')");
    file->exec("Insert Into Duebestand ([Ring nummer], SlagRef) Values ('045-24-0001', '  Hansen  ')");
    file->exec("Insert Into Uroplysninger (Slag, [Ur nr], UgeRef) Values ('  Hansen  ', '01', 20)");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {13});
    EXPECT_EQ(file->value("Select SlagRef From Deltagere").rawText(), "Hansen");
    EXPECT_EQ(file->value("Select SlagRef From Duebestand").rawText(), "Hansen");
    EXPECT_EQ(file->value("Select Slag From Uroplysninger").rawText(), "Hansen");
    EXPECT_EQ(file->value("Select Navn From Slag").rawText(), "  Hansen  ");
}

// The table has a shorter key field and lacks Points, and the query has its own SQL, so a step
// that rebuilt either of them would be noticed.
TEST(Steps0To24, ExistingObjectsAreKeptAsTheyAre)
{
    auto file = ClubFile::base();
    // A championship result table of an older make, without Kodenr.
    dao::TableDef old = file->db.createTableDef("Mesterskabsresultat");
    old.appendField(old.createField("MesterskabID", dao::FieldType::Text, 20));
    file->db.appendTableDef(old);
    file->db.createQueryDef("Q_Delt", "Select 1 As Egen");
    // The steps run below must not bring this query back.
    file->db.deleteQueryDef("Q_Kapflyvningsanmeldelse1");
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode) Values (20, '91 - A')");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {0, 19, 20, 23, 24});
    EXPECT_TRUE(host.questions.isEmpty()) << host.questions.join("\n").toStdString();

    dao::TableDef t = file->db.tableDef("Mesterskabsresultat");
    // Size 20 and the absent Points show that the table was not made anew, while Kodenr shows that
    // a missing field was still added to it.
    EXPECT_EQ(t.field("MesterskabID").size(), 20);
    EXPECT_FALSE(t.hasField("Points"));
    EXPECT_TRUE(t.hasField("Kodenr"));
    EXPECT_EQ(file->db.queryDef("Q_Delt").sql(), "Select 1 As Egen");
    EXPECT_FALSE(file->db.hasQueryDef("Q_Kapflyvningsanmeldelse1"));
    // True is stored as -1 in this kind of database, so the race is marked for calculation.
    EXPECT_EQ(file->value("Select Beregn From Kapflyvninger").rawInt(), -1);
}

// The field is made by hand without a default and the race is set to False. Step 23 has to leave
// the field definition alone and still mark the race.
TEST(Steps0To24, BeregnFieldThatExistsStaysAndEveryRaceIsMarked)
{
    auto file = ClubFile::base();
    dao::TableDef t = file->db.tableDef("Kapflyvninger");
    t.appendField(t.createField("Beregn", dao::FieldType::Boolean));
    file->exec("Insert Into Kapflyvninger (Uge, Farvekode, Beregn) Values (20, '91 - A', False)");
    ScriptedUpgradeHost host;
    runSteps(*file, host, {23});
    EXPECT_TRUE(host.questions.isEmpty());
    EXPECT_EQ(file->db.tableDef("Kapflyvninger").field("Beregn").defaultValue(), "");
    EXPECT_EQ(file->value("Select Beregn From Kapflyvninger").rawInt(), -1);
}

// Separate hosts keep the two counts apart: the calls made by step 22 must not add to those of
// steps 20 and 21.
TEST(Steps0To24, IndexStepsMakeNoProgressCallsTheOthersDo)
{
    auto file = ClubFile::base();
    ScriptedUpgradeHost quiet;
    runSteps(*file, quiet, {20, 21});
    EXPECT_EQ(quiet.progressCalls, 0);
    ScriptedUpgradeHost queries;
    runSteps(*file, queries, {22});
    EXPECT_EQ(queries.progressCalls, 2);
}

} // namespace
} // namespace pv::schema::test
