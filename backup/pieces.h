#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv {
class Interaction;
class LongWork;
}

namespace pv::backup {

// The error number of a medium that is full.
inline constexpr int kMediumFull = 61;

// The files of the backup medium (a diskette or a folder), so tests can put a capacity-limited
// drive in its place. Errors are thrown as pv::RuntimeError; a full medium is kMediumFull.
class Medium {
public:
    virtual ~Medium();
    // Names in `folder` matching a wildcard pattern, in name order; throws when the folder cannot
    // be read (a drive that is not ready).
    virtual QStringList list(const QString& folder, const QString& pattern) = 0;
    virtual void remove(const QString& path) = 0;
    virtual void create(const QString& path) = 0; // empty, replacing a file of that name
    // Appends all of `bytes` (whole blocks, the file's last one maybe shorter) or nothing.
    virtual void append(const QString& path, const QByteArray& bytes) = 0;
    // Puts what was written to the file on the medium itself, not only in the system's cache
    // (by default nothing: a medium that writes through).
    virtual void sync(const QString& path);
    virtual qint64 size(const QString& path) = 0;
    // Up to `length` bytes from `offset` on.
    virtual QByteArray read(const QString& path, qint64 offset, qint64 length) = 0;
    virtual QDateTime modified(const QString& path) = 0;
};

// The medium of this machine's file system.
Medium& diskMedium();

// The size of the blocks a piece is made of.
inline constexpr int kBlockSize = 4096;

enum class PiecesOutcome { Done, Stopped };

// What a copy that the user stopped says, once it has cleaned up.
inline const QString kBackupStopped = QStringLiteral("Backup-kopiering afbrudt: der er ikke lavet nogen ny backup.");
inline const QString kRestoreStopped = QStringLiteral("Indlæsning af backup afbrudt: databasen er ikke ændret.");

// Writes `data` as the pieces BKUP<mmdd>.001, .002, ... of whole blocks into `folder` (a local
// path; `folderText` is what the user typed, ending in "\" unless empty), one piece per medium,
// with the marker BKUP.CNT beside every piece but the last; the date is today's when the first
// piece is named. On a diskette drive ("A:\" or "B:\" exactly) each diskette is emptied first,
// after asking. Every piece is synced, read back and compared. The blocks go many to a call while
// they fit, then one by one, so a full medium holds as many whole blocks as fitted. The copy
// yields to `work` after each call;
// when the user stops it, the piece under way is deleted (and its marker, when it is the first),
// so no set of pieces looks complete, and kBackupStopped says so. The status names the piece
// being written or read back. Throws pv::RuntimeError when the diskette drive cannot be
// listed or emptied.
PiecesOutcome writePieces(Interaction& ui, Medium& medium, LongWork& work, const QString& folderText,
                          const QString& folder, const QByteArray& data);

// Joins the newest backup's pieces, medium by medium, as the markers ask, yielding to `work`
// after each block, the status naming the piece read; nothing when the user gives up or stops the
// work (a stop says kRestoreStopped). Throws pv::RuntimeError
// when the first medium cannot be listed, or a marker looked for or a piece copied fails. The
// paths of the pieces read go to `pieces` when given.
std::optional<QByteArray> assemblePieces(Interaction& ui, Medium& medium, LongWork& work, const QString& folder,
                                         QStringList* pieces = nullptr);

} // namespace pv::backup
