/*
 * Builds the Jet SQL for the entry list, the correction form, the participant list and the race
 * plan, and turns it into print-outs. For the first three, a job is read into an EntrySelection,
 * from which one shared condition is derived for race, week or regi and, if wanted, a single loft.
 * The statements are glued together from fixed text, the stake columns and count sources, then
 * stored in saved queries before the report's recordset is opened. For an empty entry list, the
 * joins are retried one at a time to find the reason.
 */
#include "printing/race_entries.h"

#include "platform/dao/dialect.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"
#include "schema/race_counts.h"

namespace pv::printing {

namespace {

// The SQL and messages hold Danish letters, so narrow literals must be read as UTF-8 or column
// names such as Køn and Tillæg_Due would not match.
QString u(const char* s) { return QString::fromUtf8(s); }

const QString kRace = QStringLiteral("Kapflyvning");
const QString kWeek = QStringLiteral("Uge");

// The scope's part of a condition, with the given column names for race, week and regi, and the
// loft column for one loft.
QString condition(const EntrySelection& s, const QString& start, const char* race, const char* week,
                  const char* regi, const char* loft)
{
    // The scope is the word for a race, the word for a week, or else the name of a regi. A regi
    // scope still takes its week from valg, so "Sektion" with week 12 asks for both the week and
    // the regi.
    QString c = start;
    if (s.scope == kRace)
        c += u(race) + QStringLiteral(" = ") + wholeNumberText(Variant(s.valg), QStringLiteral("Kapflyvningen"));
    else
        c += u(week) + QStringLiteral(" = ") + weekText(Variant(s.valg));
    // Both sides are put in upper case, so the regi is matched without regard to case.
    if (s.scope != kRace && s.scope != kWeek)
        c += QStringLiteral(" And UCase(") + u(regi) + QStringLiteral(") = ") + dao::jetLiteral(Variant(s.scope.toUpper()));
    // The loft is text from the request and goes through jetLiteral, so that it stands in the SQL
    // as one literal.
    if (!s.allLofts)
        c += QStringLiteral(" And ") + u(loft) + QStringLiteral(" = ") + dao::jetLiteral(Variant(s.loft));
    return c;
}

// Beløb adds up aliases from Tild to B6 that stakeColumns defines after this text, so a renamed or
// dropped alias there breaks the sum. The text ends in a comma because those columns follow
// directly. Station gets its distance only when there is one, since a joined null would leave a
// stray " km.".
const char* const kEntryListHead =
    "SELECT DISTINCTROW Deltagere.KapflyvningREF, Left([Farvekode],2) AS KFK, Kapflyvninger.Uge, Trim(Stationer.Navn) "
    "& IIF(Not IsNull(Afstand), ', ' & Afstand & ' km.', '') AS Station, AntalSlag, Slag.Kodenr AS Slagnr, Slag.Navn "
    "AS Slag, Deltagere.[Ring nummer], Right(Deltagere.[Ring nummer], 4) AS Lobenr, Deltagere.Køn, Deltagere.[Sektion "
    "A], Deltagere.[Sektion B], Deltagere.[Gruppe A], Deltagere.[Gruppe B], Deltagere.Pulje, Deltagere.Elite, "
    "Deltagere.Z_spil, Deltagere.R_spil, Deltagere.Sportsdue, Deltagere.Forening, Deltagere.DueMarkering, "
    "[Tild]+[Geb]+[Tilf]+[Gebf]+[P]+[E]+[Z]+[R]+[A1]+[A2]+[A3]+[A4]+[A5]+[A6]+[B1]+[B2]+[B3]+[B4]+[B5]+[B6] AS Beløb, ";

// %1 the pigeons of each loft, %2 the lofts (race_counts.h).
const char* const kEntryListTail =
    "Q_Kapflyvningsanmeldelse1.[Antal duer], DLookup('Slagspil','Indskud',\"Regi='\" & "
    "IIF(Kapflyvninger.Regi='Privat','Sektion',Kapflyvninger.Regi) & \"'\") AS Slagspil, Gebyr, GebyrSlag, "
    "Tillæg_Due, Tillæg_Fast, GratisDuer "
    "FROM (((((Stationer INNER JOIN (Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
    "Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) INNER JOIN Slag ON Deltagere.SlagRef "
    "= Slag.Navn) INNER JOIN %1 ON (Deltagere.KapflyvningREF = "
    "Q_Kapflyvningsanmeldelse1.KapflyvningREF) AND (Slag.Navn = Q_Kapflyvningsanmeldelse1.SlagRef)) INNER JOIN "
    "Indskud ON IIf(Kapflyvninger.Regi='Privat', 'Sektion', Kapflyvninger.Regi) = Indskud.Regi) INNER JOIN "
    "%2 ON Deltagere.KapflyvningREF = Q_KapflAntalSlag.KapflyvningREF) INNER JOIN Afstandsliste ON "
    "Kapflyvninger.Station = Afstandsliste.Stationsnr AND Slag.Kodenr = Afstandsliste.SlagRef ";

// Has the same Beløb sum and the same dependence on stakeColumns as the entry list. Its tail does
// not join Afstandsliste, so an entry whose loft has no distance to the station still reaches the
// correction form.
const char* const kCorrectionHead =
    "SELECT DISTINCTROW DFirst('Forening', 'Generelt') AS Foreningsnr, DFirst('Sektion', 'Generelt') AS Sektion, "
    "Deltagere.KapflyvningREF, Left([Farvekode],2) AS KFK, Kapflyvninger.Uge, Stationer.Navn AS Station, "
    "Format(Slipdato, 'dd\\/mm yyyy') AS Slip, Slag.Kodenr AS Slagnr, Slag.Navn AS Slag, Deltagere.[Ring nummer], "
    "Right(Deltagere.[Ring nummer], 4) AS Lobenr, Deltagere.Køn, Deltagere.[Sektion A], Deltagere.[Sektion B], "
    "Deltagere.[Gruppe A], Deltagere.[Gruppe B], Deltagere.Pulje, Deltagere.Elite, Deltagere.Z_spil, "
    "Deltagere.R_spil, Deltagere.Sportsdue, Deltagere.Forening, Deltagere.DueMarkering, IIf(IsNull(Anlægstype), "
    "Null, 'E') AS E_anlæg, [Tild]+[Geb]+[Tilf]+[Gebf]+[P]+[E]+[Z]+[R]+[A1]+[A2]+[A3]+[A4]+[A5]+[A6]+[B1]+[B2]+[B3]+"
    "[B4]+[B5]+[B6] AS Beløb, ";

// %1 the pigeons of each loft (race_counts.h).
const char* const kCorrectionTail =
    "Q_Kapflyvningsanmeldelse1.[Antal duer], [Første due], DLookup('Slagspil','Indskud',\"Regi='\" & "
    "IIF(Kapflyvninger.Regi='Privat','Sektion',Kapflyvninger.Regi) & \"'\") AS Slagspil, Gebyr, GebyrSlag, "
    "Tillæg_Due, Tillæg_Fast, GratisDuer "
    "FROM (((Stationer INNER JOIN (Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
    "Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) INNER JOIN Slag ON Deltagere.SlagRef "
    "= Slag.Navn) INNER JOIN %1 ON (Slag.Navn = Q_Kapflyvningsanmeldelse1.SlagRef) AND "
    "(Deltagere.KapflyvningREF = Q_Kapflyvningsanmeldelse1.KapflyvningREF)) INNER JOIN Indskud ON "
    "IIf(Kapflyvninger.Regi='Privat', 'Sektion', Kapflyvninger.Regi) = Indskud.Regi ";

// Pairs the numbers in VaccNr with the chosen race and loft rows to make empty lines: %1 is the
// pigeon count, %2 the highest line number and %3 the selection. It is the second half of a UNION,
// which matches columns by position, so its columns must keep the order and number of those in
// kCorrectionForm. That is also why Format(Slagnr,'000') needs no alias.
const char* const kBlankRows =
    "SELECT Nr, Uge, Farvekode, Station, Slip, Null AS Lbnr, Null AS Ringnummer, Null AS Køn, 0 AS Sportsdue, Null AS "
    "SektionA, Null AS SektionB, Null AS GruppeA, Null AS GruppeB, 0 AS Pulje, 0 AS Elite, 0 AS Z_Spil, 0 AS R_Spil, "
    "Null AS Forening, Null AS DueMarkering, Format(Slagnr,'000'), Slagnavn, Foreningsnr, Sektion, Null AS E_anlæg, "
    "%1, IIf(AntalSlagspil>0,'X',Null) AS S_Spil, 0 AS Pris, Gebyr, GebyrSlag, Tillæg_Due, Tillæg_Fast, GratisDuer "
    "FROM VaccNr, (SELECT DISTINCT * FROM Q_KapflSlag WHERE True%3) AS Q_KapflSlag WHERE Nr>0 AND %2";

// The filled lines, numbered 0 to stand apart from the empty ones. The LEFT JOIN keeps entries
// whose loft has no Slagspil row for the race. The loft's stake is added to Pris only on the line
// where the ring number equals Første due, so it is charged once per loft and not once per pigeon.
const char* const kCorrectionForm =
    "Select 0 AS Nr, Uge, KFK As Farvekode, Station, Slip, Lobenr AS Lbnr, [Ring nummer] AS Ringnummer, Køn, "
    "IIf(Q_Kapflyvningsanmeldelse2.Sportsdue='X',True,False) AS Sportsdue, trim(str([Sektion A])) AS SektionA, "
    "trim(str([Sektion B])) AS SektionB, trim(str([Gruppe A])) As GruppeA, trim(str([Gruppe B])) As GruppeB, "
    "IIf(Q_Kapflyvningsanmeldelse2.Pulje='X',True,False) AS Pulje, IIf(Q_Kapflyvningsanmeldelse2.Elite='X',True,False) "
    "AS Elite, IIf(Q_Kapflyvningsanmeldelse2.Z_Spil='X',True,False) AS Z_Spil, "
    "IIf(Q_Kapflyvningsanmeldelse2.R_Spil='X',True,False) AS R_Spil, Forening, DueMarkering, "
    "Format(Q_Kapflyvningsanmeldelse2.Slagnr, '000') As Slagnr, Slag AS Slagnavn, Foreningsnr, Sektion, E_anlæg, "
    "[Antal Duer] AS Duer, IIf(Not IsNull([Slagspil].[ID]) And [Slagspil_S],'X',Null) AS S_Spil, "
    "Beløb+IIf(Not IsNull([Slagspil].[ID]) And [Slagspil_S] And [Ring nummer]=[Første due],[Slagspil],0) AS Pris, "
    "Gebyr, GebyrSlag, Tillæg_Due, Tillæg_Fast, GratisDuer FROM Q_Kapflyvningsanmeldelse2 LEFT JOIN Slagspil ON "
    "Q_Kapflyvningsanmeldelse2.Slagnr = Slagspil.SlagRef AND Q_Kapflyvningsanmeldelse2.KapflyvningREF = "
    "Slagspil.KapRef UNION ";

// Joins neither Indskud nor Afstandsliste, so pigeons that the entry list drops for want of a
// stake or distance row are still listed here.
const char* const kParticipantList =
    "SELECT DISTINCTROW DFirst('Forening', 'Generelt') AS Foreningsnr, DFirst('Sektion', 'Generelt') AS Sektion, "
    "Deltagere.KapflyvningREF, Left([Farvekode],2) AS KFK, Kapflyvninger.Uge, Stationer.Navn AS Station, "
    "Format(Slipdato, 'dd\\/mm yyyy') AS Slip, Format(Slag.Kodenr, '000') AS Slagnr, Slag.Navn AS Slag, "
    "Deltagere.[Ring nummer], Right(Deltagere.[Ring nummer], 4) AS Lobenr, Deltagere.Køn, Deltagere.Sportsdue, "
    "Deltagere.Forening, Deltagere.DueMarkering, IIf(IsNull(Anlægstype), Null, 'E') AS E_anlæg "
    "FROM (Stationer INNER JOIN (Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = "
    "Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) INNER JOIN Slag ON Deltagere.SlagRef "
    "= Slag.Navn ";

// Skema is the first word after the " - " in Farvekode. For "95 - Blå skema", P1 is 3, so the
// first five characters are dropped, leaving "Blå skema"; P2 is then 4 and Skema becomes "Blå".
// Without a " - " the whole text is used, and without a space nothing is cut off the end.
const char* const kRacePlan =
    "SELECT DFirst('Forening', 'Generelt') AS Forening, DFirst('Navn', 'Generelt') AS Foreningsnavn, "
    "Kapflyvninger.Uge, InStr([Farvekode],' - ') AS P1, IIf([P1]=0,[Farvekode],Right([Farvekode],Len([Farvekode])-[P1]"
    "-2)) AS Skema1, InStr([Skema1],' ') AS P2, IIf([P2]=0,[Skema1],Left([Skema1],[P2]-1)) AS Skema, "
    "Kapflyvninger.IndlevDato, Kapflyvninger.SlipDato, Stationer.Navn, Kapflyvninger.Gebyr, Kapflyvninger.Ærespræmier, "
    "Kapflyvninger.LMU, IIf([Kl_E],'E','') & IIf([Kl_P],'P','') AS Kl, Kapflyvninger.Stipuleret_løsladelsesdato, "
    "Kapflyvninger.Tillæg_Due AS Tillæg FROM Stationer INNER JOIN Kapflyvninger ON Stationer.Stationsnr = "
    "Kapflyvninger.Station";

// The entry list's rows, with the station's name and the loft's distance apart as well: `Station`
// joins them ("Hamborg, 404,5 km."), which heads one loft but not a race of several lofts.
const char* const kEntryListRows =
    "SELECT Q.*, Trim(Stationer.Navn) AS Stationsnavn, Mid(Q.Station, Len(Trim(Stationer.Navn)) + 3) AS Afstand "
    "FROM (Q_Kapflyvningsanmeldelse AS Q INNER JOIN Kapflyvninger ON Q.KapflyvningREF = Kapflyvninger.RecordCounter) "
    "INNER JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr";

} // namespace

// The parameters are evaluated here once, so statements built from the same selection agree even
// if the request changes later. Param1 is the loft, Param2 the scope, and any nonzero Flag means
// all lofts, in which case the loft is not used in the condition.
EntrySelection EntrySelection::fromRequest(const Udskriftsjob& job)
{
    EntrySelection s;
    s.valg = job.Valg;
    s.scope = CStr(job.Param2.value());
    s.loft = CStr(job.Param1.value());
    s.allLofts = job.Flag != 0;
    return s;
}

// The column names are qualified, so a statement that ends in this condition must have Deltagere,
// Kapflyvninger and Slag among its tables. The loft is matched by name, not by number.
QString entryCondition(const EntrySelection& s)
{
    return condition(s, QStringLiteral("Where "), "Deltagere.KapflyvningREF", "Deltagere.Uge", "Kapflyvninger.Regi",
                     "Slag.Navn");
}

namespace {

// The races whose entries a selection's counts read: its race, or those entered in its week.
QString entryRaces(const EntrySelection& s)
{
    // A regi scope also counts over its whole week; the statement's own condition then narrows the
    // rows to the regi.
    return s.scope == kRace ? schema::racesOne(wholeNumberText(Variant(s.valg), QStringLiteral("Kapflyvningen")))
                            : schema::racesEnteredInWeek(weekText(Variant(s.valg)));
}

} // namespace

// Starts with AND because it is put straight after "WHERE True" in kBlankRows. The names are bare
// since it filters Q_KapflSlag on its own, before the line numbers come in.
QString kapflSlagCondition(const EntrySelection& s)
{
    return condition(s, QStringLiteral(" AND "), "KapflyvningREF", "Uge", "Regi", "Slagnavn");
}

QString stakeColumns()
{
    // Nulls are turned into 0 because one null term would make the whole Beløb null. The fees are
    // divided by 100, while the KL_ stakes are taken as they are. Tillæg_Fast and GebyrSlag count
    // only on the loft's first pigeon, so the loft pays them once.
    QString c = u("IIf(IsNull([Tillæg_due]),0,[Tillæg_due]/100) AS Tild, IIf(IsNull([Gebyr]),0,[Gebyr]/100) AS Geb, "
                  "IIf([Deltagere].[Ring nummer]=[Første due],IIf(IsNull([Tillæg_Fast]),0,[Tillæg_Fast]/100),0) AS "
                  "Tilf, IIf([Deltagere].[Ring nummer]=[Første due],IIf(IsNull([GebyrSlag]),0,[GebyrSlag]/100),0) AS "
                  "Gebf, IIf([Pulje]='X' And Not IsNull([Indskud].[KL_P]),[Indskud].[KL_P],0) AS P, IIf([Elite]='X' "
                  "And Not IsNull([Indskud].[KL_E]),[Indskud].[KL_E],0) AS E, IIf([Z_spil]='X' And Not "
                  "IsNull([Indskud].[KL_Z]),[Indskud].[KL_Z],0) AS Z, IIf([R_spil]='X' And Not "
                  "IsNull([Indskud].[KL_R]),[Indskud].[KL_R],0) AS R, ");
    // Sektion and Gruppe hold the highest class entered, and all classes up to it are paid. With
    // Sektion A at 3 and Gruppe A at 1, A1 counts its stake twice, A2 and A3 once, and A4 to A6
    // give 0. The comma after the last column is needed because the tail's columns follow.
    for (const char klass : {'A', 'B'})
        for (int k = 1; k <= 6; ++k)
            c += QStringLiteral("IIf(Not IsNull([%1_Klasse%2]) And [Sektion %1]>=%2,[%1_Klasse%2],0)+IIf(Not "
                                "IsNull([%1_Klasse%2]) And [Gruppe %1]>=%2,[%1_Klasse%2],0) AS %1%2, ")
                     .arg(QChar::fromLatin1(klass))
                     .arg(k);
    return c;
}

QString entryListStatement(const EntrySelection& s)
{
    const QString races = entryRaces(s);
    // The count sources are put into the tail before the condition is added, so a percent sign in
    // a loft name cannot be taken for a marker.
    return u(kEntryListHead) + stakeColumns()
           + u(kEntryListTail).arg(schema::entryCountSource(races), schema::loftCountSource(races)) + entryCondition(s);
}

QString correctionEntriesStatement(const EntrySelection& s, bool blank)
{
    // A blank form needs no entries, but correctionFormStatement still reads this query's columns.
    // "Where False" keeps the columns and returns no row.
    if (blank)
        return u(kCorrectionHead) + stakeColumns() + u(kCorrectionTail).arg(schema::entryCountSource({}))
               + QStringLiteral("Where False");
    return u(kCorrectionHead) + stakeColumns() + u(kCorrectionTail).arg(schema::entryCountSource(entryRaces(s)))
           + entryCondition(s);
}

QString correctionFormStatement(const EntrySelection& s, bool blank)
{
    // The race and loft pairs are chosen once, before they are paired with the line numbers, so
    // each pair's entries are counted once rather than once per line.
    const QString rows = u(kBlankRows).arg(blank ? QStringLiteral("0 AS Duer") : QStringLiteral("AntalDuer AS Duer"),
                                           blank ? QStringLiteral("Nr<=27") : QStringLiteral("Nr<=27-(AntalDuer MOD 27)"),
                                           kapflSlagCondition(s));
    return u(kCorrectionForm) + rows + QStringLiteral(" ORDER BY Slagnr, Uge, Farvekode, Lbnr, Ringnummer");
}

// Sorts by the last four characters of the ring number, the part shown as Lobenr; the full number
// then settles the order of pigeons that share them.
QString participantListStatement(const EntrySelection& s)
{
    return u(kParticipantList) + entryCondition(s)
           + QStringLiteral(" Order By Deltagere.Uge, Kapflyvninger.Farvekode, Right(Deltagere.[Ring nummer], 4), "
                            "Deltagere.[Ring nummer]");
}

// Starts from all races and removes the groups not asked for, judged by the first two characters
// of Farvekode as text. Federation covers 88 to 94, section 95 and 96, and private the rest. With
// only federation chosen, the last two conditions leave 88 to 94; with nothing chosen the
// conditions exclude each other and no race is left.
QString racePlanStatement(bool federation, bool section, bool privat)
{
    QString c;
    const auto add = [&c](const char* part) {
        c += (c.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" And ")) + u(part);
    };
    // Runs first and writes its own "Where", so the later calls to add find the text filled and
    // continue with "And". The Or pairs stand in brackets because And binds tighter.
    if (!federation)
        c = QStringLiteral(" Where (Left(Farvekode, 2) > '94' Or Left(Farvekode, 2) < '88')");
    if (!section)
        add("(Left(Farvekode, 2) < '95' Or Left(Farvekode, 2) > '96')");
    if (!privat)
        add("Left(Farvekode, 2) < '97' And Left(Farvekode, 2) >= '88'");
    return u(kRacePlan) + c;
}

