#pragma once

#include "platform/interaction/interaction.h"

#include <QDate>
#include <QString>

#include "platform/value/variant.h"

#include <array>
#include <optional>

namespace pv::dao {
class Database;
class Recordset;
} // namespace pv::dao

namespace pv::fedimport {

// The statistics year: asks with the prompt "Angiv årstal for statistikfilen:" (current year
// proposed) until the answer is exactly two or four digits; two digits take the current century.
// Nothing when the user gives no answer.
std::optional<QString> askStatisticsYear(Interaction& ui, const QDate& today);

// Stores one statistics line into the current (added) row of a Statistik recordset, by its layout:
// the long layout from 81 characters, else the short one. Raises MalformedLine naming the field
// that a number column will not take; `lineNumber` names the line in that message.
void storeStatisticsLine(dao::Recordset& row, const QString& line, int lineNumber, int year);

// Deletes the year's earlier rows of the statistics file's origin (types 1 and 2 for the
// federation, 9 for the section; rows without a year too) and stores one row per line of `text`.
// The caller runs it inside its transaction, so a bad line leaves Statistik as it was.
void storeStatisticsFile(dao::Database& db, const QString& text, int year, bool federation);

// The fields of one line of the short layout as the loft-data text writes it. A Null writes
// nothing and moves the later fields left, except the speed (seven blanks) and the points
// ("00000,00000").
struct StatisticsLineFields {
    Variant uge, kk, hastighed, ringnummer, kodenr;
    std::array<Variant, 7> counts; // Nr egne, Antal egne, Nr forening, Antal forening, Nr sektion, Antal sektion, Antal præmier
    Variant station, sektionspoint;
};

// One line of the short layout, positions 1 to 73 (the loft's section is never written): the
// speed with a point in seven characters ("9999.99" when it does not fit), the ring without its
// dashes, the points with a comma. storeStatisticsLine reads it back.
QString statisticsLine(QChar type, const StatisticsLineFields& fields);

} // namespace pv::fedimport
