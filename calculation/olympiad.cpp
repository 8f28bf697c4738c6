/*
 * Works out olympiad results from the text boxes of a form. olympiadChecks should run first,
 * because olSettings, olSubCategories and olympiadSelection parse the same boxes again and quietly
 * use defaults for what is not a number. beregnOlympiade then finds the birds with enough flights,
 * loads their flights in one read, lets FindBestMatch assign them to sub-categories, and replaces
 * the category's stored results in one transaction. Sub-categories come from rows 1 to 3 of the
 * boxes, where olRowInUse decides which rows count.
 */
#include "calculation/olympiad.h"

#include "calculation/value_helpers.h"
#include "core/helpers.h"
#include "platform/dao/transaction.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"

#include <algorithm>
#include <map>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Cuts the fraction, so 99.9 becomes 99, and writes plain digits without separators or exponent,
// as the SQL text needs.
QString whole(double v) { return QString::number(static_cast<long long>(v)); }

// The row k's box of column c (1 MinAfst .. 7 PræmKoef).
const QString& box(const OLBoxes& b, int k, int c) { return b.txt[std::size_t(10 * k + c)]; }

} // namespace

std::optional<double> olNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool olRowInUse(const OLBoxes& b, int k)
{
    for (int c = 1; c <= 7; ++c)
        if (!box(b, k, c).isEmpty())
            return true;
    return false;
}

// Reports the first failure only. Its number tells which box to focus, 10 * k + c for row k, and
// is absent where the fault lies in the sum over the rows.
std::optional<OLCheckFailure> olympiadChecks(const OLBoxes& b)
{
    const auto fail = [](const char* text, std::optional<int> focus) {
        return std::optional<OLCheckFailure>(OLCheckFailure{u(text), focus});
    };
    if (b.txt[2].isEmpty())
        return fail("Angiv startår.", 2);
    if (b.txt[3].isEmpty())
        return fail("Angiv slutår.", 3);
    if (b.txt[4].isEmpty())
        return fail("Angiv antal placeringer.", 4);
    const double placeringer = olNumber(b.txt[4]).value_or(0);
    // The negated form also refuses text that is not a number, which value_or has turned into 0.
    if (!(placeringer > 0))
        return fail("Antal placeringer skal være et positivt heltal.", 4);
    if (b.beregning.isEmpty())
        return fail("Vælg beregningsmetode.", kBeregningBox);
    if (!b.txt[7].isEmpty() && !(olNumber(b.txt[7]).value_or(0) > 0))
        return fail("Max. antal deltagende duer i koefficientberegning skal være større end nul.", 7);
    double minSum = 0, maxSum = 0;
    bool anyRow = false;
    for (int k = 1; k <= 3; ++k) {
        if (!olRowInUse(b, k))
            continue;
        anyRow = true;
        const auto minAfst = olNumber(box(b, k, 1)), maxAfst = olNumber(box(b, k, 2));
        const auto minAnt = olNumber(box(b, k, 3)), maxAnt = olNumber(box(b, k, 4));
        if (minAfst && maxAfst && *maxAfst < *minAfst)
            return fail("Minimum afstand overstiger maximumafstand.", 10 * k + 1);
        if (minAnt) {
            if (*minAnt > placeringer)
                return fail("Minimum antal flyvninger overstiger antal placeringer ialt.", 10 * k + 3);
            minSum += *minAnt;
        }
        // A row without a maximum could take all the placings. With 5 placings, rows limited to 2
        // and 1 add up to 3 and are refused below; one open row is enough to reach 5.
        maxSum += maxAnt ? *maxAnt : placeringer;
        if (minAnt && maxAnt && *maxAnt < *minAnt)
            return fail("Minimum antal flyvninger overstiger maximum antal flyvninger.", 10 * k + 3);
    }
    // With no row in use both sums stay 0 and the maximum test would fail, hence anyRow.
    if (anyRow && minSum > placeringer)
        return fail("Minimum antal flyvninger overstiger antal placeringer ialt.", std::nullopt);
    if (anyRow && maxSum < placeringer)
        return fail("Maximum antal flyvninger er lavere end antal placeringer ialt.", std::nullopt);
    return std::nullopt;
}

OLSettings olSettings(const OLBoxes& b)
{
    OLSettings s;
    s.placeringer = int(olNumber(b.txt[4]).value_or(0));
    s.hundredPoints = b.beregning == u("100 points");
    s.maxDeltDuer = olNumber(b.txt[7]);
    s.totAfstand = olNumber(b.txt[5]);
    return s;
}

