#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"
#include "printing/print_kinds.h"

#include <QString>
#include <QStringList>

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
    QStringList leftOut;       // whole week: keys of races left out (they could not be computed)
};

// The statement S of the result list (stored in Q_KapflyvningResultatliste). Raises RuntimeError
// when the limit, race key or week is not a whole number.
QString raceResultStatement(const RaceResultSelection& s);

// The print box's branch: the selection from the request (Valg, Param1 to Param4, and in Param5
// the races left out as keys separated by commas) and the session's current week, the minimum
// speeds from Markering; kapres.rpt for modes 1 and 2, kapres2.rpt for mode 0.
// A result with no pigeon to list raises NothingToPrint (emptyRaceResultText).
PrintOut printRaceResult(const Udskriftsjob& job, dao::Database& db);

// What a result with no pigeon to list says: the race and why (no pigeon entered, no release date
// or time, no arrival), or the week.
QString emptyRaceResultText(dao::Database& db, const RaceResultSelection& s);

// What the recomputation before a print leaves to print.
struct RacesToPrint {
    bool any = false;     // something is to be printed
    QStringList leftOut;  // keys of the week's races that could not be computed
    QString refusal;      // why races are left out, to be told under "Fejl"; empty when none is
    bool metDamage = false; // a race's rows lie on a damaged part of the file (part of the refusal)
};

// The recomputation of the print button: every race of `week` when `wholeWeek`, else the race
// `raceKey`. A race whose calculation fails, or that has arrivals and no placed pigeon, cannot be
// printed right. One race alone: the refusal is why, and nothing prints. Of a week, the others
// print without it: the refusal names each race left out with its reason ("Kapflyvningen i uge 20
// med farvekode 88 kan ikke beregnes." and the reason), an empty line between races; when no race
// of the week can be computed, nothing prints. The caller tells it, adding
// othersOfTheWeekPrintText() once the others' print is sure to come out.
RacesToPrint recomputeForPrint(dao::Database& db, bool wholeWeek, const Variant& raceKey, const Variant& week);
// "Ugens øvrige kapflyvninger udskrives."
QString othersOfTheWeekPrintText();

// Reads every row the result print of `job` lists (the print box's branch reads the same): a
// damaged page under them raises here as it would in the print.
void readRaceResultRows(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
