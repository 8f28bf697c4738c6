#include "federation_import/ui/install.h"

#include "core/window_kinds.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "platform/shell/registry.h"

#include <QApplication>

namespace pv::fedimport {

void install(shell::Registry& r)
{
    r.addCommand(commands::Importer, [] {
        // Modal over the main window, not a window of its own in the task bar.
        INDLAES_DATA dialog(QApplication::activeWindow());
        dialog.exec();
    });
}

} // namespace pv::fedimport
