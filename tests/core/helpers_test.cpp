/*
 * Checks the null helpers on single values, then the data helpers on a small database built anew
 * for each test in a temporary folder. The tests add rows or drop a table to reach the cases where
 * a helper must answer null.
 */
#include "core/helpers.h"

#include "platform/dao/database.h"
#include "platform/value/dates.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(NullHelpers, ConvertOnlyWhatTheyName)
{
    EXPECT_TRUE(NullToEmpty(Variant::null()).identical(Variant(QString())));
    EXPECT_TRUE(NullToEmpty(Variant(0)).identical(Variant(0)));
    EXPECT_TRUE(NullToZero(Variant::null()).identical(Variant(0)));
    // Each helper converts one value only: an empty string does not become zero, and below a
    // single space does not count as empty.
    EXPECT_TRUE(NullToZero(Variant("")).identical(Variant("")));
    EXPECT_TRUE(EmptyToNull(Variant("")).isNull());
    EXPECT_TRUE(EmptyToNull(Variant(" ")).identical(Variant(" ")));
    EXPECT_TRUE(EmptyToNull(Variant(0)).identical(Variant(0)));

    // Unlike a comparison in SQL, two nulls are equal here, while null differs from both an empty
    // string and zero. Text is compared with case, and numbers by value, so 2 equals 2.0.
    EXPECT_TRUE(NullEqual(Variant::null(), Variant::null()));
    EXPECT_FALSE(NullEqual(Variant::null(), Variant("")));
    EXPECT_FALSE(NullEqual(Variant(0), Variant::null()));
    EXPECT_FALSE(NullEqual(Variant("A"), Variant("a")));
    EXPECT_TRUE(NullEqual(Variant(2), Variant(2.0)));
}

// A club database with the two tables the data helpers read.
class DataHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::Workspace::defaultWorkspace().createDatabase(dir.filePath("data.mdb"));
        dao::TableDef races = db.createTableDef("Kapflyvninger");
        races.appendField(races.createField("RecordCounter", dao::FieldType::Long));
        races.appendField(races.createField("SlipDato", dao::FieldType::Date));
        // The fields are added first, since a DAO table definition needs at least one before it
        // can be appended.
        db.appendTableDef(races);
        dao::TableDef markering = db.createTableDef("Markering");
        markering.appendField(markering.createField("Id", dao::FieldType::Long));
        markering.appendField(markering.createField("Anvend_mpm", dao::FieldType::Boolean));
        db.appendTableDef(markering);
    }
    // Runs before the members are destroyed, so the file is closed when dir removes the folder.
    void TearDown() override { db.close(); }

    void addRace(int key, const Variant& released)
    {
        db.execute("INSERT INTO Kapflyvninger (RecordCounter, SlipDato) VALUES (?, ?)", dao::dbFailOnError,
                   {Variant(key), released});
    }

    QTemporaryDir dir;
    dao::Database db;
};

TEST_F(DataHelpers, SeasonYearIsTheOneYearOfAllReleaseDates)
{
    EXPECT_TRUE(GetKapflyvningsAar(db).isNull()) << "no races";
    addRace(1, Variant::null());
    EXPECT_TRUE(GetKapflyvningsAar(db).isNull()) << "no release date";
    // Race 1 keeps its null date and is ignored. Both dates added here fall in 2025, the second on
    // its last day; 1 January 2026 then makes two years, and the answer is null again.
    addRace(2, DateSerial(2025, 5, 3));
    addRace(3, DateSerial(2025, 12, 31));
    EXPECT_EQ(GetKapflyvningsAar(db).numberValue(), 2025);
    addRace(4, DateSerial(2026, 1, 1));
    EXPECT_TRUE(GetKapflyvningsAar(db).isNull()) << "two years";
}

TEST_F(DataHelpers, MarkeringReadsTheFirstRowOrNull)
{
    EXPECT_TRUE(GetMarkering(db, "Anvend_mpm").isNull()) << "empty table";
    db.execute("INSERT INTO Markering (Id, Anvend_mpm) VALUES (1, True)", dao::dbFailOnError);
    // True reads as -1 when taken as a number. The next line shows that the field name is matched
    // without regard to case.
    EXPECT_EQ(GetMarkering(db, "Anvend_mpm").numberValue(), -1);
    EXPECT_EQ(GetMarkering(db, "anvend_MPM").numberValue(), -1);
    // An unknown field gives null rather than an error, and so does a missing table below.
    EXPECT_TRUE(GetMarkering(db, "Findes_ikke").isNull());
    db.deleteTableDef("Markering");
    EXPECT_TRUE(GetMarkering(db, "Anvend_mpm").isNull());
}

TEST_F(DataHelpers, TableExistsIgnoresCase)
{
    EXPECT_TRUE(TableExists(db, "kapflyvninger"));
    EXPECT_TRUE(TableExists(db, "MARKERING"));
    // The fixture never creates Slag, so this is a table that is really absent.
    EXPECT_FALSE(TableExists(db, "Slag"));
}

} // namespace
} // namespace pv
