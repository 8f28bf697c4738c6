#include "platform/forms/data_grid.h"

#include "platform/forms/read_only_refusal.h"

#include <QPointer>

// A row's typed values to their fate as the person leaves them: the current-record unit decides
// (typedFate), the grid acts on it.

namespace pv::forms {

RowSave DataGrid::saveRow()
{
    return storeRow(false);
}

RowSave DataGrid::saveRowOrHold()
{
    return storeRow(true);
}

RowSave DataGrid::storeRow(bool leaving)
{
    const QPointer<DataGrid> alive(this);
    TypedFate fate = TypedFate::Stored;
    if (!commitCell()) {
        if (!alive)
            return RowSave::Gone;
        fate = leaving ? refusedLeaveFate() : TypedFate::Held;
    } else if (dataChanged() && source_) {
        try {
            source_->updateRecord();
        } catch (const RuntimeError& e) {
            if (!alive)
                return RowSave::Gone;
            fate = metRefusal(e, leaving);
        }
    }
    if (!alive)
        return RowSave::Gone;
    switch (fate) {
    case TypedFate::Held:
        // Kept for mending; a leave brings the keyboard back to it.
        if (leaving)
            holdRefusedRow();
        return RowSave::Refused;
    case TypedFate::Dropped:
        // No mend could store it: told once, it goes rather than holding the person for ever.
        cancelRowEdit();
        return RowSave::Stored;
    case TypedFate::Stored:
    case TypedFate::Gone:
        break;
    }
    // Gone, told once naming it: nothing holds the person for it.
    return RowSave::Stored;
}

TypedFate DataGrid::refusedLeaveFate() const
{
    StoreTry tried;
    tried.checkRefused = true;
    tried.leaving = true;
    tried.fileCannotBeWritten = onFileThatCannotBeWritten();
    return typedFate(tried);
}

TypedFate DataGrid::metRefusal(const RuntimeError& e, bool leaving)
{
    const QPointer<DataGrid> alive(this);
    const TypedFate fate = source_ ? source_->typedMet(e, this, leaving) : TypedFate::Held;
    if (fate == TypedFate::Gone || !alive)
        return fate;
    if (!tellReadOnlyRefusal(this, e) && e.number() != kCancelledByBoundControl)
        reportError(e.number(), e.text());
    return fate;
}

bool DataGrid::onFileThatCannotBeWritten() const
{
    return source_ && source_->hasRecordset() && source_->database().nothingCanBeStored();
}

} // namespace pv::forms
