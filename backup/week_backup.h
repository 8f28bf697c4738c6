#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QList>
#include <QPair>
#include <QString>

namespace pv {
class Interaction;
}

namespace pv::backup {

// The six tables of a week backup, in the order they are written and merged.
const QStringList& weekTables();

// The folder text with "\" appended when it is not empty and lacks one.
QString folderText(const QString& text);
// The week backup file's name as the user sees it: folder, "BACKUP", the week text unchanged, ".MDB".
QString weekBackupName(const QString& folder, const QString& week);

// Copies one race week (races, clocks, entries, prizes, loft game) from the club database into
// BACKUP<week>.MDB in `folder`, after the overwrite question. The file is written aside and
// renamed over an older one only when complete. Tells the user the outcome; true when written.
bool weekBackup(dao::Database& db, Interaction& ui, const QString& folder, const QString& week);

// Merges a week backup into the club database, all six tables in one transaction.
class WeekRestore {
public:
    // True when merged; otherwise the user has been told why and the club is unchanged.
    bool run(dao::Database& db, Interaction& ui, const QString& folder, const QString& week);

    // The club's race key paired with a race key of the backup; Null when none is paired.
    Variant GetKapRef(const Variant& backupKey) const;
    // (race key in the backup, race key in the club), one pair per race of the backup.
    const QList<QPair<Variant, Variant>>& KapRefPar() const { return pairs_; }

private:
    void merge(dao::Database& db, dao::Database& backup);
    QList<QPair<Variant, Variant>> pairs_;
};

} // namespace pv::backup
