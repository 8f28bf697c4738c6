#pragma once

#include <QString>

namespace pv::schema {

// The race result list (the saved query Q_KapflyvningResultatliste and the print-out that
// rewrites it): the placed pigeons as rows of Kategori 1, united with one row of Kategori 2 for
// each loft the filter of the second half lets through. Both halves come from one column list, so
// they keep the same columns in the same order.
struct RaceResultQuery {
    bool loftPlacing = false;    // the loft placing (SlagPlac) as Placering, for the loft list
    bool pointsFromPlacing = false; // points worked out from the placing instead of the stored ones
    QString pigeonFilter;        // appended to "Where Deltagere.Placering > 0" (" And ...")
    QString loftFilter = QStringLiteral("False"); // the second half's condition; False: no loft rows
    QString races; // the races the filters let through (race_counts.h); empty: the counting saved queries
};

QString raceResultQuery(const RaceResultQuery& q = {});

} // namespace pv::schema
