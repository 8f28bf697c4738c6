#include "schema/maintenance_commands.h"

#include "platform/files/files.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/system/program.h"
#include "schema/rebuild.h"
#include "schema/repair.h"

#include <exception>
#include <optional>

namespace pv::schema {

namespace {

bool refused(const MaintenanceContext& c, const QString& text)
{
    if (!c.childWindowOpen)
        return false;
    showError(text);
    return true;
}

void closeDatabase(const MaintenanceContext& c)
{
    try {
        if (c.closeDatabase)
            c.closeDatabase();
    } catch (const std::exception&) {
        // The file is closed by then or was not open; the work reads it from the disk.
    }
}

// Opens the session's file again; the error's text when it does not open.
std::optional<QString> reopenFailure(const MaintenanceContext& c)
{
    try {
        if (c.reopenDatabase)
            c.reopenDatabase();
        return std::nullopt;
    } catch (const std::exception& e) {
        // The caller puts the old file back or tells the person that the session has no database.
        return QString::fromUtf8(e.what());
    }
}

// The session's file is not open again: the person is told; a caller that cannot go on without it
// ends the program.
void tellNotReopened(const FrameOptions& options, const QString& reason)
{
    if (!options.endProgramText.isEmpty()) {
        showError(options.endProgramText);
        Program::end(1);
        return;
    }
    showError(reason.isEmpty() ? kReopenFailed : kReopenFailed + QStringLiteral("\r\n\r\n") + reason);
}

} // namespace

bool runWithClosedDatabase(const MaintenanceContext& c, const QString& refusal, const QString& failure,
                           const std::function<ClubFileReplacement(bool& keepOld)>& work, const FrameOptions& options)
{
    if (refused(c, refusal))
        return false;
    shell::BusySection busy;
    closeDatabase(c);
    // Never swap a file that another copy of the program (or another program) has open.
    if (const auto why = whyNotAlone(files::resolve(c.programFolder, QStringLiteral("data.mdb")), c.dbPassword)) {
        const std::optional<QString> notReopened = reopenFailure(c);
        busy.release();
        showError(*why);
        if (notReopened)
            tellNotReopened(options, *notReopened);
        return false;
    }
    bool keepOld = false;
    ClubFileReplacement replacement = work(keepOld);
    std::optional<QString> notReopened = reopenFailure(c);
    if (!notReopened) {
        if (keepOld)
            replacement.keep();
        else
            replacement.discard();
        return true;
    }
    // The new file does not open for the session: the old one goes back in its place. The
    // failure says why the new one did not open.
    const QString why = *notReopened;
    if (replacement.pending() && replacement.restore()) {
        if (options.beforePutBack)
            options.beforePutBack();
        notReopened = reopenFailure(c);
    }
    busy.release();
    showError(why.isEmpty() ? failure : failure + QStringLiteral("\r\n\r\n") + why);
    if (notReopened)
        tellNotReopened(options, *notReopened);
    return false;
}

void runRepairCommand(const MaintenanceContext& context)
{
    dao::RepairReport report;
    const bool reopened = runWithClosedDatabase(context, kRepairRefused, kRepairFailed, [&](bool& keepOld) {
        RepairOutcome outcome = repairClubDatabase(context.programFolder, context.dbPassword, context.checkpoint);
        if (!outcome.ok)
            showError(kRepairFailed + QStringLiteral("\r\n\r\n") + outcome.errorText);
        report = outcome.report;
        keepOld = outcome.ok && report.damaged;
        return std::move(outcome.replacement);
    });
    if (reopened && report.damaged)
        msgBox(damagedRepairText(files::resolve(context.programFolder, QStringLiteral("data.mdb")), report),
               Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Info"));
}

void runRebuildCommand(const MaintenanceContext& context)
{
    runWithClosedDatabase(context, kRebuildRefused, kRebuildFailed, [&](bool& keepOld) {
        RebuildOutcome outcome = GenopbygDatabase(context.programFolder, context.dbPassword, context.checkpoint);
        keepOld = outcome.notCarriedOverCount > 0;
        switch (outcome.status) {
        case RebuildOutcome::Status::Done:
            msgBox(rebuildDoneText(outcome, keepOld ? kOldDataFile : QString()), Buttons::OkOnly, Icon::Exclamation,
                   QStringLiteral("Info"));
            break;
        case RebuildOutcome::Status::TableCopyFailed:
            msgBox(outcome.errorText);
            break;
        case RebuildOutcome::Status::Failed:
            showError(outcome.errorText);
            break;
        }
        return std::move(outcome.replacement);
    });
}

} // namespace pv::schema
