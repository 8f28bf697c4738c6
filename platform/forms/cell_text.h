#pragma once

#include "platform/dao/dao_types.h"
#include "platform/dao/recordset.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv::forms {

// The text a bound control shows for a field value: Format with the column's picture (none:
// the value's plain text), Null as the empty text.
QString cellText(const Variant& value, const QString& picture = QString());

// Whether a field of `type` holds a number (a box bound to it checks what is typed as one).
bool holdsNumber(dao::FieldType type);

// The value a bound control writes for a typed text: the text itself for text fields, Null for
// an empty text in a field of any other type and for spaces in a number field (its leave check
// passes them), the database layer converting the rest.
Variant typedValue(const QString& text, dao::FieldType type);

// The value a bound control writes into column `index` of `recordset` for a text a person
// typed: as typedValue, but an emptied box means "no value" (Null) where the column's base
// field takes no zero-length text; a field that allows it keeps "".
Variant typedValue(const QString& text, const dao::Recordset& recordset, int index);

// The most characters column `index` of `recordset` stores: a text field's size, 0 for any
// other field (no limit of its own). A box or cell bound to it takes no more, typed or pasted.
int textFieldSize(const dao::Recordset& recordset, int index);

// Whether column `index` of `recordset` is a field of a unique index (or the primary key) of its
// base table: a value typed there can be refused as another row's key.
bool inUniqueIndex(const dao::Recordset& recordset, int index);

} // namespace pv::forms
