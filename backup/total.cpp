#include "backup/total.h"

#include "backup/failure.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/system/long_work.h"
#include "platform/value/errors.h"
#include "schema/repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pv::backup {

namespace {

const QString kSaveFailed = QStringLiteral("Fejl ved lagring af backup.");
const QString kReadFailed = QStringLiteral("Fejl ved læsning af backup.");
const QString kDataFile = QStringLiteral("data.mdb");

void showError(const QString& text, const QString& reason = {})
{
    interaction().message(Message{failureText(text, reason), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation});
}

// The folder of the pieces on this system for the folder text as the dialog forms it: the
// diskette drives are their configured folders, "" the working folder.
QString piecesFolder(const QString& folderText)
{
    return folderText.isEmpty() ? QDir::currentPath() : settings::localPath(folderText);
}

// The engine's reason names the file joined from the pieces, a working file of the program: the
// person chose the pieces, so they are named in its place, with what to do.
QString namingThePieces(QString reason, const QString& assembly, const QStringList& pieces)
{
    const QString native = QDir::toNativeSeparators(assembly);
    if (pieces.isEmpty() || !(reason.contains(native) || reason.contains(assembly)))
        return reason;
    QString named = QDir::toNativeSeparators(pieces.first());
    if (pieces.size() > 1)
        named += QStringLiteral(" til ") + QFileInfo(pieces.last()).fileName();
    reason.replace(native, named).replace(assembly, named);
    return reason + QStringLiteral("\r\n\r\nBackuppen er beskadiget eller ikke hel. Indlæs en anden backup.");
}

} // namespace

void totalBackup(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText)
{
    dao::RepairReport repaired;
    const bool reopened = schema::runWithClosedDatabase(c, kTotalRefused, kSaveFailed, [&](bool& keepOld) {
        work.setStatus(QStringLiteral("Reparerer og komprimerer databasen ..."));
        schema::RepairOutcome outcome = schema::repairClubDatabase(c.programFolder, c.dbPassword, c.checkpoint);
        // A damaged club file is kept whole beside the repaired one, as the repair command keeps it:
        // the rows the repair could not read are not lost without a word.
        repaired = outcome.report;
        keepOld = outcome.ok && repaired.damaged;
        work.setStatus(QString());
        if (!outcome.ok) {
            showError(kSaveFailed, outcome.errorText);
            return std::move(outcome.replacement);
        }
        try {
            QFile data(QDir(c.programFolder).filePath(kDataFile));
            if (!data.open(QIODevice::ReadOnly))
                throw RuntimeError(75, QStringLiteral("Filen %1 kunne ikke læses: %2").arg(QDir::toNativeSeparators(data.fileName()), files::causeText(data)));
            writePieces(interaction(), medium, work, folderText, piecesFolder(folderText), data.readAll());
        } catch (const RuntimeError& e) {
            showError(kSaveFailed, e.text());
        }
        return std::move(outcome.replacement);
    }, schema::FrameOptions{kDatabaseOpenError, {}});
    if (reopened && repaired.damaged)
        interaction().message(Message{schema::damagedRepairText(QDir(c.programFolder).filePath(kDataFile), repaired),
                                      QStringLiteral("Info"), Buttons::OkOnly, Icon::Exclamation});
}

bool restoreRefused(bool childWindowOpen)
{
    if (!childWindowOpen)
        return false;
    showError(kTotalRefused);
    return true;
}

bool totalRestore(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText)
{
    if (restoreRefused(c.childWindowOpen))
        return false;
    if (interaction().message(Message{QStringLiteral("Ønsker du at overskrive den nuværende database med backup."),
                                      QStringLiteral("Overskriv"), Buttons::YesNo, Icon::Question, 2})
        != Answer::Yes)
        return false;
    const QString assembly = QDir(c.programFolder).filePath(schema::kRepairCopyFile);
    QStringList pieces;
    {
        shell::BusySection busy;
        std::optional<QByteArray> joined;
        try {
            joined = assemblePieces(interaction(), medium, work, piecesFolder(folderText), &pieces);
            if (joined) {
                QFile out(assembly);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*joined) != joined->size() || !out.flush()) {
                    const QString shown = QDir::toNativeSeparators(assembly);
                    throw RuntimeError(75, files::lacksRoomFor(assembly, joined->size())
                                               ? files::diskFullText(shown)
                                               : QStringLiteral("Filen %1 kunne ikke skrives: %2").arg(shown, files::causeText(out)));
                }
            }
        } catch (const RuntimeError& e) {
            QFile::remove(assembly);
            busy.release();
            showError(kReadFailed, e.text());
            return false;
        }
        if (!joined) {
            QFile::remove(assembly);
            return false;
        }
    }
    bool replaced = false;
    const QString oldPassword = c.dbPassword;
    const bool reopened = schema::runWithClosedDatabase(c, kTotalRefused, kReadFailed, [&](bool&) {
        work.setStatus(QStringLiteral("Indsætter backup som ny database ..."));
        const QString dataPath = QDir(c.programFolder).filePath(kDataFile);
        QString reason;
        for (const QString& password : {QString(), settings::databasePassword()}) {
            try {
                schema::ClubFileReplacement replacement = schema::replaceClubDatabase(assembly, dataPath, password, c.checkpoint, oldPassword);
                if (c.setDbPassword)
                    c.setDbPassword(password);
                replaced = true;
                return replacement;
            } catch (const RuntimeError& e) {
                // A file that does not open with this password is opened with the next; when none opens, the
                // restore fails below with the last one's reason.
                reason = e.text();
            }
        }
        showError(kReadFailed, namingThePieces(reason, assembly, pieces));
        return schema::ClubFileReplacement();
    }, schema::FrameOptions{kDatabaseOpenError, [&] {
        if (c.setDbPassword)
            c.setDbPassword(oldPassword);
    }});
    work.setStatus(QString());
    QFile::remove(assembly); // left over when the swap was refused or failed
    if (!reopened || !replaced)
        return false;
    interaction().message(Message{QStringLiteral("Backup er nu indlæst."), QStringLiteral("Info"), Buttons::OkOnly, Icon::Exclamation});
    return true;
}

} // namespace pv::backup
