#include "platform/files/atomic_write.h"
#include "platform/files/disk_full.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList everyEntry(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Limits the size of any file this process writes, so a write stops half-way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

TEST(AtomicWrite, ReplacesTheFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("W01200321.d00");
    ASSERT_TRUE(writeFileAtomic(path, "first\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    QString error;
    ASSERT_TRUE(writeFileAtomic(path, "second\r\n", &error)) << error.toStdString();
    EXPECT_EQ(readFile(path), "second\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"W01200321.d00"});
}

TEST(AtomicWrite, AWriteStoppedHalfWayLeavesTheOldFileByteForByteAndNoOtherFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    const QByteArray old = "old contents\r\nsecond line\r\n";
    ASSERT_TRUE(writeFileAtomic(path, old));

    QString error;
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(writeFileAtomic(path, QByteArray(64 * 1024, 'x'), &error));
    }
    EXPECT_TRUE(error.contains("data.txt")) << error.toStdString();
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"data.txt"});
}

// A real full disk (a small tmpfs; skipped where the machine cannot mount one): the error says
// in Danish that the file's disk is full, and the old file stays.
TEST(AtomicWrite, FullDiskIsToldAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("pelvarik-test", mountPoint.constData(), "tmpfs", 0, "size=262144") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const std::unique_ptr<const char, void (*)(const char*)> unmount(mountPoint.constData(),
                                                                      [](const char* at) { ::umount2(at, MNT_DETACH); });
    const QString path = dir.filePath("data.txt");
    ASSERT_TRUE(writeFileAtomic(path, "old"));
    QString error;
    EXPECT_FALSE(writeFileAtomic(path, QByteArray(1 << 20, 'x'), &error));
    EXPECT_EQ(error, diskFullText(QDir::toNativeSeparators(path)));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"data.txt"});
}

TEST(AtomicWrite, FailuresLeaveNoStrayFile)
{
    QTemporaryDir dir;
    // The rename fails: a folder stands where the file should go.
    QDir(dir.path()).mkdir("taken");
    QString error;
    EXPECT_FALSE(writeFileAtomic(dir.filePath("taken"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"taken"});
    EXPECT_TRUE(everyEntry(dir.filePath("taken")).isEmpty());

    // Nothing can be written aside: the folder is missing.
    EXPECT_FALSE(writeFileAtomic(dir.filePath("missing/file.txt"), "x"));
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"taken"});
}

} // namespace
} // namespace pv::files
