#pragma once

#include "platform/value/variant.h"

#include <QList>
#include <QString>

#include <utility>

namespace pv::dao {

class Database;

// Whether `table` holds a row whose `field` is `key`: read from the file, as another program
// writing it may have deleted the row since a window read it.
bool recordStored(Database& db, const QString& table, const QString& field, const Variant& key);

// Raises 3167 ("Posten er slettet.") when `table` holds no such row. A write for a record that is
// gone asks it inside its transaction, before it stores anything: rows naming that record would be
// orphans.
void requireStored(Database& db, const QString& table, const QString& field, const Variant& key);

// A record as a window read it, for a write, delete, open or print by a row or an item it kept: the
// fields that name the record with their values as read. That is its key, together with every
// other field that names it too and was read beside it (a loft's number and name, both unique),
// or all its values where the table has no key. A key value another writer gave to another
// record meanwhile (a loft renumbered, or a row deleted and another inserted under its key), or a
// name the record no longer carries, is another record in its place.
struct RecordAsRead {
    QString table;
    QList<std::pair<QString, Variant>> fields; // at least one
};

// Whether `table` still holds a row whose fields hold the values as read (Null as Null; texts
// compared as the file compares them).
bool recordStillAsRead(Database& db, const RecordAsRead& record);

// Raises 3167 ("Posten er slettet.") when it does not: the caller asks it inside the transaction
// of its write (or of the reading that opens or prints the record), before anything is stored, so
// that another record in its place is treated as gone and nothing is written for it.
void requireAsRead(Database& db, const RecordAsRead& record);

// The record a window stands for (the race of a race window, the loft of a loft window, the
// championship of a championship window): its table and its key fields with their values as the
// window read them. Every write of the window asks it inside the write's transaction, so that
// nothing is stored for a record another program deleted meanwhile.
class OwnRecord {
public:
    struct KeyField {
        QString field;
        Variant value;
    };

    OwnRecord() = default;
    OwnRecord(QString table, QList<KeyField> key);

    bool isSet() const { return !table_.isEmpty() && !key_.isEmpty(); }
    const QString& table() const { return table_; }
    const QList<KeyField>& key() const { return key_; }
    // The window changed its record's key itself (a loft renumbered or renamed).
    void setKey(const QString& field, const Variant& value);

    // Whether the file still holds a row with every key field as read.
    bool stored(Database& db) const;
    // Raises DaoError::ownRecordGone when it does not.
    void require(Database& db) const;

private:
    QString table_;
    QList<KeyField> key_;
};

} // namespace pv::dao
