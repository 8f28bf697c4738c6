// The club database's text collation and the functions its triggers call as a loadable SQLite
// extension, so the sqlite3 shell and other tools can check, query and repair a club file
// (`.load ./jettext`) under the same field rules as the program.

#include "platform/dao/dialect.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int
sqlite3_jettext_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    pv::dao::prepareOutsideConnection(db);
    return SQLITE_OK;
}
