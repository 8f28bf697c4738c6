#pragma once

#include <QString>
#include <QStringList>

namespace pv::files {

// Looking up files by a wildcard as the program's folder loops do ("W*.D00", "*.TXT", "DM*.*").
// "*" stands for any run of characters and "?" for any one character; letters match in any case,
// since the names come from a system that ignores case. A pattern ending in ".*" also matches a
// name without an extension, so "DM*.*" finds "DM2024" as well as "dm2024.txt".

// True when `name` (a file name without folder) matches `pattern`.
bool matchesWildcard(const QString& name, const QString& pattern);

// The names (without folder) of the plain files in `folder` that match `pattern`, in name order
// without regard to case. Folders and hidden files (names starting with ".") are never listed. A
// missing folder gives no names.
QStringList findFiles(const QString& folder, const QString& pattern);

} // namespace pv::files
