/*
 * Words the disk-full message and tests for it by free space or by error number.
 */
#include "platform/files/disk_full.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace pv::files {

QString diskFullText(const QString& path)
{
    return QString::fromUtf8("Disken med filen '%1' er fuld. Gør plads på disken, og prøv igen.").arg(path);
}

bool lacksRoomFor(const QString& path, qint64 bytes)
{
    const qint64 left = QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable();
    // Qt gives -1 when it cannot tell the space; that counts as room enough.
    return left >= 0 && left < bytes;
}

bool isDiskFull(int errorNumber)
{
    return errorNumber == DiskFull || errorNumber == EngineDiskFull;
}

} // namespace pv::files
