#include "platform/dao/row_key.h"
#include "platform/dao/table_rows.h"
#include "tests/dao/dao_fixture.h"

#include <sqlite3.h>

#include <map>
#include <tuple>

namespace pv::dao::testing {
namespace {

// Lofts and their entries: Deltagere (SlagRef -> Slag.Kodenr) with a two-field index on
// (Uge, Ring nummer).
class Recordsets : public DaoTest {
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        makeSlag();
        TableDef t = db.createTableDef("Deltagere");
        Field id = t.createField("ID", FieldType::Long);
        id.setAttributes(dbAutoIncrField);
        t.appendField(id);
        t.appendField(t.createField("SlagRef", FieldType::Long));
        t.appendField(t.createField("Uge", FieldType::Integer));
        t.appendField(t.createField("Ring nummer", FieldType::Text, 12));
        t.appendField(t.createField("Tid", FieldType::Date));
        t.appendField(t.createField("Navn", FieldType::Text, 30)); // the same name as in Slag
        Index i = t.createIndex("UgeRing");
        i.addField("Uge");
        i.addField("Ring nummer");
        t.appendIndex(i);
        db.appendTableDef(t);
        db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (1, 'Ørnen', 'Vej 1')");
        db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (2, 'Duen', 'Vej 2')");
        const char* rows[] = {"1, 20, 'DK-22-0003', 'a'", "1, 20, 'DK-22-0001', 'b'", "2, 21, 'DK-22-0002', 'c'",
                              "2, 19, 'DK-22-0009', 'd'", "1, 21, 'DK-22-0001', 'e'"};
        for (const char* row : rows)
            db.execute(QStringLiteral("INSERT INTO Deltagere (SlagRef, Uge, [Ring nummer], Navn) VALUES (%1)").arg(QLatin1String(row)));
    }
};

TEST_F(Recordsets, SeekOnATwoFieldIndex)
{
    Recordset rs = db.openRecordset("Deltagere", RecordsetType::Table);
    rs.setIndex("UgeRing");
    EXPECT_EQ(rs.value("Navn").rawText(), "d"); // index order from the start
    struct Case {
        const char* op;
        QList<Variant> keys;
        const char* found; // nullptr: no match
    };
    const std::vector<Case> cases = {
        {"=", {20, "dk-22-0003"}, "a"}, // text keys without regard to case
        {"=", {21}, "e"},               // fewer keys than fields: first in index order
        {">=", {20, "DK-22-0002"}, "a"},
        {">", {20, "DK-22-0003"}, "e"},
        {"<", {20, "DK-22-0001"}, "d"},
        {"<=", {21, "DK-22-0001"}, "e"},
        {"=", {22}, nullptr},
        {">", {21, "DK-22-0002"}, nullptr},
    };
    for (const Case& c : cases) {
        rs.seek(c.op, c.keys);
        EXPECT_EQ(rs.noMatch(), c.found == nullptr) << c.op;
        if (c.found) {
            EXPECT_EQ(rs.value("Navn").rawText(), c.found) << c.op;
        }
    }
    EXPECT_EQ(errorOf([&] { rs.setIndex("Nix"); }), 3800);

    // Another index of the same recordset seeks on its own fields.
    Recordset slag = db.openRecordset("Slag", RecordsetType::Table);
    slag.setIndex("PrimaryKey");
    slag.seek("=", {2});
    EXPECT_EQ(slag.value("Navn").rawText(), "Duen");
    slag.setIndex("Navn");
    slag.seek("=", {"ØRNEN"});
    EXPECT_FALSE(slag.noMatch());
    EXPECT_EQ(slag.value("Kodenr").numberValue(), 1);
    Recordset dyn = db.openRecordset("Deltagere");
    EXPECT_EQ(errorOf([&] { dyn.seek("=", {1}); }), 3251);
}

TEST_F(Recordsets, DynasetEditsThroughATwoTableJoinReachEachBaseRow)
{
    Recordset rs = db.openRecordset(
        "SELECT Deltagere.*, Slag.Navn, Slag.Adresse FROM Deltagere INNER JOIN Slag ON Deltagere.SlagRef = Slag.Kodenr "
        "ORDER BY Deltagere.ID");
    ASSERT_TRUE(rs.updatable());
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "a");
    EXPECT_EQ(rs.value("[Slag].[Navn]").rawText(), "Ørnen");
    rs.edit();
    rs.setValue("Uge", 22);
    rs.setValue("Slag.Adresse", "Ny vej");
    rs.setValue("Tid", Variant::date(45000.5));
    rs.update();
    EXPECT_EQ(rs.value("Adresse").rawText(), "Ny vej");

    Recordset slag = db.openRecordset("SELECT Adresse FROM Slag WHERE Kodenr = 1", RecordsetType::Snapshot);
    EXPECT_EQ(slag.value(0).rawText(), "Ny vej");
    Recordset delt = db.openRecordset("SELECT Uge, Tid FROM Deltagere WHERE ID = 1", RecordsetType::Snapshot);
    EXPECT_EQ(delt.value("Uge").numberValue(), 22);
    EXPECT_TRUE(delt.value("Tid").identical(Variant::date(45000.5)));

