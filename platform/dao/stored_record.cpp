#include "platform/dao/stored_record.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"

#include <QStringList>

namespace pv::dao {

bool recordStored(Database& db, const QString& table, const QString& field, const Variant& key)
{
    return !db.openRecordset(QStringLiteral("SELECT [%1] FROM [%2] WHERE [%1] = ?").arg(field, table),
                             RecordsetType::Snapshot, dbReadOnly, {key})
                .eof();
}

void requireStored(Database& db, const QString& table, const QString& field, const Variant& key)
{
    if (!recordStored(db, table, field, key))
        throw DaoError::of(jet::RecordDeleted);
}

bool recordStillAsRead(Database& db, const RecordAsRead& record)
{
    Q_ASSERT(!record.fields.isEmpty());
    QStringList conditions;
    Parameters parameters;
    for (const auto& [field, value] : record.fields) {
        if (value.isNull()) {
            conditions << QStringLiteral("[%1] Is Null").arg(field);
        } else {
            conditions << QStringLiteral("[%1] = ?").arg(field);
            parameters.add(value);
        }
    }
    return !db.openRecordset(QStringLiteral("SELECT [%1] FROM [%2] WHERE %3")
                                 .arg(record.fields.first().first, record.table, conditions.join(QStringLiteral(" And "))),
                             RecordsetType::Snapshot, dbReadOnly, parameters)
                .eof();
}

void requireAsRead(Database& db, const RecordAsRead& record)
{
    if (!recordStillAsRead(db, record))
        throw DaoError::of(jet::RecordDeleted);
}

} // namespace pv::dao
