#include "schema/club_file_check.h"

#include "platform/dao/collation.h"
#include "platform/dao/database.h"
#include "platform/files/files.h"
#include "platform/files/open_files.h"
#include "schema/club_file_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace pv::schema {

namespace {

bool quickCheck(sqlite3* db)
{
    sqlite3_stmt* check = nullptr;
    const bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK
        && sqlite3_step(check) == SQLITE_ROW
        && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    return ok;
}

bool writable(const QString& path, int mode)
{
    // The effective user decides, and a file system mounted read-only refuses even root.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

} // namespace

bool passesQuickCheck(dao::Database& db)
{
    return quickCheck(db.handle());
}

bool isSoundDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (ok) {
        dao::registerJetCollation(db);
        ok = quickCheck(db);
    }
    sqlite3_close_v2(db);
    return ok;
}

bool canWriteClubFile(const QString& dataPath)
{
    return writable(dataPath, W_OK) && writable(QFileInfo(dataPath).absolutePath(), W_OK | X_OK);
}

QString damagedClubFileText(const QString& dataPath)
{
    return QString::fromUtf8("Klubbens database '%1' er beskadiget, og intet gemmes i den.\r\n"
                             "Vælg Filer > Reparer for at redde de data, der kan læses, "
                             "eller Filer > Læs backup for at indlæse en backup.")
        .arg(QDir::toNativeSeparators(dataPath));
}

QString readOnlyClubFileText(const QString& dataPath)
{
    return QString::fromUtf8("Klubbens database '%1' kan ikke skrives: filen eller dens mappe er skrivebeskyttet. "
                             "Intet gemmes, før skrivebeskyttelsen er fjernet.")
        .arg(QDir::toNativeSeparators(dataPath));
}

void settleStoppedReplacement(const QString& programFolder)
{
    const QStringList left = staleWorkingFiles(programFolder);
    if (left.isEmpty())
        return;
    const QString dataPath = files::resolve(programFolder, QStringLiteral("data.mdb"));
    if (files::isOpenByAnotherProcess(dataPath))
        return;
    for (const QString& path : left)
        if (files::isOpenByAnotherProcess(path))
            return;
    // The old file is set aside (a second name of the club file) before the new one is renamed
    // into place, and the new one was checked before: the club file is the old or the new one,
    // both sound, unless the new one did not open for the session and the old could not be put
    // back before the stop.
    const QString aside = files::resolve(programFolder, kAsideFile);
    if (QFileInfo::exists(aside) && !isSoundDatabaseFile(dataPath) && isSoundDatabaseFile(aside))
        std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(dataPath).constData());
    for (const QString& path : staleWorkingFiles(programFolder))
        QFile::remove(path);
}

} // namespace pv::schema
