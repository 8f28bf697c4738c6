#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>

#include <optional>

namespace pv::races {

// The race list's record source: every race with its week, colour code, registry, station,
// release and fees, and four count columns ([Antal duer], Hanner, Hunner, Unger) that hold the
// race's entries by sex when `counters` is on and Null when it is off. A race without a station
// or without entries is listed all the same. Ordered by week and colour code.
QString raceListSource(bool counters);

// The key of the race the list opens on: the first race (in list order) of week `aktuelUge` or
// later, else the last race; nothing when there is no race.
std::optional<int> raceListOpeningKey(dao::Database& db, const Variant& aktuelUge);

} // namespace pv::races
