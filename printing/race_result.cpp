#include "printing/race_result.h"

#include "calculation/race_calculation.h"
#include "core/session.h"
#include "platform/dao/recordset.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"
#include "schema/race_counts.h"
#include "schema/race_result_query.h"

namespace pv::printing {

QString raceResultStatement(const RaceResultSelection& s)
{
    const QString n = s.limit.trimmed().isEmpty()
                          ? QString()
                          : wholeNumberText(Variant(s.limit), QStringLiteral("Antal duer til udskrift"));
    // The counts and the lofts' lookup read only the printed races' entries (race_counts.h).
    const QString races = s.wholeWeek ? schema::racesOfWeek(weekText(s.week))
                                      : schema::racesOne(wholeNumberText(s.raceKey, QStringLiteral("Kapflyvningen")));
    QString raceFilter = s.wholeWeek ? QStringLiteral("Kapflyvninger.Uge = ") + weekText(s.week)
                                     : QStringLiteral("Deltagere.KapflyvningREF ") + races;
    if (s.wholeWeek && !s.leftOut.isEmpty()) {
        QStringList keys;
        for (const QString& key : s.leftOut)
            keys << wholeNumberText(Variant(key), QStringLiteral("Kapflyvningen"));
        raceFilter += QStringLiteral(" And Kapflyvninger.RecordCounter Not In (") + keys.join(QStringLiteral(", "))
                      + QLatin1Char(')');
    }

    schema::RaceResultQuery q;
    q.loftPlacing = s.listMode == 0;
    q.pointsFromPlacing = s.noPoints;
    q.races = races;
    q.pigeonFilter = QStringLiteral(" And ") + raceFilter;
    if (s.listMode == 2) {
        if (!n.isEmpty())
            q.pigeonFilter += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or Deltagere.Placering <= ")
                              + n + QLatin1Char(')');
    } else if (s.listMode == 1) {
        const QString speed = QStringLiteral("Deltagere.[Meter / Min] >= IIf(Left(Kapflyvninger.Farvekode, 2) < '95' "
                                             "AND Left(Kapflyvninger.Farvekode, 2) >= '88' AND Kapflyvninger.LMU = "
                                             "'L', ")
                              + decimalPointText(s.minSpeedL) + QStringLiteral(", ")
                              + decimalPointText(s.minSpeedOther) + QLatin1Char(')');
        if (n.isEmpty())
            q.pigeonFilter += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or ") + speed + QLatin1Char(')');
        else
            q.pigeonFilter += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or (Deltagere.Placering <= ")
                              + n + QStringLiteral(" And ") + speed + QStringLiteral("))");
    } else {
        q.pigeonFilter += QStringLiteral(" And Deltagere.Slagnr = 1");
    }
    if (s.loftsWithoutPlaced)
        q.loftFilter = raceFilter
                       + QStringLiteral(" And Placering = 0 And Not (Deltagere.KapflyvningREF & '|' & Slag.Navn) In (Select "
                                        "KapflyvningRef & '|' & SlagRef From Deltagere Where Placering>0 And KapflyvningRef ")
                       + races + QLatin1Char(')');
    return schema::raceResultQuery(q);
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
