#include "backup/total.h"

#include "core/settings.h"
#include "core/startup.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/value/errors.h"
#include "schema/repair.h"

#include <QDir>
#include <QFile>

namespace pv::backup {

namespace {

const QString kSaveFailed = QStringLiteral("Fejl ved lagring af backup.");
const QString kReadFailed = QStringLiteral("Fejl ved læsning af backup.");
const QString kDataFile = QStringLiteral("data.mdb");

void showError(const QString& text)
{
    interaction().message(Message{text, QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation});
}

// The folder of the pieces on this system for the folder text as the dialog forms it: the
// diskette drives are their configured folders, "" the working folder.
QString piecesFolder(const QString& folderText)
{
    return folderText.isEmpty() ? QDir::currentPath() : settings::localPath(folderText);
}

} // namespace

void totalBackup(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText)
{
    schema::runWithClosedDatabase(c, kTotalRefused, kSaveFailed, [&](bool&) {
        schema::RepairOutcome outcome = schema::repairClubDatabase(c.programFolder, c.dbPassword, c.checkpoint);
        if (!outcome.ok) {
            showError(kSaveFailed);
            return std::move(outcome.replacement);
        }
        try {
            QFile data(QDir(c.programFolder).filePath(kDataFile));
            if (!data.open(QIODevice::ReadOnly))
                throw RuntimeError(75, data.errorString());
            writePieces(interaction(), medium, work, folderText, piecesFolder(folderText), data.readAll());
        } catch (const RuntimeError&) {
            showError(kSaveFailed);
        }
        return std::move(outcome.replacement);
    }, schema::FrameOptions{kDatabaseOpenError, {}});
}

bool totalRestore(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText)
{
    if (c.childWindowOpen) {
        showError(kTotalRefused);
        return false;
    }
    if (interaction().message(Message{QStringLiteral("Ønsker du at overskrive den nuværende database med backup."),
                                      QStringLiteral("Overskriv"), Buttons::YesNo, Icon::Question, 2})
        != Answer::Yes)
        return false;
    const QString assembly = QDir(c.programFolder).filePath(schema::kRepairCopyFile);
    {
        shell::BusySection busy;
        std::optional<QByteArray> joined;
        try {
            joined = assemblePieces(interaction(), medium, work, piecesFolder(folderText));
            if (joined) {
                QFile out(assembly);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*joined) != joined->size() || !out.flush())
                    throw RuntimeError(75, out.errorString());
            }
        } catch (const RuntimeError&) {
            QFile::remove(assembly);
            busy.release();
            showError(kReadFailed);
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
        const QString dataPath = QDir(c.programFolder).filePath(kDataFile);
        for (const QString& password : {QString(), settings::databasePassword()}) {
            try {
                schema::ClubFileReplacement replacement = schema::replaceClubDatabase(assembly, dataPath, password, c.checkpoint, oldPassword);
                if (c.setDbPassword)
                    c.setDbPassword(password);
                replaced = true;
                return replacement;
            } catch (const RuntimeError&) {
                // A file that does not open with this password is opened with the next; when none opens, the
                // restore fails below.
            }
        }
        showError(kReadFailed);
        return schema::ClubFileReplacement();
    }, schema::FrameOptions{kDatabaseOpenError, [&] {
        if (c.setDbPassword)
            c.setDbPassword(oldPassword);
    }});
    QFile::remove(assembly); // left over when the swap was refused or failed
    if (!reopened || !replaced)
        return false;
    interaction().message(Message{QStringLiteral("Backup er nu indlæst."), QStringLiteral("Info"), Buttons::OkOnly, Icon::Exclamation});
    return true;
}

} // namespace pv::backup
