/*
 * Writes the empty club file on the first call and gives later callers the same path.
 */
#include "tests/support/club_database.h"

#include "schema/club_files.h"

namespace pv::test {

QString emptyClubDatabaseFile()
{
    // Must stand before path, whose initialiser writes into this folder.
    static QTemporaryDir dir(memoryFolderTemplate(QStringLiteral("pelvarik-empty")));
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("empty.mdb"));
        schema::createCurrentDatabase(p);
        return p;
    }();
    return path;
}

} // namespace pv::test
