#pragma once

#include "platform/dao/database.h"

#include <QStringList>

namespace pv::fedexport {

// The check that every loft has marked its sport pigeons (Sportsduekontrol), per race and loft of
// the week: a group whose limit is set, with fewer sport pigeons ("X" or "S", any case) than the
// limit and than its entries, gives the line "KFK " + colour code + ", " + loft name. The weekly
// accounts report leaves the national flights out; the section accounts export tests every race.
QStringList sportsduekontrol(dao::Database& db, int week, bool withoutNationalFlights);

// "Der mangler sportsduemarkeringer:" and the lines.
QString sportsduekontrolText(const QStringList& lines);

} // namespace pv::fedexport
