#pragma once

#include "backup/pieces.h"
#include "schema/maintenance_commands.h"

#include <QDate>
#include <QString>

namespace pv::backup {

inline const QString kTotalRefused = QStringLiteral("Luk alle vinduer før backup-kopiering.");

// The total backup: the club database repaired and compacted in place, then written as pieces
// into `folder` (a local path; `folderText` as typed, ending in "\" unless empty), all while the
// session database is closed; reopened at the end.
void totalBackup(const schema::MaintenanceContext& c, Medium& medium, const QString& folderText,
                 const QString& folder, const QDate& today);

// The total restore: after the confirmation, the newest backup's pieces joined into tempdata.mdb
// while the session database stays open; the joined file must check out and open with or without
// the database password before it replaces data.mdb in one rename. True when restored.
bool totalRestore(const schema::MaintenanceContext& c, Medium& medium, const QString& folder);

} // namespace pv::backup
