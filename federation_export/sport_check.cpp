/*
 * Finds the lofts that have marked too few sport pigeons in a race. sportsduekontrol reads the
 * limits once, walks the week's entries sorted by race and loft, and asks limitOf for the limit of
 * each group. A null limit means that the group is not tested.
 */
#include "federation_export/sport_check.h"

#include "federation_export/record_text.h"

namespace pv::fedexport {

namespace {

struct Limits {
    Variant privat, sektion, qvn, qvnL, qvnM;
};

// Only the first row of Markering counts. Without a row all limits are null, and only races with
// their own MaxAntSport are tested.
Limits readLimits(dao::Database& db)
{
    dao::Recordset m = db.openRecordset(QStringLiteral("Select * From Markering"), dao::RecordsetType::Snapshot,
                                        dao::dbReadOnly);
    if (m.eof())
        return {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()};
    return {m.value(QStringLiteral("Sport_Privat")), m.value(QStringLiteral("Sport_Sektion")),
            m.value(QStringLiteral("Sport_Qvn")), m.value(QStringLiteral("Sport_Qvn_L")),
            m.value(QStringLiteral("Sport_Qvn_M"))};
}

// The sport-pigeon limit of a loft in a race; first match wins.
Variant limitOf(const Limits& l, const Variant& maxAntSport, const Variant& farvekode, const Variant& lmu)
{
    // The race's own number goes before the general limits, also when it is 0.
    if (!maxAntSport.isNull())
        return maxAntSport;
    if (!farvekode.isNull()) {
        // The codes are compared as text: 97 and up or below 88 give privat, 95 and 96 give
        // sektion, and 88 to 94 go on to the LMU letter. Code "90" with "l" ends at qvnL; if that
        // limit is null, the group goes untested and qvn does not step in.
        const QString kk = rec::kk(farvekode);
        if (kk > QLatin1String("96") || kk < QLatin1String("88"))
            return l.privat;
        if (kk > QLatin1String("94"))
            return l.sektion;
    }
    const QString kind = lmu.isNull() ? QString() : CStr(lmu).toUpper();
    if (kind == QLatin1String("O"))
        return l.qvn;
    if (kind == QLatin1String("L"))
        return l.qvnL;
    if (kind == QLatin1String("M"))
        return l.qvnM;
    return l.qvn;
}

} // namespace

QStringList sportsduekontrol(dao::Database& db, int week, bool withoutNationalFlights)
{
    const Limits limits = readLimits(db);
    QString sql = QStringLiteral(
        "Select Kapflyvninger.RecordCounter, Kapflyvninger.Farvekode, Kapflyvninger.LMU, Kapflyvninger.MaxAntSport, "
        "Deltagere.SlagRef, Deltagere.Sportsdue From Kapflyvninger Inner Join Deltagere On "
        "Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF Where Kapflyvninger.Uge = ? ");
    // The null test keeps races without an LMU, for which LMU <> 'O' is not true in SQL.
    if (withoutNationalFlights)
        sql += QStringLiteral("AND (LMU Is Null Or LMU <> 'O') ");
    // RecordCounter keeps two races with the same colour code apart, so that each group stays in
    // one piece.
    sql += QStringLiteral("Order By Kapflyvninger.Farvekode, Kapflyvninger.RecordCounter, Deltagere.SlagRef");
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});

    QStringList lines;
    while (!rs.eof()) {
        const Variant race = rs.value(0);
        const Variant farvekode = rs.value(1);
        // Taken before the inner loop, which moves the recordset on to the next group.
        const Variant limit = limitOf(limits, rs.value(3), farvekode, rs.value(2));
        const QString loft = rec::text(rs.value(4));
        long duer = 0;
        long sport = 0;
        // One group: the rows of one race and one loft, which the order keeps together.
        while (!rs.eof() && CStr(rs.value(0)) == CStr(race) && rec::text(rs.value(4)) == loft) {
            ++duer;
            const QString mark = rs.value(5).isNull() ? QString() : CStr(rs.value(5)).toUpper();
            if (mark == QLatin1String("X") || mark == QLatin1String("S"))
                ++sport;
            rs.moveNext();
        }
        // With limit 5, a loft with 3 entries, all marked, passes, while one with 8 entries and 4
        // marked gets a line.
        if (!limit.isNull() && sport < CDbl(limit) && sport < duer)
            lines << QStringLiteral("KFK ") + rec::kk(farvekode) + QStringLiteral(", ") + loft;
    }
    return lines;
}

// An empty list still gives the heading, so test the list before showing the text.
QString sportsduekontrolText(const QStringList& lines)
{
    return QStringLiteral("Der mangler sportsduemarkeringer:\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
}

} // namespace pv::fedexport
