/*
 * Scores lofts by the placings of their birds and writes the resulting standings. beregnDM drives
 * it: it brings the chosen races up to date, then in one transaction builds a statement from the
 * championship's settings, joins the chosen races with their entries, scores the rows, stores a
 * line per loft and ranks them. Scoring touches no database: scoreNationalChampionship gathers
 * birds per loft and race, and finishLoft picks the races that count. It depends on row order,
 * since a change of loft or race closes a group.
 */
#include "calculation/national_championship.h"

#include "calculation/value_helpers.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/transaction.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

#include <cmath>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

bool isText(const Variant& v, const char* text) { return !v.isNull() && textOf(v) == u(text); }

} // namespace

bool dmQualifies(const DmEntry& e, RaceKind kind, const EntryCriteria& c)
{
    // This also rejects the blank entry that readDmRows supplies for a race where the loft has
    // none, and it keeps a Null ring away from CStr below.
    if (e.ring.isNull() || e.placering.isNull() || detail::number(e.placering) <= 0)
        return false;
    bool ok = true;
    const bool sport = isText(e.sportsdue, "X") || isText(e.sportsdue, "S");
    if (c.onlySport && !sport)
        ok = false;
    if (c.noSport && sport)
        ok = false;
    if (c.onlyDm && !isText(e.rSpil, "X"))
        ok = false;
    // Here the setting is the longer text: "AB" admits an entry marked "A". The next test runs the
    // other way and looks for the setting inside the entry's marking.
    if (!c.markings.isNull() && (e.forening.isNull() || !CStr(c.markings).contains(textOf(e.forening))))
        ok = false;
    if (!c.marking.isNull() && (e.forening.isNull() || !textOf(e.forening).contains(CStr(c.marking))))
        ok = false;
    const QString ring = CStr(e.ring);
    if (!c.yearClass.isEmpty() && !dao::jet::like(ring, yearClassPattern(c.yearClass)))
        ok = false;
    if (!c.notYearClass.isEmpty() && dao::jet::like(ring, yearClassPattern(c.notYearClass)))
        ok = false;
    if (!c.sex.isEmpty() && (e.koen.isNull() || textOf(e.koen) != c.sex))
        ok = false;
    // The placing as a percentage of the race's entries: 12 of 80 is 15, which passes a limit of
    // 15 and fails one of 10.
    if (!c.topProc.isNull()
        && 100 * detail::number(e.placering) / detail::number(e.foreningIalt) > detail::number(c.topProc))
        ok = false;
    // An entry without a recorded speed is not held to the minimum.
    if (c.minimumSpeeds && !e.mpm.isNull()) {
        const double minimum = kind == RaceKind::Long ? c.minimumLong : c.minimumOther;
        if (detail::number(e.mpm) < minimum)
            ok = false;
    }
    // The bars around the ring make the search match whole numbers only: "|12|" is not found in
    // "|123|".
    if (!c.ringList.isEmpty() && !c.ringList.contains(u("|") + ring + u("|")))
        ok = false;
    return ok;
}

// Third of 150 scores 20 and third of 600 scores 5, so the same placing is worth more in a larger
// race.
double birdScore(const DmEntry& e)
{
    return 1000 * detail::number(e.placering) / detail::number(e.foreningIalt);
}

