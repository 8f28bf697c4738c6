#pragma once

#include "platform/forms/recordset_model.h"

namespace pv::lofts {

// A grid column the user cannot type into.
inline forms::GridColumn lockedColumn(const char* caption, const char* field, bool visible = true)
{
    forms::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.locked = true;
    c.visible = visible;
    return c;
}

} // namespace pv::lofts
