#pragma once

#include "platform/report/report_data.h"
#include "platform/report/report_document.h"
#include "platform/report/report_template.h"

#include <QDate>

namespace pv::report {

// Checks that every field the template names (in items, sorting, groups and the join) is a
// column of its table, and that a template that reads the second table is given one. Raises
// RuntimeError err::ReportField naming the template and the field.
void checkFields(const Template& t, const ReportTable& table1, const ReportTable* table2);

// Lays the rows out on pages: sorts table 1 by its groups and sort keys, prints the bands, breaks
// pages, and fills in the page numbers. Runs checkFields first.
Document layoutReport(const Template& t, const ReportTable& table1, const ReportTable* table2,
                      const QString& title, const QDate& printDate);

// The text of a value as a report shows it: through the format picture when one is given,
// else the value's own text; Null and Empty show nothing.
QString valueText(const Variant& value, const QString& picture);

} // namespace pv::report
