#include "schema/maintenance_commands.h"

#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "schema/rebuild.h"
#include "schema/repair.h"

#include <exception>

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

bool tryReopen(const MaintenanceContext& c)
{
    try {
        if (c.reopenDatabase)
            c.reopenDatabase();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reopens the session database. When the new file does not open for the session, the old one
// goes back in its place and is reopened instead; false then, as the command failed.
bool reopen(const MaintenanceContext& c, ClubFileReplacement& replacement)
{
    if (tryReopen(c))
        return true;
    if (replacement.pending() && replacement.restore())
        tryReopen(c);
    return false;
}

// The frame of both commands: the guard, the busy pointer, the closed session database around
// the work, and the reopen. `work` shows its own messages and returns the replacement it made,
// with `keepOld` set when the old file is to stay in the folder.
void runCommand(const MaintenanceContext& c, const QString& refusal, const QString& failure,
                const std::function<ClubFileReplacement(bool& keepOld)>& work)
{
    if (refused(c, refusal))
        return;
    shell::BusySection busy;
    closeDatabase(c);
    bool keepOld = false;
    ClubFileReplacement replacement = work(keepOld);
    if (!reopen(c, replacement)) {
        busy.release();
        showError(failure);
        return;
    }
    if (keepOld)
        replacement.keep();
    else
        replacement.discard();
}

} // namespace

void runRepairCommand(const MaintenanceContext& context)
{
    runCommand(context, kRepairRefused, kRepairFailed, [&](bool&) {
        RepairOutcome outcome = repairClubDatabase(context.programFolder, context.dbPassword);
        if (!outcome.ok)
            showError(kRepairFailed);
        return std::move(outcome.replacement);
    });
}

void runRebuildCommand(const MaintenanceContext& context)
{
    runCommand(context, kRebuildRefused, kRebuildFailed, [&](bool& keepOld) {
        RebuildOutcome outcome = GenopbygDatabase(context.programFolder, context.dbPassword);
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
