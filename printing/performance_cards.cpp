/*
 * Builds and prints the performance card or show entry through two nested statements. The inner
 * one gathers placed flights from the season's statistics and the club's own races, marked by
 * Source 0 or 1; the outer one reads it by its saved name and applies the registry, distance and
 * placing limits. printPerformanceCard checks the rings, builds the outer text, stores the inner
 * and then the outer query, looks for rings without rows and opens the report last.
 */
#include "printing/performance_cards.h"

#include "core/helpers.h"
#include "platform/dao/dialect.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/statement_values.h"

#include <QRegularExpression>
#include <QSet>

namespace pv::printing {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// An Empty or Null parameter becomes an empty text, which cardStatement takes as no limit, or for
// Param1 as no registry wanted.
QString text(const RequestParam& p)
{
    const Variant v = p.value();
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// The UNION in flightStatement matches these columns by position with the statistics part, so a
// column added, dropped or moved here must change there too. Source 1 marks a row as the club's
// own.
QString ownSelect(bool showEntry)
{
    return u("SELECT Deltagere.[Ring nummer] AS Ringnummer, Duebestand.Køn, DFirst('Forening','Generelt') AS Forening, "
             "DFirst('Navn','Generelt') AS Foreningsnavn, Kodenr AS Slag, Slag.Navn AS Slagnavn, Station, Stationer.Navn "
             "AS Stationsnavn, Placering, ForeningIalt AS Antal_duer, ")
           + (showEntry ? u("Point, ") : QString())
           + u("Format([SlipDato],'yyyy') AS År, Format([SlipDato],'dd\\/mm') AS Dato, SlipDato, "
               "Format(Date(),'yyyy') AS CurÅr, Afstand, Left([Farvekode],2) AS KK, 1 AS Source ");
}

const char* const kOwnFrom =
    "FROM ((((Kapflyvninger INNER JOIN Deltagere ON Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) INNER JOIN "
    "Stationer ON Kapflyvninger.Station = Stationer.Stationsnr) INNER JOIN Duebestand ON Deltagere.[Ring nummer] = "
    "Duebestand.[Ring nummer]) INNER JOIN Slag ON Duebestand.SlagRef = Slag.Navn) INNER JOIN Afstandsliste ON "
    "Stationer.Stationsnr = Afstandsliste.Stationsnr AND Slag.Kodenr = Afstandsliste.SlagRef ";

} // namespace

// Cuts at each comma and checks the trimmed piece. In "111-22-3333,12" the second piece starts at
// 12 and is 2 long, and that is the fault returned, with inList left empty.
RingList parseRingList(const QString& text)
{
    static const QRegularExpression ring(QStringLiteral("^\\d\\d\\d-\\d\\d-\\d\\d\\d\\d$"));
    RingList out;
    QStringList rings;
    int start = 0;
    // The bound includes the size itself, so an empty text still gives one piece, which fails: a
    // fault at 0, length 0.
    while (start <= text.size()) {
        int end = text.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = text.size();
        const QString piece = text.mid(start, end - start).trimmed();
        // Dropped only at the end and after a good ring; "," alone or a double comma is a fault.
        const bool lastEmpty = end == text.size() && piece.isEmpty() && !rings.isEmpty();
        if (!lastEmpty) {
            if (!ring.match(piece).hasMatch()) {
                out.faultStart = start;
                out.faultLength = end - start;
                return out;
            }
            rings << dao::jetLiteral(Variant(piece));
            out.rings << piece;
        }
        start = end + 1;
    }
    out.inList = rings.join(QLatin1Char(','));
    return out;
}

QString formatRingNumber(const QString& text)
{
    static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
    if (!nine.match(text).hasMatch())
        return text;
    return text.left(3) + QLatin1Char('-') + text.mid(3, 2) + QLatin1Char('-') + text.right(4);
}

// Callers must keep the two special results apart: an empty text means no limit, nullopt means the
// typed text is no number.
std::optional<QString> statementNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<double> n = parseRegionalNumber(text.trimmed());
    if (!n)
        return std::nullopt;
    return dao::jetLiteral(Variant(*n));
}

