#include "federation_import/record_layout.h"

#include "platform/dao/recordset.h"

namespace pv::fedimport {

void applyLayout(dao::Recordset& rs, const RecordReader& record, const Layout& layout)
{
    for (const FieldSpec& f : layout) {
        if (record.length() < f.minLength)
            continue;
        const QString column = QString::fromUtf8(f.column);
        const QStringView text = record.text(f.from, f.to);
        Variant value;
        switch (f.rule) {
        case Rule::Number:
            value = numberVariant(record.number(f.from, f.to, column));
            break;
        case Rule::Thousandths:
            value = Variant(record.scaled(f.from, f.to, column));
            break;
        case Rule::Text:
            value = Variant(text.toString());
            break;
        case Rule::Flag:
            value = Variant(text == QStringLiteral("1"));
            break;
        case Rule::NumberUnlessBlank:
            if (isBlank(text))
                continue;
            value = numberVariant(record.number(f.from, f.to, column));
            break;
        case Rule::NullIfBlank:
            value = record.numberOrNullIfBlank(f.from, f.to, column);
            break;
        case Rule::TextNullIfBlank:
            value = isBlank(text) ? Variant::null() : Variant(text.toString());
            break;
        case Rule::TrimmedNullIfBlank:
            value = isBlank(text) ? Variant::null() : Variant(trimBlanks(text).toString());
            break;
        case Rule::ThousandthsOrZero:
            value = isBlank(text) ? Variant(0) : Variant(record.scaled(f.from, f.to, column));
            break;
        }
        rs.setValue(column, value);
    }
}

} // namespace pv::fedimport
