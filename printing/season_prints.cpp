/*
 * Prepares and opens the season's print-outs by writing query texts from the request. For the
 * statistics, prepareSeasonStatistics is the step to run first: it settles that there is a season
 * year and recalculates private races that the statistics lack, after which printStatistics builds
 * the statement, stores it and opens it. statisticsStatement and ownRacesToRecompute match races
 * to Statistik in the same way, by week and the first two characters of the colour code, and must
 * stay in step. The yearly accounts take their own path through stored queries.
 */
#include "printing/season_prints.h"

#include "calculation/race_calculation.h"
#include "core/helpers.h"
#include "platform/shell/busy.h"
#include "platform/value/errors.h"
#include "platform/dao/dialect.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "printing/race_lists.h"
#include "printing/statement_values.h"

namespace pv::printing {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString text(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// The statistics year as the statements write it.
QString yearText(const Variant& year) { return wholeNumberText(year, QString::fromUtf8("Statistikåret")); }

} // namespace

// yearText raises on Null, so the caller tests the year first. Uge in Statistik goes through Val
// to be compared with the race's number, and a line whose År is Null counts as holding the race.
QString ownRacesToRecompute(const Variant& year)
{
    return QStringLiteral("Select * From Kapflyvninger Where Regi = 'Privat' And Not Exists (Select * From Statistik "
                          "Where (År Is Null Or År = ")
           + yearText(year) + QStringLiteral(") and Val(Uge) = Kapflyvninger.Uge and KK = Left(Kapflyvninger.Farvekode, 2))");
}

QString statisticsStatement(int sorting, const QString& loft, const Variant& year, bool ownRaces)
{
    const bool all = sorting == 1 || sorting == 2;
    // DueSortKey rearranges the ring number: 123-98-4567 becomes 984567123. The joins are inner,
    // so a statistics line without a matching loft, station, distance or race drops out.
    QString sql =
        u("SELECT DISTINCTROW Statistik.*, Slag.Navn AS Slagnavn, Stationer.Navn AS Stationsnavn, "
          "Mid([Ringnummer],5,2) & Right([Ringnummer],4) & Left([Ringnummer],3) AS DueSortKey, Afstand, SlipDato FROM "
          "(((Statistik INNER JOIN Slag ON Statistik.Kodenr = Slag.Kodenr) INNER JOIN Stationer ON Statistik.Station = "
          "Stationer.Stationsnr) INNER JOIN Afstandsliste ON (Stationer.Stationsnr = Afstandsliste.Stationsnr) AND "
          "(Slag.Kodenr = Afstandsliste.SlagRef)) INNER JOIN Kapflyvninger ON (Val(Statistik.Uge) = "
          "Kapflyvninger.Uge) AND (Statistik.KK = Left(Kapflyvninger.Farvekode,2))");
    sql += loft.isEmpty() ? QStringLiteral(" WHERE (Statistiktype = '1' OR Statistiktype = '9')")
                          : QStringLiteral(" WHERE (Statistiktype = '2' OR Statistiktype = '9')");
    // Sorting 1 and 2 keep pigeons without a speed.
    if (!all)
        sql += QStringLiteral(" AND Hastighed > 0");
    if (!loft.isEmpty())
        sql += QStringLiteral(" AND Slag.Navn = ") + dao::jetLiteral(Variant(loft));
    // Without a year the condition is FALSE rather than a call of yearText, which would raise; the
    // statement stays valid and the private races can still come through the union.
    const bool noYear = year.isNull() || year.isEmpty();
    sql += noYear ? QStringLiteral(" AND FALSE") : QStringLiteral(" AND (År Is Null Or År = ") + yearText(year) + u(")");
    if (ownRaces) {
        // UNION pairs columns by position, so this list must follow the column order of
        // Statistik.* and then the joined names above. The section's columns are filled with 0.
        sql += u(" UNION Select '0' As Statistiktype, Kapflyvninger.Uge, Left(Kapflyvninger.Farvekode, 2) As KK, "
                 "[Meter / min] As Hastighed, [Ring nummer] As Ringnummer, Kodenr, Slagnr As [Nr egne], Slagialt As "
                 "[Antal egne], Placering As [Nr forening], ForeningIalt As [Antal forening], 0 As [Nr sektion], 0 As "
                 "[Antal sektion], AntPræmier As [Antal præmier], Station, Point As Sektionspoint, Year(SlipDato) As År, "
                 "0 as [Slag Sektion], Slag.Navn As Slagnavn, Stationer.Navn As Stationsnavn, Mid([Ringnummer],5,2) & "
                 "Right([Ringnummer],4) & Left([Ringnummer],3) AS DueSortKey, Afstand, SlipDato From (((Deltagere Inner "
                 "Join Kapflyvninger On Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter) Inner Join Slag On "
                 "Deltagere.SlagREF = Slag.Navn) Inner Join Stationer On Kapflyvninger.Station = Stationer.Stationsnr) "
                 "Inner Join Afstandsliste On Slag.Kodenr = Afstandsliste.SlagRef And Kapflyvninger.Station = "
                 "Afstandsliste.Stationsnr ");
        // The key is week and code as one text, such as 20|88.
        sql += noYear ? QStringLiteral("Where Regi = 'Privat'")
                      // The weeks and colour codes the statistics hold, looked up once rather than searched
                      // for every entry.
                      : QStringLiteral("Where Regi = 'Privat' And Not (Kapflyvninger.Uge & '|' & "
                                       "Left(Kapflyvninger.Farvekode, 2)) In (Select Val(Uge) & '|' & KK From Statistik "
                                       "Where År Is Null Or År = ")
                            + yearText(year) + QStringLiteral(")");
        // Each half of the union has its own Where, so the loft and the speed must be asked for
        // again here.
        if (!loft.isEmpty())
            sql += QStringLiteral(" And Slag.Navn = ") + dao::jetLiteral(Variant(loft));
        if (!all)
            sql += QStringLiteral(" And [Meter / min] > 0");
    }
    return sql;
}

PrintOut printYearlyAccounts(const Udskriftsjob& job, dao::Database& db)
{
    const QString loft = text(job.Param1);
    const bool weeks = job.Flag != 0;
    // A Flag other than 0 picks the w variant of the template: regnssy becomes regnssyw.rpt
    // instead of regnssy.rpt.
    const auto name = [weeks](const char* base) {
        return QString::fromUtf8(base) + (weeks ? QStringLiteral("w.rpt") : QStringLiteral(".rpt"));
    };
    PrintOut out;
    if (job.Valg == QString::fromUtf8("Præmier")) {
        out = simplePrintOut(name("praem"),
                             loft.isEmpty() ? QString::fromUtf8("Select * From Q_Præmier")
                                            : QString::fromUtf8("Select * From Q_Præmier Where Slag.Navn = ")
                                                  + dao::jetLiteral(Variant(loft)),
                             QString::fromUtf8("Årsregnskab"), db);
        return out;
    }
    const bool perLoft = job.Valg == QLatin1String("Slag");
    const QString condition =
        perLoft && !loft.isEmpty() ? QStringLiteral("Where Slag.Navn = ") + dao::jetLiteral(Variant(loft)) + u(" ") : QString();
    // The statement opened below names no loft, so the choice is written into this stored query
    // first. The club's accounts leave the condition empty even when Param1 holds a loft.
    db.queryDef(QStringLiteral("Q_KapflyvningsregnskabF1")).setSql(raceAccountsStatement(condition, false));
    return simplePrintOut(name(perLoft ? "regnssy" : "regnsfy"), QStringLiteral("Select * From Q_KapflyvningsregnskabF"),
                          QString::fromUtf8("Årsregnskab"), db);
}

PrintOut printStatistics(const Udskriftsjob& job, dao::Database& db)
{
    if (job.Valg == QLatin1String("AntalDuer"))
        return simplePrintOut(QStringLiteral("duerprre.rpt"), QStringLiteral("Select * From Q_AntalDuerPrRegi Order By Kodenr"),
                              QStringLiteral("Statistik"), db);
    // Any Param2 other than 0 includes the private races, and Empty counts as 0. A Null year is
    // passed on and gives no statistics lines.
    const QString sql = statisticsStatement(job.Sortering, text(job.Param1), GetKapflyvningsAar(db),
                                            CDbl(job.Param2.value().isEmpty() ? Variant(0) : job.Param2.value()) != 0);
    db.queryDef(QStringLiteral("Q_Statistik")).setSql(sql);
    return simplePrintOut(job.Sortering == 2 ? QStringLiteral("stat2.rpt") : QStringLiteral("stat.rpt"), sql,
                          QStringLiteral("Statistik"), db);
}

std::optional<QString> prepareSeasonStatistics(dao::Database& db, bool ownRaces)
{
    // Only a RuntimeError becomes a returned text; other exceptions pass on to the caller.
    try {
        const Variant year = GetKapflyvningsAar(db);
        if (year.isNull())
            return QString::fromUtf8("Statistikår kunne ikke udledes af slipdata. Enten findes ingen slipdata under "
                                     "kapflyvninger, eller også findes datoer med forskelligt år.");
        if (!ownRaces)
            return std::nullopt;
        // The first race that fails stops the print with its error.
        shell::BusySection busy;
        dao::Recordset races = db.openRecordset(ownRacesToRecompute(year), dao::RecordsetType::Snapshot);
        for (; !races.eof(); races.moveNext()) {
            const calc::KapflyvningOutcome outcome = calc::calculateRace(db, races.value(QStringLiteral("Recordcounter")));
            if (!outcome.ok)
                return outcome.error;
        }
    } catch (const RuntimeError& e) {
        return e.text();
    }
    return std::nullopt;
}

} // namespace pv::printing