// With a season, the own races are added to the statistics rows by UNION, minus those whose week
// and colour code the statistics already hold. Without one, the own races are the whole statement.
QString flightStatement(bool showEntry, const Variant& year, const QString& rings)
{
    const QString own = ownSelect(showEntry) + u(kOwnFrom);
    // The card's rings picked in each part, so only their flights are built, not the season's.
    const auto ringsOf = [&rings](const char* column) {
        return rings.isEmpty() ? QString() : QString::fromUtf8(column) + QStringLiteral(" IN (") + rings + QStringLiteral(") AND ");
    };
    // Both bounds compare text, by the first two characters: a code starting with 97 or 87 passes,
    // 88 to 96 does not. Rows without a positive placing fall out.
    const QString ownKinds = ringsOf("Deltagere.[Ring nummer]")
                             + QStringLiteral("(Left([Farvekode],2)>'96' OR Left([Farvekode],2)<'88') AND Placering>0");
    if (year.isNull() || year.isEmpty())
        return own + QStringLiteral("WHERE ") + ownKinds;
    const QString y = wholeNumberText(year, QString::fromUtf8("Sæsonens år"));
    // Statistics rows without a year count as the season's, here and in the exclusion below; if
    // the two tests differed, a flight could show twice or not at all.
    return u("SELECT Ringnummer, Køn, DFirst('Forening','Generelt') AS Forening, DFirst('Navn','Generelt') AS "
             "Foreningsnavn, Kodenr AS Slag, Duebestand.SlagRef AS Slagnavn, Kapflyvninger.Station, Stationer.Navn AS "
             "Stationsnavn, [Nr sektion] AS Placering, [Antal sektion] AS Antal_duer, ")
           + (showEntry ? u("Sektionspoint As Point, ") : QString())
           + u("Format([SlipDato],'yyyy') AS År, Format([Slipdato],'dd\\/mm') AS Dato, SlipDato, Format(Date(),'yyyy') "
               "AS CurÅr, Afstand, KK, 0 AS Source FROM (((Statistik INNER JOIN Duebestand ON Statistik.Ringnummer = "
               "Duebestand.[Ring nummer]) INNER JOIN Kapflyvninger ON (Kapflyvninger.Uge=Val(Statistik.Uge)) AND "
               "(Left(Kapflyvninger.Farvekode,2)=Statistik.KK)) INNER JOIN Stationer ON Stationer.Stationsnr = "
               "Kapflyvninger.Station) INNER JOIN Afstandsliste ON (Statistik.Kodenr = Afstandsliste.SlagRef) AND "
               "(Stationer.Stationsnr = Afstandsliste.Stationsnr) WHERE ")
           + ringsOf("Statistik.Ringnummer") + QStringLiteral("(År Is Null Or År = ")
           + y + QStringLiteral(") And [Nr sektion]>0 UNION ") + own
           // The weeks and colour codes of the statistics, looked up once rather than per flight.
           + QStringLiteral("WHERE NOT (Kapflyvninger.Uge & '|' & Left(Kapflyvninger.Farvekode,2)) IN (SELECT Val(Uge) "
                            "& '|' & KK FROM Q_Print_Præstationskort2 WHERE År Is Null Or År = ")
           + y + QStringLiteral(") AND ") + ownKinds;
}

// Each limit is one more AND on the rows of the inner saved query, which must hold the matching
// flightStatement when this runs. f.rings must not be empty, since IN () is not valid SQL.
QString cardStatement(const CardFilter& f)
{
    const auto number = [](const QString& typed) {
        const std::optional<QString> n = statementNumber(typed);
        if (!n)
            throw RuntimeError(err::TypeMismatch, QString::fromUtf8("Ugyldig talværdi."));
        return *n;
    };
    // Padding keeps the three index reads below valid for a shorter text: "D" becomes "D" and two
    // spaces.
    const QString reg = f.registries.leftJustified(3, QLatin1Char(' '));
    QString sql = f.showEntry
                      ? u("SELECT Ringnummer, Køn, Forening, Foreningsnavn, Slag, Slagnavn, Station, Stationsnavn, "
                          "Placering, Antal_duer, Point, År, Dato, SlipDato, CurÅr, Afstand FROM Q_PRINT_UDSTANMELD1 WHERE "
                          "RINGNUMMER IN (")
                      : u("SELECT Ringnummer, Køn, Forening, Foreningsnavn, Slag, Slagnavn, Station, Stationsnavn, "
                          "Placering, Antal_duer, År, Dato, SlipDato, CurÅr, Afstand FROM Q_PRINT_PRÆSTATIONSKORT1 WHERE "
                          "RINGNUMMER IN (");
    sql += f.rings + QLatin1Char(')');
    // All four are read even when their registry is switched off, so a wrong number raises in any
    // case.
    const QString fed = number(f.federationMin), sec = number(f.sectionMin), priv = number(f.privateMin),
                  pct = number(f.percentage);
    // The first letter governs rows with KK from 88 to 94. Unwanted, they are dropped; with a
    // minimum of 100 they need an Afstand of at least 100, and other rows pass.
    if (reg[0] == QLatin1Char(' '))
        sql += QStringLiteral(" AND (KK > '94' OR KK < '88')");
    else if (!fed.isEmpty())
        sql += QStringLiteral(" AND (KK > '94' OR KK < '88' OR Afstand >= ") + fed + QLatin1Char(')');
    // The second letter governs the statistics rows outside 88 to 94; own races pass through
    // Source = 1.
    if (reg[1] == QLatin1Char(' '))
        sql += QStringLiteral(" AND ((KK < '95' AND KK >= '88') OR Source = 1)");
    else if (!sec.isEmpty())
        sql += QStringLiteral(" AND ((KK < '95' AND KK >= '88') OR Source = 1 OR Afstand >= ") + sec + QLatin1Char(')');
    if (reg[2] == QLatin1Char(' '))
        sql += QStringLiteral(" AND Source = 0");
    else if (!priv.isEmpty())
        sql += QStringLiteral(" AND (Source = 0 OR Afstand >= ") + priv + QLatin1Char(')');
    // At 20 percent of 150 pigeons the last placing kept is 30.
    if (!pct.isEmpty())
        sql += QStringLiteral(" AND Placering <= ") + pct + QStringLiteral(" * Antal_Duer / 100");
    return sql;
}

