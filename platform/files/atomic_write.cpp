#include "platform/files/atomic_write.h"

#include "platform/files/disk_full.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace pv::files {

bool writeFileAtomic(const QString& path, const QByteArray& contents, QString* error)
{
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit();
    if (!ok) {
        if (error) {
            const QString native = QDir::toNativeSeparators(path);
            *error = lacksRoomFor(path, contents.size())
                ? diskFullText(native)
                : QStringLiteral("Filen %1 kunne ikke skrives: %2").arg(native, file.errorString());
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
