/*
 * Turns the fixed-width fields of one record into column values, driven by a layout table.
 * applyLayout walks the table in order and fieldValue converts each field by its rule. The row
 * must already be open through addNew or edit, and the caller still has to call update.
 */
#include "federation_import/record_layout.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/recordset.h"

#include <optional>

namespace pv::fedimport {

namespace {

// The value a field gives its column; nothing when the column keeps its value.
std::optional<Variant> fieldValue(const RecordReader& record, const FieldSpec& f, const QString& column)
{
    const QStringView text = record.text(f.from, f.to);
    switch (f.rule) {
    case Rule::Number: return numberVariant(record.number(f.from, f.to, column));
    case Rule::Thousandths: return Variant(record.scaled(f.from, f.to, column));
    case Rule::Text: return Variant(text.toString());
    case Rule::Flag: return Variant(text == QStringLiteral("1"));
    case Rule::NumberUnlessBlank:
        if (isBlank(text))
            return std::nullopt;
        return numberVariant(record.number(f.from, f.to, column));
    case Rule::NullIfBlank: return record.numberOrNullIfBlank(f.from, f.to, column);
    case Rule::TextNullIfBlank: return isBlank(text) ? Variant::null() : Variant(text.toString());
    case Rule::TrimmedNullIfBlank: return isBlank(text) ? Variant::null() : Variant(trimBlanks(text).toString());
    case Rule::ThousandthsOrZero: return isBlank(text) ? Variant(0) : Variant(record.scaled(f.from, f.to, column));
    }
    return std::nullopt;
}

} // namespace

void applyLayout(dao::Recordset& rs, const RecordReader& record, const Layout& layout, QStringList* skipped)
{
    for (const FieldSpec& f : layout) {
        // The length test is on the whole line, not on the field. With minLength 45, a line of 44
        // characters leaves the column alone even if the field ends at 24.
        if (record.length() < f.minLength)
            continue;
        const QString column = QString::fromUtf8(f.column);
        try {
            // An empty optional means the column is not touched, while an optional holding Null is
            // stored and clears it.
            if (const std::optional<Variant> value = fieldValue(record, f, column))
                rs.setValue(column, *value);
        } catch (const MalformedLine& e) {
            // Columns set before the failing one stay in the pending row, so the caller has to
            // cancel the edit.
            if (!skipped)
                throw;
            *skipped << e.description();
        } catch (const dao::DaoError& e) {
            if (!skipped)
                throw;
            *skipped << QStringLiteral("%1: feltet %2 (pos. %3-%4): %5").arg(record.where(), column).arg(f.from).arg(f.to).arg(e.text());
        }
    }
}

} // namespace pv::fedimport
