#pragma once

#include "platform/forms/recordset_model.h"

namespace pv::lofts {

// A grid column the user types into; `width` -1 is the grid's default.
inline forms::GridColumn editableColumn(const char* caption, const char* field, int width = -1, bool visible = true)
{
    forms::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.width = width;
    c.visible = visible;
    return c;
}

// A grid column the user cannot type into.
inline forms::GridColumn lockedColumn(const char* caption, const char* field, bool visible = true)
{
    forms::GridColumn c = editableColumn(caption, field, -1, visible);
    c.locked = true;
    return c;
}

} // namespace pv::lofts
