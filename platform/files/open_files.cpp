/*
 * Tells whether a process holds a file open by reading the descriptor links under /proc and
 * comparing each target with the file's canonical path. Both public functions share one scan,
 * which stops at the first hit; they differ only in whether this process counts.
 */
#include "platform/files/open_files.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <unistd.h>

namespace pv::files {

namespace {

// The target of the link `link`, or empty.
QByteArray linkTarget(const QByteArray& link)
{
    char buffer[4096];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    // readlink adds no terminating zero, so the length must come from its result.
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

bool isOpenByProcess(const QString& path, bool includingThis)
{
    // The links in /proc show resolved paths, so a symbolic link in `path` must be resolved before
    // comparing. A missing file has no canonical path and counts as not open.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const QByteArray wanted = QFile::encodeName(canonical);
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    const QByteArray ownPid = QByteArray::number(qint64(::getpid()));
    bool open = false;
    while (!open) {
        const dirent* entry = ::readdir(proc);
        if (!entry)
            break;
        const char* name = entry->d_name;
        // Process folders are named by pid, which never starts with 0; other entries are skipped.
        if (name[0] < '1' || name[0] > '9')
            continue;
        if (!includingThis && QByteArray(name) == ownPid)
            continue;
        const QByteArray fdFolder = QByteArray("/proc/") + name + "/fd";
        DIR* fds = ::opendir(fdFolder.constData());
        if (!fds)
            continue; // ended meanwhile, or not ours to look at
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            if (linkTarget(fdFolder + '/' + fd->d_name) == wanted) {
                open = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return open;
}

} // namespace

bool isOpenByAnyProcess(const QString& path)
{
    return isOpenByProcess(path, true);
}

bool isOpenByAnotherProcess(const QString& path)
{
    return isOpenByProcess(path, false);
}

} // namespace pv::files