    // Another row of the same loft sees the change when it becomes current (keyset).
    rs.moveNext();
    EXPECT_EQ(rs.value("Adresse").rawText(), "Ny vej");
    // A rule broken in one base table leaves the other unchanged.
    rs.edit();
    rs.setValue("Slag.Adresse", "Anden vej");
    rs.setValue("Slag.Navn", "Duen");
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3022);
    Recordset again = db.openRecordset("SELECT Adresse FROM Slag WHERE Kodenr = 1", RecordsetType::Snapshot);
    EXPECT_EQ(again.value(0).rawText(), "Ny vej");

    // Finding in a join tests each row as it reads now.
    rs.findFirst("Adresse = 'vej 2' AND Uge > 20");
    ASSERT_FALSE(rs.noMatch());
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "c");
    rs.findNext("Adresse = 'Vej 2'");
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "d");
    rs.findNext("Adresse = 'Vej 2'");
    EXPECT_TRUE(rs.noMatch());
}

TEST_F(Recordsets, SnapshotIsACopyAndReadOnly)
{
    Recordset snap = db.openRecordset("SELECT * FROM Slag ORDER BY Kodenr", RecordsetType::Snapshot);
    db.execute("UPDATE Slag SET Navn = 'Ændret' WHERE Kodenr = 1");
    EXPECT_EQ(snap.value("Navn").rawText(), "Ørnen");
    EXPECT_FALSE(snap.updatable());
    EXPECT_EQ(errorOf([&] { snap.edit(); }), 3027);
    Recordset dyn = db.openRecordset("SELECT * FROM Slag ORDER BY Kodenr");
    EXPECT_EQ(dyn.value("Navn").rawText(), "Ændret");
    Recordset grouped = db.openRecordset("SELECT SlagRef, Count(*) AS n FROM Deltagere GROUP BY SlagRef");
    EXPECT_FALSE(grouped.updatable());
}

TEST_F(Recordsets, MovingFindingAndBookmarks)
{
    Recordset rs = db.openRecordset("SELECT * FROM Deltagere ORDER BY ID");
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(rs.absolutePosition(), 0);
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(rs.absolutePosition(), 4);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), 3021);
    EXPECT_EQ(errorOf([&] { rs.value("Navn"); }), 3021);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    rs.move(2);
    EXPECT_EQ(rs.value("Navn").rawText(), "c");

    rs.findFirst("[Uge] = 20 AND SlagRef = 1");
    EXPECT_FALSE(rs.noMatch());
    EXPECT_EQ(rs.value("Navn").rawText(), "a");
    const Bookmark first = rs.bookmark();
    rs.findNext("[Uge] = 20 AND SlagRef = 1");
    EXPECT_EQ(rs.value("Navn").rawText(), "b");
    rs.findNext("[Uge] = 20 AND SlagRef = 1");
    EXPECT_TRUE(rs.noMatch());
    EXPECT_EQ(rs.value("Navn").rawText(), "b"); // the current row stays
    rs.findLast("Uge = ?", {21});
    EXPECT_EQ(rs.value("Navn").rawText(), "e");
    rs.findPrevious("Uge = ?", {21});
    EXPECT_EQ(rs.value("Navn").rawText(), "c");
    rs.setBookmark(first);
    EXPECT_EQ(rs.value("Navn").rawText(), "a");
    rs.findFirst("[Ring nummer] = 'dk-22-0009'"); // text without regard to case, as in queries
    EXPECT_EQ(rs.value("Navn").rawText(), "d");
    rs.setBookmark(first);

    rs.addNew();
    rs.setValue("Uge", 23);
    rs.setValue("Navn", "f");
    const int newId = int(rs.value("ID").numberValue());
    rs.update();
    EXPECT_EQ(rs.value("Navn").rawText(), "a"); // back on the row that was current
    rs.setBookmark(rs.lastModified());
    EXPECT_EQ(rs.value("ID").numberValue(), newId);
    EXPECT_EQ(rs.recordCount(), 6);

    rs.moveFirst();
    rs.remove();
    EXPECT_EQ(errorOf([&] { rs.value("Navn"); }), 3167);
    rs.moveNext();
    EXPECT_EQ(rs.value("Navn").rawText(), "b");
    EXPECT_EQ(rs.absolutePosition(), 0);
    EXPECT_EQ(rs.recordCount(), 5);
    EXPECT_EQ(errorOf([&] { rs.setBookmark(first); }), 3159);

    const Bookmark beforeRequery = rs.bookmark();
    db.execute("INSERT INTO Deltagere (Uge, Navn) VALUES (30, 'g')");
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_EQ(rs.value("Navn").rawText(), "b");
    EXPECT_EQ(errorOf([&] { rs.setBookmark(beforeRequery); }), 3159); // never another row
}

TEST_F(Recordsets, OpenRecordsetsFollowChangesAndDefinitionChanges)
{
    Recordset rs = db.openRecordset("Slag", RecordsetType::Table);
    Recordset dyn = db.openRecordset("SELECT * FROM Slag ORDER BY Kodenr");
    EXPECT_EQ(rs.value("Navn").rawText(), "Ørnen");
    EXPECT_EQ(dyn.value("Navn").rawText(), "Ørnen");
    db.execute("UPDATE Slag SET Navn = 'Høgen' WHERE Kodenr = 1");
    EXPECT_EQ(rs.value("Navn").rawText(), "Høgen");
    EXPECT_EQ(dyn.value("Navn").rawText(), "Høgen");
    // The table can change while recordsets are open on it, also through a rebuild.
    TableDef t = db.tableDef("Slag");
    t.appendField(t.createField("Telefon", FieldType::Text, 20));
    t.field("Adresse").setDefaultValue("\"ukendt\"");
    EXPECT_EQ(rs.value("Adresse").rawText(), "Vej 1");
    rs.moveNext();
    EXPECT_EQ(dyn.value("Navn").rawText(), "Høgen");
    rs.edit();
    rs.setValue("Navn", "Duen 2");
    rs.update();
    EXPECT_EQ(db.openRecordset("SELECT Navn FROM Slag WHERE Kodenr = 2", RecordsetType::Snapshot).value(0).rawText(), "Duen 2");
}

