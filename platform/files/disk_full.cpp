#include "platform/files/disk_full.h"

namespace pv::files {

QString diskFullText(const QString& path)
{
    return QString::fromUtf8("Disken med filen '%1' er fuld. Gør plads på disken, og prøv igen.").arg(path);
}

bool isDiskFull(int errorNumber)
{
    return errorNumber == DiskFull || errorNumber == EngineDiskFull;
}

} // namespace pv::files
