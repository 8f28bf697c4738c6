/*
 * Decides where a print may write: db() answers with the club file while it can store, and
 * otherwise copies it once into a temporary folder and works on that copy from then on. The text
 * methods turn engine messages back to the club file's name and add what is known of its damage.
 */
#include "printing/print_database.h"

#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/damaged_file.h"
#include "platform/value/errors.h"
#include "schema/club_file_check.h"
#include "schema/club_file_swap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace pv::printing {

PrintDatabase::PrintDatabase(dao::Database club) : club_(std::move(club)) {}

// Closed first, because dir_ deletes its folder with the copy in it, which fails on Windows while
// the file is open.
PrintDatabase::~PrintDatabase()
{
    copy_.close();
}

dao::Database& PrintDatabase::db()
{
    if (!club_.nothingCanBeStored())
        return club_;
    if (copy_.isOpen())
        return copy_;
    const QString club = club_.name();
    auto dir = std::make_unique<QTemporaryDir>();
    const QString copy = dir->isValid() ? dir->filePath(QFileInfo(club).fileName()) : QString();
    bool copied = !copy.isEmpty() && QFile::copy(club, copy);
    // A log or journal beside the file holds part of what the file is; the copy takes it along and
    // settles it in itself.
    for (const char* beside : {"-wal", "-journal"})
        if (copied && QFileInfo::exists(club + QLatin1String(beside)))
            copied = QFile::copy(club + QLatin1String(beside), copy + QLatin1String(beside));
    if (!copied)
        throw RuntimeError(dao::jet::CannotOpenFile,
                           QString::fromUtf8("Klubbens database kunne ikke kopieres til en arbejdskopi i '%1'.")
                               .arg(QDir::toNativeSeparators(dir->path())));
    // QFile::copy carries the permissions over, so a write-protected club file would give a copy
    // that cannot be written either.
    for (const QString& name : QDir(dir->path()).entryList(QDir::Files))
        QFile::setPermissions(dir->filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    dao::Workspace& ws = session().Ws ? *session().Ws : dao::Workspace::defaultWorkspace();
    copy_ = ws.openDatabase(copy, dao::OpenOptions{false, false, schema::passwordConnect(session().DbPassword)});
    // Kept once the open has succeeded; if that raises, the local dir removes the folder and the
    // next call starts anew.
    dir_ = std::move(dir);
    return copy_;
}

QString PrintDatabase::shownText(const QString& text) const
{
    if (!copy_.isOpen())
        return text;
    QString shown = text;
    return shown.replace(copy_.name(), club_.name());
}

QString PrintDatabase::failureText(const QString& why) const
{
    if (!club_.nothingCanBeStored())
        return why;
    QString text = shownText(why);
    // The engine's read of the club file itself ends with what start said: the tables go before it.
    const QString damage = damageText();
    // The text removed must match the engine's ending exactly, gap included, or the damage would
    // be told twice.
    if (!damage.isEmpty()) {
        const QString gap = QStringLiteral("\r\n\r\n");
        text.remove(gap + schema::damagedClubFileText(club_.name()));
        text += gap + damage;
    }
    return QStringLiteral("Udskriften kunne ikke laves.\r\n\r\n") + text;
}

QString PrintDatabase::damageText() const
{
    if (club_.fileState() != dao::FileState::Damaged)
        return {};
    // Reads the club file by name, not the working copy.
    const QString tables = schema::unreadableTablesText(dao::unreadableTables(club_.name()));
    return (tables.isEmpty() ? QString() : tables + QStringLiteral("\r\n\r\n")) + schema::damagedClubFileText(club_.name());
}

} // namespace pv::printing
