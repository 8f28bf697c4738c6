#pragma once

#include <QString>

namespace pv {
class Interaction;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::members {

// The loft-data text of one loft for the members' programs: the club header, the loft, the limits,
// the stakes, the stations with the loft's distances, the races, the loft's pigeons, the club's
// section and the loft's results. Mode "file" (exactly) separates the records by CR LF and writes
// the names; any other mode separates them by "|" without names. `registerLoft` records the loft
// among the users of a members' program. Returns the empty text after telling the user when the
// loft is not found or anything fails, so no caller writes or sends half a text.
QString ExportSlagdata(dao::Database& db, Interaction& ui, const QString& name, bool registerLoft, const QString& mode);

} // namespace pv::members
