/*
 * Computes the club championship, in which lofts compete on their best races. The championship row
 * gives the type and the limits; from these come a bound SQL selection and a set of scoring rules.
 * The rows are added up per loft and race, the best races of each loft are picked, and the results
 * are written and then ranked by reading the table back. Scoring works on plain rows without the
 * database, and it needs them sorted by loft, then race, then best entry. The ranking step also
 * serves other standings that fill the same table.
 */
#include "calculation/club_championship.h"

#include "calculation/value_helpers.h"
#include "core/helpers.h"
#include "platform/dao/dialect.h"
#include "platform/dao/transaction.h"
#include "platform/shell/busy.h"
#include "platform/text/danish_order.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"

#include <algorithm>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const char* const kPlacingPoints =
    "IIF((100 - 300 * (Placering - 1) / ForeningIalt) < 0, 0, (100 - 300 * (Placering - 1) / ForeningIalt))";

} // namespace

// Compared exactly, including case, so "MPM" is not "Mpm". Null, empty and unknown texts all give
// the points type.
ClubType clubType(const Variant& type)
{
    const QString t = type.isNull() || type.isEmpty() ? QString() : CStr(type);
    if (t == u("Mpm"))
        return ClubType::Mpm;
    if (t == u("HB"))
        return ClubType::HB;
    if (t == u("NO Plac.point"))
        return ClubType::NoPlacPoint;
    if (t == u("NO Km-tillæg"))
        return ClubType::NoKmTillaeg;
    return ClubType::Point;
}

// Builds the SQL, its bound values and the conditions text together, so that the three describe
// the same selection. The type decides which columns exist, which entries qualify and what best
// first means.
Mesterskabsudvalg BygMesterskabsudvalg(dao::Database& db, const FieldRow& m, std::int32_t key, const QString& kmFaktor)
{
    Mesterskabsudvalg out;
    const Variant k = Variant::longValue(key);
    QString sources = u("((Kapflyvninger Inner Join Deltagere On Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) "
                        "Inner Join Slag On Deltagere.SlagRef = Slag.Navn) Inner Join Mesterskabsdeltagere On "
                        "Mesterskabsdeltagere.Recordcounter = Deltagere.KapflyvningREF");

    addParticipants(db, k, sources, out.betingelser);

    const ClubType type = clubType(m[u("Type")]);
    QString select;
    QString where = u("Where MesterskabsREF = ?");
    out.parameters.add(k);
    QString order;
    // Ends with the From keyword, so the sources must follow the select text directly when the
    // parts are joined.
    const QString rest = u(", Deltagere.[Meter / min], Kapflyvninger.Uge, Kapflyvninger.Farvekode From ");
    switch (type) {
    case ClubType::HB:
        select = u("Select Slag.Kodenr, Deltagere.KapflyvningREF, Deltagere.SlagRef, Deltagere.Placering, "
                   "Deltagere.ForeningIalt")
                 + rest;
        break;
    case ClubType::NoPlacPoint:
        select = u("Select Slag.Kodenr, Deltagere.KapflyvningREF, Deltagere.SlagRef, ") + u(kPlacingPoints)
                 + u(" As Point") + rest;
        break;
    case ClubType::NoKmTillaeg:
        select = u("Select Slag.Kodenr, Deltagere.KapflyvningREF, Deltagere.SlagRef, ") + kmFaktor + u(" * ")
                 + u(kPlacingPoints) + u(" As Point") + rest;
        break;
    default:
        select = u("Select Slag.Kodenr, Deltagere.KapflyvningREF, Deltagere.SlagRef, Deltagere.Point") + rest;
        break;
    }
    // Loft and race lead in all three orders because scoring detects groups by a change of value.
    // The last term decides which entries survive a limit on pigeons per race: fastest, best
    // placed or most points.
    switch (type) {
    case ClubType::Mpm:
    case ClubType::HB:
        where += u(" And Deltagere.[Meter / min] > 0");
        order = u(" Order By Deltagere.SlagRef, Deltagere.KapflyvningREF, Deltagere.[Meter / min] DESC");
        break;
    case ClubType::NoPlacPoint:
    case ClubType::NoKmTillaeg:
        where += u(" And Deltagere.Placering > 0");
        order = u(" Order By Deltagere.SlagRef, Deltagere.KapflyvningREF, Deltagere.Placering");
        break;
    default:
        where += u(" And Deltagere.Point > 0");
        order = u(" Order By Deltagere.SlagRef, Deltagere.KapflyvningREF, Deltagere.Point DESC");
        break;
    }

    // Criteria: the values are bound, never pasted into the text.
    const LoftCriteria loftRules = loftCriteria(m, u("Slag"));
    if (!loftRules.filter.isEmpty())
        where += u(" And ") + loftRules.filter;
    // The loft values go in after the key and before the entry criteria, the same order in which
    // their question marks appear in the WHERE text.
    for (const Variant& v : loftRules.parameters.positional())
        out.parameters.add(v);
    out.betingelser += loftRules.sentences + entrySentences(m);
    where += entryCriteriaFilter(m, out.parameters);
    out.betingelser += countItems(m);
    if (!detail::isTrue(m[u("Medtag duer under min-mpm")]))
        where += minimumSpeedCondition(readMinimumSpeeds(db));

    out.sql = select + sources + u(" ") + where + order;
    return out;
}

