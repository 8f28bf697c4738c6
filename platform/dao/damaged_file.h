#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace pv::dao {

// What the repair of a damaged file could not carry over.
struct RepairReport {
    bool damaged = false; // the file failed the check and was rebuilt from what could be read
    struct Table {
        QString name;
        long long unreadable = 0; // rows known to exist that could not be read
        bool countKnown = true;   // false: a damaged part hid how many rows the table had
    };
    std::vector<Table> lost; // the tables that lost rows, in the file's order
};

// Checks the closed file `path` and, when damaged, rebuilds it in place from every row the
// engine can still read, table by table, with the old file's definitions (the engine's repair,
// Workspace::repairDatabase, with its report). 3343 when not even those can be read; the disk's
// own "full" (3026) when the new file does not fit.
RepairReport repairDamagedFile(const QString& path);

// The tables of the file `path` (opened read-only for the look) whose rows cannot all be read: a
// damaged page in the table or in one of its indexes, which a query meets. A damaged file is not
// written while it is open, so each version of it is looked at once. Sorted by name.
QStringList unreadableTables(const QString& path);
// The same over the files open now that refuse writes with a reason (setReadOnlyReason): those
// where a read meets a damaged page (DaoError::damagedRead). Sorted by name.
QStringList unreadableTablesOfOpenFiles();

// The soundness check of the closed file `path`, opened read-only for it: false for a file that
// is missing, empty, no database or fails the check.
bool isSoundFile(const QString& path, SoundnessCheck depth);

} // namespace pv::dao
