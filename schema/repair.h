#pragma once

#include "platform/dao/damaged_file.h"
#include "schema/club_file_swap.h"

#include <QString>

namespace pv::schema {

// The repair's compacted copy, deleted once it has taken the club database's place.
inline const QString kRepairCopyFile = QStringLiteral("tempdata.mdb");
// The copy of the club database that the engine repairs, so the original is only ever read.
inline const QString kRepairWorkFile = QStringLiteral("tempreparer.mdb");
// The name a damaged club database is kept under beside the repaired one.
inline const QString kDamagedDataFile = QStringLiteral("data_beskadiget.mdb");

struct RepairOutcome {
    bool ok = false;
    QString errorText;                // why it stopped, naming the club file; it is then untouched
    ClubFileReplacement replacement;  // on success: the old file, kept aside until the reopen
    dao::RepairReport report;         // a damaged file: what could not be read
};

// The message after a damaged club database `dataPath` was repaired and reopened: the name the
// damaged file is kept under, and per table the rows that could not be read.
QString damagedRepairText(const QString& dataPath, const dao::RepairReport& report);

// Repairs and compacts the club database data.mdb of `programFolder`, which must be closed:
// repairs a copy, compacts that into tempdata.mdb with the file password, checks that the result
// opens, and puts it in place of data.mdb in one rename. A leftover tempdata.mdb of an earlier
// run is deleted first. On any failure data.mdb stays exactly as it was and the working files are
// deleted.
RepairOutcome repairClubDatabase(const QString& programFolder, const QString& dbPassword,
                                 const Checkpoint& checkpoint = {});

} // namespace pv::schema
