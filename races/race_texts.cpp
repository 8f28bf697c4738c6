/*
 * Builds the display texts for lofts, stations and races, and takes lofts and stations apart again
 * by position or by the first blank. A change to how a text is built must therefore be matched
 * where it is split.
 */
#include "races/race_texts.h"

#include "core/helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

namespace pv::races {

QString loftText(const Variant& kodenr, const Variant& navn)
{
    // 5 and "Hansen" give "005 - Hansen"; a Null name leaves the part after the hyphen empty.
    return FormatS(kodenr, QStringLiteral("000")) + QStringLiteral(" - ") + CStr(NullToEmpty(navn));
}

QString GetSlag(const QString& text)
{
    // Skips three digits and " - ", six characters in all, so it relies on a three-digit number.
    return text.size() <= 6 ? QString() : text.mid(6);
}

QString GetSlagKode(const QString& text)
{
    return text.size() <= 2 ? QString() : text.left(3);
}

QString stationNumberOf(const QString& stationText)
{
    // "12 Nord" gives "12".
    const qsizetype blank = stationText.indexOf(QLatin1Char(' '));
    return blank < 0 ? stationText : stationText.left(blank);
}

QString stationText(dao::Database& db, const QString& stationsnr)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Stationer Where Stationsnr = ?"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(stationsnr)});
    if (rs.eof())
        return {};
    return CStr(NullToEmpty(rs.value(QStringLiteral("Stationsnr")))) + QLatin1Char(' ')
           + CStr(NullToEmpty(rs.value(QStringLiteral("Navn"))));
}

QString raceCaption(const QString& week, const QString& farvekode, const QString& station)
{
    return QStringLiteral("Uge %1 - %2 - %3").arg(week, farvekode, station);
}

} // namespace pv::races
