#include "schema/repair.h"

#include "platform/dao/database.h"
#include "platform/value/errors.h"
#include "platform/files/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pv::schema {

namespace {

void reach(const Checkpoint& checkpoint, const QString& stage)
{
    if (checkpoint)
        checkpoint(stage);
}

} // namespace

RepairOutcome repairClubDatabase(const QString& programFolder, const QString& dbPassword, const Checkpoint& checkpoint)
{
    RepairOutcome outcome;
    const QString dataPath = files::resolve(programFolder, QStringLiteral("data.mdb"));
    const QString copyPath = files::resolve(programFolder, kRepairCopyFile);
    const QString workPath = files::resolve(programFolder, kRepairWorkFile);
    dao::Workspace& ws = dao::Workspace::defaultWorkspace();
    try {
        if (!QFile::exists(dataPath))
            throw dao::DaoError::of(dao::jet::CannotOpenFile, {dataPath});
        removeStaleWorkingFiles(programFolder);
        if (!QFile::copy(dataPath, workPath))
            throw RuntimeError(75, QStringLiteral("Filen '%1' kunne ikke kopieres.").arg(QFileInfo(dataPath).fileName()));
        QFile::setPermissions(workPath, QFile::permissions(workPath) | QFileDevice::WriteOwner);
        reach(checkpoint, QStringLiteral("copied"));
        ws.repairDatabase(workPath);
        reach(checkpoint, QStringLiteral("repaired"));
        ws.compactDatabase(workPath, copyPath, passwordConnect(dbPassword));
        reach(checkpoint, QStringLiteral("compacted"));
        removeLeftover(workPath);
        outcome.replacement = replaceClubDatabase(copyPath, dataPath, dbPassword, checkpoint);
        outcome.ok = true;
    } catch (const RuntimeError& e) {
        outcome.errorText = e.text();
    } catch (const std::exception& e) {
        outcome.errorText = QString::fromLocal8Bit(e.what());
    }
    if (!outcome.ok) {
        QFile::remove(workPath);
        QFile::remove(copyPath);
    }
    return outcome;
}

} // namespace pv::schema
