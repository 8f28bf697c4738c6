#include "platform/files/atomic_write.h"
#include "platform/files/disk_full.h"
#include "platform/files/files.h"
#include "platform/value/errors.h"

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
// in Danish that the file's disk is full, and the old file stays, for a large file and a small one.
// A folder on a tmpfs of 256 KiB, where the machine lets the test mount one.
class SmallDisk {
public:
    SmallDisk() : mountPoint_(QFile::encodeName(dir_.path()))
    {
        mounted_ = ::mount("pelvarik-test", mountPoint_.constData(), "tmpfs", 0, "size=262144") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(mountPoint_.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray mountPoint_;
    bool mounted_ = false;
};

TEST(AtomicWrite, FullDiskIsToldAndKeepsTheOldFile)
{
    SmallDisk dir;
    if (!dir.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString path = dir.filePath("data.txt");
    ASSERT_TRUE(writeFileAtomic(path, "old"));
    QString error;
    EXPECT_FALSE(writeFileAtomic(path, QByteArray(1 << 20, 'x'), &error));
    EXPECT_EQ(error, diskFullText(QDir::toNativeSeparators(path)));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(everyEntry(dir.path()), QStringList{"data.txt"});

    // A small file onto the disk once it is full: the write is refused, not left for a flush that
    // loses the refusal and puts an empty file in place of the old one.
    QFile filler(dir.filePath("fyld"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'f')) > 0) {
    }
    filler.close();
    error.clear();
    EXPECT_FALSE(writeFileAtomic(path, QByteArray(874, 'x'), &error));
    EXPECT_EQ(error, diskFullText(QDir::toNativeSeparators(path)));
    EXPECT_EQ(readFile(path), "old");
    QStringList left = everyEntry(dir.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{"data.txt", "fyld"}));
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

// A copy that fails says why: the full disk in Danish when the target's disk has less room than
// the file, else the file error's own text; no part of the copy stays behind.
TEST(CopyFile, AFailedCopySaysWhy)
{
    QTemporaryDir source;
    const QString from = source.filePath("data.mdb");
    const QByteArray bytes(1 << 20, 'x');
    ASSERT_TRUE(writeFileAtomic(from, bytes));

    QTemporaryDir plain;
    copyFile(from, plain.filePath("copy.mdb"));
    EXPECT_EQ(readFile(plain.filePath("copy.mdb")), bytes);

    const auto failure = [&](const QString& to) {
        try {
            copyFile(from, to);
        } catch (const RuntimeError& e) {
            EXPECT_FALSE(QFile::exists(to));
            return std::make_pair(e.number(), e.text());
        }
        ADD_FAILURE() << "copied to " << to.toStdString();
        return std::make_pair(0, QString());
    };
    const QString prefix = "Filen 'data.mdb' kunne ikke kopieres: ";
    {
        const auto [number, text] = failure(plain.filePath("missing/copy.mdb"));
        EXPECT_EQ(number, 75);
        EXPECT_TRUE(text.startsWith(prefix) && text.size() > prefix.size()) << text.toStdString();
    }
    {
        FileSizeLimit limit(4096); // a file system that takes no more: not a full disk
        const auto [number, text] = failure(plain.filePath("cut.mdb"));
        EXPECT_EQ(number, 75);
        EXPECT_TRUE(text.startsWith(prefix) && text.size() > prefix.size()) << text.toStdString();
    }
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const auto [number, text] = failure(disk.filePath("copy.mdb"));
    EXPECT_EQ(number, DiskFull);
    EXPECT_EQ(text.toStdString(), diskFullText(QDir::toNativeSeparators(disk.filePath("copy.mdb"))).toStdString());
    EXPECT_TRUE(everyEntry(disk.path()).isEmpty());
}

} // namespace
} // namespace pv::files
