/*
 * Builds the Danish texts that tell why a backup failed or why its folder cannot be used.
 * folderRefusal tests the local folder on disk and picks the text, which shows the folder as the
 * user gave it.
 */
#include "backup/failure.h"

#include "core/settings.h"
#include "platform/files/file_cause.h"
#include "platform/files/files.h"
#include "platform/value/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <unistd.h>

namespace pv::backup {

QString failureText(const QString& failed, const QString& reason)
{
    return reason.isEmpty() ? failed : failed + QStringLiteral("\r\n\r\n") + reason;
}

QString reasonOf(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

QString missingFolderText(const QString& folderText)
{
    // Matches a bare drive with or without its backslash, as "A:" or "a:\"; "A:\backup" does not
    // match and gets the folder text.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:\\\\?$"));
    if (drive.match(folderText).hasMatch())
        return files::diskNotReadyText();
    return QStringLiteral("Mappen %1 findes ikke.").arg(settings::shownPath(folderText));
}

QString notAFolderText(const QString& folderText)
{
    return QStringLiteral("%1 er en fil og ikke en mappe. Vælg en mappe til backuppen.").arg(settings::shownPath(folderText));
}

QString unwritableFolderText(const QString& folderText, const QString& why)
{
    // Both values go into one arg call, so a "%2" inside the folder name is not taken for the
    // place of the reason.
    return QStringLiteral("Der kan ikke skrives i mappen %1: %2. Vælg en anden mappe til backuppen.")
        .arg(settings::shownPath(folderText), why);
}

QString folderRefusal(const QString& folderText, const QString& folder)
{
    // Creating a file in a folder takes both write and search permission, hence W_OK and X_OK
    // below.
    const QFileInfo info(folder);
    if (!info.isDir())
        return info.exists() ? notAFolderText(folderText) : missingFolderText(folderText);
    // The system's own answer: a read-only disk or a folder without write permission.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return unwritableFolderText(folderText, files::causeText(errno, folder));
    return {};
}

} // namespace pv::backup
