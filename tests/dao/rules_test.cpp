/*
 * Checks what happens when a row breaks a field's rule, is missing a required value, holds a value
 * the field cannot take or repeats a key, whether it is saved through a recordset or by an SQL
 * statement. The fixture builds the race table before each test, and its helpers add a race or try
 * one value under one rule, so that most tests are a list of cases run through them. An expected
 * number of 0 stands for a save that goes through. Later tests change the definitions, by new
 * rules, rebuilds, renames and reopening, and then try saves again to see that the checks still
 * hold.
 */
#include "tests/dao/dao_fixture.h"

#include "platform/dao/transaction.h"
#include "platform/system/clock.h"
#include "tests/support/system_fakes.h"

#include <sqlite3.h>

namespace pv::dao::testing {
namespace {

// Races: a counter key, a week with a validation rule and text, a required colour code, a byte.
class Rules : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // The races do not refer to this table; the tests of unique keys, of duplicates passed
        // over and of a rename to a taken name need it.
        makeSlag();
        TableDef t = db.createTableDef("Kapflyvninger");
        Field rc = t.createField("RecordCounter", FieldType::Long);
        // Saves leave this field out and the engine numbers the rows from 1, which later tests
        // count on: four races get 1 to 4.
        rc.setAttributes(dbAutoIncrField | dbFixedField);
        t.appendField(rc);
        Field uge = t.createField("Uge", FieldType::Integer);
        uge.setValidationRule(">=1 And <=53");
        // Having a text decides the error number as well as the wording: a broken rule with a text
        // gives 3316 and that text, one without gives 3317.
        uge.setValidationText("Uge skal være mellem 1 og 53");
        t.appendField(uge);
        Field farve = t.createField("Farvekode", FieldType::Text, 5);
        farve.setRequired(true);
        t.appendField(farve);
        Field station = t.createField("Station", FieldType::Long);
        // This rule has no text, so breaking it gives 3317. Null is let through by its first half,
        // which addRace relies on when no station is given.
        station.setValidationRule("Is Null Or Between 1 And 999");
        t.appendField(station);
        // A byte holds 0 to 255, so the 256 and 300 tried below are refused by the type, without a
        // rule.
        t.appendField(t.createField("Antal", FieldType::Byte));
        db.appendTableDef(t);
    }

    // One value tried under one rule on one field of Prøve. Where passes is false the save must
    // end in 3317, because saveUnderRule sets a rule but no text.
    struct RuleCase {
        const char* field;
        const char* rule;
        Variant value;
        bool passes;
    };

    // Prøve: Tekst Text(10), Tal Long, Dato Date.
    void makeProeve()
    {
        TableDef t = db.createTableDef("Prøve");
        t.appendField(t.createField("Tekst", FieldType::Text, 10));
        t.appendField(t.createField("Tal", FieldType::Long));
        t.appendField(t.createField("Dato", FieldType::Date));
        db.appendTableDef(t);
    }

    // The error of adding a row of Prøve through a recordset while the case's rule holds.
    int saveUnderRule(const RuleCase& c)
    {
        // Setting the rule takes effect on the stored table at once, with nothing to append, so
        // the recordset opened next already works under it.
        db.tableDef("Prøve").field(c.field).setValidationRule(c.rule);
        Recordset rs = db.openRecordset("Prøve", RecordsetType::Table);
        rs.addNew();
        rs.setValue(c.field, c.value);
        // Just the save is caught. An error from setting the rule or the value would leave the
        // helper and fail the test instead of passing for a broken rule.
        const int error = errorOf([&] { rs.update(); });
        // Reached after a refused save too, since errorOf has turned the error into a number. A
        // rule left on Tal would also judge later cases that fill only Tekst or Dato and leave Tal
        // Null.
        db.tableDef("Prøve").field(c.field).setValidationRule("");
        return error;
    }

