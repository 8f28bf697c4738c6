#pragma once

#include <QString>
#include <QStringList>

namespace pv::dao {
class Database;
}

namespace pv::fedimport {

// The section name of a header line ("[Slag]" names SLAG): the text from the second character to
// the next-to-last, in upper case. The last character is dropped whatever it is.
QString sectionName(const QString& headerLine);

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
