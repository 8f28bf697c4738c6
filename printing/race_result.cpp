/*
 * Turns a request for a race result into a query text, opens it, and says why when it gives
 * nothing. The request is first reduced to a RaceResultSelection, from which raceResultStatement
 * builds the SQL. Printing and the read-through both take that path, so they ask for the same rows
 * as long as the request, the session's week and Markering stay the same. The recomputation stands
 * apart and belongs before the print: the keys of the races it leaves out have their place in
 * Param5, and the statement then excludes them.
 */
#include "printing/race_result.h"

#include "calculation/race_calculation.h"
#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"
#include "schema/race_counts.h"
#include "schema/race_result_query.h"

namespace pv::printing {

QString raceResultStatement(const RaceResultSelection& s)
{
    // A blank limit gives an empty n, which below means no placing limit; " 25 " gives "25" and
    // "2x" raises. The check runs in mode 0 too, although n is not used there.
    const QString n = s.limit.trimmed().isEmpty()
                          ? QString()
                          : wholeNumberText(Variant(s.limit), QStringLiteral("Antal duer til udskrift"));
    // The counts and the lofts' lookup read only the printed races' entries (race_counts.h).
    const QString races = s.wholeWeek ? schema::racesOfWeek(weekText(s.week))
                                      : schema::racesOne(wholeNumberText(s.raceKey, QStringLiteral("Kapflyvningen")));
    // races brings its own comparison operator, since it is set straight after a column name here
    // and again in the loft filter.
    QString raceFilter = s.wholeWeek ? QStringLiteral("Kapflyvninger.Uge = ") + weekText(s.week)
                                     : QStringLiteral("Deltagere.KapflyvningREF ") + races;
    // An empty list must add nothing, because Not In () is not valid SQL. Keys 12 and 15 give "
    // And Kapflyvninger.RecordCounter Not In (12, 15)".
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
        // The codes are compared as text on their first two characters: 88 up to 94 with LMU 'L'
        // take minSpeedL, while 95, or 90 with another LMU, takes minSpeedOther.
        const QString speed = QStringLiteral("Deltagere.[Meter / Min] >= IIf(Left(Kapflyvninger.Farvekode, 2) < '95' "
                                             "AND Left(Kapflyvninger.Farvekode, 2) >= '88' AND Kapflyvninger.LMU = "
                                             "'L', ")
                              + decimalPointText(s.minSpeedL) + QStringLiteral(", ")
                              + decimalPointText(s.minSpeedOther) + QLatin1Char(')');
        // Slagnr 1 or a prize lets a pigeon through whatever its speed. For the others the speed
        // is enough when there is no limit; with limit 10, a fast pigeon placed 11 is dropped.
        if (n.isEmpty())
            q.pigeonFilter += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or ") + speed + QLatin1Char(')');
        else
            q.pigeonFilter += QStringLiteral(" And (Deltagere.Slagnr = 1 Or Deltagere.Præmie > 0 Or (Deltagere.Placering <= ")
                              + n + QStringLiteral(" And ") + speed + QStringLiteral("))");
    } else {
        q.pigeonFilter += QStringLiteral(" And Deltagere.Slagnr = 1");
    }
    // Starts from raceFilter without the leading And that pigeonFilter has. It picks unplaced
    // entries whose race and loft have no placed entry, comparing the pair as one text such as
    // 12|A; the separator keeps race 1 with loft 2A apart from race 12 with loft A.
    if (s.loftsWithoutPlaced)
        q.loftFilter = raceFilter
                       + QStringLiteral(" And Placering = 0 And Not (Deltagere.KapflyvningREF & '|' & Slag.Navn) In (Select "
                                        "KapflyvningRef & '|' & SlagRef From Deltagere Where Placering>0 And KapflyvningRef ")
                       + races + QLatin1Char(')');
    return schema::raceResultQuery(q);
}

namespace {

// The selection of the print request, as the print box's branch reads it.
RaceResultSelection selectionOf(const Udskriftsjob& job, dao::Database& db)
{
    RaceResultSelection s;
    s.listMode = CInt(job.Param1.value());
    const Variant limit = job.Param2.value();
    s.limit = limit.isNull() || limit.isEmpty() ? QString() : CStr(limit);
    // Valg holds either a race key or -1 for the whole week. raceKey is filled in both cases, but
    // the statement reads it for a single race alone.
    s.wholeWeek = Val(QStringView(job.Valg)) == -1;
    s.raceKey = Variant(job.Valg);
    s.week = session().AktuelUge;
    s.loftsWithoutPlaced = CInt(job.Param3.value()) == 1;
    s.noPoints = CInt(job.Param4.value()) == 1;
    const Variant leftOut = job.Param5.value();
    // Anything but text leaves no race out. Empty parts are dropped, so "12,,15" gives two keys.
    if (leftOut.isText())
        s.leftOut = leftOut.rawText().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (s.listMode == 1) {
        dao::Recordset m = db.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Snapshot);
        if (!m.eof()) {
            s.minSpeedL = m.value(QStringLiteral("Hastighed_9192"));
            s.minSpeedOther = m.value(QStringLiteral("Hastighed_Andre"));
        }
    }
    return s;
}

} // namespace

