#pragma once

#include "platform/value/variant.h"

#include <QString>

namespace pv::dao {

class Database;

// Whether `table` holds a row whose `field` is `key`: read from the file, as another program
// writing it may have deleted the row since a window read it.
bool recordStored(Database& db, const QString& table, const QString& field, const Variant& key);

// Raises 3167 ("Posten er slettet.") when `table` holds no such row. A write for a record that is
// gone asks it inside its transaction, before it stores anything: rows naming that record would be
// orphans.
void requireStored(Database& db, const QString& table, const QString& field, const Variant& key);

} // namespace pv::dao
