#pragma once

#include <QByteArray>
#include <QString>

namespace pv::files {

// Replaces the file at `path` with `contents` so that a reader never sees half a file and a
// failure never costs the old one (QSaveFile): the new contents are written aside in the same
// folder, flushed to the disk and then renamed over `path` in one step; until that step the old
// file stays whole. A new file gets the usual permissions, a replaced one keeps its own.
//
// The aside file has no name while it is written on the file systems Debian installs (ext4, xfs,
// btrfs, tmpfs: an unnamed file, linked in at the rename), so no lookup can list it. Elsewhere
// QSaveFile names it "<name>.XXXXXX" for the time of the write and removes it on failure.
//
// On failure returns false with the reason in *error (when given); the old file, if any, is then
// byte for byte as it was and the aside file is gone.
bool writeFileAtomic(const QString& path, const QByteArray& contents, QString* error = nullptr);

} // namespace pv::files
