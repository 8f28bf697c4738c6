#include "federation_import/ui/install.h"

#include "federation_import/ui/INDLAES_DATA.h"
#include "platform/shell/registry.h"

namespace pv::fedimport {

void install(shell::Registry& r)
{
    r.addCommand(QStringLiteral("Importer"), [] {
        INDLAES_DATA dialog(nullptr);
        dialog.exec();
    });
}

} // namespace pv::fedimport
