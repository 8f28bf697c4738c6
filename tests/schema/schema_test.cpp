/*
 * Holds the catalogue, the step-by-step upgrade and the direct build to one another, so the schema
 * can't drift between them. The catalogue is first checked by itself, for queries and fields.
 * Databases made in different ways are then read back with readCatalogue and compared with
 * currentSchema, where an empty list means no difference. The last tests open the saved queries
 * and check the files a club starts with.
 */
#include "schema_fixture.h"

#include "schema/query_texts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pv::schema::test {
namespace {

std::string lines(const QStringList& l) { return l.join("\n").toStdString(); }

TEST(Catalogue, HoldsTheSavedQueriesOfTheCurrentVersion)
{
    const Catalogue& c = currentSchema();
    EXPECT_EQ(c.queries.size(), 55);
    for (const QuerySpec& q : c.queries) {
        EXPECT_TRUE(q.name.startsWith("Q_")) << q.name.toStdString();
        EXPECT_FALSE(q.sql.isEmpty()) << q.name.toStdString();
    }
    // Every query of the template is one of them.
    for (const QuerySpec& q : templateBase().queries)
        EXPECT_TRUE(c.query(q.name)) << q.name.toStdString();
    // Names are found without regard to case.
    EXPECT_TRUE(c.query("Q_PRINT_INDBLISTE"));
    EXPECT_TRUE(c.query("Q_Print_MedlListe"));
}

TEST(Catalogue, DerivedQueryTextsDifferOnlyWhereTheyShould)
{
    const QString card = querySql(QString::fromUtf8("Q_Print_Præstationskort1"));
    const QString show = querySql("Q_Print_UdstAnmeld1");
    // The longer text has to go first: removing "Point, " before it would leave "Sektionspoint As
    // " behind. The copies are needed because remove changes the string it is called on, and show
    // is examined again below.
    EXPECT_EQ(QString(show).remove("Sektionspoint As Point, ").remove("Point, "), QString(card).remove("Point, "));
    EXPECT_EQ(show.count("Sektionspoint As Point, "), 1);
    EXPECT_TRUE(show.contains("ForeningIalt AS Antal_duer, Point, "));
    const QString formatted = anmeldFormattedText();
    EXPECT_TRUE(formatted.contains("Format(Q_Kapflyvningsanmeldelse2.[Gruppe B]) As GruppeB"));
    EXPECT_TRUE(formatted.contains("Format(Q_Kapflyvningsanmeldelse2.[Sektion A]) AS SektionA"));
    // The plain column must be gone as well, since a query that kept both forms would have the
    // alias SektionA twice.
    EXPECT_FALSE(formatted.contains(", [Sektion A] AS SektionA"));
}

TEST(Catalogue, PointFieldsExistForTheClassesThatHaveThem)
{
    const TableSpec* m = currentSchema().table("Markering");
    ASSERT_TRUE(m);
    // Builds names such as MestPoint81 and SE_PointStep99. Classes 86 and 87 are the
    // counterexample: giving every class the same fields would fail below.
    for (int cc : {81, 85, 88, 89, 90, 99})
        for (const char* prefix : {"MestPoint", "SE_PointPrSlag", "SE_PointStep"})
            EXPECT_TRUE(m->field(prefix + QString::number(cc))) << prefix << cc;
    for (int cc : {86, 87})
        EXPECT_FALSE(m->field("MestPoint" + QString::number(cc)));
}

TEST(ClubSchema, TheBaseUpgradedThroughEveryStepIsTheCatalogue)
{
    auto file = ClubFile::base();
    ScriptedUpgradeHost host;
    const UpgradeResult r = runUpgrade(file->db, host);
    // The host answers Yes when its script is empty, so an error in a step need not stop the run.
    // The recorded questions are what show that no step met one.
    EXPECT_TRUE(host.questions.isEmpty()) << lines(host.questions);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(file->storedVersion(), kCurrentVersion);
    EXPECT_EQ(compareCatalogues(currentSchema(), readCatalogue(file->db)), QStringList{});
    EXPECT_EQ(file->value("Select Count(*) From KM_faktorer").numberValue(), 5);
    EXPECT_EQ(file->value("Select Count(*) From VaccNr").numberValue(), 60);

    // Run again from the start: the structure passes every existence test unchanged.
    file->setVersion("0");
    ScriptedUpgradeHost again;
    EXPECT_FALSE(runUpgrade(file->db, again).failed);
    EXPECT_TRUE(again.questions.isEmpty()) << lines(again.questions);
    EXPECT_EQ(compareCatalogues(currentSchema(), readCatalogue(file->db)), QStringList{});
    EXPECT_EQ(file->value("Select Count(*) From KM_faktorer").numberValue(), 5);
    EXPECT_EQ(file->value("Select Count(*) From VaccNr").numberValue(), 60);

    // And at the current version nothing runs at all.
    ScriptedUpgradeHost current;
    EXPECT_TRUE(runUpgrade(file->db, current).stepsRun.isEmpty());
}

// Compares with the same catalogue as the upgrade test, so together they show that both ways of
// making a database end in the same structure.
TEST(ClubSchema, TheDirectBuildIsTheCatalogue)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("direct.mdb");
    createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    EXPECT_EQ(compareCatalogues(currentSchema(), readCatalogue(db)), QStringList{});
}

