/*
 * Finds and handles files whose names come in Windows form on a system that tells letter case
 * apart. resolve walks a name part by part through matchEntry, and exists builds on it, while
 * nativePath only rewrites the text and never looks at the disk. The other functions copy a file,
 * supply folders, check the diskette folder and start programs. Failures come back as a
 * RuntimeError from the copy and the drive check, and through an error string from startProgram.
 */
#include "platform/files/files.h"

#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"
#include "platform/files/run_program.h"
#include "platform/system/program.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace pv::files {

namespace {

// The entry of `dir` named `part` in any case; the exact spelling wins.
QString matchEntry(const QDir& dir, const QString& part)
{
    if (QFileInfo::exists(dir.filePath(part)))
        return part;
    // QDir leaves hidden and system entries out unless asked, and a name such as ".x" would then
    // seem missing. When several entries differ from the part only in case, the first one listed
    // wins.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

QString resolve(const QString& folder, const QString& name)
{
    QString normalized = name;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An absolute name starts from the root and ignores `folder`; an empty `folder` means the
    // current one.
    QString path = QDir::isAbsolutePath(normalized) ? QStringLiteral("/")
                   : folder.isEmpty()               ? QStringLiteral(".")
                                                    : folder;
    bool found = true; // once a part is missing, the parts below it cannot exist either
    for (const QString& part : normalized.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString entry = part;
        // "." and ".." are not in the listing, so they pass as given and cleanPath folds them at
        // the end. For "Reports\kapres.rpt" in "/d", where only "reports" exists, the first part
        // becomes "reports" and the second keeps its spelling: "/d/reports/kapres.rpt".
        if (found && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString match = matchEntry(QDir(path), part);
            if (match.isEmpty())
                found = false;
            else
                entry = match;
        }
        path = QDir(path).filePath(entry);
    }
    return QDir::cleanPath(path);
}

bool exists(const QString& folder, const QString& name)
{
    return QFileInfo::exists(resolve(folder, name));
}

QString nativePath(const QString& windowsPath, const QString& diskFolder)
{
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // With the diskette folder "/disk", "a:\BACKUP" becomes "/disk/BACKUP", and "C:\x\y" becomes
    // "/x/y". A path without a drive letter only has its separators changed.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter()) {
        const QChar drive = path.at(0).toUpper();
        QString rest = path.mid(2);
        if (drive == QLatin1Char('A') || drive == QLatin1Char('B')) {
            // Without this, "A:\" would leave "/" rather than an empty rest, and the test below
            // would not see that the drive itself is meant.
            while (rest.startsWith(QLatin1Char('/')))
                rest.remove(0, 1);
            return rest.isEmpty() ? QDir::cleanPath(diskFolder) : QDir::cleanPath(diskFolder + QLatin1Char('/') + rest);
        }
        return QDir::cleanPath(QLatin1Char('/') + rest);
    }
    return path;
}

QString defaultDiskFolder()
{
    const QString folder = QDir::cleanPath(QDir(Program::appPath()).filePath(QStringLiteral("Diskette A")));
    QDir().mkpath(folder);
    return folder;
}

QString diskNotReadyText()
{
    return QStringLiteral("Drevet er ikke klar.");
}

void requireDriveReady(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw RuntimeError(DiskNotReady, diskNotReadyText());
}

void copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (source.copy(to))
        return;
    // QFile::copy does not overwrite, so an existing `to` fails and arrives here too. A missing
    // source has size 0, which no disk lacks room for, so it gets error 75.
    if (lacksRoomFor(to, source.size()))
        throw RuntimeError(DiskFull, diskFullText(QDir::toNativeSeparators(to)));
    const QString name = QFileInfo(from).fileName();
    const QString why = causeText(source);
    throw RuntimeError(75, why.isEmpty() ? QStringLiteral("Filen '%1' kunne ikke kopieres.").arg(name)
                                         : QStringLiteral("Filen '%1' kunne ikke kopieres: %2").arg(name, why));
}

QString documentsFolder()
{
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        path = QDir::homePath();
    return QDir::cleanPath(path);
}

std::optional<std::int64_t> startProgram(const QString& program, const QStringList& arguments, QString* error)
{
    const QString path = locateProgram(program, error);
    if (path.isEmpty())
        return std::nullopt;
    qint64 pid = 0;
    if (!QProcess::startDetached(path, arguments, Program::appPath(), &pid)) {
        if (error)
            *error = QStringLiteral("Programmet %1 kunne ikke startes.").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    return pid;
}

} // namespace pv::files