void readRaceResultRows(const Udskriftsjob& job, dao::Database& db)
{
    dao::Recordset rows = db.openRecordset(raceResultStatement(selectionOf(job, db)), dao::RecordsetType::Snapshot,
                                           dao::dbReadOnly);
    // The values are thrown away: the fetch is made for the error it may raise.
    for (; !rows.eof(); rows.moveNext())
        for (int field = 0; field < rows.fieldCount(); ++field)
            (void)rows.value(field);
}

PrintOut printRaceResult(const Udskriftsjob& job, dao::Database& db)
{
    const RaceResultSelection s = selectionOf(job, db);
    const QString sql = raceResultStatement(s);
    PrintOut out;
    // The stored query takes the new text before the rows are looked at, so it is changed even
    // when NothingToPrint follows.
    db.queryDef(QStringLiteral("Q_KapflyvningResultatliste")).setSql(sql);
    out.recordset1 = db.openRecordset(sql, dao::RecordsetType::Snapshot);
    if (out.recordset1->eof())
        throw NothingToPrint(emptyRaceResultText(db, s));
    out.report = openTemplate(s.listMode == 0 ? QStringLiteral("kapres2.rpt") : QStringLiteral("kapres.rpt"));
    out.report->setReportTitle(job.Rapporttype);
    return out;
}

QString emptyRaceResultText(dao::Database& db, const RaceResultSelection& s)
{
    if (s.wholeWeek)
        return QString::fromUtf8("Der er ingen placerede duer at udskrive i uge %1.").arg(weekText(s.week));
    dao::Recordset race = db.openRecordset(
        QStringLiteral("SELECT Uge, Farvekode, SlipDato, Sliptid, (SELECT Count(*) FROM Deltagere WHERE KapflyvningREF "
                       "= Kapflyvninger.RecordCounter) AS Tilmeldte, (SELECT Count(*) FROM Deltagere WHERE "
                       "KapflyvningREF = Kapflyvninger.RecordCounter AND Hjemkomst Is Not Null) AS Hjemkomne FROM "
                       "Kapflyvninger WHERE RecordCounter = ")
            + wholeNumberText(s.raceKey, QStringLiteral("Kapflyvningen")),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    if (race.eof())
        return QStringLiteral("Kapflyvningen findes ikke.");
    const Variant code = race.value(QStringLiteral("Farvekode"));
    const QString heading = QString::fromUtf8("Kapflyvningen i uge %1 med farvekode %2 har ingen placerede duer at udskrive.")
                                .arg(CStr(race.value(QStringLiteral("Uge"))), code.isText() ? code.rawText().left(2) : QString());
    QString why;
    // The first cause that holds is the one told, in the order entry, release date, release time,
    // arrival: a race with neither entries nor a release date is said to have no entries. When
    // none holds, the heading stands alone.
    if (CLng(race.value(QStringLiteral("Tilmeldte"))) == 0)
        why = QString::fromUtf8("Der er ingen duer tilmeldt.");
    else if (race.value(QStringLiteral("SlipDato")).isNull())
        why = QStringLiteral("Der er ikke angivet slipdato.");
    else if (race.value(QStringLiteral("Sliptid")).isNull())
        why = QStringLiteral("Der er ikke angivet sliptid.");
    else if (CLng(race.value(QStringLiteral("Hjemkomne"))) == 0)
        why = QStringLiteral("Der er ingen hjemkomster.");
    return why.isEmpty() ? heading : heading + QLatin1Char('\n') + why;
}

RacesToPrint recomputeForPrint(dao::Database& db, bool wholeWeek, const Variant& raceKey, const Variant& week)
{
    RacesToPrint out;
    if (!wholeWeek) {
        const calc::KapflyvningOutcome outcome = calc::calculateRace(db, raceKey);
        out.refusal = outcome.ok ? calc::uncomputableRaceError(db, raceKey) : outcome.error;
        out.metDamage = outcome.errorNumber == dao::jet::UnrecognizedFormat;
        out.any = out.refusal.isEmpty();
        return out;
    }
    QStringList reasons;
    int races = 0;
    // A snapshot keeps the set of races fixed while calculateRace runs on them, and the order by
    // Farvekode is also the order of the reasons.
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
        out.metDamage = out.metDamage || outcome.errorNumber == dao::jet::UnrecognizedFormat;
        reasons << error;
        out.leftOut << CStr(key);
    }
    // A week without races counts as printable, which leaves it to the print to say that nothing
    // is there. Of 3 races with 2 left out the third still prints; with 3 left out nothing does.
    out.any = races == 0 || out.leftOut.size() < races;
    out.refusal = reasons.join(QStringLiteral("\n\n"));
    return out;
}

QString othersOfTheWeekPrintText()
{
    return QString::fromUtf8("Ugens øvrige kapflyvninger udskrives.");
}

} // namespace pv::printing
