#pragma once

#include <QString>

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

// Writes to the file `path` through a read-only open are refused with `reason` (error 3027) in
// place of the engine's general text, for every open of it in this process; an empty reason
// brings that back.
void setReadOnlyReason(const QString& path, const QString& reason);

} // namespace pv::dao