TEST_F(Recordsets, EditingRules)
{
    Recordset rs = db.openRecordset("Deltagere", RecordsetType::Table);
    EXPECT_EQ(errorOf([&] { rs.setValue("Navn", "x"); }), 3020);
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3020);
    rs.edit();
    EXPECT_EQ(errorOf([&] { rs.setValue("ID", 99); }), 3164); // a counter is not changed
    rs.setValue("Navn", "zz");
    rs.cancelUpdate();
    EXPECT_EQ(rs.value("Navn").rawText(), "a");
    EXPECT_EQ(rs.fieldIndex("ring NUMMER"), 3);
    EXPECT_EQ(rs.fieldIndex("Nix"), -1);
    EXPECT_EQ(errorOf([&] { rs.value("Nix"); }), 3265);
    EXPECT_EQ(rs.columnInfo(4).type, FieldType::Date);

    Recordset empty = db.openRecordset("SELECT * FROM Slag WHERE Kodenr = 99");
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_EQ(errorOf([&] { empty.moveFirst(); }), 3021);
}

TEST_F(Recordsets, TopKeepsTheRowsThatTieWithTheLastAndStaysUpdatable)
{
    // Weeks 19, 20, 20, 21, 21: the second and third tie.
    EXPECT_EQ(recordsetRows(db, "SELECT TOP 2 Uge, Navn FROM Deltagere ORDER BY Uge, Navn"), "19|d;20|a");
    EXPECT_EQ(recordsetRows(db, "SELECT TOP 2 Uge FROM Deltagere ORDER BY Uge"), "19;20;20");
    EXPECT_EQ(recordsetRows(db, "SELECT TOP 1 SlagRef FROM Deltagere GROUP BY SlagRef ORDER BY Count(*)"), "2");
    EXPECT_EQ(recordsetRows(db, "SELECT Count(*) FROM (SELECT TOP 2 Uge FROM Deltagere) AS t"), "2"); // no order: n rows
    EXPECT_EQ(errorOf([&] { db.openRecordset("SELECT DISTINCT TOP 2 Uge FROM Deltagere ORDER BY Uge"); }), 3075);

    Recordset rs = db.openRecordset("SELECT TOP 2 * FROM Deltagere ORDER BY Uge DESC", RecordsetType::Dynaset);
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 2);
    rs.edit();
    rs.setValue("Navn", "ændret");
    rs.update();
    EXPECT_EQ(recordsetRows(db, "SELECT Count(*) FROM Deltagere WHERE Navn = 'ændret' AND Uge = 21"), "1");
}

TEST_F(Recordsets, ADynasetReadsARowAgainAfterChangesItDidNotMake)
{
    Recordset rs = db.openRecordset("SELECT * FROM Deltagere ORDER BY ID");
    // Its own edits stay.
    rs.edit();
    rs.setValue("Navn", "egen");
    rs.update();
    rs.moveNext();
    rs.movePrevious();
    EXPECT_EQ(rs.value("Navn").rawText(), "egen");
    // An edit rolled back is gone.
    db.beginTrans();
    rs.edit();
    rs.setValue("Navn", "fortrudt");
    rs.update();
    db.rollback();
    rs.moveNext();
    rs.movePrevious();
    EXPECT_EQ(rs.value("Navn").rawText(), "egen");
    // A statement's change and another connection's change show when the row becomes current.
    db.execute("UPDATE Deltagere SET Navn = 'sql' WHERE ID = 2");
    rs.moveNext();
    EXPECT_EQ(rs.value("Navn").rawText(), "sql");
    Database other = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    Recordset fresh = db.openRecordset("SELECT * FROM Deltagere ORDER BY ID");
    other.execute("UPDATE Deltagere SET Navn = 'anden' WHERE ID = 3");
    fresh.move(2);
    EXPECT_EQ(fresh.value("Navn").rawText(), "anden");
    other.close();
}

