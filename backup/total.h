#pragma once

#include "backup/pieces.h"
#include "schema/maintenance_commands.h"

#include <QString>

namespace pv::backup {

inline const QString kTotalRefused = QStringLiteral("Luk alle vinduer før backup-kopiering.");

// A restore, total or of a week, writes under the windows open on the club, which would go on
// showing their old rows and store them over what it put back: while a child window is open it
// is refused with kTotalRefused. True when refused (and said).
bool restoreRefused(bool childWindowOpen);

// The total backup: the club database repaired and compacted in place, then written as pieces
// into the folder `folderText` (as typed, ending in "\" unless empty), all while the session
// database is closed; reopened at the end, also when the user stops the copy through `work`.
void totalBackup(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText);

// The total restore: after the confirmation, the newest backup's pieces in `folderText` joined
// into tempdata.mdb while the session database stays open; the joined file must check out and
// open with or without the database password before it replaces data.mdb in one rename. Stopped
// through `work` while joining, it leaves data.mdb as it was. True when restored.
bool totalRestore(const schema::MaintenanceContext& c, Medium& medium, LongWork& work, const QString& folderText);

} // namespace pv::backup
