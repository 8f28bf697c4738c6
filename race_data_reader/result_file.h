#pragma once

#include "race_data_reader/race_data.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace pv::reader {

// Week of the year with weeks starting on Sunday and week 1 holding 1 January (1..54).
int sundayWeek(const QDate& date);

// "W" + H2 (3 digits) + H3 (3 digits) + week (2 digits) + ".d00", e.g. "W01200321.d00".
QString resultFileName(const RaceDataReply& reply, const QDate& readingDate);

// The lines of the result file without their line ends: "0" (date of the reading), "1" (header of
// the unit), "2" (the loft's clock) and one "3" per pigeon, in the order received. Single-byte
// text: header bytes H5..H24 go into the "1" line unchanged.
QList<QByteArray> resultLines(const RaceDataReply& reply, const QDate& readingDate, const SexLetters& sex);

// The lines joined, each ended by CR LF.
QByteArray resultFileContents(const QList<QByteArray>& lines);

// Writes the contents aside and renames them to fileName only when complete (writeFileAtomic), so
// the importer waiting for "W*.D00" never sees half a file. On failure returns false with the
// reason in *error; an earlier file of that name is then left as it was.
bool writeResultFile(const QString& folder, const QString& fileName, const QByteArray& contents, QString* error);

} // namespace pv::reader