// Another program's delete does not show in what this connection read of a row: the look at it
// reads it again, and a row found gone is passed over as one deleted here.
TEST_F(Recordsets, ARowAnotherConnectionDeletedIsKnownGoneThoughItWasReadBefore)
{
    Recordset rs = db.openRecordset("SELECT Deltagere.*, Slag.Adresse FROM Deltagere INNER JOIN Slag "
                                    "ON Deltagere.SlagRef = Slag.Kodenr ORDER BY Deltagere.ID");
    rs.moveNext();
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "b");
    const Bookmark second = rs.bookmark();
    EXPECT_TRUE(rs.currentStillStored());
    Database other = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
    other.execute("DELETE FROM Deltagere WHERE ID = 2");
    other.execute("DELETE FROM Slag WHERE Kodenr = 2"); // the joined row of the third and fourth
    other.close();
    EXPECT_FALSE(rs.currentStillStored());
    EXPECT_EQ(errorOf([&] { rs.setBookmark(second); }), 3159);
    rs.moveNext();
    EXPECT_FALSE(rs.currentStillStored());
    rs.moveFirst();
    EXPECT_TRUE(rs.currentStillStored());
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "a");
    rs.edit();
    EXPECT_EQ(errorOf([&] { rs.currentStillStored(); }), 3251);
    rs.cancelUpdate();
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST_F(Recordsets, ValuesAreReadWhenAskedForYetAnEditKeepsTheRowAsItBegan)
{
    Recordset rs = db.openRecordset("SELECT Deltagere.*, Slag.Adresse FROM Deltagere INNER JOIN Slag "
                                    "ON Deltagere.SlagRef = Slag.Kodenr ORDER BY Deltagere.ID");
    EXPECT_EQ(rs.value("Uge").numberValue(), 20);
    db.execute("UPDATE Deltagere SET Navn = 'ny' WHERE ID = 1");
    EXPECT_EQ(rs.value("Deltagere.Navn").rawText(), "ny");

    // A write after the edit began does not show through the edit, nor is it overwritten.
    rs.edit();
    db.execute("UPDATE Deltagere SET [Ring nummer] = 'X' WHERE ID = 1");
    EXPECT_EQ(rs.value("Ring nummer").rawText(), "DK-22-0003");
    rs.setValue("Uge", 22);
    rs.update();
    EXPECT_EQ(recordsetRows(db, "SELECT Uge, [Ring nummer] FROM Deltagere WHERE ID = 1"), "22|X");

    // A base row deleted meanwhile, in either table, makes the row deleted at its first use.
    rs.moveNext();
    db.execute("DELETE FROM Slag WHERE Kodenr = 1");
    EXPECT_EQ(errorOf([&] { rs.value("Uge"); }), 3167);
    rs.moveNext();
    db.execute("DELETE FROM Deltagere WHERE ID = 3");
    EXPECT_EQ(errorOf([&] { rs.edit(); }), 3167);
    EXPECT_EQ(rs.recordCount(), 3);
}

TEST_F(Recordsets, TableRowsTellANullFromAValueAsReadingDoes)
{
    db.execute("UPDATE Deltagere SET Tid = #1/2/2025#, Navn = Null WHERE ID = 2");
    TableRows rows(db, "Deltagere", {"Navn", "Tid", "Ring nummer"});
    rows.select("Uge", 20);
    std::string seen;
    while (rows.next()) {
        const std::uint64_t nulls = rows.nullFields(0, 3);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(rows.isNull(f), rows.value(f).isNull()) << "row " << rows.rowId() << " field " << f;
            EXPECT_EQ(((nulls >> f) & 1u) != 0, rows.isNull(f)) << "row " << rows.rowId() << " field " << f;
            seen += rows.isNull(f) ? "N" : "v";
        }
        EXPECT_EQ(rows.nullFields(1, 2), nulls >> 1);
    }
    EXPECT_EQ(seen, "NvvvNv"); // week 20 in ring order: ID 2, then ID 1
    EXPECT_EQ(errorOf([&] { rows.nullFields(0, 3); }), 3021); // past the last row
    ASSERT_TRUE(rows.selectFirst({"Uge", "Ring nummer"}, {20, "DK-22-0001"}));
    EXPECT_TRUE(rows.isNull(0));
    EXPECT_FALSE(rows.isNull(1));
    EXPECT_EQ(rows.nullFields(0, 3), 0b001u); // the row kept: Navn Null, Tid and the ring not
    EXPECT_EQ(rows.nullFields(1, 2), 0u);
    EXPECT_EQ(errorOf([&] { rows.nullFields(2, 2); }), 3265); // past the fields named
}

TEST_F(Recordsets, TableRowsWithoutKeysReadTheFirstRowAQueryOfTheTableReads)
{
    // The table's own order, not that of its index on (Uge, Ring nummer), which starts at "d".
    TableRows rows(db, "Deltagere", {"Navn"});
    ASSERT_TRUE(rows.selectFirst({}, {}));
    Recordset all = db.openRecordset("SELECT * FROM Deltagere", RecordsetType::Snapshot);
    EXPECT_EQ(rows.value(0).rawText(), all.value("Navn").rawText());
    EXPECT_EQ(rows.value(0).rawText(), "a");
    db.execute("DELETE FROM Deltagere WHERE Navn = 'a'");
    ASSERT_TRUE(rows.selectFirst({}, {}));
    EXPECT_EQ(rows.value(0).rawText(), "b");
    db.execute("DELETE FROM Deltagere");
    EXPECT_FALSE(rows.selectFirst({}, {}));
}

