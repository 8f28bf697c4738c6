#pragma once

#include <QString>

namespace pv::files {

// A write that failed for want of space: the runtime's "disk full" (61) and the database
// engine's (3026), both raised with the Danish text that names the file whose disk is full.
inline constexpr int DiskFull = 61;
inline constexpr int EngineDiskFull = 3026;
QString diskFullText(const QString& path);
bool isDiskFull(int errorNumber);
// Whether the disk that holds (or would hold) `path` has less room left than `bytes`: a write
// cut short by a full disk leaves Qt's own error unset or vague, and this tells it.
bool lacksRoomFor(const QString& path, qint64 bytes);

} // namespace pv::files
