/*
 * Turns a filled print request into the championship, race-choice, diploma and olympiad
 * print-outs. prepareDiplomaPrint writes the shared job, and the print functions read their
 * choices back from its Valg, Param1 and Param2. Diploma and olympiad statements are first stored
 * in a saved query, while the other kinds pass their SQL directly. Values set into SQL without
 * quotes go through a whole-number check first. The whyEmpty callbacks hold the database by
 * reference, so it has to outlive the print-out.
 */
#include "printing/championship_prints.h"

#include "platform/dao/dialect.h"
#include "platform/dao/recordset.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "printing/statement_values.h"
#include "printing/udskriftsjob.h"

#include <QRegularExpression>

namespace pv::printing {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Null, Empty and blank text are settled as off before CDbl, so the conversion only meets values
// with content. Any nonzero number is on, -1 as well as 1.
bool isOn(const RequestParam& p)
{
    const Variant v = p.value();
    if (v.isNull() || v.isEmpty())
        return false;
    if (v.isText() && v.rawText().trimmed().isEmpty())
        return false;
    return CDbl(v) != 0;
}

// The number of placings that get a diploma, `fallback` when the box was empty.
QString placingsText(const RequestParam& p, const char* fallback)
{
    // A blank box gives the fallback as it stands; other text is trimmed and has to pass
    // wholeNumberText, because the result is joined into SQL without quotes.
    const QString t = requestText(p).trimmed();
    return t.isEmpty() ? u(fallback) : wholeNumberText(Variant(t), u("Antal"));
}

// The diploma command compares the type exactly, as the standings print-out's ace types are
// spelled in the championship's combo.
StandingsKind diplomaStandingsKind(const Variant& type)
{
    // A Null or Empty type becomes the empty string, matches no name below and ends as Club.
    const QString t = type.isNull() || type.isEmpty() ? QString() : CStr(type);
    for (const char* ace : {"Es-due-koefficient", "Es-due-kilometer", "Due/point", "Due/mpm", "NO due/point",
                            "NO es-due km-tillæg"})
        if (t == u(ace))
            return StandingsKind::AcePigeon;
    if (t == u("DM"))
        return StandingsKind::NationalChampionship;
    return StandingsKind::Club;
}

// Stores the statement in the saved query and then prints the SQL read back from it. The query
// keeps the statement afterwards, so a caller can select from it by name, as printOlympiad does.
PrintOut rewrittenPrintOut(dao::Database& db, const char* query, const QString& sql, const char* templateName,
                           const char* title)
{
    db.queryDef(u(query)).setSql(sql);
    return simplePrintOut(u(templateName), db.queryDef(u(query)).sql(), u(title), db);
}

} // namespace

// Param1 chooses between the plain standings and the per-race crosstab, and Param2 holds the type
// that picks the template. HB has a template of its own only for the plain standings; with
// per-race points it shares mesterst.rpt with the other types.
PrintOut printChampionship(const Udskriftsjob& job, dao::Database& db)
{
    const QString type = requestText(job.Param2);
    PrintOut out =
        !isOn(job.Param1)
            ? simplePrintOut(type == u("HB")   ? u("mesthb.rpt")
                             : type == u("DM") ? u("mestdm.rpt")
                                               : u("mestersk.rpt"),
                             u("Select * From Mesterskabsresultat Order By Placering, Slag"), u("Mesterskab"), db)
            : simplePrintOut(type == u("DM") ? u("mestdmt.rpt") : u("mesterst.rpt"),
                             u("Select * From Q_Mesterskab_Crosstab Order By CrosstabResult.Page, Placering"),
                             u("Mesterskab"), db);
    // Only a national championship has its own explanation for an empty result, since it depends
    // on the lofts' race choices.
    if (type == u("DM"))
        out.whyEmpty = [&db] { return emptyNationalChampionshipText(db); };
    return out;
}