TEST_F(Recordsets, TableRowsReadAndWriteTextsAsTheyAre)
{
    // Neighbouring rows share texts, or differ only in a letter past ASCII or in length.
    const char* names[] = {"Ørnen", "Ørnen", "Ørnem", "abc", "abc", "abd", "ab", "Ørnen", "æ", "ae"};
    int ring = 0;
    for (const char* name : names)
        db.execute(QStringLiteral("INSERT INTO Deltagere (Uge, [Ring nummer], Navn) VALUES (30, 'R%1', '%2')")
                       .arg(++ring, 2, 10, QLatin1Char('0'))
                       .arg(QString::fromUtf8(name)));
    TableRows rows(db, "Deltagere", {"Navn"});
    rows.select("Uge", 30);
    QStringList read;
    std::vector<std::int64_t> ids;
    while (rows.next()) {
        read << rows.value(0).rawText();
        ids.push_back(rows.rowId());
    }
    QStringList expected;
    for (const char* name : names)
        expected << QString::fromUtf8(name);
    EXPECT_EQ(read, expected);

    // Written back in turn, each row keeps its own text, whatever the one before it held.
    for (size_t i = 0; i < ids.size(); ++i)
        rows.update(ids[i], {0}, {Variant(expected[qsizetype(ids.size() - 1 - i)] + QStringLiteral("-ny"))});
    QString stored;
    for (const char* name : {"ae", "æ", "Ørnen", "ab", "abd", "abc", "abc", "Ørnem", "Ørnen", "Ørnen"})
        stored += (stored.isEmpty() ? QString() : QStringLiteral(";")) + QString::fromUtf8(name) + QStringLiteral("-ny");
    EXPECT_EQ(recordsetRows(db, "SELECT Navn FROM Deltagere WHERE Uge = 30 ORDER BY [Ring nummer]"), stored.toStdString());
}

TEST_F(Recordsets, TableRowsGiveATextsBytesAsItsValueReadsIt)
{
    db.execute("UPDATE Deltagere SET Navn = 'Ærø' WHERE ID = 1");
    db.execute("UPDATE Deltagere SET Navn = Null WHERE ID = 2");
    // An empty text, which the field's rule keeps out: written past the rule triggers.
    sqlite3* h = db.handle();
    int enabled = 0;
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &enabled);
    const int rc = sqlite3_exec(h, "UPDATE Deltagere SET Navn = '' WHERE ID = 3", nullptr, nullptr, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, &enabled);
    TableRows rows(db, "Deltagere", {"Navn", "Uge"});
    const auto same = [&] {
        const QByteArrayView bytes = rows.utf8(0);
        EXPECT_EQ(bytes.isNull(), rows.isNull(0)) << "row " << rows.rowId();
        EXPECT_EQ(QString::fromUtf8(bytes), rows.isNull(0) ? QString() : rows.value(0).rawText()) << "row " << rows.rowId();
    };
    rows.select("Uge", 20);
    int read = 0;
    for (; rows.next(); ++read)
        same();
    EXPECT_EQ(read, 2);
    for (const char* ring : {"DK-22-0003", "DK-22-0001", "DK-22-0002"}) { // kept rows: Ærø, Null, the empty text
        ASSERT_TRUE(rows.selectFirst({"Ring nummer"}, {ring}));
        same();
    }
    ASSERT_EQ(rc, SQLITE_OK);
    EXPECT_FALSE(rows.utf8(0).isNull());
    EXPECT_EQ(rows.utf8(0).size(), 0);
    EXPECT_EQ(errorOf([&] { rows.utf8(1); }), 3421); // not a text field
    EXPECT_EQ(errorOf([&] { rows.utf8(2); }), 3265);
    rows.select("Uge", 21); // read rows: the empty text and "e"
    int empty = 0;
    while (rows.next()) {
        same();
        empty += rows.rowId() == 3 && !rows.utf8(0).isNull() && rows.utf8(0).isEmpty();
    }
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(errorOf([&] { rows.utf8(0); }), 3021); // past the last row
}

TEST_F(Recordsets, TableRowsWriteWholeNumbersAsTheFieldsConvertThem)
{
    // Uge is an Integer field, SlagRef a Long one and Navn a text of 30: a whole number of another
    // type is stored as the field's own, and a value the field cannot hold is refused as a
    // conversion or the field's checks refuse it.
    struct Case {
        const char* field;
        Variant value;
        const char* stored; // nullptr: refused with `error`
        int error = 0;
    };
    const std::vector<Case> cases = {
        {"Uge", Variant(25), "25"},
        {"Uge", Variant(-32768), "-32768"},
        {"Uge", Variant(32768), nullptr, jet::NumericOverflow},
        {"Uge", Variant(-40000), nullptr, jet::NumericOverflow},
        {"Uge", Variant::byte(200), "200"},
        {"Uge", Variant(true), "-1"},
        {"SlagRef", Variant::integer(-7), "-7"},
        {"SlagRef", Variant::currencyUnits(25000), "2"}, // 2.5 rounds to the even neighbour
        {"Uge", Variant("x"), nullptr, jet::ConversionError},
        // Texts: one longer than the field and an empty one are refused as a recordset refuses them.
        {"Navn", Variant(QString(31, QLatin1Char('x'))), nullptr, jet::FieldTooSmall},
        {"Navn", Variant(QString()), nullptr, jet::ZeroLength},
        {"Navn", Variant("ny"), "ny"},
    };
    for (const Case& c : cases) {
        db.execute("UPDATE Deltagere SET Uge = 20, SlagRef = 1, Navn = 'a' WHERE ID = 1");
        TableRows rows(db, "Deltagere", {c.field});
        const int error = errorOf([&] { rows.update(1, {0}, {c.value}); });
        EXPECT_EQ(error, c.error) << c.field << " " << c.value.debugString().toStdString();
        const std::string after = recordsetRows(db, QStringLiteral("SELECT [%1] FROM Deltagere WHERE ID = 1").arg(c.field));
        const std::map<std::string, std::string> before = {{"Uge", "20"}, {"SlagRef", "1"}, {"Navn", "a"}};
        EXPECT_EQ(after, c.stored ? c.stored : before.at(c.field))
            << c.field << " " << c.value.debugString().toStdString();
    }
    // In a write of several fields, an empty text is refused wherever it stands among them.
    TableRows both(db, "Deltagere", {"Navn", "Uge"});
    EXPECT_EQ(errorOf([&] { both.update(1, {0, 1}, {Variant(QString()), Variant(21)}); }), jet::ZeroLength);
    EXPECT_EQ(errorOf([&] { both.update(1, {1, 0}, {Variant(21), Variant(QString())}); }), jet::ZeroLength);
    EXPECT_EQ(recordsetRows(db, "SELECT Navn, Uge FROM Deltagere WHERE ID = 1"), "ny|20");

    // A text field that takes the empty text has no check after the conversion, so its text is
    // bound as it is given: still within the field's size.
    {
        TableDef t = db.createTableDef("Noter");
        t.appendField(t.createField("ID", FieldType::Long));
        Field tekst = t.createField("Tekst", FieldType::Text, 5);
        tekst.setAllowZeroLength(true);
        t.appendField(tekst);
        db.appendTableDef(t);
    }
    db.execute("INSERT INTO Noter (ID, Tekst) VALUES (1, 'a')");
    TableRows noter(db, "Noter", {"Tekst"});
    for (const auto& [text, error, stored] : std::vector<std::tuple<QString, int, const char*>>{
             {"fem!!", 0, "fem!!"}, {"seks!!", jet::FieldTooSmall, "fem!!"}, {"", 0, ""}, {"æøå", 0, "æøå"}}) {
        EXPECT_EQ(errorOf([&] { noter.update(1, {0}, {Variant(text)}); }), error) << text.toStdString();
        EXPECT_EQ(recordsetRows(db, "SELECT Tekst FROM Noter"), stored) << text.toStdString();
    }
}

