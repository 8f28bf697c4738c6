#pragma once

#include "platform/dao/dao_types.h"
#include "platform/dao/stored_record.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv::dao {
class Database;
}

namespace pv::lofts {

// A data control's record source with the values bound to its placeholders: loft names and
// numbers reach the SQL only as parameters.
struct RecordSource {
    QString sql;
    dao::Parameters parameters;
};

// The loft list: lofts numbered above 0, in number order, with the beginner flag as "X".
inline constexpr const char* kSlagListSource =
    "SELECT *, IIF(Begynder, 'X', '') As XBegynder FROM [Slag] WHERE [Kodenr] > 0 ORDER BY [Kodenr] ";

// The loft dialog's general tab: the loft's own row.
RecordSource loftRowSource(const Variant& kodenr);
// The loft a loft window stands for: its number and its name, as the window was opened on them.
dao::OwnRecord loftRecord(const Variant& kodenr, const QString& navn);
// The pigeon tab: the loft's pigeons by serial.
RecordSource pigeonSource(const QString& slagnavn);
// The distance tab: the loft's distances to the visible stations.
RecordSource distanceSource(const Variant& kodenr);

// The filter boxes of the vaccination and foreign-pigeon tabs: all pigeons, only old birds
// ("Vis kun gamle duer": Køn other than "X") or only young ones ("Vis kun unger": Køn "X").
enum class AgeFilter { All, OnlyOld, OnlyYoung };

// `dataVac`: the loft's pigeons, by serial then ring.
RecordSource vaccinationSource(const QString& slagnavn, AgeFilter filter = AgeFilter::All);
// `dataEjer`: the loft's pigeons whose ring belongs to another club than `clubNumber3`.
RecordSource ownershipSource(const QString& slagnavn, const QString& clubNumber3,
                             AgeFilter filter = AgeFilter::All);

// The club number of the settings row as three digits: Generelt.Forening of its first row, or ""
// when there is no row or no number, with "0" put in front up to three characters.
QString clubNumberThreeDigits(dao::Database& db);
// The same padding of a club number already read.
QString padClubNumber(const QString& forening);

} // namespace pv::lofts
