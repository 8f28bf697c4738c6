#pragma once

#include <QDir>
#include <QString>

namespace pv::test {

// The QTemporaryDir template for a folder of temporary database files: in memory where the system
// offers it, since the database engine writes every change through to the disk.
inline QString memoryFolderTemplate(const QString& prefix)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QLatin1Char('/') + prefix + QStringLiteral("-XXXXXX");
}

} // namespace pv::test
