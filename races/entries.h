#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pv::races {

// The entries of a race: the race's values that govern them, the per-loft limits and column locks,
// the pigeons a loft may still enter, the storing of entries, the cell rules of the entries grid
// and the sport-pigeon review.

// The race header as the dialog shows it (texts and tick states of its boxes).
struct RaceHeader {
    QString regi;
    QString lmu;
    QString farvekode;
    bool klp = false, kle = false, klz = false;
    QString maxAntDuer, maxAntSport, maxAntDM, maxAntMark;
};

// The number a field's text starts with (0 when it starts with no digit).
int leadingNumber(const QString& text);

// The per-loft limits: sport pigeons and national-championship pigeons (none: no limit), marks.
std::optional<int> sportLimit(dao::Database& db, const RaceHeader& race);
std::optional<int> dmLimit(dao::Database& db, const RaceHeader& race);
int markLimit(const RaceHeader& race);

// The entries grid's locked columns and the header's enabling for the race's registry.
struct EntryLocks {
    bool headerEnabled = true; // fee, limit, race-kind and class boxes: every registry but "Qvn"
    bool sekA = true, sekB = true, grpA = true, grpB = true, pulje = true, elite = true, zone = true;
    bool sport = false, dm = true, mark = true;
};
EntryLocks entryLocks(dao::Database& db, const RaceHeader& race);

// The saved query Q_Delt's text: the rings the loft has entered in the race's group of the week
// (federation and section races together, each private colour code on its own).
QString qDeltSql(const QString& slag, int week, const QString& farvekode);
// The loft's active pigeons that may still be entered in the race, by Lnr and ring (rewrites
// Q_Delt). `young` and `old` are the two filters.
QStringList availablePigeons(dao::Database& db, const QString& slag, int week, const QString& farvekode, bool young,
                             bool old);
// Whether the loft still has the pigeon of `ring` as an active pigeon (another writer may have
// deleted it, or made it inactive, since the list was read).
bool pigeonStillActive(dao::Database& db, const QString& ring, const QString& slag);

// The entry counts of the race and of the loft by sex ('A', 'U', 'X'), and all of the loft.
struct EntryCounts {
    int raceA = 0, raceU = 0, raceX = 0, loftA = 0, loftU = 0, loftX = 0, loft = 0;
};
EntryCounts countEntries(dao::Database& db, int raceKey, const QString& slag);

// The refusal of entries beyond the race's limit per loft: "Der kan kun anmeldes ... duer på den
// valgte flyvning." when `adding` more would pass it (an empty limit is none).
std::optional<QString> limitRefusal(const QString& maxAntDuer, int loftCount, int adding);

// Raises 3167 ("Posten er slettet.") when the race is gone: another program may have deleted it
// since its window read it, and a write for one of its entries, or an entry added, would store
// for a race that is not in the file.
void requireRaceStored(dao::Database& db, int raceKey);

// Enters the rings of the loft into the race (Døgn 2 for race kind "O", clock "01", Lnr and Køn
// from the pigeon, marked as entered by hand), all in one transaction. A ring entered already
// gives the message naming it and stores none; a race or a loft that is gone raises 3167, other errors are
// raised too.
struct EntryTarget {
    int raceKey = 0;
    int week = 0;
    QString lmu;
};
std::optional<QString> enterPigeons(dao::Database& db, const EntryTarget& target, const QString& slag,
                                    const QStringList& rings);

// The active pigeons of the loft whose ring ends in the four characters and that have no entry
// in the race's group of the week (registry "Privat": the same colour code; else every race of
// the week that is not private), by ring.
struct SerialCandidate {
    QString ring;
    QString slag;
};
QList<SerialCandidate> serialCandidates(dao::Database& db, const QString& slag, const QString& serial, int week,
                                        const QString& regi, const QString& farvekode);
bool enteredInRace(dao::Database& db, int raceKey, const QString& ring);

// The cell rules of the entries grid. Class cells (1 to 6 or empty); flags of the games and marks
// ("X", "x", "J", "j" give "X"; the sport column also "S"; anything else a single space).
std::optional<QString> classCellRefusal(const QString& text);
QString flagCell(const QString& text, bool sport);

// The mark a quota counts, and the count of the loft's other entries of the race that carry it.
enum class Mark { Sport, DM, Marking };
int otherMarked(dao::Database& db, int raceKey, const QString& slag, const QString& ring, Mark mark);

// The sport-pigeon review of a loft's entries, as far as it is logic: the counts and the question
// to ask (none: leave without asking).
struct SportReview {
    int entries = 0;
    int sport = 0;
    int limit = 0;
    bool ask = false;
    bool offerMarking = false; // the limit allows every entry: Yes/No/Cancel, else OK/Cancel
    QString question() const;
};
SportReview reviewSport(dao::Database& db, int raceKey, const QString& slag, const RaceHeader& race);
// Marks every entry of the loft that is no sport pigeon with "X" ("S" stays).
void markAllSport(dao::Database& db, int raceKey, const QString& slag);

} // namespace pv::races
