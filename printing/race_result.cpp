#include "printing/race_result.h"

#include "calculation/race_calculation.h"
#include "core/session.h"
#include "platform/dao/recordset.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"

namespace pv::printing {

namespace {

const char* const kHead =
    "SELECT DISTINCTROW 1 As Kategori, Deltagere.Placering, Deltagere.[Ring nummer], Deltagere.Køn, "
    "Deltagere.Sportsdue, Deltagere.KapflyvningREF, Kapflyvninger.Uge, Kapflyvninger.Farvekode, AntalSlag, "
    "Deltagere.HjemKomst, Format([HjemKomst],'hh\\:nn\\:ss') AS [Hjem kl], Deltagere.[Korrigeret hjemkomst], "
    "Format([Korrigeret hjemkomst],'hh\\:nn\\:ss') AS [Korr hjem kl], Deltagere.Døgn, Deltagere.[Ur nr], "
    "cLng(Deltagere.[Meter / min]*100)/100 AS [Meter / min], ";

const char* const kNoPoints = "IIF(100 - 300 * (Placering - 1) / ForeningIalt < 0, 0, 100 - 300 * (Placering - 1) "
                              "/ ForeningIalt) AS Point , ";

const char* const kColumns =
    "Format(Kodenr, '00') & ' - ' & Deltagere.SlagRef As Slag, Deltagere.Design, Deltagere.Tid, "
    "Kapflyvninger.SlipDato, Kapflyvninger.Sliptid, Stationer.Navn, Deltagere.Slagnr, Deltagere.Slagialt, "
    "Deltagere.Præmie, [Q_Kapflyvninger (Antal duer)].Antal, Deltagere.Forening, Afstandsliste.Afstand, "
    "Kapflyvninger.Ærespræmier, Kapflyvninger.Kommentarer ";

const char* const kFrom =
    "FROM Slag INNER JOIN (((Stationer INNER JOIN ((Kapflyvninger Inner Join Q_KapflAntalSlag ON "
    "Kapflyvninger.RecordCounter=Q_KapflAntalSlag.KapflyvningRef) INNER JOIN Deltagere ON "
    "Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) "
    "INNER JOIN [Q_Kapflyvninger (Antal duer)] ON Deltagere.KapflyvningREF = [Q_Kapflyvninger (Antal "
    "duer)].KapflyvningRef) INNER JOIN Afstandsliste ON Stationer.Stationsnr = Afstandsliste.Stationsnr) ON "
    "(Deltagere.SlagRef = Slag.Navn) AND (Slag.Kodenr = Afstandsliste.SlagRef) ";

const char* const kLoftsHead =
    " Union Select Distinct 2 As Kategori, 999999 As Placering, Null As [Ring nummer], Null As Køn, Null As "
    "Sportsdue, Deltagere.KapflyvningREF, Kapflyvninger.Uge, Kapflyvninger.Farvekode, AntalSlag, CVDate(Null) As "
    "Hjemkomst, Null As [Hjem kl], CVDate(Null) As [Korrigeret hjemkomst], Null As [Korr hjem kl], 0 As Døgn, Null "
    "As [Ur nr], 0 As [Meter / min], 0 As Point, Format(Kodenr, '00') & ' - ' & Slag.Navn As Slag, Null As Design, "
    "Null As Tid, Slipdato, Sliptid, Stationer.Navn, Slagnr, SlagIalt, Præmie, [Q_Kapflyvninger (Antal "
    "duer)].Antal, Forening, Afstand, Kapflyvninger.Ærespræmier, Kapflyvninger.Kommentarer ";

const char* const kLoftsFrom =
    "From ((((Deltagere Inner Join Slag On Deltagere.SlagRef = Slag.Navn) Inner Join (Kapflyvninger Inner Join "
    "Q_KapflAntalSlag ON Kapflyvninger.RecordCounter=Q_KapflAntalSlag.KapflyvningRef) On Deltagere.KapflyvningREF "
    "= Kapflyvninger.RecordCounter) Inner Join Stationer On Kapflyvninger.Station = Stationer.Stationsnr) Inner "
    "Join Afstandsliste On Stationer.Stationsnr = Afstandsliste.Stationsnr And Slag.Kodenr = Afstandsliste.Slagref) "
    "Inner Join [Q_Kapflyvninger (Antal duer)] On Deltagere.KapflyvningREF = [Q_Kapflyvninger (Antal "
    "duer)].KapflyvningRef ";

QString u(const char* s) { return QString::fromUtf8(s); }

} // namespace

QString raceResultStatement(const RaceResultSelection& s)
{
    const QString n = s.limit.trimmed().isEmpty()
                          ? QString()
                          : wholeNumberText(Variant(s.limit), QStringLiteral("Antal duer til udskrift"));
    QString raceFilter = s.wholeWeek ? QStringLiteral("Kapflyvninger.Uge = ") + weekText(s.week)
                                     : QStringLiteral("Deltagere.KapflyvningREF = ")
                                           + wholeNumberText(s.raceKey, QStringLiteral("Kapflyvningen"));
    if (s.wholeWeek && !s.leftOut.isEmpty()) {
        QStringList keys;
        for (const QString& key : s.leftOut)
            keys << wholeNumberText(Variant(key), QStringLiteral("Kapflyvningen"));
        raceFilter += QStringLiteral(" And Kapflyvninger.RecordCounter Not In (") + keys.join(QStringLiteral(", "))
                      + QLatin1Char(')');
    }

    QString head = u(kHead);
    if (s.listMode == 0)
        head.replace(QStringLiteral("Deltagere.Placering,"), QStringLiteral("Deltagere.SlagPlac As Placering,"));
    QString sql = head + (s.noPoints ? u(kNoPoints) : QStringLiteral("Deltagere.Point, ")) + u(kColumns) + u(kFrom)
                  + QStringLiteral("Where Deltagere.Placering > 0 ") + QStringLiteral("And ") + raceFilter;

    if (s.listMode == 2) {
        if (!n.isEmpty())
            sql += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or Deltagere.Placering <= ") + n
                   + QLatin1Char(')');
    } else if (s.listMode == 1) {
        const QString speed = QStringLiteral("Deltagere.[Meter / Min] >= IIf(Left(Kapflyvninger.Farvekode, 2) < '95' "
                                             "AND Left(Kapflyvninger.Farvekode, 2) >= '88' AND Kapflyvninger.LMU = "
                                             "'L', ")
                              + decimalPointText(s.minSpeedL) + QStringLiteral(", ")
                              + decimalPointText(s.minSpeedOther) + QLatin1Char(')');
        if (n.isEmpty())
            sql += u(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or ") + speed + QLatin1Char(')');
        else
            sql += u(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or (Deltagere.Placering <= ") + n
                   + QStringLiteral(" And ") + speed + QStringLiteral("))");
    } else {
        sql += QStringLiteral(" And Deltagere.Slagnr = 1");
    }

    sql += u(kLoftsHead) + u(kLoftsFrom);
    if (s.loftsWithoutPlaced)
        sql += QStringLiteral("Where ") + raceFilter
               + QStringLiteral(" And Placering = 0 And Not (Deltagere.KapflyvningREF & '|' & Slag.Navn) In (Select "
                                "KapflyvningRef & '|' & SlagRef From Deltagere Where Placering>0)");
    else
        sql += QStringLiteral("Where False");
    return sql;
}

PrintOut printRaceResult(const Udskriftsjob& job, dao::Database& db)
{
    RaceResultSelection s;
    s.listMode = CInt(job.Param1.value());
    const Variant limit = job.Param2.value();
    s.limit = limit.isNull() || limit.isEmpty() ? QString() : CStr(limit);
    s.wholeWeek = Val(QStringView(job.Valg)) == -1;
    s.raceKey = Variant(job.Valg);
    s.week = session().AktuelUge;
    s.loftsWithoutPlaced = CInt(job.Param3.value()) == 1;
    s.noPoints = CInt(job.Param4.value()) == 1;
    const Variant leftOut = job.Param5.value();
    if (leftOut.isText())
        s.leftOut = leftOut.rawText().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (s.listMode == 1) {
        dao::Recordset m = db.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Snapshot);
        if (!m.eof()) {
            s.minSpeedL = m.value(QStringLiteral("Hastighed_9192"));
            s.minSpeedOther = m.value(QStringLiteral("Hastighed_Andre"));
        }
    }
    const QString sql = raceResultStatement(s);
    PrintOut out;
    out.report = openTemplate(s.listMode == 0 ? QStringLiteral("kapres2.rpt") : QStringLiteral("kapres.rpt"));
    db.queryDef(QStringLiteral("Q_KapflyvningResultatliste")).setSql(sql);
    out.recordset1 = db.openRecordset(sql, dao::RecordsetType::Snapshot);
    out.report->setReportTitle(job.Rapporttype);
    return out;
}

RacesToPrint recomputeForPrint(dao::Database& db, bool wholeWeek, const Variant& raceKey, const Variant& week)
{
    RacesToPrint out;
    if (!wholeWeek) {
        const calc::KapflyvningOutcome outcome = calc::calculateRace(db, raceKey);
        const QString error = outcome.ok ? calc::uncomputableRaceError(db, raceKey) : outcome.error;
        if (!error.isEmpty())
            showError(error);
        out.any = error.isEmpty();
        return out;
    }
    QStringList reasons;
    int races = 0;
    dao::Recordset rs = db.openRecordset(QStringLiteral("Select * From Kapflyvninger Where Uge = ? Order By Farvekode"),
                                         dao::RecordsetType::Snapshot, 0, dao::Parameters{week});
    for (; !rs.eof(); rs.moveNext()) {
        ++races;
        const Variant key = rs.value(QStringLiteral("Recordcounter"));
        const calc::KapflyvningOutcome outcome = calc::calculateRace(db, key);
        // The calculation's own error does not name the race; the week's message must.
        const QString error = outcome.ok ? calc::uncomputableRaceError(db, key)
                                         : calc::raceRefusalHeading(rs.value(QStringLiteral("Uge")),
                                                                    rs.value(QStringLiteral("Farvekode")))
                                               + QLatin1Char('\n') + outcome.error;
        if (error.isEmpty())
            continue;
        reasons << error;
        out.leftOut << CStr(key);
    }
    out.any = races == 0 || out.leftOut.size() < races;
    if (reasons.isEmpty())
        return out;
    if (out.any)
        reasons << QString::fromUtf8("Ugens øvrige kapflyvninger udskrives.");
    showError(reasons.join(QStringLiteral("\n\n")));
    return out;
}

} // namespace pv::printing
