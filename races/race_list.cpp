/*
 * Builds the SQL behind the race list and picks the race it opens on. The queries all sort by Uge
 * and Farvekode and must stay alike in this: the opening key is the first match in that order, so
 * a different sort in one of them could open the list on a race in the middle of its week. Both
 * forms of the list query give the same column names in the same order.
 */
#include "races/race_list.h"

#include "platform/value/conversions.h"

namespace pv::races {

namespace {

const char* const kColumns =
    "Kapflyvninger.RecordCounter, Kapflyvninger.Uge, Kapflyvninger.Farvekode, Kapflyvninger.Regi, "
    "Kapflyvninger.Station, Stationer.Navn, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid, Kapflyvninger.Design, "
    "Kapflyvninger.Gebyr, Kapflyvninger.Tillæg_Due, Kapflyvninger.Tillæg_Fast, Kapflyvninger.LMU, "
    "Kapflyvninger.Kl_P, Kapflyvninger.Kl_E, Kapflyvninger.Kontantpræmier, Kapflyvninger.Slagpræmier, "
    "Kapflyvninger.Slagspil_S, Kapflyvninger.Slagspil_A, Kapflyvninger.Slagspil_U, Kapflyvninger.Slagspil_X";

} // namespace

QString raceListSource(bool counters)
{
    // The field names contain "æ", so the bytes are decoded as UTF-8.
    const QString columns = QString::fromUtf8(kColumns);
    if (!counters)
        return QStringLiteral("SELECT %1, Null AS [Antal duer], Null AS Hanner, Null AS Hunner, Null As Unger "
                              "FROM Stationer RIGHT JOIN Kapflyvninger ON Stationer.Stationsnr = Kapflyvninger.Station "
                              "ORDER BY Kapflyvninger.Uge, Kapflyvninger.Farvekode;")
            .arg(columns);
    // The entries are counted per race before the join, so that the race's own columns need no
    // grouping; a race without entries counts 0.
    return QStringLiteral(
               "SELECT %1, Nz(T.Antal, 0) AS [Antal duer], Nz(T.A, 0) AS Hanner, Nz(T.U, 0) AS Hunner, "
               "Nz(T.X, 0) AS Unger "
               "FROM (Stationer RIGHT JOIN Kapflyvninger ON Stationer.Stationsnr = Kapflyvninger.Station) "
               "LEFT JOIN (SELECT KapflyvningREF, Count([Ring nummer]) AS Antal, Sum(IIF([Køn]='A',1,0)) AS A, "
               "Sum(IIF([Køn]='U',1,0)) AS U, Sum(IIF([Køn]='X',1,0)) AS X FROM Deltagere GROUP BY KapflyvningREF) AS T "
               "ON Kapflyvninger.RecordCounter = T.KapflyvningREF "
               "ORDER BY Kapflyvninger.Uge, Kapflyvninger.Farvekode;")
        .arg(columns);
}

std::optional<int> raceListOpeningKey(dao::Database& db, const Variant& aktuelUge)
{
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT RecordCounter, Uge FROM Kapflyvninger ORDER BY Uge, Farvekode"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (rs.eof())
        return std::nullopt;
    // With races in weeks 18, 20 and 23, an aktuelUge of 19 finds week 20, while 24 finds nothing
    // and falls to the last race, in week 23.
    if (!aktuelUge.isNull() && !aktuelUge.isEmpty())
        rs.findFirst(QStringLiteral("Uge >= ?"), {aktuelUge});
    // The order of the tests matters: without a week no search was made, and noMatch() is not
    // asked.
    if (aktuelUge.isNull() || aktuelUge.isEmpty() || rs.noMatch())
        rs.moveLast();
    return CLng(rs.value(0));
}

} // namespace pv::races
