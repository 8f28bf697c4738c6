// Upgrade steps of the versions 25 to 116.

#include "schema/upgrade_run.h"

namespace pv::schema {

QList<UpgradeStep> stepsFrom25() { return {}; }

} // namespace pv::schema
