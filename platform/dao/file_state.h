#pragma once

// The rules this unit keeps, case by case.
//
// the club file's state, in the data layer: one soundness check (SQLite's quick check, or its
// integrity check over the whole file) used by start, the replacement of the club file and the
// repair; one writability test (what this process can write, the file and its folder: the owner
// bits alone do not decide, root writes past them); the state an open database has
// (`dao::FileState`: sound, read-only, damaged) and its one question, nothing can be stored (an
// open made read-only: every write through it is refused; asked of the open a window stores
// through); what start tells of a damaged or unwritable club file, and a replacement stopped by a
// kill (finished, or undone when the club file is not sound and the old one is). Start opens a
// damaged or unwritable club file read-only, every write refused with the reason it showed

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
