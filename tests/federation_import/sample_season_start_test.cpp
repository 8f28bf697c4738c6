/*
 * Runs the import end to end on the sample file and compares what the tables hold afterwards. The
 * fixture writes the shipped database to disk, opens it and puts the sample on drive A. The first
 * test queues the user's answers, calls runImport and queries the result. The second runs the
 * generating script and compares its output with the committed sample, so that the values expected
 * in the first test stay tied to the script.
 */
#include "federation_import/import_items.h"
#include "federation_import/import_run.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/shipped_database.h"
#include "tests/support/waits.h"

#include <QProcess>
#include <QStandardPaths>

namespace pv::fedimport {
namespace {

using test::Rows;

// The sample season start of examples/ imported from drive A into the empty database the
// program ships, as a new club's secretary does it first.
class SampleSeasonStart : public test::ImportFixture {
protected:
    // The database file has to be written before it can be opened, and the diskette is inserted
    // before the sample is copied to it. The 217 in the file name is the club number the test
    // enters later.
    SampleSeasonStart()
    {
        test::writeShippedEmptyDatabase(program.filePath(QStringLiteral("data.mdb")));
        db = dao::Workspace::defaultWorkspace().openDatabase(program.filePath(QStringLiteral("data.mdb")));
        insertDiskette();
        QFile::copy(test::sampleSeasonStartFile(), QDir(driveA()).filePath(QStringLiteral("KAR217.DAT")));
    }
    // This body runs before the base fixture is destroyed, so the database is closed while the
    // fixture's folders are still there.
    ~SampleSeasonStart() override { db.close(); }

    Rows rows(const QString& sql) { return test::rowsAsText(db, sql); }

    dao::Database db;
};

TEST_F(SampleSeasonStart, ImportsIntoTheShippedEmptyDatabase)
{
    // Answers and input are queued before the run because runImport asks for them while it is
    // working.
    ui.setNextAnswer(Answer::Yes);        // last season's data goes
    ui.setNextInput(QStringLiteral("217")); // the new club's number
    ui.setNextAnswer(Answer::Ok);         // Importen er færdig
    ASSERT_EQ(runImport(db, ui, FetchRequest{kSaesonstart, Source::Diskette, {}, {}, {}, "DK"}, RunHooks{}),
              RunEnd::Completed);
    EXPECT_EQ(ui.last().text, kImportenErFaerdig);

    EXPECT_EQ(rows("SELECT Forening, Navn, Sektion, KelvorVersion FROM Generelt"),
              (Rows{{"217", "Brevdueklub Mågen", "04", "2"}}));
    // COUNT(CHR) leaves out NULLs, so 12 means that no loft lacks a CHR number. IIf turns Temp
    // into 1 or 0 because a true value is -1 in this database.
    EXPECT_EQ(rows("SELECT COUNT(*), COUNT(CHR), SUM(IIf(Temp, 1, 0)), MIN(Kodenr), MAX(Kodenr) FROM Slag"),
              (Rows{{"12", "12", "0", "1", "12"}}));
    EXPECT_EQ(rows("SELECT Kodenr, Navn, Markering, Begynder, Længde_grader, Længde_min, Bredde_grader, Bredde_min, "
                   "Sektion, Område, CHR FROM Slag WHERE Kodenr IN (1, 4) ORDER BY Kodenr"),
              (Rows{{"1", "Søren Østergaard", "NULL", "False", "9", "31", "55", "42", "04", "7100", "48213"},
                    {"4", "Lise Møller", "P", "True", "9", "36", "55", "45", "04", "7100", "51190"}}));

    // Station names keep the blanks that fill their 17-character field.
    EXPECT_EQ(rows("SELECT Stationsnr, Navn, Længde_grader, Bredde_grader FROM Stationer WHERE Stationsnr IN ('101', '105') "
                   "ORDER BY Stationsnr"),
              (Rows{{"101", "Padborg          ", "9", "54"}, {"105", "Osnabrück        ", "8", "52"}}));
    // Six stations times twelve lofts gives the 72 distances expected next. The -1 values there
    // are comparisons that came out true.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Stationer"), Rows{{"6"}});
    // Every loft has a distance to every station; loft 1 is nearer Padborg than Dortmund.
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(Afstand) > 90, MAX(Afstand) < 500 FROM Afstandsliste"), (Rows{{"72", "-1", "-1"}}));
    EXPECT_EQ(rows("SELECT Afstand FROM Afstandsliste WHERE SlagRef = 1 AND Stationsnr IN ('101', '106') ORDER BY Stationsnr"),
              (Rows{{"98.782"}, {"485.991"}}));
    // Weeks 18 to 35 inclusive are 18 weeks, which matches the row count.
    EXPECT_EQ(rows("SELECT COUNT(*), MIN(Uge), MAX(Uge) FROM Nattid"), (Rows{{"18", "18", "35"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KM_faktorer"), Rows{{"5"}});

    EXPECT_EQ(rows("SELECT Uge, Farvekode, Station, Gebyr, LMU, Kl_P, Kl_Z, Regi, MaxAntDuer, MaxAntDM, GebyrSlag "
                   "FROM Kapflyvninger WHERE Uge IN (18, 23) ORDER BY Uge"),
              (Rows{{"18", "91 - Orange skema", "101", "1000", "U", "True", "False", "Qvn", "20", "0", "2500"},
                    {"23", "94 - Rød skema", "106", "1800", "O", "True", "True", "Qvn", "12", "6", "3000"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Kapflyvninger"), Rows{{"7"}});
    EXPECT_EQ(rows("SELECT A_Klasse1, B_Klasse6, KL_P, KL_R FROM Indskud WHERE Regi = 'Qvn'"), (Rows{{"5", "50", "10", "30"}}));
    EXPECT_EQ(rows("SELECT Sport_Qvn_L, Max_DM_mellem, Hastighed_9192, Hastighed_Andre FROM Markering"),
              (Rows{{"3", "6", "500", "400"}}));
}

TEST_F(SampleSeasonStart, CommittedFileIsWhatTheScriptWrites)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    // The script writes to the test's own folder, so the committed sample is not overwritten.
    const QString out = disk.filePath(QStringLiteral("KAR.DAT"));
    QProcess p;
    p.start(python, {test::sampleSeasonStartScript(), out});
    // Checked before the exit code, which means nothing until the process has finished.
    ASSERT_TRUE(p.waitForFinished(pv::test::kEventWaitMs));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile written(out), committed(test::sampleSeasonStartFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(written.readAll() == committed.readAll()) << "run examples/make_season_start.py again";
}

} // namespace
} // namespace pv::fedimport