TEST_F(Recordsets, TableRowsStoreWhatARecordsetEditStores)
{
    // A row writer binds a value the field stores as it is given without converting it, and
    // converts the others as a recordset edit does: both store the same, to the storage class,
    // or refuse alike, whichever way a value goes.
    {
        TableDef t = db.createTableDef("Typer");
        t.appendField(t.createField("ID", FieldType::Long));
        for (const auto& [name, type] : std::vector<std::pair<const char*, FieldType>>{{"B", FieldType::Byte},
                 {"I", FieldType::Integer}, {"L", FieldType::Long}, {"C", FieldType::Currency}, {"D", FieldType::Double},
                 {"Dt", FieldType::Date}, {"Ja", FieldType::Boolean}})
            t.appendField(t.createField(name, type));
        t.appendField(t.createField("T", FieldType::Text, 5));
        db.appendTableDef(t);
    }
    db.execute("INSERT INTO Typer (ID) VALUES (1)");
    db.execute("INSERT INTO Typer (ID) VALUES (2)");
    const auto stored = [&](const char* field, int id) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT typeof(%1) || ':' || quote(%1) FROM Typer WHERE ID = %2").arg(field).arg(id).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
        const std::string text = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return text;
    };
    struct Case {
        const char* field;
        Variant value;
    };
    const std::vector<Case> cases = {
        {"B", Variant::byte(255)}, {"B", Variant(255)}, {"B", Variant(256)}, {"B", Variant(-1)},
        {"B", Variant::integer(7)}, {"B", Variant::currencyUnits(25000)}, {"B", Variant(2.5)}, {"B", Variant::null()},
        {"I", Variant(32767)}, {"I", Variant(-32769)}, {"I", Variant::byte(200)}, {"I", Variant(true)},
        {"L", Variant::integer(-7)}, {"L", Variant::byte(9)}, {"L", Variant(2147483647.0)}, {"L", Variant(2147483648.0)},
        {"L", Variant::currencyUnits(35000)}, {"L", Variant("12")}, {"L", Variant::date(3.5)},
        {"C", Variant::currencyUnits(12345)}, {"C", Variant(3)}, {"C", Variant(1.23456)}, {"C", Variant::byte(4)},
        {"C", Variant("x")}, {"C", Variant::null()},
        {"D", Variant(2.25)}, {"D", Variant(2)}, {"D", Variant::currencyUnits(5)},
        {"Dt", Variant::date(46174.5)}, {"Dt", Variant(46174)}, {"Ja", Variant(true)}, {"Ja", Variant(0)},
        {"T", Variant("fem!!")}, {"T", Variant("seks!!")}, {"T", Variant(12)}, {"T", Variant(123456)},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.field) + " " + c.value.debugString().toStdString();
        db.execute("UPDATE Typer SET B = 1, I = 1, L = 1, C = 1, D = 1, Dt = 1, Ja = 0, T = 'a'");
        TableRows rows(db, "Typer", {c.field});
        const int written = errorOf([&] { rows.update(1, {0}, {c.value}); });
        Recordset rs = db.openRecordset("SELECT * FROM Typer WHERE ID = 2");
        const int edited = errorOf([&] {
            rs.edit();
            rs.setValue(c.field, c.value);
            rs.update();
        });
        EXPECT_EQ(written, edited) << what;
        EXPECT_EQ(stored(c.field, 1), stored(c.field, 2)) << what;
    }
}

