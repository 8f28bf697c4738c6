// The dialect through the database engine: saved queries stored as query definitions, opened as
// recordsets, with parameters, domain functions and a crosstab whose columns come from the data.

#include "dialect_saved_queries.h"

#include "dao_fixture.h"
#include "platform/dao/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace pv::dao;
using pv::Variant;

// Builds a small club database and runs saved queries on it. SetUp() makes the tables, then the
// rows, then stores three of the shared saved queries, and every test starts from that same state.
// The expected strings in the tests follow from these rows, so a changed or added row can change
// the results of several tests.
class DialectEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Workspace::defaultWorkspace().createDatabase(dir.filePath("data.mdb"));
        table("Slag", {{"Kodenr", FieldType::Long}, {"Navn", FieldType::Text}});
        table("Duebestand", {{"Ring nummer", FieldType::Text}, {"SlagRef", FieldType::Text}, {"Køn", FieldType::Text}});
        table("Stationer", {{"Stationsnr", FieldType::Long}, {"Navn", FieldType::Text}, {"Skjul", FieldType::Boolean}});
        table("Markering", {{"Id", FieldType::Long}, {"Tillæg_per_due", FieldType::Double}});
        table("Kapflyvninger", {{"RecordCounter", FieldType::Long}, {"Uge", FieldType::Integer},
                                {"Farvekode", FieldType::Text}, {"Regi", FieldType::Text}, {"Station", FieldType::Long},
                                {"IndlevDato", FieldType::Date}, {"SlipDato", FieldType::Date},
                                {"Gebyr", FieldType::Double}, {"Ærespræmier", FieldType::Text},
                                {"LMU", FieldType::Text}, {"Kl_E", FieldType::Boolean}, {"Kl_P", FieldType::Boolean},
                                {"Stipuleret_løsladelsesdato", FieldType::Date}});
        table("Deltagere", {{"Ring nummer", FieldType::Text}, {"KapflyvningREF", FieldType::Long},
                            {"SlagRef", FieldType::Text}, {"Point", FieldType::Double}});
        table("Afstandsliste", {{"SlagRef", FieldType::Long}, {"Stationsnr", FieldType::Long}, {"Afstand", FieldType::Double}});

        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Bo')");
        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (2, 'Åse')");
        // Bo gets three pigeons and Åse none, which the blank row and DCount tests rely on.
        for (const char* ring : {"DK-1", "DK-2", "DK-3"})
            db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES (?, 'Bo', 'A')", 0, {Variant(ring)});
        // An INSERT without a field list fills the columns in the order the table() calls above
        // give them, so reordering those lists breaks these statements.
        db.execute("INSERT INTO Stationer VALUES (10, 'Tønder', False)");
        db.execute("INSERT INTO Stationer VALUES (20, 'Hamburg', False)");
        db.execute("INSERT INTO Markering (Id, Tillæg_per_due) VALUES (1, 0.5)");
        db.execute("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi, Station, SlipDato, Kl_E, Kl_P) "
                   "VALUES (100, 20, '91 - Sprint Øst', 'Qvn', 10, #5/17/2025#, False, True)");
        db.execute("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi, Station, Kl_E, Kl_P) "
                   "VALUES (101, 21, '95 - Mellem', 'Sektion', 20, True, False)");
        db.execute("INSERT INTO Deltagere VALUES ('DK-1', 100, 'Bo', 12.5)");
        // The loft is spelled 'bo' here and 'Bo' elsewhere on purpose: the entry must still join
        // to Slag. Its Point of 0 sets it apart from DK-1 in the same race.
        db.execute("INSERT INTO Deltagere VALUES ('DK-2', 100, 'bo', 0)");
        db.execute("INSERT INTO Deltagere VALUES ('DK-1', 101, 'Bo', 3)");
        db.execute("INSERT INTO Afstandsliste VALUES (1, 10, 100.5)");
        db.execute("INSERT INTO Afstandsliste VALUES (1, 20, 300)");
        db.execute("INSERT INTO Afstandsliste VALUES (2, 10, 120)");

        for (const auto& q : dialect_test::kSavedQueries)
            if (QString::fromUtf8(q.name) == "Q_AntalDuerPrRegi" || QString::fromUtf8(q.name) == "Q_Vacc_AntalTomme"
                || QString::fromUtf8(q.name) == "Q_Kapflyvningsplan")
                db.createQueryDef(QString::fromUtf8(q.name), QString::fromUtf8(q.text));
    }
    void TearDown() override { db.close(); }

    // Fields are appended before the definition itself, so the table is created with all its
    // columns at once, in list order.
    void table(const QString& name, const QList<QPair<QString, FieldType>>& fields)
    {
        TableDef t = db.createTableDef(name);
        for (const auto& [field, type] : fields)
            t.appendField(t.createField(field, type));
        db.appendTableDef(t);
    }

    std::string rows(const QString& source, const Parameters& p = {}) { return pv::dao::testing::recordsetRows(db, source, p); }

    QTemporaryDir dir;
    Database db;
};

TEST_F(DialectEngine, RegistryStoredInOtherCaseCountsUnderQvn)
{
    // Race 100 is 'Qvn' with two entries, DK-1 with 12.5 points and DK-2 with 0, giving 2 in total
    // and 1 calculated. Race 101 is 'Sektion' with one entry. Åse has no entries and gets no row.
    EXPECT_EQ(rows("SELECT Navn, QVNIalt, QVNBeregnede, SektionIalt FROM Q_AntalDuerPrRegi"), "Bo|2|1|1");
}

