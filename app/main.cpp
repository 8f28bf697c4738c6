#include "calculation/upgrade_host.h"
#include "core/Appl.h"
#include "core/DoCommand.h"
#include "core/menu_commands.h"
#include "core/session.h"
#include "core/startup.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "lofts/ui/install.h"
#include "platform/forms/window_helpers.h"
#include "printing/ui/Udskrift.h"
#include "races/ui/install.h"
#include "schema/maintenance_commands.h"

#include <QApplication>
#include <QMdiArea>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvarik"));
    // The upgrade recomputes entries with the real calculation.
    pv::setUpgradeHostFactory([](const pv::dao::Database& db) -> std::unique_ptr<pv::schema::UpgradeHost> {
        return std::make_unique<pv::calc::CalculatingUpgradeHost>(db);
    });
    pv::setCommandDispatcher(&pv::DoCommand);
    pv::lofts::installLofts();
    pv::races::installRaces();

    pv::Appl appl(pv::session());

    // Repair and rebuild: the context is taken when the entry is chosen, since the database
    // password changes with the password change.
    auto maintenance = [&appl] {
        pv::Session& s = pv::session();
        pv::schema::MaintenanceContext c;
        c.programFolder = s.AppPath;
        c.dbPassword = s.DbPassword;
        c.childWindowOpen = !appl.mdiArea()->subWindowList().isEmpty();
        c.setBusy = pv::forms::SetBusy;
        c.closeDatabase = [&s] { pv::closeSessionDatabase(s); };
        c.reopenDatabase = [&s] { pv::ReopenDatabase(s); };
        return c;
    };
    pv::setMenuCommand(QStringLiteral("mnuReparer"), [=] { pv::schema::runRepairCommand(maintenance()); });
    pv::setMenuCommand(QStringLiteral("mnuOpgrader"), [=] { pv::schema::runRebuildCommand(maintenance()); });
    pv::printing::installPrintForm();
    pv::fedimport::installFederationImport();
    appl.refreshMenus();

    appl.load();
    appl.showMaximized();
    return app.exec();
}