TEST_F(Recordsets, TableRowsNameFieldsWithQuotesInTheirNames)
{
    TableDef t = db.createTableDef("Citat \"x\"");
    t.appendField(t.createField("ID", FieldType::Long));
    t.appendField(t.createField("Sagt \"hej\"", FieldType::Text, 20));
    db.appendTableDef(t);
    TableRows rows(db, "Citat \"x\"", {"Sagt \"hej\""});
    db.execute("INSERT INTO [Citat \"x\"] (ID) VALUES (1)");
    rows.update(1, {0}, {Variant("ja")});
    ASSERT_TRUE(rows.selectFirst({"ID"}, {1}));
    EXPECT_EQ(rows.value(0).rawText(), "ja");
    rows.select("ID", 1);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).rawText(), "ja");
}

TEST_F(Recordsets, TableRowsLetGoOfTheTextsTheyWroteWithoutMisusingTheStatement)
{
    sqlite3* h = db.handle();
    TableRows rows(db, "Deltagere", {"Navn", "Uge"});
    rows.update(1, {0, 1}, {Variant("ny"), Variant(21)});
    EXPECT_EQ(sqlite3_extended_errcode(h), SQLITE_OK) << sqlite3_errmsg(h);
    rows.update(2, {1, 0}, {Variant(22), Variant("nyt")});
    EXPECT_EQ(sqlite3_extended_errcode(h), SQLITE_OK) << sqlite3_errmsg(h);
    EXPECT_EQ(recordsetRows(db, "SELECT Navn, Uge FROM Deltagere WHERE ID <= 2 ORDER BY ID"), "ny|21;nyt|22");
}

TEST_F(Recordsets, TableRowsWriteEveryRowsOwnValuesWhateverTheRowBeforeWrote)
{
    // A writer binds only what changed since its statement last ran; two walks of the table
    // share that statement, a refused row leaves part of it bound, and a raw write makes SQLite
    // prepare it again.
    TableRows a(db, "Deltagere", {"Navn", "Uge"});
    TableRows b(db, "Deltagere", {"Navn", "Uge"});
    struct Step {
        TableRows* rows;
        std::int64_t row;
        Variant navn, uge;
        int error = 0;
    };
    const std::vector<Step> steps = {
        {&a, 1, Variant("æble"), Variant(25)},
        {&a, 2, Variant("æble"), Variant(25)},
        {&b, 3, Variant("pære"), Variant(26)},
        {&a, 4, Variant("æble"), Variant(26)},
        {&a, 5, Variant("kirsebær"), Variant("x"), jet::ConversionError},
        {nullptr, 1, Variant(), Variant()}, // raw: Uge = 19 on row 1
        {&a, 5, Variant("kirsebær"), Variant(26)},
    };
    for (const Step& s : steps) {
        if (!s.rows) {
            ASSERT_EQ(sqlite3_exec(db.handle(), "UPDATE Deltagere SET Uge = 19 WHERE ID = 1", nullptr, nullptr, nullptr), SQLITE_OK);
            continue;
        }
        EXPECT_EQ(errorOf([&] { s.rows->update(s.row, {0, 1}, {s.navn, s.uge}); }), s.error) << "row " << s.row;
    }
    EXPECT_EQ(recordsetRows(db, "SELECT Navn, Uge FROM Deltagere ORDER BY ID"), "æble|19;æble|25;pære|26;æble|26;kirsebær|26");
}

TEST_F(Recordsets, TableRowsCountTheRowsASelectReadsAndHoldTheirPagesWhileTheyLast)
{
    const auto cacheSize = [&] {
        Recordset rs = db.openRecordset("SELECT 1", RecordsetType::Snapshot); // the connection is open
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), "PRAGMA cache_size", -1, &st, nullptr);
        sqlite3_step(st);
        const auto n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    const auto before = cacheSize();
    {
        TableRows rows(db, "Deltagere", {"Navn"});
        EXPECT_EQ(rows.count("Uge", 20), 2);
        EXPECT_EQ(rows.count("Uge", 22), 0);
        EXPECT_EQ(rows.count("SlagRef", 1), 3);
        // A cache already larger is left as it is.
        rows.keepPagesFor(3);
        EXPECT_EQ(cacheSize(), before);
    }
    {
        TableRows rows(db, "Deltagere", {"Navn"});
        rows.keepPagesFor(100000);
        EXPECT_EQ(cacheSize(), 65536);
        rows.select("Uge", 21);
        int read = 0;
        while (rows.next())
            ++read;
        EXPECT_EQ(read, 2);
    }
    EXPECT_EQ(cacheSize(), before);
}

TEST_F(Recordsets, RolledBackTransactionLeavesNoTrace)
{
    db.beginTrans();
    Recordset rs = db.openRecordset("Slag", RecordsetType::Table);
    rs.addNew();
    rs.setValue("Kodenr", 3);
    rs.setValue("Navn", "Måge");
    rs.update();
    db.execute("DELETE FROM Deltagere");
    db.rollback();
    Recordset n = db.openRecordset("SELECT (SELECT Count(*) FROM Slag) AS s, (SELECT Count(*) FROM Deltagere) AS d",
                                   RecordsetType::Snapshot);
    EXPECT_EQ(n.value("s").numberValue(), 2);
    EXPECT_EQ(n.value("d").numberValue(), 5);
    EXPECT_EQ(errorOf([&] { db.commitTrans(); }), 3034);
}

