/*
 * Pins down how getString, getInt and writeString treat real INI files on disk. A test puts raw
 * bytes into a temporary folder, calls the functions with a path, and then compares either the
 * returned text or the whole file byte for byte. File contents are byte strings, because code
 * page, byte order mark and line ends are part of what is checked, while sections, keys and values
 * go in as Unicode text. The larger tests are tables of cases run in a loop, with a label that
 * names the row when it fails.
 */
#include "platform/ini/ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::ini {
namespace {

// GoogleTest builds a new fixture object for each TEST_F, so a test starts with its own empty
// folder, and QTemporaryDir removes that folder when the object is destroyed. No file can leak
// from one test into the next.
class IniFile : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const QString& name = QStringLiteral("QVN.INI")) const { return dir.filePath(name); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
    // therefore ends put() but not the test that called it. WriteOnly truncates, so a second put()
    // on the same name replaces the old contents, and the QFile closes at the end of the scope,
    // which gets the bytes to disk before the function under test opens the file.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("QVN.INI")) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray bytes(const QString& name = QStringLiteral("QVN.INI")) const
    {
        QFile f(path(name));
        // The marker text keeps an absent file apart from an empty one, which would both read as
        // no bytes otherwise.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// The file the read cases run against: Windows-1252 text with CR LF line ends, Danish letters,
// blanks around names and values, quotes, comments and a repeated section and key.
const QByteArray kFixture =
    "; remembered by the dialogs\r\n"
    "Orphan=before any section\r\n"
    "[Import]\r\n"
    "System=Kelvor\r\n"
    "Port=\r\n"
    "  FilePath  =  C:\\Qvn\\Data  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "NoEquals\r\n"
    "System=second\r\n"
    ";Commented=yes\r\n"
    "\r\n"
    "[ Rapport ]\r\n"
    "Destination=Sk\xE6rm\r\n"
    "Kopier=1234567890123\r\n"
    "[Kapflyvninger]\r\n"
    "Vis t\xE6llere=True\r\n"
    "[import]\r\n"
    "Later=not seen\r\n";

// One lookup in kFixture. The texts are UTF-8 and are decoded before the call, although the file
// itself holds Windows-1252 bytes.
struct ReadCase {
    const char* what;
    const char* section;
    const char* key;
    const char* defaultValue;
    // Counts one place more than the text may fill: with 10, the value 1234567890123 comes back as
    // 123456789. Kelvor has six letters, so 7 returns it whole, 6 gives Kelvo and 1 gives an empty
    // text. Defaults are cut by the same rule, abcdef with 4 becoming abc.
    int buffer;
    const char* expected;
};

TEST_F(IniFile, ReadsWithTheProfileStringRules)
{
    put(kFixture);
    const ReadCase cases[] = {
        {"plain value", "Import", "System", "", 10, "Kelvor"},
        {"names ignore case", "IMPORT", "system", "", 10, "Kelvor"},
        {"Danish key and value in Windows-1252", "Kapflyvninger", "VIS TÆLLERE", "", 10, "True"},
        {"Danish value", "Rapport", "Destination", "", 10, "Skærm"},
        {"blanks around section, key and value", "rapport", "destination", "", 10, "Skærm"},
        {"blanks trimmed, inner kept", "Import", "FilePath", "", 255, "C:\\Qvn\\Data"},
        {"present empty key is empty, not the default", "Import", "Port", "COM1", 10, ""},
        {"missing key gives the default", "Import", "Source", "Path", 10, "Path"},
        {"missing section gives the default", "Backup", "BackupFolder", "A:\\", 255, "A:\\"},
        {"default loses trailing spaces", "Backup", "BackupFolder", "A:\\  ", 255, "A:\\"},
        {"default is cut to the buffer", "Backup", "X", "abcdef", 4, "abc"},
        {"value cut to buffer less one", "Rapport", "Kopier", "", 10, "123456789"},
        {"value exactly buffer less one", "Import", "System", "", 7, "Kelvor"},
        {"value one longer than fits", "Import", "System", "", 6, "Kelvo"},
        {"buffer of one gives nothing", "Import", "System", "", 1, ""},
        {"matching double quotes removed", "Import", "Quoted", "", 20, "  padded  "},
        {"matching single quotes removed", "Import", "Single", "", 20, "x"},
        {"unmatched quote kept", "Import", "Half", "", 20, "\"open"},
        {"key without equals is present and empty", "Import", "NoEquals", "d", 10, ""},
        {"first of a repeated key", "Import", "System", "", 10, "Kelvor"},
        {"repeated section is not searched", "Import", "Later", "none", 10, "none"},
        {"commented key is missing", "Import", "Commented", "no", 10, "no"},
        {"lines before any section belong to none", "", "Orphan", "none", 40, "none"},
    };
    // The cases share one file, which works because reading leaves it as it is. EXPECT_EQ lets the
    // loop go on after a failure, so one run shows all the failing rows.
    for (const ReadCase& c : cases) {
        EXPECT_EQ(getString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            QString::fromUtf8(c.defaultValue), c.buffer),
                  QString::fromUtf8(c.expected))
            << c.what;
    }
}

TEST_F(IniFile, MissingOrUnreadableFileGivesDefaults)
{
    EXPECT_EQ(getString(path(), "Generelt", "Land", "DK", 100), "DK");
    // Here the folder is absent as well as the file, and the result must still be the default
    // rather than an error.
    EXPECT_EQ(getString(dir.filePath("no/such/folder/CONFIG.INI"), "Generelt", "Land", "DK", 100), "DK");
    EXPECT_EQ(getInt(path(), "Mail", "Port", 587), 587);
}

TEST_F(IniFile, FileNameIsFoundWithoutRegardToCase)
{
    // The name on disk is in small letters and is asked for in capitals. On a file system that
    // tells the two apart, a plain open would not find it.
    put("[Generelt]\r\nLand=SE\r\n", "config.ini");
    EXPECT_EQ(getString(path("CONFIG.INI"), "Generelt", "Land", "DK", 100), "SE");
    ASSERT_TRUE(writeString(path("CONFIG.INI"), "Generelt", "Land", "NO"));
    EXPECT_EQ(bytes("config.ini"), QByteArray("[Generelt]\r\nLand=NO\r\n"));
    // The listing shows that the write went into the existing file. A second file named CONFIG.INI
    // beside it would make later reads depend on which of the two is found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.ini"});
}

TEST_F(IniFile, ReadsLoneLineFeedFiles)
{
    // The escape \xE6 ends at the g, which is no hex digit. A digit or a letter from a to f right
    // after it would be taken into the escape, and the literal would then have to be split in two.
    put("[Generelt]\nLand=NO\nLog Anl\xE6g=ja\n", "CONFIG.INI");
    EXPECT_EQ(getString(path("CONFIG.INI"), "generelt", "log anlæg", "", 100), "ja");
}

// A file saved by an editor of this system may be UTF-8; it is read and kept as UTF-8.
TEST_F(IniFile, FileEditedAsUtf8StaysUtf8)
{
    const QByteArray utf8 = QStringLiteral("[Generelt]\r\nLog Anlæg=ja\r\n").toUtf8();
    // The first pass has no byte order mark, so UTF-8 must be recognised from the bytes alone. The
    // second has one, and it must still be at the head of the file after the write. put() replaces
    // the file, so the section added in the first pass is gone before the second.
    for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        put(bom + utf8);
        EXPECT_EQ(getString(path(), "Generelt", "LOG ANLÆG", "", 100), "ja");
        ASSERT_TRUE(writeString(path(), "Rapport", "Destination", "Skærm"));
        EXPECT_EQ(bytes(), bom + utf8 + QStringLiteral("\r\n[Rapport]\r\nDestination=Skærm\r\n").toUtf8());
    }
    // Windows-1252 bytes that are not UTF-8 stay Windows-1252.
    put("[A]\r\nK=\xE6\r\n");
    // Byte E6 followed by a carriage return is not valid UTF-8, so the new ø must be stored as the
    // single byte F8. Two UTF-8 bytes here would leave the file in two encodings.
    ASSERT_TRUE(writeString(path(), "A", "L", "ø"));
    EXPECT_EQ(bytes(), QByteArray("[A]\r\nK=\xE6\r\nL=\xF8\r\n"));
}

