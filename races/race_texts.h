#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QString>

namespace pv::races {

// The text forms of the race dialog. A loft text is the loft number in three digits, " - " and
// the loft name (loft 5 named Hansen: "005 - Hansen"); a station text is the station number, one
// blank and the station name.

QString loftText(const Variant& kodenr, const Variant& navn);

// The loft name of a loft text: the text without its first six characters, empty when it has six
// or fewer. The text is taken as it is, untrimmed.
QString GetSlag(const QString& text);
// The loft number part of a loft text: its first three characters, empty when it has two or fewer.
QString GetSlagKode(const QString& text);

// The station number that a station box's text stands for: the part before the first blank, the
// whole text when there is none.
QString stationNumberOf(const QString& stationText);

// The station text of a station number, or empty when Stationer has no such station.
QString stationText(dao::Database& db, const QString& stationsnr);

// "Uge " week " - " colour code " - " station text: the race dialog's caption.
QString raceCaption(const QString& week, const QString& farvekode, const QString& station);

} // namespace pv::races
