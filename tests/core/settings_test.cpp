/*
 * Checks the settings functions against the two files they use, CONFIG.INI, which is only read,
 * and QVN.INI, which is read and written. The functions take no path, so the tests depend on the
 * fixture's ProgramFolder being the folder they look in. A test puts raw bytes into a file there,
 * calls getters or setters, and compares the returned values or the bytes written. Several tests
 * replace a file halfway and expect the next getter to see it, so a value may not be kept from an
 * earlier read.
 */
#include "core/settings.h"

#include "tests/support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace pv::settings {
namespace {

class Settings : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so one test's files do not reach the next.
    // The defaults test needs this, as it must start with neither INI file.
    test::ProgramFolder dir;
    // Takes bytes and not text, so a test decides the encoding in the file itself.
    void put(const QString& name, const QByteArray& bytes) const { dir.write(name, bytes); }
    QByteArray bytes(const QString& name) const { return dir.read(name); }
};

TEST_F(Settings, WithoutFilesEveryKeyHasItsDefault)
{
    EXPECT_EQ(land(), "DK");
    EXPECT_FALSE(logAnlaeg());
    EXPECT_EQ(databasePassword(), "qorvandel");
    // The web and mail defaults are checked only by their ends. The top-level domain "invalid" is
    // reserved and never resolves, so a program without configuration reaches no real host.
    EXPECT_TRUE(secretariatUrl().startsWith("https://"));
    EXPECT_TRUE(secretariatUrl().endsWith(".invalid"));
    EXPECT_TRUE(memberProgramUrl().endsWith(".invalid"));
    EXPECT_TRUE(qvnMailAddress(QvnExport::DM).endsWith("@qvn.invalid"));
    EXPECT_EQ(smtpPort(), 587);
    EXPECT_EQ(tipesProgram(), "TIPESDK.EXE");
    EXPECT_EQ(kelvorTransferProgram(), "PNKLOADR.EXE");

    EXPECT_EQ(importSystem(), "");
    EXPECT_EQ(importPort(), "");
    EXPECT_FALSE(kelvorRemoteStrike());
    EXPECT_EQ(backupFolder(), "A:\\");
    EXPECT_EQ(medlFileExpPos(), "A:\\");
    EXPECT_EQ(rapportDestination(), "");
    EXPECT_EQ(rapportKopier(), "");
    EXPECT_FALSE(visTaellere());
    // Stands last so that it covers the getters called above.
    EXPECT_FALSE(QFile::exists(dir.filePath("QVN.INI"))) << "reading never creates the file";
}

// The diskette's stand-in is a folder of the program's own, never one holding the user's files.
TEST_F(Settings, DisketteFolderIsTheProgramsOwnByDefault)
{
    EXPECT_EQ(diskFolder(), QDir::cleanPath(dir.filePath("Diskette A")));
    // The test creates no such folder itself, yet it must exist by the time diskFolder() has
    // answered.
    EXPECT_TRUE(QFileInfo(diskFolder()).isDir());
    // An empty text means there is no objection to emptying the folder.
    EXPECT_EQ(diskEmptyingRefusal(diskFolder()), "");
    EXPECT_EQ(localPath("A:\\UD.TXT"), QDir::cleanPath(dir.filePath("Diskette A/UD.TXT")));
}

TEST_F(Settings, LogAnlaegIsOffOnlyForEmptyNejNoAndDash)
{
    // The value is compared as a whole, ignoring case and outer spaces: "  -  " is off, while
    // "Nej.", "--" and "No way" only resemble the off words and count as on.
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"", false}, {"NEJ", false}, {"nej", false}, {"Nej", false}, {"NO", false}, {"no", false},
        {"-", false}, {"  -  ", false}, {"JA", true}, {"1", true}, {"Nej.", true}, {"--", true}, {"No way", true},
    };
    for (const auto& c : cases) {
        // The byte E6 is æ in Windows-1252. A hex escape runs on for as long as hex digits follow,
        // so it ends here only because "g" is not one; a letter from a to f would need the literal
        // split.
        put("CONFIG.INI", QByteArray("[Generelt]\r\nLand=SE\r\nLog Anl\xE6g=") + c.value + "\r\n");
        EXPECT_EQ(logAnlaeg(), c.on) << c.value;
    }
    EXPECT_EQ(land(), "SE");
}

