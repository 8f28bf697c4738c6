#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pv::dao {
class Database;
}

namespace pv::fedimport {

// The section name of a header line ("[Slag]" names SLAG): the text from the second character to
// the next-to-last, in upper case. The last character is dropped whatever it is.
QString sectionName(const QString& headerLine);

// Calls `record` with each line of the file's first [SLAG] section (the lofts and the club's own
// record), in order.
void forEachFirstSlagLine(const QString& text, const std::function<void(const QString&)>& record);

// The club number of the club's own record (loft 99 of the first [SLAG] section) of a season
// start or adjustments, as the file writes it; empty when the file holds none.
QString clubRecordNumber(const QString& text);

// What the main pass leaves to tell when it completes: the loft records that the database refused
// for a clash with local data, each as one line naming the loft and why, and the fields of loft
// records that could not be read or stored and were skipped, each naming its line and field.
struct MainPassResult {
    QStringList passedOver;
    QStringList skippedFields;
};

// The main pass over a sectioned data file (season start, adjustments, section data): every
// section's records stored into the club database. Raises MalformedLine naming the line and field
// of a record that cannot be stored; the caller runs the pass inside its transaction, so a failure
// leaves every table as it was.
MainPassResult storeSectionedFile(dao::Database& db, const QString& text, bool sectionData);

// The closing message of a completed import: "Importen er færdig", followed by the lofts that were
// passed over.
QString completionText(const MainPassResult& result);

// The message shown before the closing one when fields were skipped; empty when none were.
QString skippedFieldsText(const MainPassResult& result);

} // namespace pv::fedimport
