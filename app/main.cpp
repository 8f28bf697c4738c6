#include "calculation/upgrade_host.h"
#include "core/Appl.h"
#include "core/session.h"
#include "core/startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvarik"));
    // The upgrade recomputes entries with the real calculation.
    pv::setUpgradeHostFactory([](const pv::dao::Database& db) -> std::unique_ptr<pv::schema::UpgradeHost> {
        return std::make_unique<pv::calc::CalculatingUpgradeHost>(db);
    });
    pv::Appl appl(pv::session());
    appl.load();
    appl.showMaximized();
    return app.exec();
}
