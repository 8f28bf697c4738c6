#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace pv {
class LongWork;
}

namespace pv::timing {

// The loft's sport-pigeon limits of the five limit categories (index 1 to 5; 0 is unused), from the
// first row of Markering: Sport_Qvn_L, Sport_Qvn_M, Sport_Qvn, Sport_Sektion, Sport_Privat.
using SportLimitTable = std::array<int, 6>;
SportLimitTable loadSportLimits(dao::Database db);

// What a candidate group needs of the race it was booked into.
struct SportRace {
    std::int32_t recordCounter = 0;
    QString farvekode;
    Variant lmu;
    Variant maxAntSport;

    // Reads RecordCounter, Farvekode, LMU and MaxAntSport of a Kapflyvninger row.
    static SportRace of(const dao::Recordset& race);
};

// The candidates of one loft in one race.
struct SportKandidat {
    std::int32_t raceKey = 0;
    QString loft;
    int count = 0;
    QString rings;  // each ring number followed by "|"
    int category = 3;
    Variant raceLimit; // the race's MaxAntSport as it was: a number or Null
    QString raceCode;  // first two characters of Farvekode
};

// The limit category of a race code and its LMU letter.
int sportCategory(const QString& raceCode, const Variant& lmu);

// The sport-pigeon candidates of an entries import (the dialog's SportKandidater and
// AntalKandidater): each pigeon booked that is not yet a sport pigeon is registered, and at the
// end each group is marked whole or not at all.
class SportCandidates {
public:
    // Starts afresh (the dialog sets AntalKandidater to 0 before each import).
    void clear() { AntalKandidater = 0; }

    void RegSportsdue(const SportRace& race, const QString& loft, const QString& ring);

    // Marks every group that fits under its limit, in its own transaction; says so when one does
    // not fit. Database errors pass on to the caller.
    void MarkerSportsduer(dao::Database db, const SportLimitTable& limits, LongWork& work) const;

    const QList<SportKandidat>& groups() const { return groups_; }

    int AntalKandidater = 0;

private:
    QList<SportKandidat> groups_;
};

} // namespace pv::timing
