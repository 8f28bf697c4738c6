#include "backup/ui/install.h"

#include "backup/total.h"
#include "backup/ui/Backup.h"
#include "core/settings.h"
#include "platform/shell/registry.h"
#include "platform/system/clock.h"
#include "schema/install.h"

#include <QDir>

namespace pv::backup {

void install(shell::Registry& r)
{
    const Backup::TotalRun total = [](Backup::Mode mode, const QString& folderText) {
        const schema::MaintenanceContext c = shell::registry().host<schema::MaintenanceHost>().context();
        const QString folder = folderText.isEmpty() ? QDir::currentPath() : settings::localPath(folderText);
        if (mode == Backup::Mode::Save)
            totalBackup(c, diskMedium(), folderText, folder, Clock::today());
        else
            totalRestore(c, diskMedium(), folder);
    };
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
