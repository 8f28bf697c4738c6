#include "platform/forms/cell_text.h"

#include "platform/value/format.h"

namespace pv::forms {

QString cellText(const Variant& value, const QString& picture)
{
    if (value.isNull() || value.isEmpty())
        return QString();
    return FormatS(value, picture);
}

Variant typedValue(const QString& text, dao::FieldType type)
{
    if (type == dao::FieldType::Text || type == dao::FieldType::Memo)
        return Variant(text);
    if (text.isEmpty())
        return Variant::null();
    return Variant(text);
}

} // namespace pv::forms
