#pragma once

// A race week of a big club for the timing imports' benchmarks: lofts with herd numbers and
// distances, active pigeons, the week's four races (88, 91, 95, 97, released Saturday 2 May 2026
// at 07:00 from one station) and, as Kelvor lines, one clock line per loft and one entries line
// and one results line per pigeon; the entries also as Tipes lines. The pigeons are spread over the lofts and the races.

#include "platform/dao/database.h"

#include <QByteArray>
#include <QList>

namespace pv::test {

struct TimingWeek {
    int week = 18;
    int lofts = 200;
    int pigeons = 5000;
};

struct TimingWeekLines {
    QList<QByteArray> clockLines;  // "2" lines, one per loft
    QList<QByteArray> entryLines;  // "3" lines with the basketing time
    QList<QByteArray> resultLines; // "3" lines with the arrival
    QList<QByteArray> tipesEntryLines; // the entries as the lines of a Tipes DUEDATA.TXT
    // The results as Unikon records of club "007": per loft a header with its clock, then its
    // pigeons (all of a loft's pigeons fly one race).
    QList<QByteArray> unikonRecords;
};

// Fills `db` (an empty club database) and returns the lines.
TimingWeekLines buildTimingWeek(dao::Database db, const TimingWeek& size = {});

} // namespace pv::test
