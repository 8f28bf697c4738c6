#pragma once

#include "platform/dao/stored_record.h"

#include <QString>

#include <optional>

namespace pv {

namespace dao {
class Database;
}

// A loft as a list, box or row shows it to the person: its number and its name. Both are unique
// and both name the loft, so a choice is the loft that still carries the two together: a number
// another writer gave to another loft (a loft renumbered, or deleted and another made under its
// number) is no longer the loft chosen.
struct LoftAsRead {
    int kodenr = 0;
    QString navn;
};

// The loft of an item "number - name" (the text of the loft lists and combos): the whole number
// before its first " - " and the text after it; none without " - " or without a whole number.
std::optional<LoftAsRead> loftOfItem(const QString& item);

dao::RecordAsRead recordAsRead(const LoftAsRead& loft);

// 3167 "Posten er slettet." unless loft `kodenr` is still named `navn`: a write, open or print
// for a loft chosen from a list or box asks it inside its own transaction, before anything else.
void requireLoftAsRead(dao::Database& db, const LoftAsRead& loft);

} // namespace pv
