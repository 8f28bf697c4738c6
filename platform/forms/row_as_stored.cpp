#include "platform/forms/row_as_stored.h"

#include "platform/dao/recordset.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/recordset_model.h"
#include "platform/value/errors.h"

namespace pv::forms {

bool takeStoredInputs(DataGrid& grid, std::initializer_list<int> inputs)
{
    DataControl* source = grid.dataSource();
    RecordsetModel* model = grid.recordsetModel();
    if (!source || !model || !source->hasCurrentRow() || source->currentRow() != grid.row() || grid.onAddRow()
        || grid.adding())
        return false;
    dao::Recordset& rs = source->recordset();
    // An edit under way holds its own copy of the row, which is what its update writes from.
    if (rs.editing())
        return false;
    try {
        if (!rs.currentStillStored()) // reads the row again, whatever this connection read before
            return false;
        const bool typed = model->hasPending() && model->pendingRow() == grid.row();
        for (const int column : inputs) {
            if (typed && model->pending().contains(column))
                continue;
            const int field = model->fieldIndexOf(column);
            if (field >= 0)
                grid.setColumnValue(column, rs.value(field));
        }
    } catch (const RuntimeError&) {
        // The row could not be read again: the write that follows meets the same error and tells it.
        return false;
    }
    return true;
}

} // namespace pv::forms
