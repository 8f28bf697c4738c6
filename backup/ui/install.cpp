/*
 * Registers two menu commands that each run the same modal dialog in its own mode, with callbacks
 * that look up the maintenance host only when called, so it need not exist at registration.
 */
#include "backup/ui/install.h"

#include "backup/total.h"
#include "backup/ui/Backup.h"
#include "core/window_kinds.h"
#include "platform/shell/registry.h"
#include "schema/maintenance_commands.h"

namespace pv::backup {

void install(shell::Registry& r)
{
    const Backup::TotalRun total = [](Backup::Mode mode, const QString& folderText, LongWork& work) {
        const schema::MaintenanceContext c = shell::registry().host<schema::MaintenanceHost>().context();
        if (mode == Backup::Mode::Save)
            totalBackup(c, diskMedium(), work, folderText);
        else
            totalRestore(c, diskMedium(), work, folderText);
    };
    // Builds a new context on each call, so the answer is current when asked.
    const Backup::WindowsOpen windowsOpen = [] {
        return shell::registry().host<schema::MaintenanceHost>().context().childWindowOpen;
    };
    // Captured by copy, since the local is gone once install returns.
    r.addCommand(commands::mnuGemBackup, [total] {
        // The window check stays an empty std::function here; calling it would throw
        // std::bad_function_call.
        Backup dialog(Backup::Mode::Save, total);
        dialog.exec();
    });
    r.addCommand(commands::mnuLaesBackup, [total, windowsOpen] {
        Backup dialog(Backup::Mode::Load, total, windowsOpen);
        dialog.exec();
    });
}

} // namespace pv::backup