TEST_F(Recordsets, SavedQueriesAreOpenedByName)
{
    QueryDef q = db.createQueryDef("Q_Uge", "SELECT * FROM Deltagere WHERE Uge = [Hvilken uge] ORDER BY ID");
    q.setParameter("Hvilken uge", 21);
    Recordset rs = q.openRecordset();
    EXPECT_EQ(rs.recordCount(), 2);
    db.queryDef("q_uge").setSql("SELECT Navn FROM Slag");
    Recordset byName = db.openRecordset("Q_UGE", RecordsetType::Snapshot);
    EXPECT_EQ(byName.recordCount(), 2);
    QueryDef temp = db.createQueryDef("", "UPDATE Deltagere SET Uge = Uge + 1 WHERE Uge = 20");
    temp.execute(dbFailOnError);
    EXPECT_EQ(temp.recordsAffected(), 2);
    EXPECT_EQ(db.queryDefNames(), QStringList({"Q_Uge"}));
    db.deleteQueryDef("Q_uge");
    EXPECT_FALSE(db.hasQueryDef("Q_Uge"));
}

TEST_F(Recordsets, ParametersBindByNameOrPosition)
{
    db.execute("UPDATE Deltagere SET Navn = ? WHERE Uge = ? AND SlagRef = ?", dbFailOnError, {"x", 20, 1});
    EXPECT_EQ(db.recordsAffected(), 2);
    Parameters named;
    named.set("[Hvilken uge]", 21).set("slag", 2);
    db.execute("UPDATE Deltagere SET Navn = 'y' WHERE Uge = [hvilken uge] AND SlagRef = [Slag]", dbFailOnError, named);
    EXPECT_EQ(db.recordsAffected(), 1);
    EXPECT_EQ(errorOf([&] { db.execute("DELETE FROM Deltagere WHERE Uge = ?", dbFailOnError); }), 3061);
}

// SQLite gives a row inserted after the table's last row was deleted that row's id again. Another
// writer's record under the id is not the one that was read: every read, write and delete by the
// kept row finds it gone and touches nothing, and its key is not the new record's.
TEST_F(Recordsets, ARecordReplacedUnderItsRowIdIsGone)
{
    const auto replaceLastLoft = [this] {
        Database other = Workspace::defaultWorkspace().openDatabase(path("data.mdb"));
        other.execute("DELETE FROM Slag WHERE Kodenr = 2");
        other.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (3, 'Ny', 'Vej 3')");
        other.close();
        // The new loft took the deleted one's row id.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path("data.mdb")).constData(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT Kodenr FROM Slag WHERE rowid = 2", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 3);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    };
    struct Case {
        const char* act;
        std::function<void(Recordset&)> run;
    };
    const std::vector<Case> cases = {
        {"read", [](Recordset& rs) { rs.value("Adresse"); }},
        {"update", [](Recordset& rs) {
             rs.setValue("Adresse", "skrevet");
             rs.update();
         }},
        {"delete", [](Recordset& rs) { rs.remove(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.act);
        db.execute("DELETE FROM Slag");
        db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (1, 'Ørnen', 'Vej 1')");
        db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (2, 'Duen', 'Vej 2')");
        for (RecordsetType type : {RecordsetType::Table, RecordsetType::Dynaset}) {
            Recordset rs = type == RecordsetType::Table ? db.openRecordset("Slag", RecordsetType::Table)
                                                        : db.openRecordset("SELECT * FROM Slag ORDER BY Kodenr");
            rs.moveLast();
            EXPECT_EQ(rs.value("Navn").rawText(), "Duen");
            const QList<std::int64_t> key = rowKey(rs);
            if (std::string(c.act) == "update")
                rs.edit();
            replaceLastLoft();
            EXPECT_EQ(errorOf([&] { c.run(rs); }), 3167);
            EXPECT_EQ(recordsetRows(db, "SELECT Kodenr, Navn, Adresse FROM Slag ORDER BY Kodenr"), "1|Ørnen|Vej 1;3|Ny|Vej 3");
            rs.requery();
            rs.moveLast();
            EXPECT_NE(rowKey(rs), key);
            db.execute("DELETE FROM Slag WHERE Kodenr = 3");
            db.execute("INSERT INTO Slag (Kodenr, Navn, Adresse) VALUES (2, 'Duen', 'Vej 2')");
        }
    }
    // The look at the row the gate asks says the same; the row joined in a query too.
    Recordset joined = db.openRecordset("SELECT Deltagere.Navn, Slag.Navn AS Slagnavn FROM Deltagere INNER JOIN Slag "
                                        "ON Deltagere.SlagRef = Slag.Kodenr ORDER BY Deltagere.ID");
    joined.move(2);
    EXPECT_EQ(joined.value("Slagnavn").rawText(), "Duen");
    EXPECT_TRUE(joined.currentStillStored());
    replaceLastLoft();
    EXPECT_FALSE(joined.currentStillStored());
}

// A key field the recordset writes itself gives the record its new identity: it stays the
// record, in this reading and the next.
TEST_F(Recordsets, AKeyWrittenThroughTheRecordsetKeepsTheRecord)
{
    Recordset rs = db.openRecordset("SELECT * FROM Slag ORDER BY Navn");
    EXPECT_EQ(rs.value("Navn").rawText(), "Duen");
    rs.edit();
    rs.setValue("Kodenr", 7);
    rs.update();
    EXPECT_EQ(rs.value("Adresse").rawText(), "Vej 2");
    EXPECT_TRUE(rs.currentStillStored());
    const QList<std::int64_t> key = rowKey(rs);
    rs.requery();
    EXPECT_EQ(rowKey(rs), key);
    rs.remove();
    EXPECT_EQ(recordsetRows(db, "SELECT Kodenr FROM Slag"), "1");
}

} // namespace
} // namespace pv::dao::testing
