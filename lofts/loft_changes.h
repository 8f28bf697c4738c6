#pragma once

#include "platform/value/variant.h"

#include <QString>

namespace pv::dao {
class Database;
}

namespace pv::lofts {

// What leaving the number or name box of a loft dialog asks for.
struct LoftChangePlan {
    enum class Kind {
        Refused,   // `message` says why; nothing runs
        Unchanged, // the box holds the loft's own number or name
        Change,    // carry `kodenr` or `navn` through the tables
    };
    Kind kind = Kind::Unchanged;
    QString message;
    int kodenr = 0;
    QString navn;
};

// The number box: empty is refused, the same numeric value (007 for 7) changes nothing. The box
// takes digits only; any other text is refused here as well, so no typed text reaches the SQL.
LoftChangePlan planNumberChange(const QString& boxText, const Variant& currentRecord);
// The name box: empty is refused; a change of case alone is a change.
LoftChangePlan planNameChange(const QString& boxText, const QString& slagnavn);

// Gives loft `oldKodenr` the number `newKodenr` in Slag and in every table that refers to a loft
// by number (distances, championship lofts, loft game, national-championship choice, fees due,
// members' program users), in one transaction. A number another loft has raises 3022 and
// changes nothing.
void renumberLoft(dao::Database& db, int oldKodenr, int newKodenr);

// Gives loft `oldNavn` the name `newNavn` in Slag and in every table that refers to a loft by
// name, in one transaction. A name another loft has (in any case) raises 3022 and changes
// nothing.
void renameLoft(dao::Database& db, const QString& oldNavn, const QString& newNavn);

} // namespace pv::lofts
