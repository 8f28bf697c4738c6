#include "platform/forms/current_record.h"

#include "platform/forms/record_gone.h"

#include <algorithm>
#include <utility>

namespace pv::forms {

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
