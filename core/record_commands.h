#pragma once

#include "platform/value/variant.h"

#include <QString>

#include <optional>

namespace pv {

namespace dao {
class Database;
}

// The database side of the dispatcher's record commands: creating a loft or a championship,
// marking a race for recalculation, and deleting a race, a loft or a championship with every row
// that refers to it. Each deletion runs in one transaction: all of it or none of it. Values reach
// the SQL only as parameters.

struct NewLoft {
    int kodenr = 0;
    QString navn;
};

// Saves a new locally created loft (Temp true) at the first number n from 1 at which both the
// number and the name "Slag n" are free. Other errors are raised (DaoError).
NewLoft createNewLoft(dao::Database& db);

// Saves a new championship with Type "Mpm" when Markering.Anvend_mpm is true, else "Point", and
// returns its Recordcounter.
int createNewChampionship(dao::Database& db);

// Opening a race from its list marks it for recalculation (not in a club file opened read-only).
void markRaceForRecalculation(dao::Database& db, int raceKey);

// The reason a loft may not be deleted, as the message to show, or nothing when it may.
std::optional<QString> loftDeletionRefusal(dao::Database& db, int kodenr, const QString& navn);

// What the dispatcher reads of a record besides its key; empty values when the row is gone.
struct RaceRow {
    Variant uge;
    Variant farvekode;
};
RaceRow readRace(dao::Database& db, int raceKey);
struct LoftRow {
    QString navn;
    Variant temp;
};
LoftRow readLoft(dao::Database& db, int kodenr);
struct ChampionshipRow {
    Variant kode;
    Variant tittel;
};
ChampionshipRow readChampionship(dao::Database& db, int championshipKey);

// Where a list stands after a deletion: the first row, in the list's order, at or after the
// deleted one, else the last row; nothing when the table is empty. Races are listed by Uge and
// Farvekode, lofts by Kodenr, championships by Kode.
std::optional<int> raceKeyAfterDeletion(dao::Database& db, const Variant& uge, const Variant& farvekode);
std::optional<int> loftKeyAfterDeletion(dao::Database& db, int kodenr);
std::optional<int> championshipKeyAfterDeletion(dao::Database& db, const Variant& kode);

void deleteRace(dao::Database& db, int raceKey);
// What a loft deletion takes besides the rows it always takes. The dispatcher's deletion (a loft
// without entries or loft games) takes its distances; the federation import keeps the distances,
// which its file replaces by loft number, and takes the loft's entries and loft games.
struct LoftDeletion {
    bool keepDistances = false;
    bool withEntriesAndLoftGames = false;
};

void deleteLoft(dao::Database& db, int kodenr, const QString& navn, const LoftDeletion& options = {});
void deleteChampionship(dao::Database& db, int championshipKey);

} // namespace pv
