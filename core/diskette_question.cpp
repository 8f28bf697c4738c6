/*
 * Builds the confirmation text shown before a folder's files are deleted.
 */
#include "core/diskette_question.h"

#include <QDir>
#include <QFileInfo>

namespace pv::settings {

QString diskEmptyingQuestion(const QString& question, const QString& folder, qsizetype fileCount)
{
    // Only 1 takes the singular: 0 gives "0 filer", 3 gives "3 filer".
    const QString files = fileCount == 1 ? QStringLiteral("1 fil") : QStringLiteral("%1 filer").arg(fileCount);
    // Both values go into one arg call, so a "%2" within the folder's path is not taken for a
    // placeholder.
    return question + QStringLiteral("\r\n\r\nSom diskette bruges mappen %1.\r\nJa sletter %2 i den.")
                          .arg(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()), files);
}

} // namespace pv::settings