PrintOut printEntryList(const Udskriftsjob& job, dao::Database& db)
{
    const EntrySelection s = EntrySelection::fromRequest(job);
    const QString sql = entryListStatement(s);
    // A single race has a template of its own; a week and a regi, which may span several races,
    // share the other.
    const QString templateName = s.scope == kRace ? QStringLiteral("kapanm.rpt") : QStringLiteral("kapanm2.rpt");
    // The correction form stores its entry part under this same name, so the saved text belongs to
    // whichever of the two prints ran last.
    db.queryDef(QStringLiteral("Q_Kapflyvningsanmeldelse2")).setSql(sql);
    // kEntryListRows cuts the distance back out of Station by skipping the trimmed name and the
    // two characters ", ". For "Hamborg, 404,5 km." it starts at 7 + 3 = 10 and gives "404,5 km.".
    PrintOut out = simplePrintOut(templateName, u(kEntryListRows), QStringLiteral("Kapflyvningsanmeldelse"), db);
    // The selection is copied because it is a local, but the database is held by reference, so the
    // print-out's whyEmpty must not be called after the database is gone.
    out.whyEmpty = [&db, s] { return emptyEntryListText(db, s); };
    return out;
}

// Repeats the entry list's condition over a growing chain of joins. As inner joins only take rows
// away, the step at which the count first reaches 0 names the missing data, so the steps must keep
// their order.
QString emptyEntryListText(dao::Database& db, const EntrySelection& s)
{
    const QString condition = entryCondition(s);
    const auto none = [&db, &condition](const QString& from) {
        const dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Count(*) FROM ") + from + QLatin1Char(' ') + condition,
                                                   dao::RecordsetType::Snapshot, dao::dbReadOnly);
        return CLng(rs.value(0)) == 0;
    };
    const bool oneRace = s.scope == kRace;
    // A race key that does not exist would otherwise be reported as a race without entries. A week
    // or regi has no such row to look for.
    if (oneRace) {
        const dao::Recordset race = db.openRecordset(
            QStringLiteral("SELECT Count(*) FROM Kapflyvninger WHERE RecordCounter = ")
                + wholeNumberText(Variant(s.valg), QStringLiteral("Kapflyvningen")),
            dao::RecordsetType::Snapshot, dao::dbReadOnly);
        if (CLng(race.value(0)) == 0)
            return u("kapflyvningen findes ikke");
    }
    // The entry list's joins one by one: the first that leaves no entry is the reason.
    QString from = u("(Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) "
                     "INNER JOIN Slag ON Deltagere.SlagRef = Slag.Navn");
    // Slag is joined from the first step because the condition may name Slag.Navn. An entry whose
    // loft is not found in Slag therefore also counts as no entry.
    if (none(from)) {
        const QString races = oneRace                ? u("kapflyvningen")
                              : s.scope == kWeek     ? u("uge %1").arg(weekText(Variant(s.valg)))
                                                     : u("regi %1 i uge %2").arg(s.scope, weekText(Variant(s.valg)));
        return s.allLofts ? u("der er ingen duer tilmeldt %1").arg(races)
                          : u("slaget %1 har ingen duer tilmeldt %2").arg(s.loft, races);
    }
    // Jet wants nested joins in brackets, so the chain so far is wrapped before the next table is
    // added.
    from = QLatin1Char('(') + from + u(") INNER JOIN Stationer ON Stationer.Stationsnr = Kapflyvninger.Station");
    if (none(from))
        return oneRace ? u("kapflyvningen har ingen station") : u("kapflyvningerne har ingen station");
    // Private races use the stakes of "Sektion", with the same mapping as the list's own join; if
    // the two differed, the reason given could be wrong.
    from = QLatin1Char('(') + from
           + u(") INNER JOIN Indskud ON IIf(Kapflyvninger.Regi='Privat', 'Sektion', Kapflyvninger.Regi) = Indskud.Regi");
    if (none(from))
        return oneRace ? u("der er ikke angivet indskud for kapflyvningens regi")
                       : u("der er ikke angivet indskud for kapflyvningernes regi");
    from = QLatin1Char('(') + from
           + u(") INNER JOIN Afstandsliste ON Kapflyvninger.Station = Afstandsliste.Stationsnr AND Slag.Kodenr = "
               "Afstandsliste.SlagRef");
    if (none(from))
        return u("der er ikke angivet afstand fra stationen til de tilmeldte slag");
    // These joins all leave entries, so no reason is claimed and the message only names the
    // print-out.
    return {};
}

