#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "printing/print_kinds.h"

#include <QString>

namespace pv::printing {

// The race result ("Kapflyvningsresultat"): the placed pigeons of one race or of a week's races.

// What the result list holds, as the print request gives it.
struct RaceResultSelection {
    int listMode = 2;          // 2 every placed pigeon, 1 those over the minimum speed, 0 each loft's first
    QString limit;             // N: the placing limit of modes 1 and 2; empty = none
    bool wholeWeek = false;    // every race of `week`, else the race `raceKey`
    Variant raceKey;
    Variant week;
    bool loftsWithoutPlaced = false; // a row for each loft with entries and none placed
    bool noPoints = false;     // points from the placing instead of the stored ones
    Variant minSpeedL;         // mode 1: federation races of LMU "L"
    Variant minSpeedOther;     // mode 1: every other race
};

// The statement S of the result list (stored in Q_KapflyvningResultatliste). Raises RuntimeError
// when the limit, race key or week is not a whole number.
QString raceResultStatement(const RaceResultSelection& s);

// The print box's branch: the selection from the request (Valg, Param1 to Param4) and the
// session's current week, the minimum speeds from Markering; kapres.rpt for modes 1 and 2,
// kapres2.rpt for mode 0.
PrintOut printRaceResult(const Udskriftsjob& job, dao::Database& db);

// The recomputation of the print button: every race of `week` when `wholeWeek`, else the race
// `raceKey`. A race whose calculation fails, or that has arrivals and no placed pigeon, shows why
// under "Fejl" and the next goes on; false when any did, and then nothing is to be printed.
bool recomputeForPrint(dao::Database& db, bool wholeWeek, const Variant& raceKey, const Variant& week);

} // namespace pv::printing
