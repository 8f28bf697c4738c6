/*
 * Gathers the rows of any source into a table in memory and hands such a table out again as a
 * source.
 */
#include "platform/report/report_data.h"

namespace pv::report {

RowSource::~RowSource() = default;

int ReportTable::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportTable ReportTable::readAll(RowSource& source)
{
    ReportTable t;
    t.columns = source.columns();
    QList<Variant> row;
    while (source.next(row)) {
        // Fits each row to the column count, so a position from column() is valid in every row.
        row.resize(t.columns.size());
        t.rows.append(row);
    }
    return t;
}

bool TableRowSource::next(QList<Variant>& row)
{
    if (at_ >= table_.rows.size())
        return false;
    row = table_.rows[at_++];
    return true;
}

} // namespace pv::report
