#pragma once

#include "calculation/flight_time.h"
#include "platform/dao/database.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace pv::calc {

// The entry calculation's lookups in the club database: table cursors on Uroplysninger,
// Nattid, Slag and Afstandsliste, opened on first use with their indexes set and kept open for
// later calls. A database that lacks an index (one older than the upgrade step that makes it)
// is asked with a query that finds the same row.
class TableLookups : public FlightLookups {
public:
    explicit TableLookups(dao::Database db);

    std::optional<ClockRow> clock(const Variant& slag, const Variant& urNr, const Variant& uge) override;
    std::optional<NightRow> night(const Variant& uge) override;
    std::optional<Variant> kodenr(const Variant& navn) override;
    std::optional<Variant> afstand(const Variant& kodenr, const Variant& station) override;

    // True while the cursors belong to this open database.
    bool serves(const dao::Database& db) const;

private:
    struct Lookup {
        Lookup(const char* t, const char* i, QStringList f)
            : table(QString::fromUtf8(t)), index(QString::fromUtf8(i)), fields(std::move(f))
        {
        }
        QString table;
        QString index;
        QStringList fields; // the index's fields, in order
        bool ready = false;
        bool indexed = false;
        dao::Recordset rs;
    };
    // The row whose index fields equal the keys (the first in index order), or null.
    const dao::Recordset* find(Lookup& lookup, const QList<Variant>& keys);

    dao::Database db_;
    Lookup ur_{"Uroplysninger", "SlagUrUge", {"Slag", "Ur nr", "UgeRef"}};
    Lookup nat_{"Nattid", "PrimaryKey", {"Uge"}};
    Lookup slag_{"Slag", "Navn", {"Navn"}};
    Lookup afstand_{"Afstandsliste", "SlagStat", {"SlagRef", "Stationsnr"}};
};

// Remembers the lookups of one calculation run, during which the looked-up tables do not
// change: a race's entries mostly share their loft's clock, night and distance.
class RememberingLookups : public FlightLookups {
public:
    explicit RememberingLookups(FlightLookups& inner) : inner_(inner) {}

    std::optional<ClockRow> clock(const Variant& slag, const Variant& urNr, const Variant& uge) override;
    std::optional<NightRow> night(const Variant& uge) override;
    std::optional<Variant> kodenr(const Variant& navn) override;
    std::optional<Variant> afstand(const Variant& kodenr, const Variant& station) override;

private:
    FlightLookups& inner_;
    QHash<QString, std::optional<ClockRow>> clocks_;
    QHash<QString, std::optional<NightRow>> nights_;
    QHash<QString, std::optional<Variant>> lofts_;
    QHash<QString, std::optional<Variant>> distances_;
};

// The session's lookups for a database: made on the first call and made again when the
// database has been closed and another one opened (rebuild, restore, password change).
TableLookups& lookupsFor(const dao::Database& db);

// One entry's calculation in the club database.
FlyvetidOutput BeregnFlyvetid(const dao::Database& db, const FlyvetidInput& in);

// The eleven-value form, as the race dialog, the imports, the exports and the upgrade call it.
std::int16_t BeregnFlyvetid(const dao::Database& db, const Variant& slagRef, const Variant& station,
    const Variant& uge, const Variant& urNr, const Variant& slipDato, const Variant& slipTid,
    const Variant& doegn, const Variant& hjemkomst, Variant& tid, Variant& meterPrMin,
    Variant& korrigeretHjemkomst, QString* runtimeError = nullptr);

// The entry's inputs from a row that holds the entry's fields and its race's Station, SlipDato
// and Sliptid (as the join of Deltagere and Kapflyvninger gives them).
FlyvetidInput flyvetidInput(const dao::Recordset& row);

// Stores the three outputs into the entry being edited: Tid, [Meter / min] and
// [Korrigeret hjemkomst] (a time of day in the date field, as "hh:mm:ss" reads).
void storeFlyvetid(dao::Recordset& entry, const FlyvetidOutput& out);

// The corrected arrival text as the date/time field keeps it; Null stays Null.
Variant korrigeretHjemkomstValue(const Variant& text);

} // namespace pv::calc