namespace {

// Whether any loft chose its national-championship races; `loft` (digits) narrows it to one.
bool anyDmChoice(dao::Database& db, const QString& loft = {})
{
    // Count(*) gives one row even when nothing matches, so the value is read without an eof test.
    // The loft goes in unquoted and therefore has to be digits.
    const dao::Recordset rs = db.openRecordset(
        u("SELECT Count(*) FROM Q_DMvalg WHERE Mesterskab = 'DM'") + (loft.isEmpty() ? QString() : u(" AND Slagnr = ") + loft),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    return CLng(rs.value(0)) != 0;
}

const char* const kNoDmChoice = "der er ikke valgt DM-flyvninger for noget slag";

} // namespace

QString emptyNationalChampionshipText(dao::Database& db)
{
    // Every loft with a choice has a line unless the championship's conditions leave it out.
    return anyDmChoice(db) ? u("ingen af de slag, der har valgt DM-flyvninger, opfylder mesterskabets betingelser")
                           : u(kNoDmChoice);
}

// If no loft at all has chosen races, the general text is used even when one loft was asked for.
// The text naming the loft is kept for when others have choices. The number is padded to three
// digits, so loft 7 is shown as 007.
QString emptyDmChoicesText(dao::Database& db, const QString& loft)
{
    if (loft.isEmpty() || !anyDmChoice(db))
        return u(kNoDmChoice);
    return u("slag %1 har ikke valgt nogen DM-flyvninger").arg(loft.rightJustified(3, QLatin1Char('0')));
}

PrintOut printDmChoices(const Udskriftsjob& job, dao::Database& db)
{
    // An empty Valg means all lofts. Anything else is checked as a whole number before it is
    // joined into the statement.
    const QString loft = job.Valg.isEmpty() ? QString() : wholeNumberText(Variant(job.Valg), u("Slagnummeret"));
    PrintOut out =
        simplePrintOut(u("DMvalg.rpt"),
                       loft.isEmpty() ? u("Select * From Q_DMvalg Where Mesterskab = 'DM' Order By Slagnr, Uge, KFK")
                                      : u("Select * From Q_DMvalg Where Mesterskab = 'DM' And Slagnr = ") + loft
                                            + u(" Order By Slagnr, Uge, KFK"),
                       u("DM-valg"), db);
    // The loft is captured by value because the callback is kept in the returned print-out, after
    // this local is gone.
    out.whyEmpty = [&db, loft] { return emptyDmChoicesText(db, loft); };
    return out;
}

// The limit is on the place, not on the number of rows: with placings 3, two lofts sharing place 3
// both get a diploma. The left join keeps a placing whose Kodenr has no row in Slag, with a Null
// loft name.
QString championshipDiplomasStatement(const QString& key, const QString& placings)
{
    return u("Select DFirst('Forening', 'Generelt') As Foreningsnr, DFirst('Navn', 'Generelt') As Foreningsnavn, "
             "Slag.Navn As Slagnavn, Placering, MesterskabTitel As Titel "
             "From Mesterskabsresultat Left Join Slag On Mesterskabsresultat.Kodenr = Slag.Kodenr "
             "Where Placering <= ")
           + placings + u(" AND MesterskabID = ") + dao::jetLiteral(Variant(key))
           + u(" Order By MesterskabID, Placering");
}

// The chosen place column serves as title, filter and sort key alike, so all must use the same p.
// Place 1 gives "Foreningsvinder" and place 2 gives "2. Præmie". The test for > 0 drops pigeons
// whose place is 0 or Null. The escaped slashes in the date format stay slashes instead of
// becoming the regional date separator.
QString raceDiplomasStatement(const QString& placings, const QString& week, bool sport)
{
    const QString p = sport ? u("SportPlac") : u("Placering");
    return u("Select DFirst('Forening', 'Generelt') As Foreningsnr, DFirst('Navn', 'Generelt') As Foreningsnavn, ")
           + u("Stationer.Navn As Station, SlipDato As Slip, Format(SlipDato, 'd\\/m\\/yyyy') As SlipF, SlagRef As "
               "Slagnavn, ")
           + u("[Ring nummer] As Ringnummer, [Meter / min], Format([Meter / min], '#.00') As MPM, IIf(") + p
           + u(" = 1, 'Foreningsvinder', ") + p + u(" & '. Præmie') As Titel, ") + p + u(" As Plac ")
           + u("From (Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter) "
               "Left Join Stationer On Kapflyvninger.Station = Stationer.Stationsnr ")
           + u("Where ") + p + u(" > 0 And ") + p + u(" <= ") + placings
           + (week.isEmpty() ? QString() : u(" AND Kapflyvninger.Uge = ") + week)
           + u(" Order By Kapflyvninger.Uge, Kapflyvninger.Farvekode, ") + p;
}

// Gives one row per flight, with the pigeon's total repeated as TotalResultat beside the flight's
// own Resultat. The join needs both ring and category, or a pigeon entered in two categories would
// get the flights of both under each. An empty category selects all of them.
QString olympiadStatement(const QString& category)
{
    QString sql =
        u("SELECT OL_Resultat.Kategori, Titel, OL_Resultat.Ringnummer, Startår, Slutår, Slagnr, Slagnavn, "
          "OL_Resultat.Resultat AS TotalResultat, KapNo, OL_Resultat_Flyvninger.Delkategori, År, Uge, År & '-' & Uge "
          "As ÅrUge, KK, Stationsnr, Stationsnavn, AntSlag, AntDuer, Placering, Afstand, "
          "OL_Resultat_Flyvninger.Resultat, Beregning ")
        + u("FROM (OL_Resultat INNER JOIN OL_Kategorier ON OL_Resultat.Kategori = OL_Kategorier.Kategori) INNER JOIN "
            "OL_Resultat_Flyvninger ON (OL_Resultat.Ringnummer = OL_Resultat_Flyvninger.Ringnummer) AND "
            "(OL_Resultat.Kategori = OL_Resultat_Flyvninger.Kategori)");
    if (!category.isEmpty())
        sql += u(" WHERE OL_Resultat.Kategori = ") + dao::jetLiteral(Variant(category));
    return sql;
}

// Only reads Mesterskabsresultat, so the standings have to be there already; prepareDiplomaPrint
// runs the routine before it sets up this job. A blank count means places 1 to 3.
PrintOut printChampionshipDiplomas(const Udskriftsjob& job, dao::Database& db)
{
    return rewrittenPrintOut(db, "Q_MesterskDiplomer",
                             championshipDiplomasStatement(job.Valg, placingsText(job.Param1, "3")), "mestdipl.rpt",
                             "Mesterskabsdiplomer");
}

// Looks for the wider cause first: no races at all, or none in the week, and only then no placed
// pigeons. With placings 3, week 12 and sport on, the text is "ingen duer har sportsplacering 1
// til 3 i uge 12"; with placings 1 the range shrinks to " 1".
QString emptyRaceDiplomasText(dao::Database& db, const QString& placings, const QString& week, bool sport)
{
    const dao::Recordset races =
        db.openRecordset(u("SELECT Count(*) FROM Kapflyvninger") + (week.isEmpty() ? QString() : u(" WHERE Uge = ") + week),
                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    const QString inWeek = week.isEmpty() ? QString() : u(" i uge ") + week;
    if (CLng(races.value(0)) == 0)
        return u("der er ingen kapflyvninger") + inWeek;
    const QString placing = sport ? u("sportsplacering") : u("placering");
    return u("ingen duer har ") + placing + (placings == u("1") ? u(" 1") : u(" 1 til ") + placings) + inWeek;
}

// A blank week means every race and a blank count means winners only. The callback copies the
// checked values, so its text describes the same selection as the statement.
PrintOut printRaceDiplomas(const Udskriftsjob& job, dao::Database& db)
{
    const QString week = job.Valg.trimmed().isEmpty() ? QString() : weekText(Variant(job.Valg));
    const QString placings = placingsText(job.Param1, "1");
    const bool sport = isOn(job.Param2);
    PrintOut out = rewrittenPrintOut(db, "Q_KapflDiplomer", raceDiplomasStatement(placings, week, sport), "kapfdipl.rpt",
                                     "Kapflyvningsdiplomer");
    out.whyEmpty = [&db, placings, week, sport] { return emptyRaceDiplomasText(db, placings, week, sport); };
    return out;
}

PrintOut printOlympiad(const Udskriftsjob& job, dao::Database& db)
{
    // Has to come first, since both recordsets below select from Q_OL_Resultat and need it to hold
    // this category's statement. Negating the total lets one ascending sort serve both rankings:
    // totals 90 and 80 become -90 and -80, so 90 comes first, while coefficients 2 and 5 keep
    // their sign and 2 comes first.
    PrintOut out = rewrittenPrintOut(db, "Q_OL_Resultat", olympiadStatement(job.Valg), "OL.rpt", "Olympiade");
    // The report lists the pigeons ranked within their category (highest total first, lowest for
    // the placing coefficient) with their flights beneath: the pigeons as the first table, the
    // flights of the same query as the second, joined on category and ring.
    out.recordset1 = db.openRecordset(
        u("Select Distinct Kategori, Titel, Startår, Slutår, Beregning, Ringnummer, Slagnr, Slagnavn, TotalResultat, "
          "Kategori & '|' & Ringnummer As Duenøgle, IIf(Beregning = 'Plac.koefficient', TotalResultat, -TotalResultat) "
          "As Rangering From Q_OL_Resultat Order By Kategori, IIf(Beregning = 'Plac.koefficient', TotalResultat, "
          "-TotalResultat), Ringnummer"),
        dao::RecordsetType::Snapshot);
    // Duenøgle must be built exactly as in the first recordset, since it is the key that ties the
    // flights to their pigeon.
    out.recordset2 = db.openRecordset(u("Select *, Kategori & '|' & Ringnummer As Duenøgle From Q_OL_Resultat"),
                                      dao::RecordsetType::Snapshot);
    return out;
}

bool isDiplomaCount(const QString& text)
{
    // Nine digits at most keeps the number within a 32-bit integer. Signs, decimals and inner
    // spaces are refused; zero is accepted.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    return t.isEmpty() || digits.match(t).hasMatch();
}

DiplomaStep prepareDiplomaPrint(dao::Database& db, const DiplomaChoices& choices, const StandingsRoutines& routines)
{
    // A reference to the shared request, so each assignment below changes what the print functions
    // will read.
    Udskriftsjob& job = udskriftsjob();
    if (!choices.championships) {
        job.Rapporttype = u("Kapflyvningsdiplomer");
        job.Valg = choices.week;
        // The count may be blank here; placingsText puts in the default when the print-out is
        // built.
        job.Param1 = Variant(choices.count);
        job.Param2 = Variant(choices.sportOnly ? 1 : 0);
        return DiplomaStep::Print;
    }
    if (choices.championshipText.isEmpty()) {
        showError(u("Angiv mesterskab."));
        return DiplomaStep::FocusChampionship;
    }
    // Finds the championship by the same "Kode - Tittel" text the box shows. The text is passed as
    // a parameter, so quotes in a title need no escaping. If two championships share the text, the
    // one with the lowest RecordCounter is taken.
    dao::Recordset rs =
        db.openRecordset(u("Select * From Mesterskaber Where Kode & ' - ' & Tittel = ? Order By RecordCounter"),
                         dao::RecordsetType::Snapshot, 0, dao::Parameters{Variant(choices.championshipText)});
    if (rs.eof()) {
        msgBox(u("Mesterskab kunne ikke findes."));
        return DiplomaStep::FocusChampionship;
    }
    const Variant key = rs.value(u("RecordCounter"));
    const calc::StandingsOutcome outcome =
        routines.of(diplomaStandingsKind(rs.value(u("Type"))))(db, key, false, false);
    // A routine may fail without an error text; the command then stops without a message of its
    // own.
    if (!outcome.ok) {
        if (!outcome.error.isEmpty())
            showError(outcome.error);
        return DiplomaStep::Stop;
    }
    // The request is filled only after the standings succeeded, so the early returns above assign
    // nothing to it. Param2 is left as it was, which does no harm because
    // printChampionshipDiplomas reads only Valg and Param1.
    job.Rapporttype = u("Mesterskabsdiplomer");
    job.Valg = CStr(key);
    job.Param1 = Variant(choices.count);
    return DiplomaStep::Print;
}

} // namespace pv::printing
