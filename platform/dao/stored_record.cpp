/*
 * Asks the database again whether a record read earlier is still there, by selecting on its fields
 * and testing for an empty result. The lookups only read, through read-only snapshots, and each
 * has a partner that throws instead of returning false. OwnRecord keeps a table and key, and hands
 * them to the same lookup as a RecordAsRead.
 */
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
    // An empty list would leave the WHERE without a condition and first() without an element.
    Q_ASSERT(!record.fields.isEmpty());
    QStringList conditions;
    Parameters parameters;
    for (const auto& [field, value] : record.fields) {
        // In SQL "= Null" is never true, so a Null needs its own test and takes no parameter. A
        // number 12 and a Null name give "[number] = ? And [name] Is Null" with one parameter, so
        // parameters keep the order of their question marks.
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

OwnRecord::OwnRecord(QString table, QList<KeyField> key) : table_(std::move(table)), key_(std::move(key)) {}

// Field names match without regard to case; a name outside the key changes nothing.
void OwnRecord::setKey(const QString& field, const Variant& value)
{
    for (KeyField& k : key_) {
        if (k.field.compare(field, Qt::CaseInsensitive) == 0)
            k.value = value;
    }
}

bool OwnRecord::stored(Database& db) const
{
    // With no record set there is nothing that could be gone, so require lets the caller go on.
    if (!isSet())
        return true;
    // The window's record as it read it: the one check of a record as read.
    RecordAsRead asRead{table_, {}};
    for (const KeyField& k : key_)
        asRead.fields.append({k.field, k.value});
    return recordStillAsRead(db, asRead);
}

void OwnRecord::require(Database& db) const
{
    if (!stored(db))
        throw DaoError::ownRecordGone();
}

} // namespace pv::dao