TEST_F(DialectEngine, BlankRowsPerLoft)
{
    // The three pigeons of Bo leave 57 blank rows, while Åse with none has the full 60.
    EXPECT_EQ(rows("SELECT Navn, Tomme FROM Q_Vacc_AntalTomme ORDER BY Kodenr"), "Bo|57;Åse|60");
}

TEST_F(DialectEngine, RacePlanScheme)
{
    // Week 20 is race 100 alone: the colour code '91 - Sprint Øst' gives Sprint, Kl_P being True
    // gives P, and 0.5 is the Tillæg_per_due stored in Markering. The query name is written in
    // lower case to check that it is found anyway.
    EXPECT_EQ(rows("SELECT Skema, Kl, Tillæg FROM q_kapflyvningsplan WHERE Uge = 20"), "Sprint|P|0.5");
    Recordset rs = db.openRecordset("Q_Kapflyvningsplan", RecordsetType::Snapshot);
    EXPECT_EQ(rs.fieldName(0), "Uge");
    // The station name may be reported with or without its table in front; either form passes.
    EXPECT_EQ(rs.fieldIndex("Stationer.Navn") >= 0 || rs.fieldIndex("Navn") >= 0, true);
}

TEST_F(DialectEngine, ParametersByNameAndPosition)
{
    Parameters named;
    // The value is in lower case, so the row with Kodenr 2 is found only if text compares without
    // regard to case.
    named.set("[Hvilket slag]", Variant("åse"));
    EXPECT_EQ(rows("SELECT Kodenr FROM Slag WHERE Navn = [Hvilket slag]", named), "2");
    // The values bind in the order of the question marks, 2 and then 1; ORDER BY still puts Bo
    // first.
    EXPECT_EQ(rows("SELECT Navn FROM Slag WHERE Kodenr = ? OR Kodenr = ? ORDER BY Kodenr", {Variant(2), Variant(1)}),
              "Bo;Åse");
    // A loft called "Navn" deletes only itself.
    db.execute("DELETE FROM Slag WHERE Navn = \"Navn\"", dbFailOnError);
    // In Jet SQL double quotes enclose text. Read as the column, as SQLite would, the condition
    // would be Navn = Navn and delete both lofts; as text it matches none, hence 0.
    EXPECT_EQ(db.recordsAffected(), 0);
}

TEST_F(DialectEngine, DomainFunctionWithCriteriaPerRow)
{
    // Doubled quotes stand for one quote inside the text, so for Bo the criteria become SlagRef =
    // 'Bo' and count 3. They are built anew from the Navn of each row, and Åse gets 0.
    EXPECT_EQ(rows("SELECT Navn, DCount('*', 'Duebestand', 'SlagRef = ''' & Navn & '''') AS Duer FROM Slag ORDER BY Kodenr"),
              "Bo|3;Åse|0");
}

// A dynaset on a saved query that only picks rows and columns edits the tables behind it, as the
// loft dialog's distance grid does through "SELECT * FROM [Q_Afstandsliste] Where [SlagRef] = ...".
TEST_F(DialectEngine, DynasetThroughASavedQueryEditsItsTable)
{
    db.createQueryDef("Q_Afstand", "SELECT SlagRef, Afstandsliste.Stationsnr, Afstand, Stationer.Navn FROM Afstandsliste "
                                   "INNER JOIN Stationer ON Afstandsliste.Stationsnr = Stationer.Stationsnr "
                                   "ORDER BY Afstandsliste.Stationsnr DESC");
    // Loft 1 has distances to stations 10 and 20. The outer SELECT has no order of its own, so the
    // saved query's descending one must carry through and put station 20 first.
    Recordset rs = db.openRecordset("SELECT * FROM [Q_Afstand] Where [SlagRef] = 1", RecordsetType::Dynaset);
    ASSERT_TRUE(rs.updatable());
    EXPECT_EQ(rs.value("Stationsnr").numberValue(), 20); // the saved query's order
    rs.edit();
    rs.setValue("Afstand", Variant(301.25));
    rs.update();
    // Reads the table itself and not the recordset, which shows that update() reached the row
    // behind the join.
    EXPECT_EQ(rows("SELECT Afstand FROM Afstandsliste WHERE SlagRef = 1 AND Stationsnr = 20"), "301.25");
}

TEST_F(DialectEngine, CrosstabColumnsFromTheData)
{
    // The PIVOT names no columns, so they come from the station numbers found, 10 and 20. Loft 2
    // has no distance to station 20 and shows NULL there.
    const QString sql = "TRANSFORM Max(Afstand) SELECT SlagRef FROM Afstandsliste GROUP BY SlagRef PIVOT Stationsnr";
    EXPECT_EQ(rows(sql), "1|100.5|300;2|120|NULL");
    db.execute("INSERT INTO Afstandsliste VALUES (2, 30, 50)");
    // The new station 30 adds a column for both lofts when the same SQL is run again, so the
    // column list must not be kept from the first run.
    EXPECT_EQ(rows(sql), "1|100.5|300|NULL;2|120|NULL|50");
}

} // namespace
