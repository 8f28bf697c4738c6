#include "platform/files/atomic_write.h"

#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace pv::files {

bool writeFileAtomic(const QString& path, const QByteArray& contents, QString* error)
{
    QSaveFile file(path);
    // Unbuffered, so a write the disk refuses (a full one) fails at the write: a buffer left for
    // the commit to flush may lose that refusal, and an empty file would take the old one's place.
    // The sync then brings the refusals of a disk that takes the bytes into its cache first.
    int refusal = 0;
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok && file.write(contents) != contents.size()) {
        refusal = errno;
        ok = false;
    }
    if (ok && ::fsync(file.handle()) != 0) {
        refusal = errno;
        ok = false;
    }
    ok = ok && file.commit();
    if (!ok) {
        if (error) {
            const QString native = QDir::toNativeSeparators(path);
            const QString why = refusal != 0 ? causeText(refusal, path) : causeText(file);
            *error = refusal == ENOSPC || lacksRoomFor(path, contents.size())
                ? diskFullText(native)
                : QStringLiteral("Filen %1 kunne ikke skrives: %2").arg(native, why);
        }
        file.cancelWriting();
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace pv::files
