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

OwnRecord::OwnRecord(QString table, QList<KeyField> key) : table_(std::move(table)), key_(std::move(key)) {}

void OwnRecord::setKey(const QString& field, const Variant& value)
{
    for (KeyField& k : key_) {
        if (k.field.compare(field, Qt::CaseInsensitive) == 0)
            k.value = value;
    }
}

bool OwnRecord::stored(Database& db) const
{
    if (!isSet())
        return true;
    QStringList where;
    Parameters parameters;
    for (const KeyField& k : key_) {
        where << QStringLiteral("[%1] = ?").arg(k.field);
        parameters.add(k.value);
    }
    return !db.openRecordset(QStringLiteral("SELECT [%1] FROM [%2] WHERE %3")
                                 .arg(key_.first().field, table_, where.join(QStringLiteral(" AND "))),
                             RecordsetType::Snapshot, dbReadOnly, parameters)
                .eof();
}

void OwnRecord::require(Database& db) const
{
    if (!stored(db))
        throw DaoError::ownRecordGone();
}

} // namespace pv::dao
