#pragma once

#include <QStringView>

struct sqlite3;

namespace pv::dao {

// Text order of the club database: without regard to case, Danish letters after z (æ, ø, å). It
// holds in =, <, ORDER BY, GROUP BY and unique indexes alike, so a stored club file's unique keys
// and sorted lists keep the matches and the order they were made with.
int jetCompare(QStringView a, QStringView b);

// Name of the SQLite collation that applies jetCompare to UTF-8 text.
inline constexpr const char* kJetCollation = "JETTEXT";

// The collation callback itself (UTF-8 text), shared with the loadable extension for other
// SQLite tools.
int jetCollate(void*, int lenA, const void* a, int lenB, const void* b);

// Registers kJetCollation on a connection.
void registerJetCollation(sqlite3* db);

} // namespace pv::dao
