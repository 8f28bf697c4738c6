#pragma once

#include "calculation/flight_time.h"
#include "platform/dao/database.h"
#include "platform/dao/table_rows.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

namespace pv::calc {

// The entry calculation's lookups in the club database: the first row of Uroplysninger, Nattid,
// Slag and Afstandsliste whose key fields equal the keys, in the order of those fields (as a seek
// on their index finds it), read with statements made on first use and kept for later calls.
class TableLookups : public FlightLookups {
public:
    explicit TableLookups(dao::Database db);
    ~TableLookups() override;

    const ClockRow* clock(const Variant& slag, const Variant& urNr, const Variant& uge) override;
    const NightRow* night(const Variant& uge) override;
    const Variant* kodenr(const Variant& navn) override;
    const Variant* afstand(const Variant& kodenr, const Variant& station) override;

private:
    struct Lookup {
        const char* table;
        QStringList keys;   // the key fields, in the index's order
        QStringList fields; // the fields read
        std::unique_ptr<dao::TableRows> rows;
    };
    // The lookup's row for the keys, or null.
    const dao::TableRows* find(Lookup& lookup, const QList<Variant>& keys);

    dao::Database db_;
    Lookup ur_{"Uroplysninger", {"Slag", "Ur nr", "UgeRef"},
               {"Fejlgang_OK", "Start dato", "Start tid", "Kontrol dato", "Kontrol tid", "Fejlgang/sek"}, {}};
    Lookup nat_{"Nattid", {"Uge"}, {"Start", "Slut", "Total"}, {}};
    Lookup slag_{"Slag", {"Navn"}, {"Kodenr"}, {}};
    Lookup afstand_{"Afstandsliste", {"SlagRef", "Stationsnr"}, {"Afstand"}, {}};
    // The rows found last, which the lookups give.
    ClockRow clockRow_;
    NightRow nightRow_;
    Variant kodenrRow_, afstandRow_;
};

// Remembers the lookups of one calculation run, during which the looked-up tables do not
// change: a race's entries mostly share their loft's clock, night and distance.
class RememberingLookups : public FlightLookups {
public:
    explicit RememberingLookups(FlightLookups& inner) : inner_(inner) {}

    const ClockRow* clock(const Variant& slag, const Variant& urNr, const Variant& uge) override;
    const NightRow* night(const Variant& uge) override;
    const Variant* kodenr(const Variant& navn) override;
    const Variant* afstand(const Variant& kodenr, const Variant& station) override;

    // The rows looked up by key, and the last keys asked for with their row.
    template <typename T>
    struct Memo {
        QHash<QString, std::optional<T>> all;
        std::array<Variant, 3> lastKeys;
        int lastCount = -1;
        std::optional<T> last;
    };

private:
    FlightLookups& inner_;
    Memo<ClockRow> clocks_;
    Memo<NightRow> nights_;
    Memo<Variant> lofts_;
    Memo<Variant> distances_;
};

// One entry's calculation in the club database, with lookups of its own; work over many entries
// makes one TableLookups for the run and calls the calculation on it.
FlyvetidOutput BeregnFlyvetid(const dao::Database& db, const FlyvetidInput& in);

// The entry's inputs from a row that holds the entry's fields and its race's Station, SlipDato
// and Sliptid (as the join of Deltagere and Kapflyvninger gives them).
FlyvetidInput flyvetidInput(const dao::Recordset& row);

// Stores the three outputs into the entry being edited: Tid, [Meter / min] and
// [Korrigeret hjemkomst] (a time of day in the date field, as "hh:mm:ss" reads).
void storeFlyvetid(dao::Recordset& entry, const FlyvetidOutput& out);

// The corrected arrival text as the date/time field keeps it; Null stays Null.
Variant korrigeretHjemkomstValue(const Variant& text);
// The same for an entry as BeregnFlyvetid left it (not changed since), without reading its text.
Variant korrigeretHjemkomstValue(const FlyvetidOutput& out);

} // namespace pv::calc
