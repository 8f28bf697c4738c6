#pragma once

#include "platform/value/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv::dao {
class Database;
}

namespace pv::lofts {

// The foot-ring series of the coming ring year (table Fodringsserier): the year being
// registered, the checks of a typed cell and of a row, and the two commands that add empty
// series and turn the series into pigeons.

// The ring year as two digits: next year's from October on, else this year's.
QString ringYear(const QDate& today);

// The highest year other than `ringAar` that has series, or nothing.
std::optional<QString> otherSeriesYear(dao::Database& db, const QString& ringAar);
// The year question: series of year `other` exist while `ringAar` is to be registered.
QString yearChangeQuestion(const QString& other, const QString& ringAar);
// Deletes the series of every year but `ringAar`.
void deleteOtherSeriesYears(dao::Database& db, const QString& ringAar);

// The loft list of the drop-down: "000 - Navn" per loft, by number.
QStringList loftListItems(dao::Database& db);
// The name part of a loft list item (after the first " - "), or the whole text.
QString loftNameOfItem(const QString& item);

// A checked cell: refused with `message`, or accepted with the `value` the cell takes.
struct CellCheck {
    bool ok = true;
    QString value;
    QString message;
};
// The "Slag" cell: digits name a loft by number, any other text is a name prefix (any case,
// pattern characters keep their meaning) tried in list order; the cell gets the loft's name.
CellCheck checkLoftCell(const QString& text, const QStringList& loftItems);
// The "Fra" and "Til" cells: up to four digits, padded to four.
CellCheck checkSerialCell(const QString& text);
// The "Supplerende" cell: "X" or nothing.
CellCheck checkSupplementCell(const QString& text);

// A series row about to be saved, as the grid holds it.
struct SeriesRow {
    Variant nr;  // Null for a new row
    Variant aar; // Null for a new row
    QString slagRef;
    QString fra;
    QString til;
    QString supplerende;
};
// The outcome of the row check: refused with `message` and the column to make current (-1:
// none), or accepted with the serials padded.
struct RowCheck {
    bool ok = true;
    QString message;
    int column = -1;
    QString fra;
    QString til;
};
RowCheck checkSeriesRow(dao::Database& db, const SeriesRow& row, const QString& ringAar);

// Adds an empty series of `ringAar` for every loft that has none that year. Returns how many.
int createEmptySeries(dao::Database& db, const QString& ringAar);

// Adds a young pigeon for every ring of every complete series of `ringAar` that no pigeon has
// yet: club number (three digits) - year - serial. Series without both ends are passed over.
// All or nothing. Returns how many pigeons were added.
int createPigeonsFromSeries(dao::Database& db, const QString& ringAar, const QString& clubNumber);

} // namespace pv::lofts
