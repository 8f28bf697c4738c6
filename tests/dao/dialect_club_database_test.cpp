// The saved queries of the club database the build writes (the empty template TOM.MDB at the
// current schema version, made again whenever its maker changes), run through the engine on a
// copy with a few rows of a club.

#include "dao_fixture.h"
#include "platform/dao/database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace pv::dao;
using pv::Variant;

class ClubDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString built = QStringLiteral(PEL_PROGRAM_DIR "/TOM.MDB");
        if (!QFile::exists(built))
            GTEST_SKIP() << "the build has not written " << built.toStdString();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(built, dir.filePath("data.mdb")));
        db = Workspace::defaultWorkspace().openDatabase(dir.filePath("data.mdb"));

        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Bo Hansen')");
        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (2, 'Åse Ølund')");
        for (const char* ring : {"123-25-0001", "123-25-0002", "123-25-0003"})
            db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES (?, 'Bo Hansen', 'A')", 0,
                       {Variant(ring)});
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES (10, 'Tønder')");
        db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, Kl_E, Kl_P) "
                   "VALUES (20, '91 - Sprint Øst', 'Qvn', 10, False, True)");
        db.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Point) "
                   "SELECT '123-25-0001', RecordCounter, 20, 'Bo Hansen', 12.5 FROM Kapflyvninger");
        db.execute("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Point) "
                   "SELECT '123-25-0002', RecordCounter, 20, 'bo hansen', 0 FROM Kapflyvninger");
    }
    void TearDown() override { db.close(); }

    std::string rows(const QString& source) { return pv::dao::testing::recordsetRows(db, source); }

    QTemporaryDir dir;
    Database db;
};

TEST_F(ClubDatabase, EverySavedQueryOpens)
{
    const QStringList names = db.queryDefNames();
    EXPECT_EQ(names.size(), 55);
    for (const QString& name : names) {
        try {
            Recordset rs = db.openRecordset(name, RecordsetType::Snapshot);
            EXPECT_GT(rs.fieldCount(), 0) << name.toStdString();
        } catch (const DaoError& e) {
            // The entry list as the upgrade writes it names fields its source does not give; Jet asked for them.
            if (name.compare("Q_Anmeld", Qt::CaseInsensitive) == 0 && e.number() == 3061)
                continue;
            ADD_FAILURE() << name.toStdString() << ": " << e.number() << " " << e.text().toStdString();
        }
    }
}

TEST_F(ClubDatabase, TheReportsCountAsJetDid)
{
    EXPECT_EQ(rows("SELECT Navn, QVNIalt, QVNBeregnede FROM Q_AntalDuerPrRegi"), "Bo Hansen|2|1");
    EXPECT_EQ(rows("SELECT Navn, Tomme FROM Q_Vacc_AntalTomme ORDER BY Kodenr"), "Bo Hansen|57;Åse Ølund|60");
    EXPECT_EQ(rows("SELECT Skema FROM Q_Kapflyvningsplan"), "Sprint");
}

} // namespace
