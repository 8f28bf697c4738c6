/*
 * Turns stored field values into the text a control shows and typed text back into values to
 * write, and answers what a bound column can hold. Typed text enters through the recordset form of
 * typedValue, which settles an emptied text column by its base table's rule and passes the rest on
 * by type alone. The column lookups read the recordset's column info and its database's table
 * definitions afresh, keeping nothing between calls.
 */
#include "platform/forms/cell_text.h"

#include "platform/dao/database.h"
#include "platform/dao/tabledef.h"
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
    // Text and Memo have already returned, so an empty text stays "" for them and becomes Null for
    // the other types.
    if (text.isEmpty())
        return Variant::null();
    // A number box's leave check lets blanks pass, so a box of spaces is stored as none; its
    // conversion would fail only at the row's write, where no box is named.
    if (holdsNumber(type) && text.trimmed().isEmpty())
        return Variant::null();
    return Variant(text);
}

bool holdsNumber(dao::FieldType type)
{
    switch (type) {
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
    case dao::FieldType::Currency:
    case dao::FieldType::Single:
    case dao::FieldType::Double:
        return true;
    default:
        return false;
    }
}

Variant typedValue(const QString& text, const dao::Recordset& recordset, int index)
{
    // The index must be a real column; FieldBinding::writeInto refuses an unknown field before it
    // calls this.
    const dao::ColumnInfo info = recordset.columnInfo(index);
    if (text.isEmpty() && (info.type == dao::FieldType::Text || info.type == dao::FieldType::Memo)
        && !info.sourceTable.isEmpty()) {
        const dao::Database db = recordset.database();
        if (db.hasTableDef(info.sourceTable)) {
            const dao::TableDef table = db.tableDef(info.sourceTable);
            if (table.hasField(info.sourceField) && !table.field(info.sourceField).allowZeroLength())
                return Variant::null();
        }
    }
    return typedValue(text, info.type);
}

int textFieldSize(const dao::Recordset& recordset, int index)
{
    if (index < 0 || index >= recordset.fieldCount())
        return 0;
    const dao::ColumnInfo& info = recordset.columnInfo(index);
    return info.type == dao::FieldType::Text ? info.size : 0;
}

bool inUniqueIndex(const dao::Recordset& recordset, int index)
{
    // FieldBinding::duplicatePlace passes on fieldIndex's answer unchecked, so -1 for an unknown
    // field must end here.
    if (index < 0 || index >= recordset.fieldCount())
        return false;
    const dao::ColumnInfo& info = recordset.columnInfo(index);
    const dao::Database db = recordset.database();
    if (info.sourceTable.isEmpty() || !db.hasTableDef(info.sourceTable))
        return false;
    const dao::TableDef table = db.tableDef(info.sourceTable);
    for (const QString& name : table.indexNames()) {
        const dao::Index key = table.index(name);
        if (!key.unique() && !key.primary())
            continue;
        for (QString field : key.fields()) {
            // A leading minus marks descending order and is no part of the name: "-Dato" is
            // compared as "Dato".
            if (field.startsWith(QLatin1Char('-')))
                field.remove(0, 1);
            // One field of a composite key is enough: with a key on A and B, either column answers
            // true.
            if (field.compare(info.sourceField, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

} // namespace pv::forms
