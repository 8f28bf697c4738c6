/*
 * Makes disk faults for tests in two ways: by rewriting bytes of a closed SQLite file, and by
 * mounting over folders. Both damage functions take the same path: secondLeaf finds a page through
 * sqlite_master and the raw b-tree bytes, the caller changes the bytes in memory, and writeBack
 * puts the whole file back. Failures there throw, while a refused mount is kept as a reason in the
 * returned MountedFolder, which otherwise owns the mount until it is destroyed.
 */
#include "tests/support/disk_faults.h"

#include "platform/dao/dialect.h"

#include <QCryptographicHash>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include <sys/mount.h>

namespace pv::test {

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// SQLite keeps these integers high byte first: 0x10 0x00 gives 4096. The result holds at most four
// bytes.
quint32 bigEndian(const QByteArray& bytes, qint64 at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

} // namespace

QByteArray fileHash(const QString& path)
{
    // An empty file that opens still gives a 32-byte hash; only a failed open gives an empty
    // array.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

void addParticipants(const QString& path, int count)
{
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a wrong path fails here instead of leaving a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open " + path);
    dao::prepareOutsideConnection(db);
    // The recursive query counts from 1, so a count of 3 gives DK00001 to DK00003; its first row
    // is unconditional, so a count below 1 still inserts one. arg() fills only %1 and leaves
    // printf's %05d to SQLite.
    const QByteArray sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Deltagere (\"Ring nummer\", KapflyvningREF, Uge, SlagRef, Tid) "
        "SELECT printf('DK%05d', i), 1, 20, 'Slag ' || i, 'tid ' || i FROM n").arg(count).toUtf8();
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // Copied before sqlite3_free releases it, and null on success. The throw waits until the
    // connection is closed.
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK)
        fail("participants: " + text);
}

namespace {
// The second leaf page of `table` in the closed file `path` (its bytes, page size and offset).
struct LeafPage {
    QByteArray bytes;
    qint64 at = 0;
};
LeafPage secondLeaf(const QString& path, const QString& table)
{
    // Stays 0 when the table is not found. Page 1 belongs to the schema table, so a usable root is
    // 2 or higher.
    int root = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, table.toUtf8().constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
    QFile file(path);
    if (root <= 1 || !file.open(QIODevice::ReadOnly))
        fail("no table " + table + " in " + path);
    LeafPage page{file.readAll()};
    const QByteArray& bytes = page.bytes;
    // The header field has two bytes and cannot hold 65536, which SQLite stores as 1.
    qint64 pageSize = bigEndian(bytes, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    // Pages count from 1: with 4096-byte pages, page 3 starts at 8192.
    const qint64 rootAt = (root - 1) * pageSize;
    if (quint8(bytes.at(rootAt)) != 0x05)
        fail(table + " fits one page");
    // The second child of the root (an interior table page): its first cell's left child.
    const qint64 cellAt = rootAt + bigEndian(bytes, rootAt + 12 + 2, 2);
    // In an interior page the two-byte cell pointers follow a 12-byte header, so + 2 picks the
    // second pointer. The cell it leads to begins with the four-byte number of its left child
    // page.
    const qint64 leaf = bigEndian(bytes, cellAt, 4);
    page.at = (leaf - 1) * pageSize;
    if (quint8(bytes.at(page.at)) != 0x0D)
        fail(table + " has more than two levels");
    return page;
}

void writeBack(const QString& path, const QByteArray& bytes)
{
    // ReadWrite keeps the file's contents on opening, where WriteOnly alone would truncate it; the
    // same number of bytes then goes over the old ones.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
        fail("cannot write " + path);
}

// Past one varint at `at`.
qint64 pastVarint(const QByteArray& bytes, qint64 at)
{
    // A set high bit means another byte follows, up to a ninth that has no such flag: 0x81 0x05 is
    // one varint of two bytes.
    for (int n = 0; n < 8 && (quint8(bytes.at(at)) & 0x80); ++n)
        ++at;
    return at + 1;
}
} // namespace

int damageTablePage(const QString& path, const QString& table)
{
    LeafPage page = secondLeaf(path, table);
    const int rows = int(bigEndian(page.bytes, page.at + 3, 2));
    // The row count at offsets 3 and 4 is among the flipped bytes, so it is read first. Offset 0,
    // the page type, is kept, so a later secondLeaf still accepts the page.
    for (int i = 1; i <= 8; ++i)
        page.bytes[page.at + i] = char(~quint8(page.bytes.at(page.at + i)));
    writeBack(path, page.bytes);
    return rows;
}

int damageTableRecords(const QString& path, const QString& table)
{
    LeafPage page = secondLeaf(path, table);
    const int rows = int(bigEndian(page.bytes, page.at + 3, 2));
    for (int i = 0; i < rows; ++i) {
        // A leaf's cell pointers start after its 8-byte header and count from the start of the
        // page.
        const qint64 cell = page.at + bigEndian(page.bytes, page.at + 8 + 2 * i, 2);
        // Past the payload's size and the row key: the record's header size, made larger than the payload.
        const qint64 header = pastVarint(page.bytes, pastVarint(page.bytes, cell));
        page.bytes[header] = char(0x7F);
    }
    writeBack(path, page.bytes);
    return rows;
}

// path_ is read from dir_, which works because dir_ is declared, and so initialized, first.
MountedFolder::MountedFolder() : dir_(std::make_unique<QTemporaryDir>()), path_(dir_->path()) {}

MountedFolder::MountedFolder(const QString& path) : path_(path) {}

// The source gives up mounted_, so its destructor does not unmount the folder the new object now
// holds.
MountedFolder::MountedFolder(MountedFolder&& other) noexcept
    : dir_(std::move(other.dir_)), path_(other.path_), mounted_(std::exchange(other.mounted_, false)),
      why_(std::move(other.why_))
{
}

// Runs before dir_ is destroyed, so the temporary folder is removed only after the mount is off
// it. MNT_DETACH works even while files there are open.
MountedFolder::~MountedFolder()
{
    if (mounted_)
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

MountedFolder MountedFolder::smallDisk(qint64 bytes)
{
    MountedFolder m;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("pelvarik-test", QFile::encodeName(m.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData())
        == 0)
        m.mounted_ = true;
    else
        m.why_ = QStringLiteral("cannot mount a small tmpfs here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return m;
}

MountedFolder MountedFolder::readOnlyView(const QString& folder)
{
    MountedFolder m;
    mountReadOnly(m, folder);
    return m;
}

MountedFolder MountedFolder::writeProtect(const QString& folder)
{
    // Source and target are the same folder, and dir_ stays null, so the caller's folder is not
    // deleted at the end.
    MountedFolder m(folder);
    mountReadOnly(m, folder);
    return m;
}

void MountedFolder::mountReadOnly(MountedFolder& m, const QString& folder)
{
    const QByteArray target = QFile::encodeName(m.path());
    if (::mount(QFile::encodeName(folder).constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m.why_ = QStringLiteral("cannot bind-mount a folder here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m.mounted_ = true;
    // Linux ignores MS_RDONLY while creating a bind mount, so a second call must remount it
    // read-only.
    if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // The reason is taken before umount2 can change errno. A view left writable is removed
        // rather than reported as mounted.
        m.why_ = QStringLiteral("cannot make a bind mount read-only here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::umount2(target.constData(), MNT_DETACH);
        m.mounted_ = false;
    }
}

} // namespace pv::test
