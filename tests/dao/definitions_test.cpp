/*
 * Stores table, index and query definitions through the DAO objects and reads them back by name,
 * in any letter case. The tests start from the empty data.mdb that DaoTest creates and call
 * makeSlag() first, since what follows reads or changes the Slag table. They then change the
 * database through a TableDef or through SQL and look at the result in a reopened file, a second
 * connection or the error number raised.
 */
#include "tests/dao/dao_fixture.h"

namespace pv::dao::testing {
namespace {

using Defs = DaoTest;

TEST_F(Defs, TableFieldsAndIndexesAreStoredWithTheirTypesAndFlags)
{
    // Closing and reopening makes the checks read what the file holds, not what the objects from
    // makeSlag() still remember.
    makeSlag();
    db.close();
    db = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    TableDef t = db.tableDef("SLAG"); // any case
    EXPECT_EQ(t.name(), "Slag");
    EXPECT_EQ(t.fieldNames(), QStringList({"Kodenr", "Navn", "Adresse", "Aktiv"}));
    EXPECT_EQ(t.field("navn").type(), FieldType::Text);
    EXPECT_EQ(t.field("Navn").size(), 30);
    // makeSlag() gives no size for Kodenr; the 4 is the byte size of a Long, while 30 for Navn is
    // a length in characters.
    EXPECT_EQ(t.field("Kodenr").size(), 4);
    EXPECT_EQ(t.field("Aktiv").defaultValue(), "True");
    EXPECT_TRUE(t.field("Adresse").allowZeroLength());
    EXPECT_TRUE(t.index("PrimaryKey").primary());
    EXPECT_TRUE(t.index("Navn").unique());
    EXPECT_EQ(t.index("Navn").fields(), QStringList({"Navn"}));
}

TEST_F(Defs, CollisionsAndAbsenceRaiseTheEngineNumbers)
{
    TableDef slag = makeSlag();
    struct Case {
        const char* what;
        std::function<void()> op;
        int number;
    };
    // The cases run in order on one database and share slag, so a change that got through would
    // show in the checks after the loop. Several names differ from the stored ones only in case,
    // such as slag and NAVN, and must still collide.
    const std::vector<Case> cases = {
        {"table exists", [&] { TableDef t = db.createTableDef("slag"); t.appendField(t.createField("X", FieldType::Long)); db.appendTableDef(t); }, 3010},
        {"query exists", [&] { db.createQueryDef("Q_A", "SELECT 1"); db.createQueryDef("q_a", "SELECT 2"); }, 3012},
        {"field twice", [&] { slag.appendField(slag.createField("NAVN", FieldType::Long)); }, 3191},
        {"missing table", [&] { db.tableDef("Nix"); }, 3265},
        {"missing field", [&] { slag.field("Nix"); }, 3265},
        {"delete missing field", [&] { slag.deleteField("Nix"); }, 3265},
        {"missing index", [&] { slag.deleteIndex("Nix"); }, 3265},
        {"missing query", [&] { db.queryDef("Q_Nix"); }, 3265},
        {"delete missing table", [&] { db.deleteTableDef("Nix"); }, 3265},
        {"second primary key", [&] { Index i = slag.createIndex("PK2"); i.addField("Navn"); i.setPrimary(true); slag.appendIndex(i); }, 3283},
        {"index exists", [&] { Index i = slag.createIndex("navn"); i.addField("Adresse"); slag.appendIndex(i); }, 3284},
        {"field in an index", [&] { slag.deleteField("Navn"); }, 3280},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.op), c.number) << c.what;
    // The refused changes left the table as it was.
    EXPECT_EQ(db.tableDef("Slag").fieldNames(), QStringList({"Kodenr", "Navn", "Adresse", "Aktiv"}));
    EXPECT_EQ(db.tableDef("Slag").indexNames(), QStringList({"PrimaryKey", "Navn"}));
}

TEST_F(Defs, ExecuteRunsActionSqlAndCountsRows)
{
    makeSlag();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Ørnen')");
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (2, 'Åen')");
    // The list {1} fills the question mark, so both rows match Kodenr >= 1 and the count is 2.
    db.execute("UPDATE Slag SET Adresse = 'Vej' WHERE Kodenr >= ?", dbFailOnError, {1});
    EXPECT_EQ(db.recordsAffected(), 2);
    Recordset rs = db.openRecordset("SELECT * FROM Slag ORDER BY Navn", RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("Navn").rawText(), "Ørnen"); // Danish order: Ø before Å
    // Neither INSERT names Aktiv, so the value must come from the field's default "True", and as a
    // Boolean, not as text.
    EXPECT_TRUE(rs.value("Aktiv").identical(Variant(true)));
}

TEST_F(Defs, DefinitionsChangedThroughAnotherConnectionAreSeen)
{
    makeSlag();
    // The second connection reads the definitions before the changes below, so a list it kept from
    // that moment would lack Telefon and Q_Slag.
    Database other = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    EXPECT_TRUE(other.hasTableDef("Slag"));
    TableDef t = db.tableDef("Slag");
    t.appendField(t.createField("Telefon", FieldType::Text, 20));
    db.createQueryDef("Q_Slag", "SELECT * FROM Slag");
    EXPECT_TRUE(other.tableDef("Slag").hasField("Telefon"));
    EXPECT_TRUE(other.hasQueryDef("q_slag"));
}

TEST_F(Defs, SelectIntoMakesATableWithTheSourceFieldTypes)
{
    makeSlag();
    db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (7, 'Mågen')");
    db.execute("SELECT Kodenr, Navn INTO Kopi FROM Slag");
    EXPECT_EQ(db.recordsAffected(), 1);
    TableDef kopi = db.tableDef("kopi");
    EXPECT_EQ(kopi.field("Kodenr").type(), FieldType::Long);
    EXPECT_EQ(kopi.field("Navn").type(), FieldType::Text);
    EXPECT_EQ(kopi.field("Navn").size(), 30);
    EXPECT_EQ(db.openRecordset("Kopi").value("Navn").rawText(), "Mågen");
    // SELECT INTO does not replace a table: the taken name raises 3010, as appending a second
    // table definition does.
    EXPECT_EQ(errorOf([&] { db.execute("SELECT Kodenr INTO Kopi FROM Slag"); }), 3010);
    db.deleteTableDef("Kopi");
    EXPECT_FALSE(db.hasTableDef("Kopi"));
}

} // namespace
} // namespace pv::dao::testing
