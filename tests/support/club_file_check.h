#pragma once

#include <QString>
#include <QStringList>

namespace pv::test {

// What a club file holds that no window could have written: SQLite's integrity check, every row
// measured against its table's rule triggers (each row is written again, as the program or an
// outside tool would, and what the triggers refuse is reported), rows that point at a race, a
// loft or a championship that is not there, rows the windows refuse as they are typed (a clock
// number of two digits, an arrival's clock with its information for the race's week, a ring of
// nine digits), and date fields holding no date. Read on a connection of its own; nothing is
// kept. Empty when the file is sound.
QStringList checkClubFile(const QString& path);

} // namespace pv::test
