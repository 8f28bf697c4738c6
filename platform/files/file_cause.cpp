/*
 * Turns errnos and Qt error texts into a small set of causes and the Danish words for them. An
 * errno goes through causeOf, and its answer picks the text in causeText. A QFileDevice is judged
 * by its error text, which is first matched back to an errno and then takes the same path.
 * writeRefusalOf stands apart: it asks the system about a path without writing and answers with an
 * errno.
 */
#include "platform/files/file_cause.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

#include <unistd.h>

namespace pv::files {

namespace {

// The folder a path lies in, or the path itself when it is a folder, as far up as it exists: the
// file system a file would be made on.
QString existingFolder(const QString& path)
{
    QFileInfo info(path);
    // With only "/a" existing, "/a/b/c" steps to "/a/b" and then to "/a". The root is its own
    // absolutePath, which ends the loop even when nothing is found.
    while (!info.exists() && info.absoluteFilePath() != info.absolutePath())
        info.setFile(info.absolutePath());
    return info.absoluteFilePath();
}

bool onReadOnlyMount(const QString& path)
{
    // Without a path there is no mount to ask, so the caller's EACCES or EPERM stays a want of
    // permission.
    if (path.isEmpty())
        return false;
    const QStorageInfo storage(existingFolder(path));
    return storage.isValid() && storage.isReadOnly();
}

// The errnos that have a cause of their own, for knowing a Qt error text again.
constexpr int kNamed[] = {EROFS, ENOSPC, EDQUOT, ENOENT, ENOTDIR, EACCES, EPERM, EBUSY, ETXTBSY, EWOULDBLOCK};

} // namespace

FileCause causeOf(int systemError, const QString& path)
{
    switch (systemError) {
    case 0:
        return FileCause::None;
    case EROFS:
        return FileCause::WriteProtected;
    case ENOSPC:
    case EDQUOT:
        return FileCause::Full;
    case ENOENT:
    case ENOTDIR:
        return FileCause::Missing;
    case EACCES:
    case EPERM:
        return onReadOnlyMount(path) ? FileCause::WriteProtected : FileCause::NoPermission;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: // a lock another program holds
        return FileCause::InUse;
    default:
        return FileCause::Other;
    }
}

QString causeText(int systemError, const QString& path)
{
    switch (causeOf(systemError, path)) {
    case FileCause::None:
        return {};
    case FileCause::WriteProtected:
        return QStringLiteral("disken eller mappen er skrivebeskyttet");
    case FileCause::Full:
        return QStringLiteral("disken er fuld");
    case FileCause::Missing:
        return QStringLiteral("filen eller mappen findes ikke");
    case FileCause::NoPermission:
        return QStringLiteral("programmet har ikke tilladelse til at bruge filen eller mappen");
    case FileCause::InUse:
        return QStringLiteral("filen er i brug af et andet program");
    case FileCause::Other:
        break;
    }
    return qt_error_string(systemError);
}

int writeRefusalOf(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return ENOENT;
    if (!folder.isDir())
        return ENOTDIR;
    // An existing file is probed itself. For a new one the folder is probed, and it must allow
    // both writing and entering, since making an entry needs both.
    const QString probed = file.exists() ? file.absoluteFilePath() : folder.absoluteFilePath();
    if (::access(QFile::encodeName(probed).constData(), file.exists() ? W_OK : W_OK | X_OK) != 0)
        return errno;
    return 0;
}

QString causeText(const QFileDevice& file)
{
    const QString text = file.errorString();
    for (const int error : kNamed) {
        const QString system = qt_error_string(error);
        // The text may stand alone or after a prefix that ends in ": ", so both forms are
        // accepted.
        if (text == system || text.endsWith(QStringLiteral(": ") + system))
            return causeText(error, file.fileName());
    }
    return text;
}

} // namespace pv::files
