#pragma once

#include "federation_export/export_run.h"

#include <QDate>
#include <QStringList>

namespace pv::fedexport {

// The weekly entries report (item 0, "Regnskab til Qvn (torsdag)") and results report (item 1,
// "Resultat til Qvn (mandag)") to the federation, from the finished question to the delivery.
// The dialog has taken the national-flight choice into the request (landsflyvningsvalg: 0 none
// or the accounts report, 1 without, 2 only, 3 all national flights).
void exportUgerapport(const ExportContext& context, const ExportRequest& request);

// The sport-pigeon check of the accounts exports: when lofts lack marks, leaves the busy state,
// shows "Der mangler sportsduemarkeringer:" with them and gives false.
bool passesSportCheck(ExportRun& run, int week, bool withoutNationalFlights);
// When the week holds no pigeon of a known loft in the races the filter keeps (" And ..."), asks
// whether to export all the same; No ends the export.
void askWhenNoEntries(ExportRun& run, int week, const QString& raceFilter = {});

// Computes and stores flying time, speed and corrected arrival of every entry of the week, in one
// transaction; an entry the calculation fails on keeps what it gave, and a runtime error inside
// the calculation is shown for that entry.
void recalculateWeek(dao::Database& db, int week);

// The club record: "Forening ukendt." when there is none or it has no club number.
struct ClubRecord {
    bool known = false;
    QString number;  // three digits at least
    QString section; // Generelt.Sektion as text; "" when Null
};
// The section export also takes an empty club number as unknown.
ClubRecord readClub(dao::Database& db, bool emptyIsUnknown = false);

// "RGN" or "ANM", the club number, "02" for national flights only else "01", ".U" and the week.
QString ugerapportFileName(int item, const QString& club, const QString& weekText, int landsflyvningsvalg);
// The service path: race-signups or race-results, club, week, "/long" or "/default".
QString ugerapportPath(int item, const QString& club, const QString& weekText, int landsflyvningsvalg);

// The report's records in order, without line ends.
QStringList ugerapportLines(dao::Database& db, const ExportRequest& request, const ClubRecord& club,
                            const QDate& today);

// The minimum speeds of the first row of Markering (Null counts 0); no row is an error.
struct MinimumSpeeds {
    double langt = 0; // Hastighed_9192
    double andre = 0; // Hastighed_Andre
};
MinimumSpeeds readMinimumSpeeds(dao::Database& db);
// The long-race minimum for colour codes 88 to 94 whose race kind is "L" or "O", else the other.
double minimumSpeed(const MinimumSpeeds& speeds, const QString& kk, const QString& lmu);

} // namespace pv::fedexport