PrintOut printPerformanceCard(const Udskriftsjob& job, dao::Database& db)
{
    CardFilter f;
    f.showEntry = job.Rapporttype == QLatin1String("Udstillingsanmeldelse");
    // The ring list is checked again here: only ring numbers reach the statement.
    const RingList rings = parseRingList(job.Valg.isEmpty() ? QString() : QString(job.Valg).remove(QLatin1Char('\'')));
    if (!rings.ok())
        throw RuntimeError(err::TypeMismatch, u("Ugyldigt ringnummer. Angiv ringnumre i formen ###-##-####"));
    f.rings = rings.inList;
    f.registries = text(job.Param1);
    f.percentage = text(job.Param2);
    f.federationMin = text(job.Param3);
    f.sectionMin = text(job.Param4);
    f.privateMin = text(job.Param5);
    // Built before either saved query is touched: a wrong number raises here and leaves both as
    // they were.
    const QString outer = cardStatement(f);
    const QString title = job.Rapporttype;
    const Variant year = GetKapflyvningsAar(db);
    db.queryDef(f.showEntry ? QStringLiteral("Q_Print_UdstAnmeld1") : QString::fromUtf8("Q_Print_Præstationskort1"))
        .setSql(flightStatement(f.showEntry, year, f.rings));
    db.queryDef(f.showEntry ? QStringLiteral("Q_Print_UdstAnmeld") : QString::fromUtf8("Q_Print_Præstationskort"))
        .setSql(outer);
    // A ring with nothing to print would give a blank page: it is named instead.
    const QStringList nothing = ringsWithNothingToPrint(db, outer, rings.rings);
    // A ring typed twice stands twice in both lists, so equal sizes still mean that none has a
    // row.
    if (nothing.size() == rings.rings.size())
        throw NothingToPrint(nothing.join(QLatin1Char('\n')));
    if (!nothing.isEmpty())
        msgBox(nothing.join(QLatin1Char('\n')), Buttons::OkOnly, Icon::Information, title);
    return simplePrintOut(f.showEntry ? QStringLiteral("udstanm.rpt") : QString::fromUtf8("præskort.rpt"), outer,
                          title, db);
}

// One query collects the rings that have rows; a count per absent ring then tells an unknown
// pigeon from one without placings.
QStringList ringsWithNothingToPrint(dao::Database& db, const QString& statement, const QStringList& rings)
{
    QSet<QString> printed;
    dao::Recordset rows = db.openRecordset(QStringLiteral("SELECT DISTINCT Ringnummer FROM (") + statement
                                               + QStringLiteral(") AS Kort"),
                                           dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rows.eof(); rows.moveNext())
        printed << CStr(rows.value(0));
    QStringList lines;
    for (const QString& ring : rings) {
        if (printed.contains(ring))
            continue;
        dao::Recordset pigeon = db.openRecordset(QStringLiteral("SELECT Count(*) FROM Duebestand WHERE [Ring nummer] = ?"),
                                                 dao::RecordsetType::Snapshot, dao::dbReadOnly, dao::Parameters{Variant(ring)});
        lines << (CLng(pigeon.value(0)) > 0
                      ? u("Der er ingen placeringer at udskrive for ringnummer %1.").arg(ring)
                      : u("Ringnummer %1 findes ikke i duebestanden.").arg(ring));
    }
    return lines;
}

} // namespace pv::printing