std::vector<OLDelkategori> olSubCategories(const OLBoxes& b)
{
    const int placeringer = olSettings(b).placeringer;
    std::vector<OLDelkategori> subs;
    for (int k = 1; k <= 3; ++k) {
        if (!olRowInUse(b, k))
            continue;
        // Used rows are packed together: rows 1 and 3 become entries 0 and 1, so an index here is
        // not a row number. A blank minimum is 0 and a blank maximum is the whole number of
        // placings.
        OLDelkategori d;
        d.minAfst = olNumber(box(b, k, 1));
        d.maxAfst = olNumber(box(b, k, 2));
        d.minAnt = int(olNumber(box(b, k, 3)).value_or(0));
        d.maxAnt = int(olNumber(box(b, k, 4)).value_or(placeringer));
        d.antDuer = olNumber(box(b, k, 5));
        d.antSlag = olNumber(box(b, k, 6));
        d.praemKoef = olNumber(box(b, k, 7)).value_or(100);
        subs.push_back(d);
    }
    // With no row in use, one sub-category that may take every placing stands in, so the list is
    // never empty.
    if (subs.empty()) {
        OLDelkategori d;
        d.maxAnt = placeringer;
        subs.push_back(d);
    }
    return subs;
}

// Builds the condition used both for counting and for reading flights. If rows are in use, a
// flight must satisfy at least one of them in full.
QString olympiadSelection(const OLBoxes& b, const Variant& raceYear)
{
    const double start = olNumber(b.txt[2]).value_or(0), end = olNumber(b.txt[3]).value_or(0);
    QString season;
    // A row with År Null belongs to the current race year, so such rows are let in only when that
    // year lies in the span: for 2022 to 2024 they count in 2024 but not in 2025.
    if (!raceYear.isNull() && !raceYear.isEmpty() && start <= detail::number(raceYear)
        && detail::number(raceYear) <= end)
        season = u("(År Is Null Or (År >= ") + whole(start) + u(" And År <= ") + whole(end) + u("))");
    else
        season = u("År >= ") + whole(start) + u(" And År <= ") + whole(end);

    QStringList groups;
    const std::vector<OLDelkategori> subs = olSubCategories(b);
    int entry = 0;
    for (int k = 1; k <= 3; ++k) {
        if (!olRowInUse(b, k))
            continue;
        const OLDelkategori& d = subs[std::size_t(entry++)];
        QStringList c;
        if (d.minAfst)
            c << u("Afstand >= ") + whole(*d.minAfst);
        if (d.maxAfst)
            c << u("Afstand <= ") + whole(*d.maxAfst);
        if (d.antDuer)
            c << u("[Antal sektion] >= ") + whole(*d.antDuer);
        if (d.antSlag)
            c << u("[Slag sektion] >= ") + whole(*d.antSlag);
        // The placing as a percentage: 15 of 60 is 25. This condition is always added, so a used
        // row whose boxes hold no numbers still gives a valid group instead of empty brackets.
        c << u("100 * [Nr sektion] / [Antal sektion] <= ") + whole(d.praemKoef);
        groups << u("(") + c.join(u(" And ")) + u(")");
    }
    const QString subPart = groups.isEmpty() ? QString() : u(" And (") + groups.join(u(" Or ")) + u(")");
    return u("(Statistiktype = '1' Or Statistiktype = '9') And [Nr Sektion] > 0 And ") + season + subPart;
}

namespace {

// Both statements share this join so that they start from the same flights. Being inner joins,
// they drop a flight when the bird is not in Duebestand under that loft or the loft has no
// distance to the station.
const char* const kJoins =
    "((Statistik Inner Join Duebestand On Statistik.Ringnummer = Duebestand.[Ring nummer]) Inner Join Slag On "
    "Slag.Navn = Duebestand.SlagRef And Statistik.Kodenr = Slag.Kodenr) Inner Join Afstandsliste On "
    "Statistik.Kodenr = Afstandsliste.SlagRef And Statistik.Station = Afstandsliste.Stationsnr";

struct Candidate {
    QString ring;
    Variant kodenr;
    Variant navn;
};

struct Written {
    OLFlyvning flight;
    int index = 0; // in the pigeon's flight list
};

} // namespace