// A count that is absent stays empty and means no limit, which differs from 0, where nothing
// counts. No cap is set for races of kind none; just the overall number of flights limits them.
ScoringRules scoringRules(const FieldRow& m)
{
    ScoringRules r;
    r.type = clubType(m[u("Type")]);
    r.medtagDuer = optionalCount(m[u("Medtag duer")]);
    r.antalFlyvninger = optionalCount(m[u("Antal_flyvninger")]);
    r.caps[int(RaceKind::Long)] = optionalCount(m[u("Antal_L_flyvninger")]);
    r.caps[int(RaceKind::Middle)] = optionalCount(m[u("Antal_M_flyvninger")]);
    r.caps[int(RaceKind::Section)] = optionalCount(m[u("Antal_S_flyvninger")]);
    r.caps[int(RaceKind::Private)] = optionalCount(m[u("Antal_P_flyvninger")]);
    return r;
}

namespace {

// One race of one loft while it is being scored. In finishLoft the sign of the score also carries
// state: positive is available, negative is already counted, and 0 is shut out by a cap.
struct LoftRace {
    double score = 0;
    double second = 0;
    int position = -1; // in the race list
};

// Picks the loft's best races under the rules and fills its totals and counted points.
void finishLoft(LoftStanding& loft, std::vector<LoftRace>& races, const std::vector<ChampionshipRace>& list,
                const ScoringRules& rules)
{
    // Raise every score above 0 when a race scored 0 or less; the shift is taken off again when
    // a race is counted.
    double shift = 0;
    // Moves down in hundreds until strictly below the lowest score. Scores of 0 and 250 give a
    // shift of -100 and become 100 and 350; a lowest score of -150 gives -200 and becomes 50. If
    // all scores are positive, the shift stays 0.
    for (const LoftRace& r : races)
        while (shift >= r.score)
            shift -= 100;
    if (shift < 0)
        for (LoftRace& r : races)
            r.score -= shift;

    std::array<int, RaceKindCount> counters{};
    const int r = static_cast<int>(races.size());
    // Without a limit there is one pick per race. A limit larger than the number of races is cut
    // to that number, and 0 or less picks nothing.
    int picks = r;
    if (rules.antalFlyvninger)
        picks = *rules.antalFlyvninger <= 0 ? 0 : std::min(r, *rules.antalFlyvninger);
    const auto kindOf = [&](const LoftRace& race) {
        return race.position < 0 ? RaceKind::None : list[std::size_t(race.position)].kind;
    };
    // Each pass takes the best race still available. With two picks, a cap of one long race, long
    // races of 300 and 250 and a middle race of 200, the first pass takes 300, the second closes
    // the 250 and takes 200, and the total is 500.
    for (int pick = 0; pick < picks; ++pick) {
        double best = 0, best2 = 0;
        LoftRace* chosen = nullptr;
        for (LoftRace& race : races) {
            const int kind = int(kindOf(race));
            const std::optional<int>& cap = kind == int(RaceKind::None) ? std::nullopt : rules.caps[std::size_t(kind)];
            // Once a kind is full, its remaining races are set to 0 and can't be chosen. Those
            // already counted are negative and so keep their value for the last loop.
            if (cap && counters[std::size_t(kind)] >= *cap && race.score > 0)
                race.score = 0;
            // On equal scores the smaller second value wins; if that is equal too, the earlier
            // race stays.
            if (race.score > 0 && (race.score > best || (race.score == best && race.second < best2))) {
                best = race.score;
                best2 = race.second;
                chosen = &race;
            }
        }
        if (!chosen)
            continue;
        // Adding the negative shift restores the original score, so the total is in real points.
        loft.total += best + shift;
        loft.total2 += best2;
        // The negative sign keeps the race out of later passes and marks it as counted.
        chosen->score = -chosen->score;
        ++counters[std::size_t(kindOf(*chosen))];
    }
    loft.counted.assign(list.size(), std::nullopt);
    for (LoftRace& race : races) {
        // Flipping every sign leaves the counted races positive and the others at zero or below,
        // so the test that follows finds exactly the counted ones. Taking the shift off again lets
        // a race that scored 0 show as 0 instead of as uncounted.
        race.score = -race.score;
        if (race.score > 0 && race.position >= 0)
            loft.counted[std::size_t(race.position)] = race.score + shift;
    }
}

} // namespace