TEST_F(Settings, ConfigFileIsFoundInAnyCaseAndReadInWindows1252)
{
    // File name, section and key all differ in case from the usual spelling. C6 is Æ and E6 is æ,
    // so ignoring case has to work beyond ASCII too.
    put("config.ini", "[GENERELT]\r\nLAND=NO\r\nLOG ANL\xC6G=ja\r\n"
                      "[Database]\r\nKodeord=hemmelig\r\n[Diskette]\r\nFolder=/media/club/DISK\r\n");
    EXPECT_EQ(land(), "NO");
    EXPECT_TRUE(logAnlaeg());
    EXPECT_EQ(databasePassword(), "hemmelig");
    EXPECT_EQ(diskFolder(), "/media/club/DISK");
    // The bare drive gives the folder without a trailing slash, and the next line shows that a
    // trailing backslash is dropped as well.
    EXPECT_EQ(localPath("A:\\"), "/media/club/DISK");
    EXPECT_EQ(localPath("a:\\Backup\\"), "/media/club/DISK/Backup");
    EXPECT_EQ(configIniPath(), dir.filePath("config.ini"));
    // Drive B has a folder of its own; without one it is a drive that is not ready.
    EXPECT_FALSE(QFileInfo(localPath("B:\\")).exists());
    // Making the folder must fail too, or a caller that creates missing folders would bring the
    // absent drive into being.
    EXPECT_FALSE(QDir().mkpath(localPath("B:\\")));
    put("config.ini", "[Diskette]\r\nFolder=/media/club/DISK\r\nFolderB=/media/club/B\r\n");
    EXPECT_EQ(localPath("b:\\BKUP0307.001"), "/media/club/B/BKUP0307.001");
    EXPECT_EQ(localPath("A:\\"), "/media/club/DISK");
}

TEST_F(Settings, LongValuesAreCutToTheKeysBuffer)
{
    // Both values are cut to nine characters: the 14 digits end at 9, and "Kelvor-Extra" becomes
    // "Kelvor-Ex".
    put("QVN.INI", "[Rapport]\r\nKopier=12345678901234\r\n[Import]\r\nSystem=Kelvor-Extra\r\n");
    EXPECT_EQ(rapportKopier(), "123456789");
    EXPECT_EQ(importSystem(), "Kelvor-Ex");
}

TEST_F(Settings, BooleanKeysCompareTheStoredTextExactly)
{
    // Only "True" with a capital counts as on, so "true" reads as false. The setter has to write
    // that same spelling, or its own value would read back as off.
    put("QVN.INI", "[Kapflyvninger]\r\nVis t\xE6llere=true\r\n[Import]\r\nKelvorRemoteStrike=True\r\n");
    EXPECT_FALSE(visTaellere());
    EXPECT_TRUE(kelvorRemoteStrike());
    setVisTaellere(true);
    EXPECT_TRUE(visTaellere());
    setVisTaellere(false);
    EXPECT_FALSE(visTaellere());
}

