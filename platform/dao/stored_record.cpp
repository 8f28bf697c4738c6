#include "platform/dao/stored_record.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"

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

} // namespace pv::dao
