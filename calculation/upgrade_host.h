#pragma once

#include "calculation/flight_time_db.h"
#include "platform/dao/database.h"
#include "schema/upgrade.h"

namespace pv::calc {

// The schema upgrade's host with the real entry calculation: the step that introduces the
// corrected arrival recomputes every entry of the database being upgraded through
// BeregnFlyvetid. The start-up uses it, or derives from it to add the splash's progress and the
// logon. Its lookups are its own: the upgrade changes the tables they read, so they are not
// kept for the session.
class CalculatingUpgradeHost : public schema::UpgradeHost {
public:
    explicit CalculatingUpgradeHost(const dao::Database& db) : lookups_(db) {}

    // The three outputs as the entry's fields keep them (the corrected arrival as a time of day).
    // A run-time error of the calculation is shown through showError, as the calculation shows
    // its own; the upgrade stores the outputs and goes on.
    void beregnFlyvetid(const schema::FlyvetidArgs& args, Variant& tid, Variant& meterPrMin,
        Variant& korrigeretHjemkomst) override;

private:
    TableLookups lookups_;
};

} // namespace pv::calc