// Writing every key creates QVN.INI with each key under its own section and name, and each key
// that is read back returns what was written: a typo in a section or key name shows here.
TEST_F(Settings, EveryWrittenKeyLandsWhereItIsRead)
{
    // The comment line already in the file must survive the writes. Sections and keys are appended
    // in the order of the calls below, so moving a call changes the expected bytes.
    put("QVN.INI", "; dialogs\r\n");
    setImportSystem("Tipes");
    setImportPort("com3");
    setKelvorRemoteStrikeFileLocation("/home/a/Kelvor Fernabschlag");
    setImportFilePath("/home/a/import");
    setImportSource("Path");
    setSektionUrl("http://sektion.example/");
    setQvnUrl("https://q/");
    setMedlemUrl("https://m/");
    setEksportMedie("Fil");
    setEksportFilPlacering("/home/a/ud");
    setSektionAdr("s@example.org");
    setQvnAdr(QvnExport::Regnskab, "r@x");
    setQvnAdr(QvnExport::Resultat, "re@x");
    setQvnAdr(QvnExport::Duebestand, "d@x");
    setQvnAdr(QvnExport::Ringserier, "ri@x");
    setQvnAdr(QvnExport::DM, "dm@x");
    setMedlFileExpPos("/home/a/medl");
    // The æ is two bytes in this UTF-8 source but must be the single byte E6 in the file, and must
    // come back as the same letter.
    setRapportDestination("Skærm");
    setRapportKopier("2");
    setBackupFolder("/home/a/backup");
    setVisTaellere(true);

    EXPECT_EQ(bytes("QVN.INI"),
              QByteArray("; dialogs\r\n"
                         "\r\n[Import]\r\nSystem=Tipes\r\nPort=com3\r\n"
                         "KelvorRemoteStrikeFileLocation=/home/a/Kelvor Fernabschlag\r\n"
                         "FilePath=/home/a/import\r\nSource=Path\r\nSektionURL=http://sektion.example/\r\n"
                         "QVNURL=https://q/\r\nMedlemURL=https://m/\r\n"
                         "\r\n[Eksport]\r\nMedie=Fil\r\nFilPlacering=/home/a/ud\r\nSektionAdr=s@example.org\r\n"
                         "QVNAdrRegnskab=r@x\r\nQVNAdrResultat=re@x\r\nQVNAdrDuebestand=d@x\r\n"
                         "QVNAdrRingserier=ri@x\r\nQVNAdrDM=dm@x\r\nMedlFileExpPos=/home/a/medl\r\n"
                         "\r\n[Rapport]\r\nDestination=Sk\xE6rm\r\nKopier=2\r\n"
                         "\r\n[Backup]\r\nBackupFolder=/home/a/backup\r\n"
                         "\r\n[Kapflyvninger]\r\nVis t\xE6llere=True\r\n"));

    // The import source, the QVN and member URLs and the five QVN addresses are not read back
    // here; the byte comparison above covers them.
    EXPECT_EQ(importSystem(), "Tipes");
    EXPECT_EQ(importPort(), "com3");
    EXPECT_EQ(kelvorRemoteStrikeFileLocation(), "/home/a/Kelvor Fernabschlag");
    EXPECT_EQ(importFilePath(), "/home/a/import");
    EXPECT_EQ(sektionUrl(), "http://sektion.example/");
    EXPECT_EQ(eksportMedie(), "Fil");
    EXPECT_EQ(eksportFilPlacering(), "/home/a/ud");
    EXPECT_EQ(sektionAdr(), "s@example.org");
    EXPECT_EQ(medlFileExpPos(), "/home/a/medl");
    EXPECT_EQ(rapportDestination(), "Skærm");
    EXPECT_EQ(rapportKopier(), "2");
    EXPECT_EQ(backupFolder(), "/home/a/backup");
    EXPECT_TRUE(visTaellere());
    EXPECT_FALSE(QFile::exists(dir.filePath("CONFIG.INI"))) << "CONFIG.INI is never written";
}

TEST_F(Settings, SmtpPortOutsideTheRangeFallsBackToTheDefault)
{
    put("CONFIG.INI", "[Mail]\r\nSmtpPort=465\r\n");
    EXPECT_EQ(smtpPort(), 465);
    // 99999 lies above 65535, the highest TCP port, so the default seen in the first test comes
    // back instead of a cut or wrapped number.
    put("CONFIG.INI", "[Mail]\r\nSmtpPort=99999\r\n");
    EXPECT_EQ(smtpPort(), 587);
}

} // namespace
} // namespace pv::settings
