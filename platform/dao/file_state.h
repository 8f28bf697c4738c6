#pragma once

#include <QString>

namespace pv::dao {

// Whether the club file can be written, and why not.

// True when this process can write the file `path` and create its journal beside it: false for a
// write-protected file, a write-protected folder or a file system mounted read-only.
bool canWriteFile(const QString& path);

// Writes to the file `path` through a read-only open are refused with `reason` (error 3027) in
// place of the engine's general text, for every open of it in this process; an empty reason
// brings that back. Whether a given open stores nothing is asked of it:
// Database::nothingCanBeStored.
void setReadOnlyReason(const QString& path, const QString& reason);

} // namespace pv::dao
