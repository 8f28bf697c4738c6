/*
 * Registers with the shell a factory that builds a new CalculatingUpgradeHost on whichever
 * database it is called with.
 */
#include "calculation/install.h"

#include "calculation/upgrade_host.h"
#include "core/startup.h"
#include "platform/shell/registry.h"

namespace pv::calc {

void install(shell::Registry& r)
{
    r.addHost(UpgradeCalculation{[](const dao::Database& db) -> std::unique_ptr<schema::UpgradeHost> {
        return std::make_unique<CalculatingUpgradeHost>(db);
    }});
}

} // namespace pv::calc
