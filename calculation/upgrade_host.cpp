/*
 * Recomputes one entry's flight time for the schema upgrade: it passes the arguments to
 * BeregnFlyvetid, copies out the three results, and only then shows a run-time error, so the
 * outputs are set either way.
 */
#include "calculation/upgrade_host.h"

namespace pv::calc {

void CalculatingUpgradeHost::beregnFlyvetid(const schema::FlyvetidArgs& args, Variant& tid, Variant& meterPrMin,
    Variant& korrigeretHjemkomst)
{
    const FlyvetidOutput out = BeregnFlyvetid(lookups_, FlyvetidInput{args.slagRef, args.station, args.uge, args.urNr,
        args.slipDato, args.slipTid, args.doegn, args.hjemkomst});
    tid = out.tid;
    meterPrMin = out.meterPrMin;
    korrigeretHjemkomst = korrigeretHjemkomstValue(out.korrigeretHjemkomst);
    if (out.result == flyvetid::RuntimeError)
        showError(out.runtimeError);
}

} // namespace pv::calc
