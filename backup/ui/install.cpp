#include "backup/ui/install.h"

#include "backup/ui/Backup.h"
#include "platform/shell/registry.h"

namespace pv::backup {

void install(shell::Registry& r)
{
    // The total backup and restore come with their own work; until then "Total" does nothing.
    const Backup::TotalRun total;
    r.addCommand(QStringLiteral("mnuGemBackup"), [total] {
        Backup dialog(Backup::Mode::Save, total);
        dialog.exec();
    });
    r.addCommand(QStringLiteral("mnuLæsBackup"), [total] {
        Backup dialog(Backup::Mode::Load, total);
        dialog.exec();
    });
}

} // namespace pv::backup