// Walks the sorted rows once, opening a new standing when the loft changes and a new race when the
// race changes. Rows of a loft that are not adjacent would produce two standings for it.
std::vector<LoftStanding> scoreClubChampionship(const std::vector<SelectionRow>& rows,
                                                const std::vector<ChampionshipRace>& list, const ScoringRules& rules)
{
    QHash<std::int32_t, int> positionOf;
    for (std::size_t j = 0; j < list.size(); ++j)
        positionOf.insert(list[j].key, static_cast<int>(j));

    std::vector<LoftStanding> lofts;
    std::vector<LoftRace> races;
    bool haveLoft = false, haveRace = false;
    std::int32_t currentRace = 0;
    int entries = 0;
    const auto finish = [&] {
        if (haveLoft)
            finishLoft(lofts.back(), races, list, rules);
    };
    for (const SelectionRow& row : rows) {
        if (!haveLoft || row.loft != lofts.back().loft) {
            finish();
            lofts.push_back(LoftStanding{row.loft, row.kodenr, 0, 0, {}});
            races.clear();
            haveLoft = true;
            // Two neighbouring lofts often flew the same race, so the race number alone would not
            // show the change; clearing the flag forces a new race for the new loft.
            haveRace = false;
        }
        if (!haveRace || row.race != currentRace) {
            // The race is recorded before the limit on entries is tested, so with a limit of 0 it
            // still exists, with a score of 0.
            races.push_back(LoftRace{0, 0, positionOf.value(row.race, -1)});
            currentRace = row.race;
            haveRace = true;
            entries = 0;
        }
        // Entries come best first, so counting the first ones keeps the best. With a limit of 2
        // and points 90, 80 and 60, the race scores 170.
        if (!rules.medtagDuer || entries < *rules.medtagDuer) {
            LoftRace& race = races.back();
            switch (rules.type) {
            case ClubType::Mpm:
                race.score += row.mpm;
                break;
            case ClubType::HB: {
                // Here the score is the number of pigeons, and the second value sums their placing
                // coefficients, lower being better. Places 2 and 5 of 100 give a score of 2 and a
                // second value of 0.07.
                race.score += 1;
                const double field = detail::number(row.foreningIalt);
                // Floating-point division by zero would yield infinity or NaN and carry on into
                // the totals, so an empty field is raised as an error instead.
                if (field == 0)
                    err::raise(err::DivisionByZero);
                race.second += detail::number(row.placering) / field;
                break;
            }
            default:
                race.score += row.point;
                break;
            }
        }
        ++entries;
    }
    finish();
    return lofts;
}