QStringList beregnOlympiade(dao::Database& db, const OLBoxes& boxes, const OLProgress& progress)
{
    const shell::BusySection busy;
    const OLSettings settings = olSettings(boxes);
    const std::vector<OLDelkategori> subs = olSubCategories(boxes);
    const Variant year = GetKapflyvningsAar(db);
    const QString selection = olympiadSelection(boxes, year);
    const Variant code(boxes.code);

    std::vector<Candidate> candidates;
    {
        dao::Recordset rs = db.openRecordset(
            u("Select Ringnummer, Statistik.Kodenr, Slag.Navn From ") + u(kJoins) + u(" Where ") + selection
                + u(" Group By Ringnummer, Statistik.Kodenr, Slag.Navn Having Count(*) >= ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(settings.placeringer)});
        for (; !rs.eof(); rs.moveNext())
            candidates.push_back(Candidate{CStr(rs.value(0)), rs.value(1), rs.value(2)});
    }
    // Every candidate's flights in one read, the station's row required as well.
    std::map<QString, std::vector<OLFlyvning>> flightsOf;
    if (!candidates.empty()) {
        dao::Recordset rs = db.openRecordset(
            u("Select Ringnummer, År, Uge, KK, Station, Stationer.Navn, [Nr sektion], [Antal sektion], [Slag sektion], "
              "Afstand From (")
                + u(kJoins) + u(") Inner Join Stationer On Statistik.Station = Stationer.Stationsnr Where ") + selection,
            dao::RecordsetType::Snapshot, dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            OLFlyvning f;
            // The Null that the selection admits for the current race year is made explicit here,
            // so the stored flight carries a year.
            f.aar = rs.value(1).isNull() ? year : rs.value(1);
            f.uge = rs.value(2);
            f.kk = rs.value(3);
            f.station = rs.value(4);
            f.stationsnavn = rs.value(5);
            f.nrSektion = rs.value(6);
            f.antalSektion = rs.value(7);
            f.slagSektion = rs.value(8);
            f.afstand = rs.value(9);
            flightsOf[CStr(rs.value(0))].push_back(f);
        }
    }

    QStringList given;
    dao::transact(db, [&] {
        // Old results go in the same transaction that writes the new ones, so a failure keeps the
        // previous set and a bird that no longer qualifies disappears.
        db.execute(u("Delete From OL_Resultat_Flyvninger Where Kategori = ?"), dao::dbFailOnError, {code});
        db.execute(u("Delete From OL_Resultat Where Kategori = ?"), dao::dbFailOnError, {code});
        dao::Recordset results = db.openRecordset(u("OL_Resultat"), dao::RecordsetType::Table);
        dao::Recordset flights = db.openRecordset(u("OL_Resultat_Flyvninger"), dao::RecordsetType::Table);
        int done = 0;
        for (const Candidate& c : candidates) {
            if (progress)
                progress(++done, int(candidates.size()));
            std::vector<OLFlyvning>& list = flightsOf[c.ring];
            // The count is tested again because the second read also required a row in Stationer
            // and may have returned fewer flights than were counted.
            if (int(list.size()) < settings.placeringer)
                continue;
            // The assignment is left in the flights of list: bedsteDelkategori stays 0 for those
            // not used, which the loop below relies on. A best of 0 means no result, and nothing
            // is stored for the bird.
            const double best = FindBestMatch(list, subs, olFitTable(list, subs), settings);
            if (best == 0)
                continue;
            results.addNew();
            results.setValue(u("Kategori"), code);
            results.setValue(u("Ringnummer"), c.ring);
            results.setValue(u("Slagnr"), c.kodenr);
            results.setValue(u("Slagnavn"), c.navn);
            results.setValue(u("Resultat"), best);
            results.update();

            // By sub-category, the best score first, equal scores in flight-list order.
            std::vector<Written> chosen;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].bedsteDelkategori != 0)
                    chosen.push_back(Written{list[i], int(i)});
            std::stable_sort(chosen.begin(), chosen.end(), [&](const Written& a, const Written& b) {
                if (a.flight.bedsteDelkategori != b.flight.bedsteDelkategori)
                    return a.flight.bedsteDelkategori < b.flight.bedsteDelkategori;
                // With 100 points the highest score is best, otherwise the lowest.
                if (a.flight.bedsteResultat != b.flight.bedsteResultat)
                    return settings.hundredPoints ? a.flight.bedsteResultat > b.flight.bedsteResultat
                                                  : a.flight.bedsteResultat < b.flight.bedsteResultat;
                return a.index < b.index;
            });
            // Numbering restarts at 1 for each bird and runs on across its sub-categories.
            std::int32_t kapNo = 0;
            for (const Written& w : chosen) {
                const OLFlyvning& f = w.flight;
                flights.addNew();
                flights.setValue(u("Kategori"), code);
                flights.setValue(u("Ringnummer"), c.ring);
                flights.setValue(u("KapNo"), Variant::longValue(++kapNo));
                flights.setValue(u("Delkategori"), Variant::integer(std::int16_t(f.bedsteDelkategori)));
                flights.setValue(u("År"), f.aar);
                flights.setValue(u("Uge"), f.uge);
                flights.setValue(u("KK"), f.kk);
                flights.setValue(u("Stationsnr"), f.station);
                flights.setValue(u("Stationsnavn"), f.stationsnavn);
                flights.setValue(u("Placering"), f.nrSektion);
                flights.setValue(u("AntDuer"), f.antalSektion);
                flights.setValue(u("AntSlag"), f.slagSektion);
                flights.setValue(u("Afstand"), f.afstand);
                flights.setValue(u("Resultat"), f.bedsteResultat);
                flights.update();
            }
            given << c.ring;
        }
    });
    return given;
}

void sletOlympiadekategori(dao::Database& db, const QString& code)
{
    // The category's own row goes last, after the rows that carry its code, and one transaction
    // keeps the four tables in step.
    dao::transact(db, [&] {
        for (const char* table : {"OL_Resultat_Flyvninger", "OL_Resultat", "OL_Delkategorier", "OL_Kategorier"})
            db.execute(u("Delete From ") + u(table) + u(" Where Kategori = ?"), dao::dbFailOnError, {Variant(code)});
    });
}

} // namespace pv::calc
