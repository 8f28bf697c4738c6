#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv {
class Interaction;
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
    // Appends a whole block or nothing.
    virtual void append(const QString& path, const QByteArray& block) = 0;
    virtual QByteArray read(const QString& path) = 0;
    virtual QDateTime modified(const QString& path) = 0;
};

// The medium of this machine's file system.
Medium& diskMedium();

// The size of the blocks a piece is made of.
inline constexpr int kBlockSize = 4096;

enum class PiecesOutcome { Done, Stopped };

// Writes `data` as the pieces BKUP<mmdd>.001, .002, ... of whole blocks into `folder` (a local
// path; `folderText` is what the user typed, ending in "\" unless empty), one piece per medium,
// with the marker BKUP.CNT beside every piece but the last. On a diskette drive ("A:\" or "B:\"
// exactly) each diskette is emptied first, after asking. Every piece is read back and compared.
// Throws pv::RuntimeError when the diskette drive cannot be listed or emptied.
PiecesOutcome writePieces(Interaction& ui, Medium& medium, const QString& folderText, const QString& folder,
                          const QByteArray& data, const QDate& today);

// Joins the newest backup's pieces, medium by medium, as the markers ask; nothing when the user
// gives up. Throws pv::RuntimeError when the first medium cannot be listed.
std::optional<QByteArray> assemblePieces(Interaction& ui, Medium& medium, const QString& folder);

} // namespace pv::backup
