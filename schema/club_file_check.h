#pragma once

#include <QString>
#include <QStringList>

namespace pv::schema {

// What start-up tells of a club file it opens read-only (the data layer's soundness check and
// writability test, platform/dao/damaged_file.h, decide which); each is also the text every write
// to the session database is refused with while the club file is opened so for that reason.
QString damagedClubFileText(const QString& dataPath);
QString readOnlyClubFileText(const QString& dataPath);
// Which tables of a damaged club file cannot be read whole (dao::unreadableTables): "Tabellen
// Deltagere kan ikke læses."; empty when none can be named.
QString unreadableTablesText(const QStringList& tables);

} // namespace pv::schema
