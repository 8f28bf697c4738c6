#pragma once

#include "platform/interaction/interaction.h"

#include <QDate>
#include <QString>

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

} // namespace pv::fedimport
