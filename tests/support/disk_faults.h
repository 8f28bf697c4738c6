#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace pv::test {

// Faults of the disk a club file lies on, made for real where the machine allows it.

// The file's bytes as a hash, to show a file was left byte for byte as it was; empty when it
// cannot be read.
QByteArray fileHash(const QString& path);

// Adds `count` participants (race 1, week 20) to Deltagere of the closed club file `path`, so
// the table spans several pages.
void addParticipants(const QString& path, int count);

// Flips 8 bytes of the page header of one leaf page of `table` in the closed file `path`, past
// its first leaf: SQLite then finds that page damaged and cannot read its rows. Returns the rows
// that page held. The table must span more than one leaf page.
int damageTablePage(const QString& path, const QString& table);

// Breaks the record header of every row on the same leaf page, leaving the page itself sound: a
// walk of the row keys passes that page, a read of its rows' values does not.
int damageTableRecords(const QString& path, const QString& table);

// A folder on a file system of its own: a small tmpfs of `bytes` (a full disk at hand), or a
// read-only view of another folder. Mounting needs root with the right to mount; where that is
// missing, mounted() is false and `why()` says so, and the test skips.
class MountedFolder {
public:
    static MountedFolder smallDisk(qint64 bytes);
    static MountedFolder readOnlyView(const QString& folder);
    // The folder itself made read-only where it is (a read-only view mounted over it), as a
    // write-protected disk is, until the MountedFolder goes.
    static MountedFolder writeProtect(const QString& folder);
    MountedFolder(MountedFolder&& other) noexcept;
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;
    MountedFolder& operator=(MountedFolder&&) = delete;
    ~MountedFolder();

    bool mounted() const { return mounted_; }
    QString why() const { return why_; }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

private:
    MountedFolder();
    explicit MountedFolder(const QString& path);
    static void mountReadOnly(MountedFolder& m, const QString& folder);
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    bool mounted_ = false;
    QString why_;
};

} // namespace pv::test
