#pragma once

#include "federation_export/export_run.h"

#include <QString>

namespace pv::fedexport {

// The refusals of "Udlæs" before an export starts.
enum class Refusal { None, NoItem, NoWeek, NoAddress };
Refusal checkRequest(const ExportRequest& request);
QString refusalText(Refusal refusal); // "Vælg udlæsning.", "Angiv uge.", "Indtast mail-adresse."

// The folder "Mail" in the program folder, made when a mail medium is chosen.
void makeMailFolder(const QString& appPath);

// The week box text as a week number for the database; a text that is no whole number raises the
// database's syntax error naming the condition "Kapflyvninger.Uge = " and the text, the message
// the export shows for it.
int weekNumber(const QString& weekText);

// True when a race of the week with LMU 'O' has at least one entry. Throws on an unusable week.
bool nationalFlightWithEntries(dao::Database& db, const QString& weekText);

// Runs the export of the request's item to its end (its own messages included).
void runExport(const ExportContext& context, const ExportRequest& request);

} // namespace pv::fedexport
