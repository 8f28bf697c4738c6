/*
 * Checks how paths written the Windows way are found on a case-sensitive file system, and how
 * drives and programs are reached from them. Path lookups are tables of input and expected result
 * against a temporary folder or a fixed diskette folder. Programs are started for real from a
 * program folder, with a shell script that reports what it received.
 */
#include "platform/files/files.h"

#include "tests/support/program_folder.h"
#include "tests/support/waits.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

// Creates the file or empties an existing one, then writes the bytes. A failed ASSERT_TRUE returns
// from this helper only; the calling test goes on with the failure recorded.
void touch(const QString& path, const QByteArray& bytes = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

TEST(Resolve, FindsNamesWithoutRegardToCase)
{
    // Two files differ only in case, so an exact match has to win over a match in another case;
    // this needs a case-sensitive file system. Parts are matched one by one: in
    // "reports\New\x.txt" the first becomes the existing "Reports", while "New" and "x.txt" match
    // nothing and stay as given.
    QTemporaryDir dir;
    touch(dir.filePath("tom.mdb"));
    QDir(dir.path()).mkpath("Reports/Sub");
    touch(dir.filePath("Reports/Sub/KapRes.rpt"));
    touch(dir.filePath("Exact.txt"));
    touch(dir.filePath("EXACT.TXT"));

    const struct {
        const char* name;
        const char* expected; // relative to the folder
    } cases[] = {
        {"TOM.MDB", "tom.mdb"},
        {"Tom.mdb", "tom.mdb"},
        {"REPORTS\\SUB\\KAPRES.RPT", "Reports/Sub/KapRes.rpt"},
        {"reports/sub/kapres.rpt", "Reports/Sub/KapRes.rpt"},
        {"Exact.txt", "Exact.txt"},
        {"EXACT.TXT", "EXACT.TXT"},
        {"NEW.MDB", "NEW.MDB"},
        {"reports\\New\\x.txt", "Reports/New/x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve(dir.path(), c.name), dir.filePath(c.expected)) << c.name;
    EXPECT_TRUE(exists(dir.path(), "TOM.MDB"));
    EXPECT_FALSE(exists(dir.path(), "data.mdb"));
}

TEST(NativePath, MapsTheDisketteDriveAndSeparators)
{
    // A: and B: in either case become the diskette folder, and a closing separator is dropped:
    // "a:\BACKUP\" gives "/media/u/DISK/BACKUP". C: just loses its drive letter.
    const struct {
        const char* windows;
        const char* expected;
    } cases[] = {
        {"A:\\", "/media/u/DISK"},
        {"A:", "/media/u/DISK"},
        {"a:\\BACKUP\\", "/media/u/DISK/BACKUP"},
        {"B:\\x.txt", "/media/u/DISK/x.txt"},
        {"C:\\Qvn\\Data", "/Qvn/Data"},
        {"/home/u/data", "/home/u/data"},
        {"sub\\file.txt", "sub/file.txt"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nativePath(c.windows, "/media/u/DISK"), c.expected) << c.windows;
}

TEST(Drive, MissingFolderIsDriveNotReady)
{
    QTemporaryDir dir;
    EXPECT_NO_THROW(requireDriveReady(dir.path()));
    // An empty path must count as not ready too, not as the current folder.
    for (const QString& missing : {dir.filePath("gone"), QString()}) {
        try {
            requireDriveReady(missing);
            ADD_FAILURE() << "no error for " << missing.toStdString();
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), DiskNotReady);
            EXPECT_EQ(e.text(), diskNotReadyText());
        }
    }
    EXPECT_TRUE(QDir(defaultDiskFolder()).exists());
    EXPECT_FALSE(documentsFolder().isEmpty());
}

class StartProgram : public ::testing::Test {
protected:
    test::ProgramFolder dir;
};

TEST_F(StartProgram, StartsFromTheProgramFolderWithSeparateArguments)
{
    // A program that writes its arguments, one per line, and its working folder.
    touch(dir.filePath("reader.sh"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.tmp\n"
                                     "pwd >> args.tmp\nmv args.tmp args.txt\n");
    // Without the execute permission the script could not be started.
    QFile::setPermissions(dir.filePath("reader.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QString error;
    // The file is named in lower case, so the start must also find a program without regard to
    // case.
    const auto pid = startProgram("READER.SH", {"3", "two words", "$(touch hacked)"}, &error);
    ASSERT_TRUE(pid.has_value()) << error.toStdString();

    // A pid only tells that the program has started, so its output has to be waited for. The
    // script renames args.tmp when done, so args.txt is complete once it exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("args.txt")); }, test::kEventWaitMs))
        << "the program wrote nothing";
    QFile out(dir.filePath("args.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // pwd may print a path with symbolic links resolved, so the expected folder is made canonical
    // as well.
    EXPECT_EQ(out.readAll(), ("3\ntwo words\n$(touch hacked)\n" + QDir(dir.path()).canonicalPath() + "\n").toUtf8());
    // Had a shell interpreted the third argument, it would have created this file.
    EXPECT_FALSE(QFile::exists(dir.filePath("hacked")));
}

TEST_F(StartProgram, MissingProgramIsAnErrorText)
{
    QString error;
    EXPECT_FALSE(startProgram("TIPESDK.EXE", {}, &error).has_value());
    EXPECT_TRUE(error.contains("TIPESDK.EXE")) << error.toStdString();
}

} // namespace
} // namespace pv::files