    // Lets the error out to the caller, so a test that expects a refusal wraps the call in
    // errorOf, while a bare call also checks that the row is accepted. Antal is left unset.
    void addRace(const Variant& uge, const Variant& farve, const Variant& station = Variant::null())
    {
        Recordset rs = db.openRecordset("Kapflyvninger", RecordsetType::Dynaset);
        rs.addNew();
        rs.setValue("Uge", uge);
        rs.setValue("Farvekode", farve);
        rs.setValue("Station", station);
        rs.update();
    }
};

TEST_F(Rules, SavesThatBreakARuleFailWithTheEngineNumber)
{
    // An empty text means that the wording is not compared; the loop then asks only that the error
    // has some text.
    struct Case {
        const char* what;
        std::function<void()> save;
        int number;
        QString text;
    };
    // Each case is wrong in one respect: 54 is past 53, 1000 past 999, and "910123" has six
    // characters for a field of five. The lambdas that set 256 and "tolv" never call update, so
    // 3349 and 3421 have to come from setting the value, before any save.
    const std::vector<Case> cases = {
        {"validation text", [&] { addRace(54, "9101"); }, 3316, "Uge skal være mellem 1 og 53"},
        {"rule without text", [&] { addRace(5, "9101", 1000); }, 3317, {}},
        {"required", [&] { addRace(5, Variant::null()); }, 3314, {}},
        {"empty text", [&] { addRace(5, ""); }, 3315, {}},
        {"text too long", [&] { addRace(5, "910123"); }, 3163, {}},
        {"byte out of range", [&] { Recordset rs = db.openRecordset("Kapflyvninger"); rs.addNew(); rs.setValue("Antal", 256); }, 3349, {}},
        {"not a number", [&] { Recordset rs = db.openRecordset("Kapflyvninger"); rs.addNew(); rs.setValue("Uge", "tolv"); }, 3421, {}},
        {"sql: rule", [&] { db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (0, 'A')", dbFailOnError); }, 3316, {}},
        {"sql: required", [&] { db.execute("INSERT INTO Kapflyvninger (Uge) VALUES (3)", dbFailOnError); }, 3314, {}},
        {"sql: out of range", [&] { db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Antal) VALUES (3, 'A', 300)", dbFailOnError); }, 3349, {}},
    };
    // A save that goes through is reported and the loop carries on, so one wrong case does not
    // hide the rest.
    for (const Case& c : cases) {
        try {
            c.save();
            ADD_FAILURE() << c.what << ": saved";
        } catch (const DaoError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            if (!c.text.isEmpty()) {
                EXPECT_EQ(e.text(), c.text) << c.what;
            }
            EXPECT_FALSE(e.text().isEmpty());
        }
    }
    addRace(53, "9101", 1); // the boundaries pass
    addRace(1, "9101");     // Null passes "Is Null Or ..."
    Recordset rs = db.openRecordset("SELECT Count(*) AS n FROM Kapflyvninger", RecordsetType::Snapshot);
    // The refused saves must have left no row behind, so the count is just the two races added
    // above.
    EXPECT_EQ(rs.value("n").numberValue(), 2);
}

TEST_F(Rules, RuleFormsOfTheOriginalEngine)
{
    makeProeve();
    // A rule does not name its field: each comparison takes it as its left side, also after And
    // and Or. ">=1 And <=53 Or =99" therefore reads as a week from 1 to 53, or 99, and 99 passes
    // by its last part. Dates are day numbers, 43861 being 31 January 2020 and 43860 the day
    // before.
    const std::vector<RuleCase> cases = {
        {"Tal", "Between 1 And 53", 53, true},
        {"Tal", "Between 1 And 53", 0, false},
        {"Tal", "Not Between 1 And 5", 3, false},
        {"Tal", "<>0", 0, false},
        {"Tal", "Is Null Or >0", Variant::null(), true},
        {"Tal", "Is Not Null", Variant::null(), false},
        {"Tal", ">=1 And <=53 Or =99", 99, true},
        {"Tal", "(>=1 And <=53) Or -1", -1, true},
        {"Tekst", "In (\"A\",\"B\")", "b", true}, // text without regard to case
        {"Tekst", "In ('A','B')", "C", false},
        {"Tekst", "Like \"9*\"", "9101", true},
        {"Tekst", "Like \"9*\"", "8101", false},
        {"Dato", ">=#1/31/2020#", Variant::date(43861), true},
        {"Dato", ">=#1/31/2020#", Variant::date(43860), false},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(saveUnderRule(c), c.passes ? 0 : 3317) << c.rule << " " << c.value.debugString().toStdString();
}

TEST_F(Rules, ARuleMeansWhatTheSameTestMeansInAQuery)
{
    makeProeve();
    // The time of day is the fraction of the day number: 10.5 / 24 is 0.4375, so this is
    // 43861.4375, and plain 43861 is midnight the same day.
    const double halfPastTen = 43861 + 10.5 / 24; // 31 January 2020 10:30
    // In Like, # stands for one digit, so "123" matches "12#" and "12a" does not. The date
    // literals come month first with a two-digit year and also year first; the equality case holds
    // only if the literal gives the same fraction as the stored value.
    const std::vector<RuleCase> cases = {
        {"Tekst", "Like \"12#\"", "123", true},
        {"Tekst", "Like \"12#\"", "12a", false},
        {"Tekst", "Like \"[A-C]*\"", "bå", true}, // without regard to case
        {"Tekst", "Like \"[A-C]*\"", "Dal", false},
        {"Tekst", "Like \"*Ø\"", "sø", true},     // Danish letters fold too
        {"Tekst", "= \"ÆBLE\"", "æble", true},
        {"Tekst", "> \"Å\"", "Ø", false},          // Danish order: Æ Ø Å
        {"Dato", "= #1/31/20 10:30#", Variant::date(halfPastTen), true},
        {"Dato", "= #1/31/20 10:30#", Variant::date(43861), false},
        {"Dato", "< #2020-01-31 10:31:00#", Variant::date(halfPastTen), true},
    };
    for (const RuleCase& c : cases) {
        const std::string what = std::string(c.field) + " " + c.rule + " " + c.value.debugString().toStdString();
        // Clears the row of the case before, and the one saveUnderRule may have added, so that the
        // count below can be only 0 or 1.
        db.execute("DELETE FROM Prøve");
        // No rule is on the field at this point, so a value that the rule will refuse can still be
        // stored and put to the query.
        db.execute(QStringLiteral("INSERT INTO Prøve (%1) VALUES (?)").arg(c.field), dbFailOnError, {c.value});
        // The rule is set straight after the field name, as in WHERE [Tekst] Like "12#". That
        // works because each rule in this list is a single comparison; a second one after And or
        // Or would need the name again.
        const std::string inQuery =
            recordsetRows(db, QStringLiteral("SELECT Count(*) FROM Prøve WHERE [%1] %2").arg(c.field, c.rule));
        EXPECT_EQ(inQuery, c.passes ? "1" : "0") << what;
        // Comes after the query, as a save that passes adds a second row and would make the count
        // 2.
        EXPECT_EQ(saveUnderRule(c), c.passes ? 0 : 3317) << what;
    }
}

TEST_F(Rules, AnEditAndAnUpdateStatementAreRefusedAlike)
{
    // The single row that each case tries to change. As the changes are refused, it is the same
    // row for the next case.
    addRace(20, "9101", 5);
    // One change in two forms: a field and value for the recordset, and the SET part of the
    // matching UPDATE.
    struct Case {
        const char* field;
        Variant value;
        const char* sql;
    };
    const std::vector<Case> cases = {
        {"Uge", 54, "Uge = 54"},                 // the rule's own text
        {"Station", 1000, "Station = 1000"},     // a rule without a text
        {"Farvekode", Variant::null(), "Farvekode = Null"},
        {"Farvekode", "", "Farvekode = ''"},
    };
    for (const Case& c : cases) {
        // A way that raises nothing leaves its number at 0. The check against 0 further down is
        // needed because two saves that both went through would otherwise compare as equal.
        DaoError byEdit(0, {});
        DaoError bySql(0, {});
        try {
            Recordset rs = db.openRecordset("SELECT * FROM Kapflyvninger", RecordsetType::Dynaset);
            rs.edit();
            rs.setValue(c.field, c.value);
            rs.update();
        } catch (const DaoError& e) {
            byEdit = e;
        }
        try {
            db.execute(QStringLiteral("UPDATE Kapflyvninger SET %1").arg(c.sql), dbFailOnError);
        } catch (const DaoError& e) {
            bySql = e;
        }
        EXPECT_NE(byEdit.number(), 0) << c.sql;
        EXPECT_EQ(byEdit.number(), bySql.number()) << c.sql;
        EXPECT_EQ(byEdit.text(), bySql.text()) << c.sql;
    }
    // A field set to the value it holds is not checked again, as a statement leaves it too: the
    // row's station of 5 came before a rule it breaks.
    db.tableDef("Kapflyvninger").field("Station").setValidationRule("Between 100 And 999");
    // Antal does change, which gives the save something to write while Station keeps its value.
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE Kapflyvninger SET Station = 5, Antal = 2", dbFailOnError); }), 0);
    Recordset rs = db.openRecordset("Kapflyvninger", RecordsetType::Dynaset);
    rs.edit();
    rs.setValue("Station", 5);
    rs.setValue("Antal", 3);
    EXPECT_EQ(errorOf([&] { rs.update(); }), 0);
    // 6 is as far outside 100 to 999 as 5 was, but it differs from the stored value, so this time
    // the rule is applied.
    rs.edit();
    rs.setValue("Station", 6);
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3317);
}

TEST_F(Rules, AfterAWalkThatEditsEveryRowOtherWritesAreStillChecked)
{
    for (int i = 1; i <= 20; ++i)
        addRace(i, "91");
    // Writes Antal in each row through one recordset, then returns to the first row and tries week
    // 54, which must be refused and leave the week as it was. The recordset is gone when the
    // lambda returns, before the write that follows it.
    const auto walk = [&](int antal) {
        Recordset rs = db.openRecordset("SELECT * FROM Kapflyvninger ORDER BY Uge");
        for (; !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs.setValue("Antal", antal);
            rs.update();
        }
        // The walk's own edits are still checked.
        rs.moveFirst();
        rs.edit();
        rs.setValue("Uge", 54);
        EXPECT_EQ(errorOf([&] { rs.update(); }), 3316);
    };
    // The refused writes below fall inside this transaction and may undo only themselves: the last
    // line expects the fourth walk to be committed.
    Transaction tx(db);
    walk(1);
    // A statement, a new row and a write through the raw connection, each right after the walk.
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE Kapflyvninger SET Uge = 54", dbFailOnError); }), 3316);
    walk(2);
    EXPECT_EQ(errorOf([&] { addRace(7, Variant::null()); }), 3314);
    walk(3);
    // This goes to SQLite without passing through the layer, so there is no engine number to
    // compare, just the fact that an empty colour code is refused.
    EXPECT_NE(sqlite3_exec(db.handle(), "UPDATE Kapflyvninger SET Farvekode = ''", nullptr, nullptr, nullptr), SQLITE_OK);
    walk(4);
    tx.commit();
    // Twenty rows, Antal 4 throughout from the last walk, and 20 still the highest week, so no
    // attempt at 54 and no refused row was kept.
    EXPECT_EQ(recordsetRows(db, "SELECT Count(*), Min(Antal), Max(Antal), Max(Uge) FROM Kapflyvninger"), "20|4|4|20");
}

TEST_F(Rules, RuleFormsJudgeAnEditAsTheyJudgeAStatement)
{
    makeProeve();
    struct Case {
        RuleCase rule;
        Variant before; // the row's value before the edit, which the rule allows
    };
    // Each new value differs from the one before it, since an unchanged field is not checked. With
    // 8, both halves of ">5 And <10" hold and Not makes the rule false, hence 3317. With 5, "<10
    // And >Null" is true And Null, which is Null and not false, so the save passes.
    const std::vector<Case> cases = {
        {{"Tal", "Between 1 And 53", 53, true}, 7},
        {{"Tal", "Not Between 1 And 5", 3, false}, 7},
        {{"Tal", "<>0", 0, false}, 7},
        {{"Tal", "Is Null Or >0", Variant::null(), true}, 7},
        {{"Tal", "Is Not Null", Variant::null(), false}, 7},
        {{"Tal", ">=1 And <=53 Or =99", 99, true}, 7},
        {{"Tal", "(>=1 And <=53) Or -1", -1, true}, 7},
        {{"Tal", "Not (>5 And <10)", 8, false}, 3},
        {{"Tal", "In (1, 2, 3)", 4, false}, 3},
        {{"Tal", "<10 And >Null", 5, true}, 7}, // Null leaves the rule unbroken
        {{"Tekst", "In ('A','B')", "b", true}, "A"},
        {{"Tekst", "Like '9*'", "8101", false}, "9101"},
        {{"Dato", ">=#1/31/2020#", Variant::date(43860), false}, Variant::date(43861)},
    };
    // One row written before the rule comes, which the rule then judges only in what changes.
    const auto freshRow = [&](const Case& c) {
        // The previous case's rule must go before the insert: "In (1, 2, 3)" would refuse the 7
        // that the next case starts from. Rules on other fields stay, so the last Tal rule is
        // still there for the Tekst and Dato cases and must let a Null Tal through.
        db.tableDef("Prøve").field(c.rule.field).setValidationRule("");
        db.execute("DELETE FROM Prøve");
        db.execute(QStringLiteral("INSERT INTO Prøve ([%1]) VALUES (?)").arg(c.rule.field), dbFailOnError, {c.before});
        db.tableDef("Prøve").field(c.rule.field).setValidationRule(c.rule.rule);
    };
    for (const Case& c : cases) {
        freshRow(c);
        Recordset rs = db.openRecordset("Prøve", RecordsetType::Dynaset);
        rs.edit();
        rs.setValue(c.rule.field, c.rule.value);
        const int byEdit = errorOf([&] { rs.update(); });
        // Closed before freshRow deletes the row it stands on and changes the field's rule.
        rs.close();
        // The statement needs the same starting row as the edit. An accepted edit has already
        // stored the new value, and setting it again would not be checked.
        freshRow(c);
        const int bySql = errorOf([&] {
            db.execute(QStringLiteral("UPDATE Prøve SET [%1] = ?").arg(c.rule.field), dbFailOnError, {c.rule.value});
        });
        EXPECT_EQ(byEdit, c.rule.passes ? 0 : 3317) << c.rule.rule;
        EXPECT_EQ(bySql, byEdit) << c.rule.rule;
    }
}

TEST_F(Rules, DefaultsFillNewRowsThroughRecordsetsAndSql)
{
    // The default =Date() depends on the clock, so it is held at 13 May 2025, day number 45790.
    // The 10:30 must not show in the result, as Date() gives the day alone.
    pv::test::TestClock::setFixed(QDateTime(QDate(2025, 5, 13), QTime(10, 30)));
    TableDef t = db.tableDef("Kapflyvninger");
    Field oprettet = t.createField("Oprettet", FieldType::Date);
    oprettet.setDefaultValue("=Date()");
    t.appendField(oprettet);
    Field klasse = t.createField("Klasse", FieldType::Text, 2);
    // A default is an expression, so a text needs its own quotes inside the string: "A1" with
    // quotes gives the value A1.
    klasse.setDefaultValue("\"A1\"");
    t.appendField(klasse);
    Recordset rs = db.openRecordset("Kapflyvninger");
    rs.addNew();
    // Defaults must be readable as soon as the row is begun, before anything is set or saved.
    EXPECT_TRUE(rs.value("Oprettet").identical(Variant::date(45790))) << rs.value("Oprettet").debugString().toStdString();
    EXPECT_EQ(rs.value("Klasse").rawText(), "A1");
    rs.setValue("Uge", 20);
    rs.setValue("Farvekode", "9101");
    rs.update();
    // Neither defaulted field is named here, so the statement has to get the same values without a
    // recordset filling them in.
    db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (21, '9102')", dbFailOnError);
    Recordset check = db.openRecordset("SELECT Oprettet, Klasse FROM Kapflyvninger", RecordsetType::Snapshot);
    for (; !check.eof(); check.moveNext()) {
        EXPECT_EQ(check.value("Oprettet").numberValue(), 45790);
        EXPECT_EQ(check.value("Klasse").rawText(), "A1");
    }
    // The fixed time is set through a static call and would otherwise still hold for tests that
    // run after this one.
    pv::test::TestClock::reset();
}

TEST_F(Rules, UniqueIndexComparesTextWithoutRegardToCase)
{
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Ørnereden')");
    // The number is new and the name differs only in case, Ø included, so the clash must be found
    // on Navn. The next statement turns this round with a new name and a number in use.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (2, 'øRNEREDEN')", dbFailOnError); }), 3022);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Andet')", dbFailOnError); }), 3022);
    Recordset rs = db.openRecordset("Slag", RecordsetType::Table);
    rs.addNew();
    rs.setValue("Kodenr", 3);
    rs.setValue("Navn", "ØRNEREDEN");
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3022);
    // A key left out is an error of its own, 3058, and not a duplicate.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Slag (Navn) VALUES ('Uden nøgle')", dbFailOnError); }), 3058);
}

TEST_F(Rules, ExecuteWithFailOnErrorAppliesAllOrNothingAndWithoutItPassesOverBadRows)
{
    for (int uge : {10, 20, 30, 40})
        addRace(uge, "9101");
    // Adding 20 weeks breaks the rule for 40 only.
    EXPECT_EQ(errorOf([&] { db.execute("UPDATE Kapflyvninger SET Uge = Uge + 20", dbFailOnError); }), 3316);
    // The sum is still 10 + 20 + 30 + 40, so the three rows that could have moved were undone
    // together with the one that failed.
    Recordset before = db.openRecordset("SELECT Sum(Uge) AS s FROM Kapflyvninger", RecordsetType::Snapshot);
    EXPECT_EQ(before.value("s").numberValue(), 100);

    // Without the flag the same statement moves 10, 20 and 30 to 30, 40 and 50. The last row would
    // become 60, so it stays at 40 and is not counted as affected.
    db.execute("UPDATE Kapflyvninger SET Uge = Uge + 20");
    EXPECT_EQ(db.recordsAffected(), 3);
    Recordset after = db.openRecordset("SELECT Sum(Uge) AS s FROM Kapflyvninger", RecordsetType::Snapshot);
    EXPECT_EQ(after.value("s").numberValue(), 30 + 40 + 50 + 40);

    // A duplicate key is passed over the same way.
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'A')");
    // The races have counters 1 to 4 and Kodenr 1 is taken, so 2, 3 and 4 go in.
    db.execute("INSERT INTO Slag (Kodenr, Navn) SELECT RecordCounter, 'Slag ' & RecordCounter FROM Kapflyvninger");
    EXPECT_EQ(db.recordsAffected(), 3);
    // Errors of the statement itself are raised either way.
    EXPECT_NE(errorOf([&] { db.execute("UPDATE Nix SET A = 1"); }), 0);
}

TEST_F(Rules, RuleSetOnAFieldWithRowsAppliesToLaterSaves)
{
    // This row is there while the rule changes; its week lies within both the old range and the
    // new one.
    addRace(30, "9101");
    Field uge = db.tableDef("Kapflyvninger").field("Uge");
    uge.setValidationRule(">=16 And <=35");
    uge.setValidationText("Uge skal være mellem 16 og 35");
    EXPECT_EQ(errorOf([&] { addRace(40, "9101"); }), 3316);
    // Opening the file again shows that the rule is kept in it and not just in the open objects.
    // The field is fetched anew from here on, since uge came from the database as it was before
    // closing.
    db.close();
    db = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    EXPECT_EQ(db.tableDef("Kapflyvninger").field("Uge").validationRule(), ">=16 And <=35");
    EXPECT_EQ(errorOf([&] { addRace(15, "9101"); }), 3316);
    // A rule that cannot be read is refused with 3075 when it is set, and the rule already there
    // must stay in force.
    EXPECT_EQ(errorOf([&] { db.tableDef("Kapflyvninger").field("Uge").setValidationRule(">= And"); }), 3075);
    EXPECT_EQ(db.tableDef("Kapflyvninger").field("Uge").validationRule(), ">=16 And <=35");
}

TEST_F(Rules, RebuildsKeepRowsIndexesOrderAndCounter)
{
    addRace(10, "A");
    addRace(11, "B");
    addRace(12, "C");
    db.execute("DELETE FROM Kapflyvninger WHERE Uge = 12"); // counter 3 is never reused
    TableDef t = db.tableDef("Kapflyvninger");
    // The two rows left, 10 with A and 11 with B, differ in both fields, so a unique index can be
    // added over them.
    Index i = t.createIndex("UgeFarve");
    i.addField("Uge");
    i.addField("Farvekode");
    i.setUnique(true);
    t.appendIndex(i);
    t.field("Antal").setDefaultValue("7"); // not possible in place: the table is rebuilt
    t.deleteField("Station");              // also a rebuild
    t.appendField(t.createField("Sidst", FieldType::Date));
    EXPECT_EQ(t.fieldNames(), QStringList({"RecordCounter", "Uge", "Farvekode", "Antal", "Sidst"}));

    Recordset rs = db.openRecordset("Kapflyvninger", RecordsetType::Dynaset);
    // Stops the test here if rows were lost, since the lines below read the first of them.
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_TRUE(rs.value("Antal").isNull()); // rows that were there keep Null
    rs.addNew();
    rs.setValue("Uge", 13);
    rs.setValue("Farvekode", "D");
    EXPECT_EQ(rs.value("RecordCounter").numberValue(), 4); // readable at once
    EXPECT_EQ(rs.value("Antal").numberValue(), 7);
    rs.update();
    // Week 10 with 'a' equals the stored 10 with 'A' when case is disregarded, so the unique index
    // came through the rebuilds. Week 99 in the next line tests the same for the rule on Uge.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (10, 'a')", dbFailOnError); }), 3022);
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (99, 'x')", dbFailOnError); }), 3316);

    db.close();
    db = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    // Removes the row with the highest counter, 4, leaving 1 and 2. The next row must get 5, where
    // counting on from the highest row left would give 3; the refused inserts above must not have
    // used up a number either.
    db.execute("DELETE FROM Kapflyvninger WHERE Uge = 13");
    db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (14, 'E')");
    Recordset last = db.openRecordset("SELECT Max(RecordCounter) AS m FROM Kapflyvninger", RecordsetType::Snapshot);
    EXPECT_EQ(last.value("m").numberValue(), 5);
}

TEST_F(Rules, RenamesKeepTheRules)
{
    db.tableDef("Kapflyvninger").field("Uge").setName("UGE_NR");
    db.renameTableDef("Kapflyvninger", "Flyvninger");
    EXPECT_FALSE(db.hasTableDef("Kapflyvninger"));
    // 60 is refused under the new field and table names, and 3316 rather than 3317 shows that the
    // validation text came along with the rule.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO Flyvninger (UGE_NR, Farvekode) VALUES (60, 'A')", dbFailOnError); }), 3316);
    db.execute("INSERT INTO Flyvninger (UGE_NR, Farvekode) VALUES (6, 'A')", dbFailOnError);
    // Slag from the fixture already has this name, as table names that differ only in case count
    // as the same.
    EXPECT_EQ(errorOf([&] { db.renameTableDef("Flyvninger", "slag"); }), 3010);
}

} // namespace
} // namespace pv::dao::testing