// Rules about lofts become SQL conditions, while rules about single entries become criteria for
// dmQualifies. A race where no bird meets the criteria therefore still gives rows, and finishLoft
// can count the missing birds.
DmSelection dmSelection(dao::Database& db, const FieldRow& m, std::int32_t key)
{
    DmSelection out;
    const Variant k = Variant::longValue(key);
    QString from = u("Q_DM_basis");
    QStringList filter;

    QStringList lofts;
    {
        dao::Recordset rs = db.openRecordset(u("Select * From MesterskaberSlag Where Mesterskab = ? Order By Slag"),
                                             dao::RecordsetType::Snapshot, dao::dbReadOnly, {k});
        for (; !rs.eof(); rs.moveNext())
            lofts << CStr(rs.value(u("Slag")));
    }
    if (!lofts.isEmpty()) {
        from = u("(") + from + u(" Inner Join MesterskaberSlag On Q_DM_basis.Kodenr = MesterskaberSlag.Slag)");
        // Placeholders are bound by position, so conditions and values must be added in the same
        // order: the championship key first, then the values of loftRules.
        filter << u("MesterskaberSlag.Mesterskab = ?");
        out.parameters.add(k);
        out.betingelser += u("Deltagende slag: ") + lofts.join(u(", ")) + u(". ");
    }

    QStringList rings;
    {
        dao::Recordset rs = db.openRecordset(
            u("Select * From MesterskaberDuer Where Mesterskab = ? Order By Right(Ringnummer, 4), Ringnummer"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {k});
        for (; !rs.eof(); rs.moveNext())
            rings << CStr(rs.value(u("Ringnummer")));
    }
    if (!rings.isEmpty()) {
        out.betingelser += u("Deltagende ringnumre: ") + rings.join(u(", ")) + u(". ");
        out.criteria.ringList = u("|") + rings.join(u("|")) + u("|");
    }

    const LoftCriteria loftRules = loftCriteria(m, u("Q_DM_basis"));
    if (!loftRules.filter.isEmpty())
        filter << loftRules.filter;
    for (const Variant& v : loftRules.parameters.positional())
        out.parameters.add(v);
    out.betingelser += loftRules.sentences + entrySentences(m) + countItems(m);

    EntryCriteria& c = out.criteria;
    c.onlySport = detail::isTrue(m[u("Kun sportsduer")]);
    c.noSport = detail::isTrue(m[u("Ekskl_sportsduer")]);
    c.onlyDm = detail::isTrue(m[u("Kun_DM_Duer")]);
    c.markings = m[u("Foreningsmarkering")];
    c.marking = m[u("Foreningsmarkering1")];
    c.yearClass = textOf(m[u("Kun årgang")]);
    c.notYearClass = textOf(m[u("Ekskl_Årgang")]);
    c.sex = textOf(m[u("Køn")]);
    c.topProc = m[u("TopProc")];
    c.minimumSpeeds = !detail::isTrue(m[u("Medtag duer under min-mpm")]);
    if (c.minimumSpeeds) {
        const MinimumSpeeds speeds = readMinimumSpeeds(db);
        c.minimumLong = speeds.longRaces;
        c.minimumOther = speeds.other;
    }

    out.sql = u("Select Q_DM_basis.Kodenr, Q_DM_basis.Navn, Q_DM_basis.Kapflyvning From ") + from;
    if (!filter.isEmpty())
        out.sql += u(" Where ") + filter.join(u(" And "));
    // scoreNationalChampionship closes a loft or race as soon as the next row differs, so the rows
    // of one loft, and of one race within it, must stand together.
    out.sql += u(" Order By Q_DM_basis.Kodenr, Q_DM_basis.Kapflyvning");
    return out;
}

DmRules dmRules(const FieldRow& m)
{
    const ScoringRules r = scoringRules(m);
    return DmRules{r.medtagDuer, r.antalFlyvninger, r.caps};
}

namespace {

// One race of one loft while it is scored; column is -1 if the race is not in the list. birds and
// value start as the counted birds and their summed scores. finishLoft overwrites both when it
// chooses the race, and the changed signs keep it from being chosen again and tell cellText that
// it counted.
struct LoftRace {
    int column = -1;
    double birds = 0;
    double value = 0;
    bool excluded = false;
};

QString points(double v, bool decimals) { return Format(v, decimals ? u("#,##0.00") : u("#,##0")); }

// The cell of a race column after the choice (b and v as the choice left them).
QString cellText(const LoftRace& r, bool placed, const std::optional<int>& n, bool decimals)
{
    const double b = r.birds, v = r.value;
    if (!placed)
        return u("?");
    if (b == 0 && v == 0)
        return u(".");
    // Without a fixed number of birds the cell is mean/birds. Two birds with 50 in all, once
    // chosen, are held as -2 and -50 and give "25/2"; a race that was not chosen keeps its plus
    // signs and gives "25/-2".
    if (!n)
        return v == 0 ? u("-") : points(v / b, decimals) + u("/") + Format(-b, u("0"));
    if (*n == 1)
        return v == 0 ? u("-") : points(-v, decimals);
    if (v == 0)
        return u("-");
    // Birds at 0 with a value left means the race was chosen with all N birds, since N was
    // subtracted: three birds with 60 in all give 20.
    if (b == 0)
        return points(-v / *n, decimals);
    // For a chosen race birds is now b - N, so adding N gives back the birds that count: for N =
    // 3, two birds with 50 in all are held as -1 and -50 and show as "-1/25".
    return Format(b, u("0")) + u("/") + points(-v / (b + *n), decimals);
}

// Chooses races one at a time: each pass looks through them all for the best one left, adds it to
// the loft's totals and flips its signs. The cells are made last because cellText reads the choice
// from those signs.
void finishLoft(DmLoft& loft, std::vector<LoftRace>& races, const std::vector<DmRace>& list, const DmRules& rules,
                bool decimals)
{
    const std::optional<int>& n = rules.medtagDuer;
    const auto kindOf = [&](const LoftRace& r) { return r.column < 0 ? RaceKind::None : list[std::size_t(r.column)].race.kind; };
    const auto placed = [&](const LoftRace& r) { return r.column >= 0 && list[std::size_t(r.column)].placed; };

    std::array<long, RaceKindCount> counts{};
    int passes = static_cast<int>(races.size());
    if (rules.antalFlyvninger)
        passes = *rules.antalFlyvninger <= 0 ? 0 : std::min(passes, *rules.antalFlyvninger);
    for (int pass = 0; pass < passes; ++pass) {
        double bestBirds = 0, bestValue = -1;
        LoftRace* best = nullptr;
        for (LoftRace& r : races) {
            // Once a kind has reached its cap, its races are shut out for the rest of this loft;
            // the counts only grow, so the mark is never taken back.
            for (int kind = 1; kind < RaceKindCount; ++kind)
                if (rules.caps[std::size_t(kind)] && int(kindOf(r)) == kind
                    && counts[std::size_t(kind)] >= *rules.caps[std::size_t(kind)])
                    r.excluded = true;
            // A negative birds or value marks a race taken in an earlier pass. Both are tested
            // because a race with all N birds ends with birds at 0 and only its value negative.
            if (!placed(r) || r.excluded || r.birds < 0 || r.value < 0)
                continue;
            // With N set, more birds wins and a lower sum settles ties: three birds with 90 come
            // before two with 50. Without N the lowest sum above zero wins however many birds it
            // has, and a race without birds is taken only when nothing else is left.
            const bool candidate =
                bestValue == -1
                || (n && (r.birds > bestBirds || (r.birds == bestBirds && r.value < bestValue)))
                || (!n && r.value > 0 && (bestValue == 0 || r.value < bestValue));
            if (candidate) {
                bestBirds = r.birds;
                bestValue = r.value;
                best = &r;
            }
        }
        if (!best)
            break;
        const double b = best->birds, v = best->value;
        if (n) {
            loft.missing += *n - b;
            best->birds = b - *n;
        } else if (b == 0) {
            // A chosen race without birds costs one missing bird; -1 is stored because negating 0
            // would leave no mark.
            loft.missing += 1;
            best->birds = -1;
        } else {
            best->birds = -b;
        }
        loft.birdsTotal += std::lround(b);
        loft.valueTotal += v;
        best->value = -v;
        ++counts[std::size_t(kindOf(*best))];
    }

    for (const LoftRace& r : races)
        ++(placed(r) ? loft.flown : loft.rest);
    loft.cells.assign(list.size(), Variant::null());
    for (std::size_t j = 0; j < list.size(); ++j)
        for (const LoftRace& r : races)
            if (r.column == int(j)) {
                loft.cells[j] = cellText(r, list[j].placed, n, decimals);
                break;
            }
}

} // namespace

std::vector<DmLoft> scoreNationalChampionship(const std::vector<DmRow>& rows, const std::vector<DmRace>& list,
                                              const EntryCriteria& criteria, const DmRules& rules, bool decimals)
{
    QHash<std::int32_t, int> columnOf;
    // Filled from the back so that a race listed twice keeps its first column, as insert replaces
    // an earlier value.
    for (std::size_t j = list.size(); j-- > 0;)
        columnOf.insert(list[j].race.key, int(j));

    std::vector<DmLoft> lofts;
    std::vector<LoftRace> races;
    bool haveLoft = false, haveRace = false;
    std::int32_t currentRace = 0;
    long seen = 0;
    // A loft is settled when the next one begins and once more after the loop, and before races is
    // cleared.
    const auto finish = [&] {
        if (haveLoft)
            finishLoft(lofts.back(), races, list, rules, decimals);
    };
    for (const DmRow& row : rows) {
        if (!haveLoft || row.loft != lofts.back().loft) {
            finish();
            DmLoft loft;
            loft.loft = row.loft;
            loft.kodenr = row.kodenr;
            lofts.push_back(std::move(loft));
            races.clear();
            haveLoft = true;
            // Without this reset, a loft whose first race equals the previous loft's last one
            // would get no LoftRace of its own, and races.back() would be called on an empty
            // vector.
            haveRace = false;
        }
        // The race is registered before any entry is tested, so one without a qualifying bird
        // still takes part in the choice with 0 birds.
        if (!haveRace || row.race != currentRace) {
            races.push_back(LoftRace{columnOf.value(row.race, -1), 0, 0, false});
            currentRace = row.race;
            haveRace = true;
            seen = 0;
        }
        LoftRace& race = races.back();
        const RaceKind kind = race.column < 0 ? RaceKind::None : list[std::size_t(race.column)].race.kind;
        if (dmQualifies(row.entry, kind, criteria)) {
            // Rows come by placing, so the first N that qualify are the best. For N = 2 and
            // placings 4, 9 and 30 of 100, birds becomes 2 and value 40 + 90 = 130; the third only
            // raises seen.
            if (!rules.medtagDuer || *rules.medtagDuer > seen) {
                race.birds += 1;
                race.value += birdScore(row.entry);
            }
            ++seen;
        }
    }
    finish();
    return lofts;
}

Variant dmMeanText(const DmLoft& loft, bool decimals)
{
    if (loft.birdsTotal == 0)
        return Variant::null();
    return Format(loft.valueTotal / double(loft.birdsTotal), decimals ? u("#,##0.00") : u("#,##0"));
}

namespace {

// The statement's order becomes the order of the race columns, and the left join keeps a race
// whose station has no row.
std::vector<DmRace> readDmRaces(dao::Database& db)
{
    std::vector<DmRace> races;
    dao::Recordset rs = db.openRecordset(
        u("Select Distinct Recordcounter, Uge, Farvekode, Stationer.Navn, LMU From (DMKapflyvningerSlag Inner Join "
          "Kapflyvninger On DMKapflyvningerSlag.Kapflyvning = Kapflyvninger.Recordcounter) Left Join Stationer On "
          "Kapflyvninger.Station = Stationer.Stationsnr Where Mesterskab = 'DM' Order By Uge, Farvekode"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        DmRace r;
        r.race.key = detail::roundLong(detail::number(rs.value(0)));
        r.race.uge = rs.value(1);
        r.race.farvekode = textOf(rs.value(2));
        r.race.station = rs.value(3);
        r.race.lmu = rs.value(4);
        r.race.kind = raceKind(splitFarvekode(r.race.farvekode).code, r.race.lmu);
        races.push_back(std::move(r));
    }
    return races;
}

bool anyPlaced(dao::Database& db, std::int32_t race)
{
    dao::Recordset rs = db.openRecordset(u("Select Top 1 Placering From Deltagere Where KapflyvningRef = ? And Placering > 0"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant::longValue(race)});
    return !rs.eof();
}

// The entry selection: every chosen race of every loft the statement admits, with the loft's
// entries in it by placing, or one row without an entry. The entries of the chosen races are read
// once and joined here by race and loft name (names compare without regard to case, as the
// engine's join did), which the engine could only do by scanning a race's entries per loft.
std::vector<DmRow> readDmRows(dao::Database& db, const DmSelection& sel)
{
    QHash<QPair<std::int32_t, QString>, std::vector<DmEntry>> entries;
    {
        dao::Recordset rs = db.openRecordset(
            u("Select KapflyvningREF, SlagRef, [Ring nummer], Køn, Sportsdue, Forening, [Meter / min], Placering, "
              "ForeningIalt, R_spil From Deltagere Where KapflyvningREF In (Select Kapflyvning From "
              "DMKapflyvningerSlag Where Mesterskab = 'DM') Order By KapflyvningREF, Placering"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext())
            entries[{detail::roundLong(detail::number(rs.value(0))), textOf(rs.value(1)).toCaseFolded()}].push_back(
                DmEntry{rs.value(2), rs.value(3), rs.value(4), rs.value(5), rs.value(6), rs.value(7), rs.value(8),
                        rs.value(9)});
    }
    std::vector<DmRow> rows;
    dao::Recordset rs = db.openRecordset(sel.sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, sel.parameters);
    for (; !rs.eof(); rs.moveNext()) {
        DmRow r;
        r.kodenr = rs.value(0);
        r.loft = textOf(rs.value(1));
        r.race = detail::roundLong(detail::number(rs.value(2)));
        const auto it = entries.constFind({r.race, r.loft.toCaseFolded()});
        if (it == entries.constEnd()) {
            rows.push_back(std::move(r));
            continue;
        }
        for (const DmEntry& e : it.value()) {
            r.entry = e;
            rows.push_back(r);
        }
    }
    return rows;
}

} // namespace

StandingsOutcome beregnDM(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                          const RaceCalculator& calculateRace)
{
    return runStandings(db, key, [&](std::int32_t k, const FieldRow& m, QString& error) {
        std::vector<DmRace> races = readDmRaces(db);
        // Races are calculated before the transaction opens, so the first failure returns with its
        // error before the standings are cleared. Placings are looked up only after the
        // calculation, which may change them.
        for (DmRace& race : races) {
            if (!calculateRace(db, race.race.key, &error))
                return false;
            race.placed = anyPlaced(db, race.race.key);
        }
        std::vector<ChampionshipRace> list;
        for (const DmRace& r : races)
            list.push_back(r.race);

        dao::transact(db, [&] {
            clearStandings(db, perRace);
            if (perRace)
                writeCrosstabHeaders(db, list);
            const DmSelection sel = dmSelection(db, m, k);
            const std::vector<DmLoft> lofts =
                scoreNationalChampionship(readDmRows(db, sel), races, sel.criteria, dmRules(m), decimals);
            StandingsWriter out(db, key, m[u("Tittel")], sel.betingelser, list);
            std::optional<CrosstabResultWriter> crosstab;
            if (perRace)
                crosstab.emplace(db);
            QHash<QString, RankingKey> ranking;
            for (const DmLoft& loft : lofts) {
                const QString slag = loftText(loft.kodenr, loft.loft);
                if (crosstab)
                    crosstab->write(slag, loft.cells);
                out.add(StandingsRow{slag, loft.kodenr, CStr(Variant(loft.missing)), dmMeanText(loft, decimals),
                                     Variant::longValue(std::int32_t(loft.flown)),
                                     Variant::longValue(std::int32_t(loft.rest))});
                // Ranking uses the unrounded mean: 25.1 and 25.4 both read 25 in the text without
                // decimals, but are different results.
                const double mean = loft.birdsTotal == 0 ? 0 : loft.valueTotal / double(loft.birdsTotal);
                ranking.insert(slag, RankingKey{loft.missing, mean, int(detail::number(loft.kodenr)), loft.loft});
            }
            rankStandings(db, ranking, u("DM"), RankingOrder{false, true});
        });
        return true;
    });
}

} // namespace pv::calc
