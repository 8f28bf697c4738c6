#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// The championship dialog's rules that need no database: the types and the labels that follow
// them, the keys of the type and sex boxes, the ring-number box, the loft lists' type-ahead and
// the possible-races item.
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

} // namespace pv::champs
