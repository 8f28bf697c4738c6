/*
 * Feeds a database recordset to a report row by row, moving the cursor only when a further row is
 * asked for.
 */
#include "platform/report/recordset_rows.h"

namespace pv::report {

QStringList RecordsetRows::columns() const
{
    QStringList names;
    for (int i = 0; i < rs_.fieldCount(); ++i)
        names << rs_.fieldName(i);
    return names;
}

bool RecordsetRows::next(QList<Variant>& row)
{
    // The first call must not move, or the current row would be lost.
    if (started_ && !rs_.eof())
        rs_.moveNext();
    started_ = true;
    if (rs_.eof())
        return false;
    const int n = rs_.fieldCount();
    row.resize(n);
    for (int i = 0; i < n; ++i)
        row[i] = rs_.value(i);
    return true;
}

} // namespace pv::report