TEST_F(IniFile, IntegersAsGetPrivateProfileInt)
{
    // Digits are read until the first character that does not belong to a number, so -7x gives -7.
    // Text without a leading number gives 0, whereas an empty value and a missing key both give
    // the default.
    put("[S]\r\nA=42\r\nB=-7x\r\nC=abc\r\nD=\r\nE=  15 \r\n");
    EXPECT_EQ(getInt(path(), "s", "a", 1), 42);
    EXPECT_EQ(getInt(path(), "S", "B", 1), -7);
    EXPECT_EQ(getInt(path(), "S", "C", 1), 0);
    EXPECT_EQ(getInt(path(), "S", "D", 1), 1);
    EXPECT_EQ(getInt(path(), "S", "E", 1), 15);
    EXPECT_EQ(getInt(path(), "S", "Z", 9), 9);
}

struct WriteCase {
    const char* what;
    QByteArray before;
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

TEST_F(IniFile, WritesInPlaceAndDeletesNothing)
{
    // In the line break case each CR and each LF turns into one blank: a, CR, LF, [B], LF, c is
    // stored as a, two blanks, [B], one blank, c. Were the breaks kept, [B] would begin a section
    // of its own.
    const WriteCase cases[] = {
        {"creates a missing file", "<none>", "Import", "System", "Tipes", "[Import]\r\nSystem=Tipes\r\n"},
        {"replaces the value, keeping the file's spelling of the key",
         "[Import]\r\nsystem = Unikon\r\nPort=COM2\r\n", "IMPORT", "System", "Tipes",
         "[Import]\r\nsystem=Tipes\r\nPort=COM2\r\n"},
        {"empty text stores the key with an empty value", "[Import]\r\nPort=COM2\r\n", "Import", "Port", "",
         "[Import]\r\nPort=\r\n"},
        {"adds a missing key after the section's last line, before blank lines",
         "[Import]\r\nSystem=Tipes\r\n\r\n[Rapport]\r\nKopier=2\r\n", "Import", "Port", "COM3",
         "[Import]\r\nSystem=Tipes\r\nPort=COM3\r\n\r\n[Rapport]\r\nKopier=2\r\n"},
        {"adds a missing key to the last section", "[Import]\r\nSystem=Tipes", "import", "Port", "COM3",
         "[Import]\r\nSystem=Tipes\r\nPort=COM3\r\n"},
        {"adds a missing section at the end after a blank line", "; c\r\n[Import]\r\nSystem=Tipes\r\n",
         "Backup", "BackupFolder", "/media/x", "; c\r\n[Import]\r\nSystem=Tipes\r\n\r\n[Backup]\r\nBackupFolder=/media/x\r\n"},
        {"keeps comments, unknown lines and bytes of other lines",
         ";\xE6\r\n[A]\r\nweird line\r\nK=1\r\n", "A", "K", "2", ";\xE6\r\n[A]\r\nweird line\r\nK=2\r\n"},
        {"writes Danish letters in Windows-1252", "", "Rapport", "Destination", "Skærm",
         "[Rapport]\r\nDestination=Sk\xE6rm\r\n"},
        {"a character outside the code page becomes a question mark", "", "A", "K", "x\u0416y",
         "[A]\r\nK=x?y\r\n"},
        {"line breaks in the value cannot add lines", "", "A", "K", "a\r\n[B]\nc", "[A]\r\nK=a  [B] c\r\n"},
        {"only the first of a repeated key changes", "[A]\r\nK=1\r\nK=2\r\n", "A", "K", "3",
         "[A]\r\nK=3\r\nK=2\r\n"},
        {"a lone line feed file is written with CR LF", "[A]\nK=1\n", "A", "L", "2", "[A]\r\nK=1\r\nL=2\r\n"},
    };
    for (const WriteCase& c : cases) {
        QFile::remove(path());
        if (c.before != "<none>")
            put(c.before);
        EXPECT_TRUE(writeString(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                QString::fromUtf8(c.value)))
            << c.what;
        // Comparing all the bytes also catches changes to lines the write had no business with,
        // such as comments, blank lines and repeated keys.
        EXPECT_EQ(bytes(), c.after) << c.what;
    }
}

TEST_F(IniFile, WhatIsWrittenReadsBack)
{
    ASSERT_TRUE(writeString(path(), "Kapflyvninger", "Vis tællere", "True"));
    // The second write adds a section to the file that the first one created. The blanks around
    // the path do not survive the round trip, so a caller cannot keep outer blanks by passing them
    // in plain.
    ASSERT_TRUE(writeString(path(), "Eksport", "FilPlacering", "  /home/x  "));
    EXPECT_EQ(getString(path(), "kapflyvninger", "VIS TÆLLERE", "", 10), "True");
    EXPECT_EQ(getString(path(), "Eksport", "FilPlacering", "", 255), "/home/x");
}

TEST_F(IniFile, WriteToAMissingFolderFails)
{
    // The failure is reported through the return value, which callers have to check if losing the
    // setting matters.
    EXPECT_FALSE(writeString(dir.filePath("missing/QVN.INI"), "A", "K", "v"));
}

} // namespace
} // namespace pv::ini
