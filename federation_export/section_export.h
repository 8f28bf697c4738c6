#pragma once

#include "federation_export/export_run.h"

#include <QStringList>

namespace pv::fedexport {

// The section export (items 2 "Regnskab til sektionsklub" and 3 "Resultat til sektionsklub"):
// one race week for the section club as the section file, by diskette, folder or mail.
void ExportToSektion(const ExportContext& context, const ExportRequest& request);

// "SEK", the club number, "01.U" and the week in two digits.
QString sektionsfilName(const QString& club, const QString& weekText);

// The section file's records 0 to 5 in order, without line ends.
QStringList sektionsfilLines(dao::Database& db, int week, const QString& club);

// The 29 characters of an entry's arrival block (arrival, corrected arrival, day count, speed),
// or blanks when the clock's drift is outside half a second per hour or unknown.
QString arrivalBlock(const Variant& drift, const Variant& hjemkomst, const Variant& korrigeret, const Variant& doegn,
                     const Variant& meterPrMin, double minimumSpeed);
// The distance in kilometres as 7 digits of metres; 7 blanks when there is none.
QString distanceMetres(const Variant& afstand);

} // namespace pv::fedexport
