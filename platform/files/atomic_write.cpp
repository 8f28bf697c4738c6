#include "platform/files/atomic_write.h"

#include "platform/files/disk_full.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pv::files {

namespace {

bool fail(QString* error, const QString& path, int code)
{
    if (error) {
        const QString native = QDir::toNativeSeparators(path);
        *error = code == ENOSPC || code == EDQUOT
            ? diskFullText(native)
            : QStringLiteral("Filen %1 kunne ikke skrives: %2").arg(native, QString::fromLocal8Bit(std::strerror(code)));
    }
    return false;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// The mode a newly created file gets: what the process's umask leaves of rw for everyone.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool writeFileAtomic(const QString& path, const QByteArray& contents, QString* error)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    QByteArray aside = folder + "/.~" + QFile::encodeName(target.fileName()) + ".XXXXXX";

    const int fd = ::mkstemp(aside.data());
    if (fd < 0)
        return fail(error, path, errno);

    struct stat old {};
    const mode_t mode = ::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0
                            ? (old.st_mode & 07777)
                            : newFileMode();

    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents.constData(), contents.size()) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(aside.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(aside.constData());
        return fail(error, path, code);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace pv::files