// Ranks whatever rows the result table holds, so the caller must have cleared and refilled it
// first. The stored points decide first; the keys, found by the row's Slag text, settle ties with
// unrounded values. Places run 1, 2, 3 without being shared, even between equal rows.
void rankStandings(dao::Database& db, const QHash<QString, RankingKey>& bySlagText, const QString& typeText,
                   RankingOrder order)
{
    struct Row {
        dao::Bookmark bookmark;
        double points, points2;
        bool noSecond;
        RankingKey key;
    };
    std::vector<Row> rows;
    dao::Recordset rs = db.openRecordset(u("Mesterskabsresultat"), dao::RecordsetType::Dynaset);
    for (; !rs.eof(); rs.moveNext()) {
        const Variant p2 = rs.value(u("Points2"));
        // A Null second value reads as 0, which would sort first among equals. The flag lets the
        // caller send such rows last instead. A Slag text without an entry gets a default key.
        rows.push_back(Row{rs.bookmark(), CDbl(rs.value(u("Points"))), p2.isNull() ? 0.0 : CDbl(p2),
                           order.nullSecondLast && p2.isNull(), bySlagText.value(CStr(rs.value(u("Slag"))))});
    }
    const bool desc = order.pointsDescending;
    std::stable_sort(rows.begin(), rows.end(), [desc](const Row& a, const Row& b) {
        if (a.points != b.points)
            return desc ? a.points > b.points : a.points < b.points;
        // The row that has a second value goes ahead of the one that lacks it.
        if (a.noSecond != b.noSecond)
            return b.noSecond;
        if (a.points2 != b.points2)
            return a.points2 < b.points2;
        if (a.key.total != b.key.total)
            return desc ? a.key.total > b.key.total : a.key.total < b.key.total;
        if (a.key.second != b.key.second)
            return a.key.second < b.key.second;
        if (a.key.loftNumber != b.key.loftNumber)
            return a.key.loftNumber < b.key.loftNumber;
        return text::compareDanish(a.key.loftName, b.key.loftName) < 0;
    });
    std::int16_t placering = 0;
    for (const Row& row : rows) {
        // A bookmark belongs to the recordset that gave it, so the rows are updated through the
        // same recordset that was read.
        rs.setBookmark(row.bookmark);
        rs.edit();
        rs.setValue(u("Placering"), Variant::integer(++placering));
        rs.setValue(u("Type"), typeText);
        rs.update();
    }
}

StandingTexts standingTexts(const LoftStanding& loft, ClubType type, bool decimals)
{
    StandingTexts t;
    if (type == ClubType::HB) {
        t.points = Format(loft.total, u("#,##0"));
        // The mean placing coefficient per counted pigeon, times a thousand: 4 pigeons with
        // coefficients summing to 0.1 give 25. With no pigeons there is no mean, so the stored
        // text is Null and the ranking value 0.
        t.second = loft.total == 0 ? 0 : loft.total2 * 1000 / loft.total;
        t.points2 = loft.total == 0 ? Variant::null() : Variant(Format(t.second, u("#,##0.000")));
    } else {
        const QString pattern = decimals ? u("#,##0.00") : u("#,##0");
        t.points = Format(loft.total, pattern);
        t.second = loft.total2;
        t.points2 = Format(loft.total2, pattern);
    }
    return t;
}

QString racePointsText(double points, ClubType type, bool decimals)
{
    return Format(points, type == ClubType::HB || !decimals ? u("#,##0") : u("#,##0.00"));
}

