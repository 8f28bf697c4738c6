/*
 * Puts together one UNION query whose first half lists placed pigeons and whose second half lists
 * lofts. The column table gives both select lists, two FROM templates take the count sources from
 * race_counts.h, and the caller's options change single columns and the two conditions. The FROM
 * templates name the counts by the saved queries' names, which holds whether a saved query or a
 * subquery is put in.
 */
#include "schema/race_result_query.h"

#include "schema/race_counts.h"

#include <QStringList>

namespace pv::schema {

namespace {

// Each column once: its expression in the placed pigeons' half and in the lofts' half.
struct Column {
    const char* pigeon;
    const char* loft;
};

// UNION matches columns by position, so a new column needs an expression for each half in the same
// entry. Where the loft half has no value of its own it gives a constant. These constants let
// Select Distinct fold a loft's entries in a race into one row as far as the remaining columns
// agree.
constexpr Column kColumns[] = {
    {"1 As Kategori", "2 As Kategori"},
    {"Deltagere.Placering", "999999 As Placering"},
    {"Deltagere.[Ring nummer]", "Null As [Ring nummer]"},
    {"Deltagere.Køn", "Null As Køn"},
    {"Deltagere.Sportsdue", "Null As Sportsdue"},
    {"Deltagere.KapflyvningREF", "Deltagere.KapflyvningREF"},
    {"Kapflyvninger.Uge", "Kapflyvninger.Uge"},
    {"Kapflyvninger.Farvekode", "Kapflyvninger.Farvekode"},
    {"AntalSlag", "AntalSlag"},
    {"Deltagere.HjemKomst", "CVDate(Null) As Hjemkomst"},
    {"Format([HjemKomst],'hh\\:nn\\:ss') AS [Hjem kl]", "Null As [Hjem kl]"},
    {"Deltagere.[Korrigeret hjemkomst]", "CVDate(Null) As [Korrigeret hjemkomst]"},
    {"Format([Korrigeret hjemkomst],'hh\\:nn\\:ss') AS [Korr hjem kl]", "Null As [Korr hjem kl]"},
    {"Deltagere.Døgn", "0 As Døgn"},
    {"Deltagere.[Ur nr]", "Null As [Ur nr]"},
    {"cLng(Deltagere.[Meter / min]*100)/100 AS [Meter / min]", "0 As [Meter / min]"},
    {"Deltagere.Point", "0 As Point"},
    {"Format(Kodenr, '00') & ' - ' & Deltagere.SlagRef As Slag", "Format(Kodenr, '00') & ' - ' & Slag.Navn As Slag"},
    {"Deltagere.Design", "Null As Design"},
    {"Deltagere.Tid", "Null As Tid"},
    {"Kapflyvninger.SlipDato", "Slipdato"},
    {"Kapflyvninger.Sliptid", "Sliptid"},
    {"Stationer.Navn", "Stationer.Navn"},
    {"Deltagere.Slagnr", "Slagnr"},
    {"Deltagere.Slagialt", "SlagIalt"},
    {"Deltagere.Præmie", "Præmie"},
    {"[Q_Kapflyvninger (Antal duer)].Antal", "[Q_Kapflyvninger (Antal duer)].Antal"},
    {"Deltagere.Forening", "Forening"},
    {"Deltagere.DueMarkering", "DueMarkering"},
    {"Afstandsliste.Afstand", "Afstand"},
    {"Kapflyvninger.Ærespræmier", "Kapflyvninger.Ærespræmier"},
    {"Kapflyvninger.Kommentarer", "Kapflyvninger.Kommentarer"},
};

// %1 the lofts' count, %2 the pigeons' count (race_counts.h).
const char* const kPigeonsFrom =
    "FROM Slag INNER JOIN (((Stationer INNER JOIN ((Kapflyvninger Inner Join %1 ON "
    "Kapflyvninger.RecordCounter=Q_KapflAntalSlag.KapflyvningRef) INNER JOIN Deltagere ON "
    "Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station) "
    "INNER JOIN %2 ON Deltagere.KapflyvningREF = [Q_Kapflyvninger (Antal "
    "duer)].KapflyvningRef) INNER JOIN Afstandsliste ON Stationer.Stationsnr = Afstandsliste.Stationsnr) ON "
    "(Deltagere.SlagRef = Slag.Navn) AND (Slag.Kodenr = Afstandsliste.SlagRef) ";

// As kPigeonsFrom.
const char* const kLoftsFrom =
    "From ((((Deltagere Inner Join Slag On Deltagere.SlagRef = Slag.Navn) Inner Join (Kapflyvninger Inner Join "
    "%1 ON Kapflyvninger.RecordCounter=Q_KapflAntalSlag.KapflyvningRef) On Deltagere.KapflyvningREF "
    "= Kapflyvninger.RecordCounter) Inner Join Stationer On Kapflyvninger.Station = Stationer.Stationsnr) Inner "
    "Join Afstandsliste On Stationer.Stationsnr = Afstandsliste.Stationsnr And Slag.Kodenr = Afstandsliste.Slagref) "
    "Inner Join %2 On Deltagere.KapflyvningREF = [Q_Kapflyvninger (Antal "
    "duer)].KapflyvningRef ";

} // namespace

QString raceResultQuery(const RaceResultQuery& q)
{
    QStringList pigeon;
    QStringList loft;
    for (const Column& c : kColumns) {
        // The options find their column by comparing the whole expression, so changing the text of
        // the Placering or Point entry in kColumns without changing it here would silently switch
        // the option off.
        QString p = QString::fromUtf8(c.pigeon);
        // Points worked out from the placing fall evenly from 100 and stop at 0. With ForeningIalt
        // 100, placing 1 gives 100, placing 11 gives 100 - 300 * 10 / 100 = 70, and placing 35
        // would give -2 and so gives 0.
        if (q.loftPlacing && p == QLatin1String("Deltagere.Placering"))
            p = QStringLiteral("Deltagere.SlagPlac As Placering");
        else if (q.pointsFromPlacing && p == QLatin1String("Deltagere.Point"))
            p = QStringLiteral("IIF(100 - 300 * (Placering - 1) / ForeningIalt < 0, 0, 100 - 300 * (Placering - 1) "
                               "/ ForeningIalt) AS Point");
        pigeon << p;
        loft << QString::fromUtf8(c.loft);
    }
    // Both halves join the same two sources, so one races condition limits the counting in each of
    // them.
    const QString lofts = loftCountSource(q.races);
    const QString pigeons = pigeonCountSource(q.races);
    // The pigeon filter is added to a condition already begun and has to bring its own " And ";
    // the loft filter is the whole condition of its half and must not be empty. Both counts go in
    // through one arg call, so text inside the first is not searched for the second's place
    // marker.
    return QStringLiteral("SELECT DISTINCTROW ") + pigeon.join(QStringLiteral(", ")) + QLatin1Char(' ')
           + QString::fromUtf8(kPigeonsFrom).arg(lofts, pigeons) + QStringLiteral("Where Deltagere.Placering > 0") + q.pigeonFilter
           + QStringLiteral(" UNION Select Distinct ") + loft.join(QStringLiteral(", ")) + QLatin1Char(' ')
           + QString::fromUtf8(kLoftsFrom).arg(lofts, pigeons) + QStringLiteral("Where ") + q.loftFilter;
}

} // namespace pv::schema
