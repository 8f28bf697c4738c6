/*
 * Registers a menu command whose handler builds the export dialog afresh on each call, with the
 * database, path and country the session holds at that moment, and blocks until the dialog closes.
 */
#include "federation_export/ui/install.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "platform/forms/window_helpers.h"
#include "platform/shell/registry.h"

#include <QApplication>

namespace pv::fedexport {

void install(shell::Registry& r)
{
    r.addCommand(commands::Eksporter, [] {
        Session& s = session();
        ExportContext context;
        context.db = s.Db;
        context.appPath = s.AppPath;
        context.setBusy = forms::SetBusy;
        UDLAES_DATA dialog(s.Land, context, QApplication::activeWindow());
        dialog.exec();
    });
}

} // namespace pv::fedexport