PrintOut printCorrectionForm(const Udskriftsjob& job, dao::Database& db)
{
    const EntrySelection s = EntrySelection::fromRequest(job);
    // Param3 tells whether an empty form is wanted. Both statements must get the same value, since
    // the form's text reads the entry part.
    const bool blank = CBool(job.Param3.value());
    const QString entries = correctionEntriesStatement(s, blank);
    const QString form = correctionFormStatement(s, blank);
    // Both texts are written before every use, so the form reads the entry part it was made for.
    db.queryDef(QStringLiteral("Q_Kapflyvningsanmeldelse2")).setSql(entries);
    // The recordset is opened from the text itself, so Q_Anmeld holds a copy of what is printed
    // and is not its source.
    db.queryDef(QStringLiteral("Q_Anmeld")).setSql(form);
    return simplePrintOut(QStringLiteral("anmeld.rpt"), form, QStringLiteral("Korrektionsskema"), db);
}

PrintOut printParticipantList(const Udskriftsjob& job, dao::Database& db)
{
    // The same text goes to the saved query and to the recordset, so the two cannot differ for
    // this print.
    const QString sql = participantListStatement(EntrySelection::fromRequest(job));
    db.queryDef(QStringLiteral("Q_DeltListe")).setSql(sql);
    return simplePrintOut(QStringLiteral("deltlist.rpt"), sql, QStringLiteral("Deltagerliste"), db);
}

PrintOut printRacePlan(const Udskriftsjob& job, dao::Database& db)
{
    // The federation choice comes as text in Valg and the other two as parameters. They are
    // compared with 0, so a ticked box counts whether it is stored as 1 or -1.
    const QString sql = racePlanStatement(Val(QStringView(job.Valg)) != 0, CDbl(job.Param1.value()) != 0,
                                          CDbl(job.Param2.value()) != 0);
    db.queryDef(QStringLiteral("Q_Kapflyvningsplan")).setSql(sql);
    return simplePrintOut(QStringLiteral("Kapplan.rpt"), sql, QStringLiteral("Kapflyvningsplan"), db);
}

} // namespace pv::printing
