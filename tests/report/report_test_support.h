/*
 * Shared helpers that turn a template text and a few rows into a page dump which a test can
 * compare as a string. Both dump functions parse under the name "test.rpt" and lay out for the
 * same fixed date, so their output does not depend on the day of the run.
 */
#pragma once

#include "platform/report/report_data.h"
#include "platform/report/report_layout.h"
#include "platform/report/report_template.h"

#include <QDate>
#include <QString>

#include <initializer_list>

namespace pv::report::test {

// Golden files may contain this date, so changing it can mean writing them anew.
inline const QDate kPrintDate(2026, 5, 14);

inline ReportTable table(const QStringList& columns, std::initializer_list<QList<Variant>> rows)
{
    ReportTable t;
    t.columns = columns;
    for (const auto& r : rows)
        t.rows << r;
    return t;
}

// Lays a template text out and returns the page dump.
inline QString dump(const QString& templateText, const ReportTable& t1, const ReportTable* t2 = nullptr,
                    const QString& title = QStringLiteral("Liste"))
{
    return dumpText(layoutReport(parseTemplate(templateText, QStringLiteral("test.rpt")), t1, t2, title, kPrintDate));
}

// The same, as a page dump with columns.
inline QString dumpWithColumns(const QString& templateText, const ReportTable& t1)
{
    return dumpColumns(layoutReport(parseTemplate(templateText, QStringLiteral("test.rpt")), t1, nullptr,
                                    QStringLiteral("Liste"), kPrintDate));
}

} // namespace pv::report::test
