#pragma once

#include <QString>

namespace pv::dao {
class Database;
}

namespace pv::schema {

// What start-up checks of the club file before anything writes to it.

// SQLite's quick check of an open database (pages, cells and free list; not the indexes'
// contents): true when the file is sound. A check the engine cannot finish counts as damage.
bool passesQuickCheck(dao::Database& db);

// The same check of a closed file, opened read-only by the engine alone.
bool isSoundDatabaseFile(const QString& path);

// True when this process can write the file and create its journal beside it: false for a
// write-protected file, a write-protected folder or a file system mounted read-only.
bool canWriteClubFile(const QString& dataPath);

// Start-up's messages; each is also the text every write to the session database is refused
// with while the club file is opened read-only for that reason.
QString damagedClubFileText(const QString& dataPath);
QString readOnlyClubFileText(const QString& dataPath);

// A replacement of the club file (repair, rebuild, total restore) stopped before it cleared its
// working files (the program was killed): when the club file is no sound database and the old
// one set aside is, the old one is put back; then every working file goes. Nothing is done while
// another process holds the club file or a working file open (another copy at its work), and a
// file that cannot be deleted is left.
void settleStoppedReplacement(const QString& programFolder);

} // namespace pv::schema
