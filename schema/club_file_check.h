#pragma once

#include <QString>

namespace pv::schema {

// What start-up tells of a club file it opens read-only (the data layer's soundness check and
// writability test, platform/dao/damaged_file.h, decide which); each is also the text every write
// to the session database is refused with while the club file is opened so for that reason.
QString damagedClubFileText(const QString& dataPath);
QString readOnlyClubFileText(const QString& dataPath);

} // namespace pv::schema
