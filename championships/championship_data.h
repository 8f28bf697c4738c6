#pragma once

#include "core/loft_item.h"
#include "platform/value/variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv::dao {
class Database;
}

// The championship definitions' database work: the list's source, the copy, the row the dialog
// edits, its races, lofts and pigeons. Each change is one transaction: a failure leaves what was
// stored before. Values reach the SQL only as parameters; the championship key is a number. A
// change that stores rows for the championship (its row, a race, a loft or a ring added) raises
// 3167 ("Posten er slettet.") and stores nothing when the championship, or a loft added, is gone.
namespace pv::champs {

// The championship list's record source: every field plus "X" columns for the yes/no criteria.
QString championshipListSource();

// Copies a championship's type, criteria, races, pigeons and lofts into a new championship and
// returns its key; none when the source row is gone. Code, title, "Kun_DM_Duer" and
// "Foreningsmarkering1" keep a new row's defaults.
std::optional<int> copyChampionship(dao::Database& db, int sourceKey);

// The dialog's row. The boxes that are not bound, by field, in the order the dialog fills them.
const QStringList& unboundFields();
// The bound check boxes' fields (Check1 to Check5, Check6, Check7).
const QStringList& checkFields();
// A championship row as stored; fields are found without regard to case, as the engine does.
class ChampionshipRow {
public:
    bool exists() const { return !values_.isEmpty(); }
    Variant value(const QString& field) const { return values_.value(field.toLower(), Variant::null()); }
    void set(const QString& field, const Variant& v) { values_.insert(field.toLower(), v); }

private:
    QHash<QString, Variant> values_;
};
// The row, or one that does not exist when it is gone.
ChampionshipRow readChampionshipRow(dao::Database& db, int key);

// What the dialog writes back: code, title and type as typed, the check boxes, and each unbound
// box's text, an empty one stored as Null.
struct ChampionshipEdits {
    QString kode;
    QString tittel;
    QString type;
    QHash<QString, bool> checks;    // by field
    QHash<QString, QString> texts;  // by field of unboundFields()
    bool operator==(const ChampionshipEdits&) const = default;
};
// What the dialog shows of a row: its texts (Null as empty), its type made one of the types, a
// check box ticked for a stored non-zero value.
ChampionshipEdits shownChampionship(const ChampionshipRow& row);
// Writes the row and, for the type "DM", deletes the championship's races, in one transaction.
// A text that its field refuses (not a whole number, too large, too long) raises the database's
// error and nothing is written.
void saveChampionship(dao::Database& db, int key, const ChampionshipEdits& edits);

// The race tab's two sources. Races whose station is gone are listed too.
QString possibleRacesSource(int key);
QString enrolledRacesSource(int key);

// Enrols the race of that week and colour code and returns its key. Raises 3021 when there is no
// such race and the duplicate-key error when it is enrolled already.
int enrolRace(dao::Database& db, int key, const QString& uge, const QString& farvekode);
// Whether the race of that week and colour code, the one enrolRace enrols, is still there.
bool raceOfWeekStored(dao::Database& db, const QString& uge, const QString& farvekode);
// Removes one race from the championship; the race itself stays.
void removeRace(dao::Database& db, int key, int raceKey);

// The four generate buttons: 0 long, 1 middle, 2 long and middle, 3 every race; each leaves out
// the colour codes 91 and 92 and replaces every race of the championship.
void generateRaces(dao::Database& db, int key, int button);

// Lofts: items "number - name". A participating loft gone from the loft register is listed by
// its number with an empty name.
QStringList participatingLofts(dao::Database& db, int key);
QStringList otherLofts(dao::Database& db, int key);
// Adds the lofts as their items showed them, in one transaction: 3167 (and none added) where one
// is gone or its number is another loft's now.
void addLofts(dao::Database& db, int key, const QList<LoftAsRead>& lofts);
void addAllLofts(dao::Database& db, int key);
// Takes the lofts out as their items showed them, in one transaction: 3167 (and none taken out)
// where one left the championship, or its number is another loft's now (an item of a loft gone
// from the register: where a loft has its number now).
void removeLofts(dao::Database& db, int key, const QList<LoftAsRead>& lofts);
void removeAllLofts(dao::Database& db, int key);
struct LoftChange;
// Runs a change of the lofts tab's buttons.
void changeLofts(dao::Database& db, int key, const LoftChange& change);

// Ring numbers, ordered by their four-digit serial, then whole.
QStringList championshipRings(dao::Database& db, int key);
enum class RingAddition { Added, NotARingNumber, NotInInventory, AlreadyEnrolled };
RingAddition addRing(dao::Database& db, int key, const QString& ring);
// The message for a refused ring number; empty for Added.
QString ringAdditionMessage(RingAddition outcome);
void removeRings(dao::Database& db, int key, const QStringList& rings);
void removeAllRings(dao::Database& db, int key);

} // namespace pv::champs
