#pragma once

#include "core/loft_item.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <QList>

#include <optional>

// The championship dialog's rules that need no database: the types and the labels that follow
// them, the keys of the type and sex boxes, the ring-number box, the loft lists' type-ahead and
// the possible-races item, and what the race and loft commands decide from the lists.
namespace pv::champs {

// The twelve championship types, in the order of the type box's list.
const QStringList& championshipTypes();
// A type box text that is not exactly one of the types (case counts; empty too) becomes "Point".
QString normalisedType(const QString& text);
// The national championship, whose races each loft chooses in the stakes window.
inline bool isDmType(const QString& type) { return type == QLatin1String("DM"); }

// The six count labels of the counting-rules tab, in the order lblDuerPrFlyvn, lblKapflPrSlag,
// lblLKapflPrSlag, lblMKapflPrSlag, lblSKapflPrSlag, lblPKapflPrSlag.
QStringList countLabels(const QString& type);

// The type a key press in the type box chooses; none for a key that chooses nothing. Backspace is
// the character with code 8.
std::optional<QString> typeForKey(QChar key);
// The sex box's key filter: the character in upper case when it may be typed ("A", "U", "X",
// Backspace), else none.
std::optional<QChar> sexKey(QChar key);

// The ring-number box: digits, "-" and control characters pass its key filter.
bool ringKeyAccepted(QChar key);
// Exactly nine digits become 3-2-4 with dashes; any other text stays as it is.
QString dashedRing(const QString& text);
// The form "###-##-####" that "Tilføj" requires.
bool isRingNumber(const QString& text);

// The loft lists' jump by typed number: the index of the first item whose text before " - " has
// the numeric value of `typed` (so "012" finds loft 12); none when no item has it.
std::optional<int> loftItemForTyped(const QStringList& items, const QString& typed);

// A possible-races item, "17 - 95 - Blå skema (Station)", split into its week and colour code;
// "00" and "00" when it has no " - ".
struct RaceItem {
    QString uge;
    QString farvekode;
};
RaceItem parseRaceItem(const QString& item);

// The dialog's caption after the code or title was edited; none while both are empty (the
// caption stays as it is).
std::optional<QString> championshipCaption(const QString& kode, const QString& tittel);

// A possible race as the list holds it: its week and colour code.
struct PossibleRace {
    int uge = 0;
    QString farvekode;
};
// The list row that becomes current after a race was enrolled: the first race of a later week,
// or of the same week with a colour code not before the enrolled one's; none when no race follows.
std::optional<int> rowAfterEnrolled(const QList<PossibleRace>& races, const RaceItem& enrolled);
// The message for an enrolment the database refused with this error number; a championship
// that is gone is told as "Posten er slettet.".
QString enrolRefusal(int errorNumber, const QString& itemText);
// The enrolled-races grid row that stands where a removed race stood: the race that followed it,
// else the new last row; none when the grid is empty.
std::optional<int> rowAfterRemoval(int removedRow, int rowCount);

// The lofts tab's four buttons: ">>" adds every loft, ">" the chosen ones, "<" removes the chosen
// ones, "<<" every loft. The chosen lofts are the lofts as the selected items show them (number
// and name), which ">" adds and "<" takes out only while they are still so.
enum class LoftMove { AddAll, Add, Remove, RemoveAll };
struct LoftChange {
    LoftMove move = LoftMove::Add;
    QList<LoftAsRead> chosen;
};
LoftChange loftChange(bool add, bool all, const QStringList& selectedItems);

} // namespace pv::champs
