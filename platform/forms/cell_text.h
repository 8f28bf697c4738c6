#pragma once

#include "platform/dao/dao_types.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv::forms {

// The text a bound control shows for a field value: Format with the column's picture (none:
// the value's plain text), Null as the empty text.
QString cellText(const Variant& value, const QString& picture = QString());

// The value a bound control writes for a typed text: the text itself for text fields, Null for
// an empty text in a field of any other type (the database layer converts the rest).
Variant typedValue(const QString& text, dao::FieldType type);

} // namespace pv::forms
