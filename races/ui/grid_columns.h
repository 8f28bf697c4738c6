#pragma once

#include "platform/forms/recordset_model.h"

namespace pv::races {

// A grid column of the race windows: caption, field, format picture, shown or hidden, locked or
// editable.
inline forms::GridColumn gridColumn(const char* caption, const char* field, const char* format = "",
                                    bool visible = true, bool locked = false)
{
    forms::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.format = QString::fromUtf8(format);
    c.visible = visible;
    c.locked = locked;
    return c;
}

} // namespace pv::races
