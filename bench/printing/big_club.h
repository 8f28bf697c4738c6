#pragma once

#include "platform/dao/database.h"

#include <QString>

namespace pv::bench {

// The club of the print benchmarks: a program folder with the report templates and a club
// database of `lofts` lofts, three stations with every loft's distance, and `races` races in
// weeks of four (colour codes 88, 91, 95, 97), each with `entries` computed entries spread over
// the lofts, `placedPercent` of them placed in speed order.
struct BigClub {
    int lofts = 200;
    int races = 4;
    int entries = 2000;
    int placedPercent = 75;
    int pigeons = 0;   // pigeons in the inventory, spread over the lofts, half of them vaccinated
    int stations = 3;  // release stations, every loft's distance to each
    int statistics = 0; // federation and section statistics lines of the season's races
};
dao::Database buildBigClub(const QString& folder, const BigClub& size);

} // namespace pv::bench