// Opening a query makes the engine resolve its tables, fields and nested queries, so an empty
// database is enough to find a wrong name.
TEST(ClubSchema, EverySavedQueryOpensOnAnEmptyClubDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.mdb");
    createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    for (const QuerySpec& q : currentSchema().queries) {
        // Q_Anmeld's stored text names columns its source no longer gives; the print box writes
        // its own text before every use.
        if (q.name == "Q_Anmeld")
            continue;
        try {
            // The brackets allow for names with letters such as Æ. Errors are caught one query at
            // a time, so a broken query does not hide those after it.
            db.openRecordset("Select * From [" + q.name + "]", dao::RecordsetType::Snapshot).close();
        } catch (const RuntimeError& e) {
            ADD_FAILURE() << q.name.toStdString() << ": " << e.text().toStdString();
        }
    }
}

TEST(ClubFiles, TemplateAndAnEmptyDataFileThatIsNeverOverwritten)
{
    QTemporaryDir dir(pv::test::memoryFolderTemplate(QStringLiteral("test_schema")));
    const QString tom = dir.filePath("TOM.MDB");
    const QString data = dir.filePath("data.mdb");
    ASSERT_EQ(writeTemplate(tom), QStringList{});
    // Needs the template in place, as the data file is made from it.
    ASSERT_TRUE(writeEmptyDataDatabase(tom, data));
    {
        dao::Database t = dao::Workspace::defaultWorkspace().openDatabase(tom);
        EXPECT_EQ(compareCatalogues(currentSchema(), readCatalogue(t)), QStringList{});
        dao::Recordset g = t.openRecordset("Generelt", dao::RecordsetType::Snapshot);
        EXPECT_EQ(g.recordCount(), 1);
        EXPECT_EQ(g.value("Version").numberValue(), kCurrentVersion);
        // Markering is empty in the template but has a row with Id 1 in the data file, as checked
        // below, so the data file is more than a plain copy.
        EXPECT_TRUE(t.openRecordset("Markering", dao::RecordsetType::Snapshot).eof());
    }
    {
        dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(data);
        EXPECT_EQ(d.openRecordset("Select Count(*) From Indskud", dao::RecordsetType::Snapshot).value(0).numberValue(), 2);
        EXPECT_EQ(d.openRecordset("Select Id From Markering", dao::RecordsetType::Snapshot).value(0).numberValue(), 1);
        // Marks the file: if a later call replaced it, this row would be gone and the final count
        // would be 0.
        d.execute("Insert Into Slag (Kodenr, Navn) Values (7, 'Klubbens data')", dao::dbFailOnError);
    }
    EXPECT_FALSE(writeEmptyDataDatabase(tom, data));
    // The same file name in capitals must be refused too, even where the file system would treat
    // it as a new file.
    EXPECT_FALSE(writeEmptyDataDatabase(tom, dir.filePath("DATA.MDB")));
    dao::Database d = dao::Workspace::defaultWorkspace().openDatabase(data);
    EXPECT_EQ(d.openRecordset("Select Count(*) From Slag", dao::RecordsetType::Snapshot).value(0).numberValue(), 1);
}

} // namespace
} // namespace pv::schema::test
