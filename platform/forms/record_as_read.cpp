/*
 * Answers what a field of the current row held when the control read it, and checks with the file
 * that the record so shown is still there, dropping it as current if not.
 */
#include "platform/forms/record_as_read.h"

#include "platform/forms/data_control.h"
#include "platform/forms/current_record.h"

namespace pv::forms {

std::optional<Variant> currentValueAsRead(DataControl* control, const QString& field)
{
    if (!control || field.isEmpty() || !control->hasCurrentRow())
        return std::nullopt;
    const int column = control->fieldIndex(field);
    if (column < 0)
        return std::nullopt;
    const int row = control->currentRow();
    // The size test keeps `at` within the row's values.
    if (row >= 0 && column < control->rowValues(row).size())
        return control->rowValues(row).at(column);
    return control->recordset().value(column);
}

bool currentRecordAsRead(DataControl* control, QWidget* where, const dao::RecordAsRead& record)
{
    dao::Database db = control->database();
    if (dao::recordStillAsRead(db, record))
        return true;
    control->currentWent();
    control->currentRecord().pass(where);
    return false;
}

} // namespace pv::forms
