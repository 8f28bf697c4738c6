#pragma once

#include "schema/club_file_swap.h"

#include <QString>

namespace pv::schema {

// The repair's compacted copy, deleted once it has taken the club database's place.
inline const QString kRepairCopyFile = QStringLiteral("tempdata.mdb");
// The copy of the club database that the engine repairs, so the original is only ever read.
inline const QString kRepairWorkFile = QStringLiteral("tempreparer.mdb");

struct RepairOutcome {
    bool ok = false;
    QString errorText;                // why it stopped; the club database is then untouched
    ClubFileReplacement replacement;  // on success: the old file, kept aside until the reopen
};

// Repairs and compacts the club database data.mdb of `programFolder`, which must be closed:
// repairs a copy, compacts that into tempdata.mdb with the file password, checks that the result
// opens, and puts it in place of data.mdb in one rename. A leftover tempdata.mdb of an earlier
// run is deleted first. On any failure data.mdb stays exactly as it was and the working files are
// deleted.
RepairOutcome repairClubDatabase(const QString& programFolder, const QString& dbPassword,
                                 const Checkpoint& checkpoint = {});

} // namespace pv::schema
