/*
 * Builds the SQL text for a set of club lists and turns each into a print-out. The statement
 * functions assemble text without touching the database. The print functions read the job's
 * parameters, build the statement, store it under a named query in most cases, and pass a report
 * template and a select to simplePrintOut. Race keys, weeks and placing limits pass through
 * wholeNumberText or weekText and free text through dao::jetLiteral before they enter the SQL. The
 * clock list and the clocking list also open a second recordset for their lines, beside a heading
 * row from Generelt.
 */
#include "printing/race_lists.h"

#include "platform/dao/dialect.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"
#include "schema/race_counts.h"

namespace pv::printing {

namespace {

// The SQL holds Danish letters in names such as Tillæg and Døgn, so literals are decoded as UTF-8
// and not as Latin-1.
QString u(const char* s) { return QString::fromUtf8(s); }

// Null and Empty both come back as an empty string, so callers can compare the result or test
// isEmpty without handling either case.
QString text(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

} // namespace

// Appends the select list, FROM, `condition` and GROUP BY in that order. GROUP BY follows
// `condition` directly, so a condition must end in a space; an empty one works because both FROM
// texts end in a space.
QString raceAccountsStatement(const QString& condition, bool withLoftCount, const QString& races)
{
    QString sql = u("SELECT DISTINCTROW Deltagere.KapflyvningREF, Kapflyvninger.Uge, Left([Farvekode],2) AS KFK, LMU, "
                    "Stationer.Navn AS Station, ");
    // AntalSlag is not an aggregate, so the same flag must also add it to GROUP BY at the end.
    if (withLoftCount)
        sql += QStringLiteral("AntalSlag, ");
    // Jet's True is -1, so the minus turns a sum of comparisons into a count: three entries with
    // Køn 'A' sum to -3 and give Han = 3.
    sql += u("Slag.Kodenr, Slag.Navn, Count(Deltagere.[Ring nummer]) AS [Antal_Ring nummer], "
             "-Sum([Deltagere].[Køn]='A') AS Han, -Sum([Deltagere].[Køn]='U') AS Hun, ");
    // Yields 24 count columns, SekA1 to SekB6 and GrpA1 to GrpB6. SekA3 counts the entries whose
    // Sektion A is exactly 3. The IsNull test makes a missing stake False instead of Null, so a
    // loft without stakes gets 0.
    for (const char* kind : {"Sektion", "Gruppe"})
        for (const char klass : {'A', 'B'})
            for (int k = 1; k <= 6; ++k)
                sql += QStringLiteral("-Sum(Not IsNull([%1 %2]) And [%1 %2]=%3) AS %4%2%3, ")
                           .arg(u(kind), QChar::fromLatin1(klass))
                           .arg(k)
                           .arg(QString::fromUtf8(kind).startsWith(QLatin1Char('S')) ? QStringLiteral("Sek")
                                                                                      : QStringLiteral("Grp"));
    // Tillæg and Spil add up aliases defined further on in the same select list, A1 to B6 among
    // them, so renaming one of those means changing the sum too. Tillæg_due and Gebyr are summed
    // per entry, Tillæg_Fast and GebyrSlag taken once per row: four entries with Gebyr 50 and
    // GebyrSlag 200 give Geb = 2 and Gebf = 2. The Indskud amounts are not divided by 100.
    sql += u("-Sum(Not IsNull([Pulje]) And [Pulje]='X') AS KlP, -Sum(Not IsNull([Elite]) And [Elite]='X') AS KlE, "
             "-Sum(Not IsNull([Z_spil]) And [Z_spil]='X') AS KlZ, -Sum(Not IsNull([R_spil]) And [R_spil]='X') AS KlR, "
             "[Tild]+[Tilf] AS Tillæg, [Geb]+[Gebf]+[P]+[E]+[Z]+[R]+[A1]+[A2]+[A3]+[A4]+[A5]+[A6]+[B1]+[B2]+[B3]+"
             "[B4]+[B5]+[B6] AS Spil, Sum(IIf(IsNull([Tillæg_due]),0,[Tillæg_due]/100)) AS Tild, "
             "IIf(IsNull([Tillæg_Fast]),0,[Tillæg_Fast]/100) AS Tilf, Sum(IIf(IsNull([Gebyr]),0,[Gebyr]/100)) AS Geb, "
             "IIf(IsNull([GebyrSlag]),0,[GebyrSlag]/100) AS Gebf, Sum(IIf([Pulje] = 'X',[Indskud].[KL_P],0)) AS P, "
             "Sum(IIf([Elite] = 'X',[Indskud].[KL_E],0)) AS E, Sum(IIf([Z_spil] = 'X',[Indskud].[KL_Z],0)) AS Z, "
             "Sum(IIf([R_spil] = 'X',[Indskud].[KL_R],0)) AS R, ");
    // The amounts are cumulative, unlike the counts above: an entry with Sektion A = 3 adds
    // A_Klasse1 to A1, A_Klasse2 to A2 and A_Klasse3 to A3. A Gruppe stake is added on top of the
    // Sektion stake. A Null stake fails the comparison and adds 0.
    for (const char klass : {'A', 'B'})
        for (int k = 1; k <= 6; ++k)
            sql += QStringLiteral("Sum(IIf([Sektion %1]>=%2,[%1_Klasse%2],0)+IIf([Gruppe %1]>=%2,[%1_Klasse%2],0)) AS "
                                  "%1%2, ")
                       .arg(QChar::fromLatin1(klass))
                       .arg(k);
    sql += u("Null AS Blank, Slagspil AS IndkskudSlag, Gebyr, GebyrSlag, Tillæg_Due, Tillæg_Fast, GratisDuer ");
    // A race whose Regi is 'Privat' takes its amounts from the 'Sektion' row of Indskud. These are
    // inner joins, so a race without a matching station, Indskud row or, in the first form, loft
    // count gives no rows. The source put in for %1 must go by the name Q_KapflAntalSlag, which
    // the ON clause uses.
    sql += withLoftCount
               ? u("FROM Stationer INNER JOIN ((((Kapflyvninger Inner Join %1 ON "
                   "Kapflyvninger.RecordCounter=Q_KapflAntalSlag.KapflyvningRef) INNER JOIN Deltagere ON "
                   "Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) INNER JOIN Slag ON Deltagere.SlagRef = "
                   "Slag.Navn) INNER JOIN Indskud ON IIf(Kapflyvninger.Regi='Privat', 'Sektion', Kapflyvninger.Regi) = "
                   "Indskud.Regi) ON Stationer.Stationsnr = Kapflyvninger.Station ")
                     .arg(schema::loftCountSource(races))
               : u("FROM Stationer INNER JOIN (((Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
                   "Deltagere.KapflyvningREF) INNER JOIN Slag ON Deltagere.SlagRef = Slag.Navn) INNER JOIN Indskud ON "
                   "IIf(Kapflyvninger.Regi='Privat', 'Sektion', Kapflyvninger.Regi) = Indskud.Regi) ON "
                   "Stationer.Stationsnr = Kapflyvninger.Station ");
    sql += condition;
    // Jet rejects a selected column that is neither aggregated nor grouped, so a plain column
    // added to the select list must be added here as well.
    sql += u("GROUP BY Deltagere.KapflyvningREF, Kapflyvninger.Uge, Left([Farvekode],2), LMU, Stationer.Navn, "
             "Slag.Kodenr, Slag.Navn, Slagspil, IIf(IsNull([Tillæg_Fast]),0,[Tillæg_Fast]/100), "
             "IIf(IsNull([GebyrSlag]),0,[GebyrSlag]/100), Null, Gebyr, GebyrSlag, Tillæg_Due, Tillæg_Fast, GratisDuer");
    if (withLoftCount)
        sql += QStringLiteral(", AntalSlag");
    return sql;
}

// A scope other than "Kapflyvning" and "Uge" is taken as a regi and compared in upper case on both
// sides. Scope "Sektion" with week 23 filters on Deltagere.Uge = 23 and on a Regi that reads
// SEKTION. Each part ends in the space that raceAccountsStatement relies on.
QString raceAccountsCondition(const QString& scope, const QString& valg)
{
    if (scope == QLatin1String("Kapflyvning"))
        return QStringLiteral("WHERE Deltagere.KapflyvningREF = ")
               + wholeNumberText(Variant(valg), QStringLiteral("Kapflyvningen")) + QLatin1Char(' ');
    QString c = QStringLiteral("WHERE Deltagere.Uge = ") + weekText(Variant(valg)) + QLatin1Char(' ');
    if (scope != QLatin1String("Uge"))
        c += QStringLiteral("And UCase(Kapflyvninger.Regi) = ") + dao::jetLiteral(Variant(scope.toUpper()))
             + QLatin1Char(' ');
    return c;
}

// For a regi this lets through the whole week's races; the narrowing to the regi comes from
// raceAccountsCondition, so the two must be used with the same scope and valg.
QString raceAccountsRaces(const QString& scope, const QString& valg)
{
    return scope == QLatin1String("Kapflyvning")
               ? schema::racesOne(wholeNumberText(Variant(valg), QStringLiteral("Kapflyvningen")))
               : schema::racesEnteredInWeek(weekText(Variant(valg)));
}

// Joins two selects: RecType 2 is a placed pigeon of the loft, RecType 1 a row of
// Q_Foreningsvindere repeated for each loft with a placed pigeon in that race. Since RecType sorts
// before Placering, the winner stands above the loft's own pigeons. f2 filters the first select
// and f1 the second, because their column names differ; a filter added to one alone would leave
// the other's rows unfiltered.
QString clockingListStatement(const QString& loft, const QString& week, const QString& colourCode)
{
    // The lofts with a placed pigeon in a race are found through one lookup of the placed loft and
    // race pairs, not a search of the race's entries for every loft and winner.
    QString f1, f2;
    if (!loft.isEmpty()) {
        f2 += QStringLiteral(" AND SlagRef = ") + dao::jetLiteral(Variant(loft));
        f1 += QStringLiteral(" AND Slag.Navn = ") + dao::jetLiteral(Variant(loft));
    }
    // A week of blanks alone counts as no filter and never reaches weekText.
    if (!week.trimmed().isEmpty()) {
        const QString w = weekText(Variant(week));
        f2 += QStringLiteral(" AND Kapflyvninger.Uge = ") + w;
        f1 += QStringLiteral(" AND Uge = ") + w;
    }
    // Matches on a prefix as long as the given code, so a one-letter code takes in the colour
    // codes beginning with that letter.
    if (!colourCode.isEmpty()) {
        const QString n = QString::number(colourCode.size());
        const QString c = dao::jetLiteral(Variant(colourCode));
        f2 += QStringLiteral(" AND Left(Kapflyvninger.Farvekode, ") + n + QStringLiteral(") = ") + c;
        f1 += QStringLiteral(" AND Left(KFK, ") + n + QStringLiteral(") = ") + c;
    }
    // UNION pairs columns by position, so both selects must keep the same 15 in the same order.
    // HjemDato counts the release day as day 1: Døgn 1 gives SlipDato itself, Døgn 2 the day
    // after. The '|' keeps loft and race apart: without it, loft X1 in race 2 and loft X in race
    // 12 would both read X12.
    return u("Select 2 As RecType, Kodenr, SlagRef, Kapflyvninger.Uge, Left(Farvekode, 2) As KFK, SlipDato, "
             "Stationer.Navn As Station, [Ring nummer], Right([Ring nummer], 4) As Lbnr, Slipdato + Døgn - 1 As "
             "HjemDato, Format(HjemKomst, 'hh\\:nn\\:ss') As HjemTid, [Meter / min] As MPM, Placering, ForeningIalt, "
             "Null As Ejer From ((Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = "
             "Kapflyvninger.RecordCounter) Left Join Slag On Deltagere.SlagRef = Slag.Navn) Left Join Stationer On "
             "Kapflyvninger.Station = Stationer.Stationsnr Where Placering > 0")
           + f2
           + u(" UNION Select 1 As RecType, Slag.Kodenr, Slag.Navn As SlagRef, Uge, KFK, SlipDato, Stationsnavn As "
               "Station, [Ring nummer], Right([Ring nummer], 4) As Lbnr, HjemDato, HjemKl As HjemTid, [Meter / min] As "
               "MPM, 1 As Placering, ForeningIalt, Slagnavn As Ejer From Slag, Q_Foreningsvindere Where (Slag.Navn & '|' "
               "& Q_Foreningsvindere.KapflyvningRef) In (Select SlagRef & '|' & KapflyvningRef From Deltagere Where "
               "Deltagere.Placering > 0)")
           + f1 + QStringLiteral(" ORDER BY Kodenr, Uge, KFK, RecType, Placering, Lbnr, [Ring nummer]");
}

// The chosen placing column is used in the select list, the lower bound and the limit, and is
// returned as Placering either way, so the templates see one name. Placings "5" keeps placings 1
// to 5 of each race, not five rows in all; entries with placing 0 are left out.
QString clubWinnersStatement(const QString& placings, bool sport)
{
    const QString p = sport ? QStringLiteral("SportPlac") : QStringLiteral("Placering");
    const QString n = placings.trimmed();
    return u("SELECT DFirst('Forening','Generelt') AS Foreningsnr, DFirst('Navn','Generelt') AS Foreningsnavn, "
             "Deltagere.KapflyvningREF, Kapflyvninger.Uge, Left(Farvekode,2) AS KFK, Kapflyvninger.Station, "
             "Stationer.Navn AS Stationsnavn, Kapflyvninger.SlipDato, Format(Slag.Kodenr,'000') AS Kodenr, Slag.Navn "
             "AS Slagnavn, Deltagere.[Ring nummer], SlipDato+Døgn-1 AS HjemDato, Deltagere.HjemKomst AS HjemKl, "
             "Deltagere.[Meter / min], Deltagere.ForeningIalt, (Select Afstand From Afstandsliste Where SlagRef = "
             "Slag.Kodenr And Stationsnr = Kapflyvninger.Station) AS Afstand, Deltagere.")
           + p
           + u(" As Placering FROM ((Deltagere INNER JOIN Kapflyvninger ON Deltagere.KapflyvningREF = "
               "Kapflyvninger.RecordCounter) LEFT JOIN Slag ON Deltagere.SlagRef = Slag.Navn) LEFT JOIN Stationer ON "
               "Kapflyvninger.Station = Stationer.Stationsnr WHERE Deltagere.")
           + p + QStringLiteral(">0 ")
           + (n.isEmpty() ? QString()
                          : QStringLiteral(" AND Deltagere.") + p + QStringLiteral("<=")
                                + wholeNumberText(Variant(n), QStringLiteral("Antal plac.")) + QLatin1Char(' '))
           + QStringLiteral("Order By Kapflyvninger.Uge, Left(Farvekode,2), Deltagere.[Meter / min] DESC");
}

// The statement is complete before the stored query is touched, so a key or week that is not a
// whole number raises and leaves that query as it was.
PrintOut printRaceAccounts(const Udskriftsjob& job, dao::Database& db)
{
    const QString scope = text(job.Param2);
    const QString sql =
        raceAccountsStatement(raceAccountsCondition(scope, job.Valg), true, raceAccountsRaces(scope, job.Valg));
    // Param1 matters just for weekly scopes, where "KFK" picks regnskf1.rpt; a single race gets
    // regnskf.rpt whatever Param1 holds.
    const QString templateName = scope == QLatin1String("Kapflyvning") ? QStringLiteral("regnskf.rpt")
                                 : text(job.Param1) == QLatin1String("KFK") ? QStringLiteral("regnskf1.rpt")
                                                                           : QStringLiteral("regnskf2.rpt");
    // The new text goes into Q_KapflyvningsregnskabF1, while the print-out selects from
    // Q_KapflyvningsregnskabF.
    db.queryDef(QStringLiteral("Q_KapflyvningsregnskabF1")).setSql(sql);
    return simplePrintOut(templateName, QStringLiteral("Select * From Q_KapflyvningsregnskabF"),
                  QStringLiteral("Foreningens kapflyvn.regnsk."), db);
}

PrintOut printClockList(const Udskriftsjob& job, dao::Database& db)
{
    const QString week = weekText(Variant(job.Valg));
    // The week goes into the heading beside the club's row, so a week without clocks names it too.
    PrintOut out = simplePrintOut(QStringLiteral("urliste.rpt"),
                                  QStringLiteral("Select Generelt.*, ") + week + QStringLiteral(" As Uge From Generelt"),
                                  QStringLiteral("Urliste"), db);
    out.recordset2 = db.openRecordset(QStringLiteral("Select * From Q_Urliste Where UgeRef = ") + week,
                                      dao::RecordsetType::Snapshot);
    // The first recordset holds the heading row even in a week without clocks, so the lines are
    // marked as being in the second.
    out.linesInSecondTable = true;
    // The week is copied because it is local to this function, but db is held by reference and
    // must outlive the returned PrintOut.
    out.whyEmpty = [&db, week] { return emptyClockListText(db, week); };
    return out;
}

// Tells a week without races from one that has races but no clock details. The week goes into the
// SQL unquoted, hence the need for plain digits.
QString emptyClockListText(dao::Database& db, const QString& week)
{
    const dao::Recordset races = db.openRecordset(
        QStringLiteral("SELECT Count(*) FROM Kapflyvninger WHERE Uge = ") + week, dao::RecordsetType::Snapshot,
        dao::dbReadOnly);
    // Count(*) without GROUP BY gives one row even when nothing matches, so the value can be read
    // without an end-of-data test.
    if (CLng(races.value(0)) == 0)
        return u("der er ingen kapflyvninger i uge %1").arg(week);
    return u("der er ikke indtastet uroplysninger for noget slag i uge %1").arg(week);
}

// DISTINCT folds a loft's entries in a race into one line: ten pigeons still give one. SlagRef
// differs by table, holding the loft's name in Deltagere but its Kodenr in Afstandsliste, so the
// two joins to Slag use different columns. A loft without a distance to the race's station is left
// out.
PrintOut printReportList(const Udskriftsjob& job, dao::Database& db)
{
    const QString sql =
        u("SELECT DISTINCT Format(Slag.Kodenr, '000') As Slag, Slag.Navn AS Slagnavn, Kapflyvninger.Uge, "
          "Left([Farvekode],2) AS KFK, Stationer.Stationsnr, Stationer.Navn AS Stationsnavn, Afstandsliste.Afstand FROM "
          "Stationer INNER JOIN ((Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
          "Deltagere.KapflyvningREF) INNER JOIN (Slag INNER JOIN Afstandsliste ON Slag.Kodenr = Afstandsliste.SlagRef) "
          "ON Deltagere.SlagRef = Slag.Navn) ON (Stationer.Stationsnr = Kapflyvninger.Station) AND "
          "(Stationer.Stationsnr = Afstandsliste.Stationsnr) Where Kapflyvninger.Uge = ")
        + weekText(Variant(job.Valg));
    db.queryDef(QStringLiteral("Q_Print_IndbListe")).setSql(sql);
    return simplePrintOut(QStringLiteral("indblist.rpt"), sql, QStringLiteral("Indberetningsliste"), db);
}

// The stored query finds each loft's latest RgnIndlæst and ResIndlæst for the week, and must be
// set before the select that reads it. The week filter belongs in there: placed on the outer
// select, it would drop the lofts without entries that the LEFT JOIN keeps.
PrintOut printCheckList(const Udskriftsjob& job, dao::Database& db)
{
    const QString week = weekText(Variant(job.Valg));
    db.queryDef(QStringLiteral("Q_Box_Kontrol1"))
        .setSql(u("SELECT SlagRef, Kapflyvninger.Uge, Max(RgnIndlæst) AS Rgn, Max(ResIndlæst) AS Res FROM "
                  "Kapflyvninger RIGHT JOIN Deltagere ON Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF WHERE "
                  "Kapflyvninger.Uge=")
                + week + QStringLiteral(" GROUP BY SlagRef, Kapflyvninger.Uge"));
    // The week is written in as a constant so that lofts without a matching row show it too. The
    // backslash makes the slash literal, where Format would otherwise put the system's date
    // separator.
    return simplePrintOut(QStringLiteral("boxkontr.rpt"),
                  QStringLiteral("SELECT Format(Slag.Kodenr, '000') AS Kodenr, Navn, ") + week
                      + u(" As Uge, Format(Q_Box_Kontrol1.Rgn, 'dd\\/mm hh:nn') AS Rgn, Format(Q_Box_Kontrol1.Res, "
                          "'dd\\/mm hh:nn') AS Res FROM Slag LEFT JOIN Q_Box_Kontrol1 ON Slag.Navn = "
                          "Q_Box_Kontrol1.SlagRef ORDER BY Kodenr"),
                  QStringLiteral("Box-kontrolliste"), db);
}

// Valg is the loft name here, not the week as in the neighbouring lists; Param1 is the week and
// Param2 the colour code.
PrintOut printClockingList(const Udskriftsjob& job, dao::Database& db)
{
    const QString sql = clockingListStatement(job.Valg, text(job.Param1), text(job.Param2));
    db.queryDef(QStringLiteral("Q_Stemplingsliste")).setSql(sql);
    PrintOut out = simplePrintOut(QStringLiteral("stempl.rpt"), QStringLiteral("Select * From Generelt"),
                          QStringLiteral("Stemplingsliste"), db);
    // The lines are opened straight from the statement text, not through Q_Stemplingsliste, which
    // receives the same text.
    out.recordset2 = db.openRecordset(sql, dao::RecordsetType::Snapshot);
    out.linesInSecondTable = true;
    return out;
}

// Valg is the number of placings, and a non-zero Param1 switches to the sport placing.
PrintOut printClubWinners(const Udskriftsjob& job, dao::Database& db)
{
    const QString sql = clubWinnersStatement(job.Valg, CDbl(job.Param1.value()) != 0);
    // The winners' template needs exactly "1" after trimming; an empty Valg, meaning all placings,
    // gets KapfTopX.rpt.
    const QString templateName =
        job.Valg.trimmed() == QLatin1String("1") ? QStringLiteral("KapfVind.rpt") : QStringLiteral("KapfTopX.rpt");
    return simplePrintOut(templateName, sql, QStringLiteral("Foreningsvindere"), db);
}

} // namespace pv::printing
