#include "platform/forms/current_record.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/record_gone.h"

#include <algorithm>
#include <utility>

namespace pv::forms {

TypedFate typedFate(const StoreTry& tried)
{
    if (const RuntimeError* e = tried.refusal) {
        // A record that went takes nothing typed for it, by no try; a new record has none to lose.
        if (dao::isOwnRecordGone(*e) || (e->number() == dao::jet::RecordDeleted && !tried.adding))
            return TypedFate::Gone;
        if (dao::isReadOnlyRefusal(*e))
            return TypedFate::Dropped;
    } else if (!tried.checkRefused) {
        return TypedFate::Stored;
    }
    // Refused: held for mending, unless no mend could store it and the person goes on.
    return tried.leaving && tried.fileCannotBeWritten ? TypedFate::Dropped : TypedFate::Held;
}

void CurrentRecord::chosen(const QString& key, int row)
{
    key_ = key;
    row_ = row;
    gone_ = false;
    told_ = false;
    goneRow_ = -1;
}

void CurrentRecord::went(int row)
{
    gone_ = true;
    told_ = false;
    goneRow_ = std::max(0, row);
}

bool CurrentRecord::pass(QWidget* where, const QString& lost)
{
    if (!gone_)
        return true;
    if (!std::exchange(told_, true))
        tellCurrentRecordGone(where, lost);
    return false;
}

} // namespace pv::forms
