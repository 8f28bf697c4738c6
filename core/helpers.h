#pragma once

#include "platform/value/variant.h"

#include <QString>

namespace pv {

namespace dao {
class Database;
}

// Null helpers that every window uses.
Variant NullToEmpty(const Variant& v); // Null -> ""
Variant NullToZero(const Variant& v);  // Null -> 0
Variant EmptyToNull(const Variant& v); // "" -> Null
// Null equals Null here, unlike in the database; other values compare by type, texts exactly.
bool NullEqual(const Variant& a, const Variant& b);

// One club-wide setting: the named field of the first row of Markering, or Null (also on any error).
Variant GetMarkering(dao::Database& db, const QString& field);

// The one year of every race's release date, or Null when there is none or more than one.
Variant GetKapflyvningsAar(dao::Database& db);

// True when the database has a table of that name, without regard to case.
bool TableExists(dao::Database& db, const QString& name);

// The path of a shell special folder by its number (5: the user's documents), or "".
QString GetSpecialFolder(int csidl);

} // namespace pv