namespace {

std::vector<SelectionRow> readSelection(dao::Database& db, const Mesterskabsudvalg& udvalg, ClubType type)
{
    std::vector<SelectionRow> rows;
    dao::Recordset rs = db.openRecordset(udvalg.sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, udvalg.parameters);
    const int cKodenr = rs.fieldIndex(u("Kodenr")), cRace = rs.fieldIndex(u("KapflyvningREF")),
              cLoft = rs.fieldIndex(u("SlagRef")), cMpm = rs.fieldIndex(u("Meter / min"));
    // The HB selection has no Point column, and the others lack Placering and ForeningIalt, so a
    // column is looked up just for the types that select it; -1 marks one that is not read.
    const int cPoint = type == ClubType::HB ? -1 : rs.fieldIndex(u("Point"));
    const int cPlac = type == ClubType::HB ? rs.fieldIndex(u("Placering")) : -1;
    const int cField = type == ClubType::HB ? rs.fieldIndex(u("ForeningIalt")) : -1;
    for (; !rs.eof(); rs.moveNext()) {
        SelectionRow row;
        row.loft = CStr(rs.value(cLoft));
        row.kodenr = rs.value(cKodenr);
        row.race = detail::roundLong(detail::number(rs.value(cRace)));
        if (type == ClubType::Mpm)
            row.mpm = detail::number(rs.value(cMpm));
        else if (type == ClubType::HB) {
            row.placering = rs.value(cPlac);
            row.foreningIalt = rs.value(cField);
        } else
            row.point = detail::number(rs.value(cPoint));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Clears, scores, writes and ranks in that order. It is meant to run inside the caller's
// transaction, since the old standings are gone from the first step while the new ones are
// complete after the last.
void writeStandings(dao::Database& db, const Variant& key, const FieldRow& m, std::int32_t k,
                    const std::vector<ChampionshipRace>& races, const QString& kmFaktor, bool perRace,
                    bool decimals)
{
    const ScoringRules rules = scoringRules(m);
    clearStandings(db, perRace);
    if (perRace)
        writeCrosstabHeaders(db, races);

    const Mesterskabsudvalg udvalg = BygMesterskabsudvalg(db, m, k, kmFaktor);
    const std::vector<LoftStanding> lofts = scoreClubChampionship(readSelection(db, udvalg, rules.type), races, rules);

    const bool hb = rules.type == ClubType::HB;
    StandingsWriter out(db, key, m[u("Tittel")], udvalg.betingelser, races);
    std::optional<CrosstabResultWriter> crosstab;
    if (perRace)
        crosstab.emplace(db);
    QHash<QString, RankingKey> ranking;
    for (const LoftStanding& loft : lofts) {
        const QString slag = loftText(loft.kodenr, loft.loft);
        if (crosstab) {
            std::vector<Variant> cells(races.size(), Variant::null());
            for (std::size_t c = 0; c < races.size(); ++c)
                if (loft.counted[c])
                    cells[c] = racePointsText(*loft.counted[c], rules.type, decimals);
            crosstab->write(slag, cells);
        }
        const StandingTexts texts = standingTexts(loft, rules.type, decimals);
        out.add(StandingsRow{slag, loft.kodenr, texts.points, texts.points2});
        // The key must equal the Slag text written in the row, or the ranking won't find it. It
        // holds the unrounded total and second value, and the loft name as the last tie-breaker in
        // Danish order.
        ranking.insert(slag, RankingKey{loft.total, texts.second, 0, loft.loft});
    }

    const ClubType type = rules.type;
    rankStandings(db, ranking, type == ClubType::Mpm ? u("MPM") : (hb ? u("HB") : u("Point")));
}

} // namespace

StandingsOutcome beregnMesterskab(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                                  const RaceCalculator& calculateRace)
{
    return runStandings(db, key, [&](std::int32_t k, const FieldRow& m, QString& error) {
        const bool km = clubType(m[u("Type")]) == ClubType::NoKmTillaeg;
        // An SQL expression that the selection multiplies into the placing points, so it is needed
        // for this one type and stays empty for the others.
        const QString kmFaktor = km ? KmFaktorUdtryk(db) : QString();

        // Every race up to date first: a failed race leaves the standings of before.
        const std::vector<ChampionshipRace> races = readChampionshipRaces(db, k);
        for (const ChampionshipRace& race : races) {
            if (!calculateRace(db, race.key, &error))
                return false;
            // Runs after the race is calculated and before the selection is read.
            if (km)
                GemMiddelafstand(db, race.key);
        }
        dao::transact(db, [&] { writeStandings(db, key, m, k, races, kmFaktor, perRace, decimals); });
        return true;
    });
}

// Runs the same calculation with the default race calculator. The error text may be left out by
// passing null; otherwise it is overwritten on success as well as on failure.
bool BeregnMesterskab(dao::Database& db, const Variant& key, bool perRace, bool decimals, QString* error)
{
    const StandingsOutcome outcome = beregnMesterskab(db, key, perRace, decimals);
    if (error)
        *error = outcome.error;
    return outcome.ok;
}

} // namespace pv::calc
