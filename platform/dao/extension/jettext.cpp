// The club database's text collation as a loadable SQLite extension, so the sqlite3 shell and other
// tools can check, query and repair a club file (`.load ./jettext`).

#include "platform/dao/collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int
sqlite3_jettext_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    return sqlite3_create_collation(db, pv::dao::kJetCollation, SQLITE_UTF8, nullptr, &pv::dao::jetCollate);
}
