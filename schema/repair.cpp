/*
 * Repairs the closed club database by working on copies: one copy is repaired, compacted into a
 * second file, and that file then takes the original's place. Each stage needs the file left by
 * the one before, and the checkpoint, when given, is called between stages. Runtime and standard
 * exceptions become the outcome's error text, and both working files are then removed. The report
 * of unreadable rows travels in the same outcome, and a separate function turns such a report into
 * the user's message.
 */
#include "schema/repair.h"

#include "platform/dao/database.h"
#include "platform/value/errors.h"
#include "platform/files/disk_full.h"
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

// The engine's `text` about a copy of the club file naming the club file `dataPath` instead.
QString clubFileNamed(QString text, const QString& dataPath, const QStringList& copies)
{
    // The text can hold a path as it was passed or in its cleaned form, so both spellings are
    // replaced.
    for (const QString& path : copies) {
        text.replace(path, dataPath);
        text.replace(QDir::cleanPath(path), dataPath);
    }
    return text;
}

} // namespace

QString damagedRepairText(const QString& dataPath, const dao::RepairReport& report)
{
    const QString kept = QDir::toNativeSeparators(QDir(QFileInfo(dataPath).path()).filePath(kDamagedDataFile));
    // The two-argument arg fills %1 and %2 in one pass, so a folder name that itself contains "%2"
    // stays as it is.
    QString text = QString::fromUtf8("Databasen '%1' var beskadiget og er repareret. "
                                     "Den beskadigede fil er gemt som '%2'.\r\n\r\n")
                       .arg(QDir::toNativeSeparators(dataPath), kept);
    if (report.lost.empty())
        return text + QString::fromUtf8("Alle rækker kunne læses.");
    text += QString::fromUtf8("Rækker, der ikke kunne læses:");
    // A known count is shown as a plain number; an incomplete count of 3 reads "mindst 3" and an
    // incomplete count of 0 "et ukendt antal".
    for (const dao::RepairReport::Table& table : report.lost)
        text += QStringLiteral("\r\n%1: %2").arg(table.name, table.countKnown ? QString::number(table.unreadable)
                                                       : table.unreadable > 0 ? QStringLiteral("mindst %1").arg(table.unreadable)
                                                                              : QStringLiteral("et ukendt antal"));
    return text;
}

RepairOutcome repairClubDatabase(const QString& programFolder, const QString& dbPassword, const Checkpoint& checkpoint)
{
    RepairOutcome outcome;
    const QString dataPath = files::resolve(programFolder, QStringLiteral("data.mdb"));
    const QString copyPath = files::resolve(programFolder, kRepairCopyFile);
    const QString workPath = files::resolve(programFolder, kRepairWorkFile);
    dao::Workspace& ws = dao::Workspace::defaultWorkspace();
    try {
        // Tested before the clean-up and the copying, so a missing club file stops the run before
        // it has touched anything.
        if (!QFile::exists(dataPath))
            throw dao::DaoError::of(dao::jet::CannotOpenFile, {dataPath});
        removeStaleWorkingFiles(programFolder);
        files::copyFile(dataPath, workPath);
        // The repair writes into this copy, so the owner's write permission is added to the
        // permissions it already has.
        QFile::setPermissions(workPath, QFile::permissions(workPath) | QFileDevice::WriteOwner);
        reach(checkpoint, QStringLiteral("copied"));
        outcome.report = dao::repairDamagedFile(workPath);
        reach(checkpoint, QStringLiteral("repaired"));
        ws.compactDatabase(workPath, copyPath, passwordConnect(dbPassword));
        reach(checkpoint, QStringLiteral("compacted"));
        removeLeftover(workPath);
        // The copy is SQLite's compaction of a file that passed the integrity check (or was rebuilt
        // until it did): checking it whole again would only repeat that check.
        outcome.replacement = replaceClubDatabase(copyPath, dataPath, dbPassword, checkpoint, std::nullopt,
                                                  CandidateCheck::Compacted);
        // The name must match the one damagedRepairText tells the user. It is given only when
        // damage was found.
        if (outcome.report.damaged)
            outcome.replacement.keepAs(kDamagedDataFile);
        outcome.ok = true;
    } catch (const RuntimeError& e) {
        // The working files lie beside the club file: the user is told about the club file.
        outcome.errorText = files::isDiskFull(e.number()) ? files::diskFullText(QDir::toNativeSeparators(dataPath))
                                                          : clubFileNamed(e.text(), dataPath, {workPath, copyPath});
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
