/*
 * Computes the ace-pigeon standings in stages. The championship row chooses a type, which fixes
 * the SQL, the score taken from a flight, the number format and the ranking direction. The
 * selected flights arrive grouped by ring with the best first, and one pass adds them up within
 * the counts per race kind. The rings are then cut per loft, written and ranked. The sort order of
 * the SQL and the scoring pass depend on each other, as do the column order of the SQL and the
 * reader.
 */
#include "calculation/ace_pigeon.h"

#include "calculation/club_championship.h"
#include "calculation/value_helpers.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"

#include <algorithm>
#include <map>

namespace pv::calc {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QString textOf(const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : CStr(v); }

// SQL for points by placing: 100 for first place, falling in a straight line and held at 0 once a
// third of the field is ahead. Place 11 of 100 gives 100 - 300 * 10 / 100 = 70; place 41 would
// give -20 and so becomes 0.
const char* const kPlacingPoints = "IIF((100 - 300 * (Deltagere.Placering - 1) / Deltagere.ForeningIalt) < 0, 0, "
                                   "(100 - 300 * (Deltagere.Placering - 1) / Deltagere.ForeningIalt))";

} // namespace

// The text is upper-cased before comparing, so the literals here must be in capitals. Null and
// empty text match none of them and fall through to the coefficient.
AceType aceType(const Variant& type)
{
    const QString t = textOf(type).toUpper();
    if (t == u("ES-DUE-KILOMETER"))
        return AceType::Kilometer;
    if (t == u("DUE/POINT"))
        return AceType::DuePoint;
    if (t == u("DUE/MPM"))
        return AceType::DueMpm;
    if (t == u("NO DUE/POINT"))
        return AceType::NoDuePoint;
    if (t == u("NO ES-DUE KM-TILLÆG"))
        return AceType::NoKmTillaeg;
    return AceType::Koefficient;
}

QString acePointsFormat(AceType t, bool decimals)
{
    if (t == AceType::Koefficient)
        return u("#,##0.000");
    return decimals ? u("#,##0.00") : u("#,##0");
}

QString aceCaption(AceType t)
{
    switch (t) {
    case AceType::DueMpm:
        return u("MPM");
    case AceType::Kilometer:
        return u("Km+Point");
    case AceType::Koefficient:
        return u("Koef.");
    default:
        return u("Point");
    }
}

namespace {
const char* const kCountFields[RaceKindCount] = {"Antal_flyvninger", "Antal_L_flyvninger", "Antal_M_flyvninger",
                                                 "Antal_S_flyvninger", "Antal_P_flyvninger"};
} // namespace

// Slot 0 gets what the total leaves after the counts of the separate kinds. With a total of 10, 3
// long and 2 middle flights, it is 5. It stops at 0 when the kinds exceed the total, and a missing
// total makes it -1, no limit.
FlightSlots flightSlots(const FieldRow& m)
{
    FlightSlots limits{};
    int kinds = 0;
    for (int k = 1; k < RaceKindCount; ++k) {
        limits[std::size_t(k)] = optionalCount(m[u(kCountFields[k])]).value_or(0);
        kinds += limits[std::size_t(k)];
    }
    const std::optional<int> all = optionalCount(m[u(kCountFields[0])]);
    limits[0] = all ? std::max(0, *all - kinds) : -1;
    return limits;
}

// Pairs with flightSlots: a kind with a Null count gets a limit of 0 there, which would shut its
// races out. Turning such races into kind none lets them use slot 0 instead.
RaceKind aceRaceKind(RaceKind kind, const FieldRow& m)
{
    if (kind == RaceKind::None || m[u(kCountFields[int(kind)])].isNull())
        return RaceKind::None;
    return kind;
}

AceSelection aceSelection(dao::Database& db, const FieldRow& m, std::int32_t key, AceType type, const QString& kmFaktor)
{
    // The question marks are filled by position, so values must be added to the parameters in the
    // order their conditions join the WHERE text: the key, then the loft rules, then the entry
    // criteria.
    AceSelection out;
    const Variant k = Variant::longValue(key);
    QString sources = u("((Kapflyvninger Inner Join Deltagere On Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) "
                        "Inner Join Slag On Deltagere.SlagRef = Slag.Navn) Inner Join Mesterskabsdeltagere On "
                        "Mesterskabsdeltagere.Recordcounter = Deltagere.KapflyvningREF");
    if (type == AceType::Kilometer)
        sources = u("(") + sources
                  + u(") Inner Join Afstandsliste On Slag.Kodenr = Afstandsliste.SlagRef And Kapflyvninger.Station = "
                      "Afstandsliste.Stationsnr");
    addParticipants(db, k, sources, out.betingelser, false);

    // The column order is a contract with readAceRows, which reads by index: speed is 5, points 6
    // and the placing coefficient 7. A new column belongs after these.
    const QString start = u("Select Slag.Kodenr, Deltagere.[Ring nummer], Deltagere.Køn, Deltagere.KapflyvningREF, "
                            "Deltagere.SlagRef, Deltagere.[Meter / min], ");
    const QString rest = u(", Deltagere.Placering / Deltagere.ForeningIalt As PlacKoefficient, Kapflyvninger.Uge, "
                           "Kapflyvninger.Farvekode");
    QString select, base, order;
    switch (type) {
    case AceType::Kilometer:
        select = start + u("Deltagere.Point") + rest + u(", Afstand");
        base = u(" And Deltagere.Point > 0");
        order = u("Deltagere.Point + Afstand DESC");
        break;
    case AceType::NoDuePoint:
        select = start + u(kPlacingPoints) + u(" As Point") + rest;
        base = u(" And Deltagere.Placering > 0");
        order = u(kPlacingPoints) + u(" Desc");
        break;
    case AceType::NoKmTillaeg:
        select = start + kmFaktor + u(" * ") + u(kPlacingPoints) + u(" As Point") + rest;
        base = u(" And Deltagere.Placering > 0");
        order = kmFaktor + u(" * ") + u(kPlacingPoints) + u(" Desc");
        break;
    case AceType::DuePoint:
        select = start + u("Deltagere.Point") + rest;
        base = u(" And Deltagere.Point > 0");
        order = u("Deltagere.Point Desc");
        break;
    case AceType::DueMpm:
        select = start + u("Deltagere.Point") + rest;
        base = u(" And Deltagere.[Meter / min] > 0");
        order = u("Deltagere.[Meter / min] DESC");
        break;
    case AceType::Koefficient:
        select = start + u("Deltagere.Point") + rest;
        base = u(" And Deltagere.Placering > 0");
        order = u("Deltagere.Placering / Deltagere.ForeningIalt");
        break;
    }
    QString where = u("Where MesterskabsREF = ?") + base;
    out.parameters.add(k);
    const LoftCriteria loftRules = loftCriteria(m, u("Slag"));
    if (!loftRules.filter.isEmpty())
        where += u(" And ") + loftRules.filter;
    for (const Variant& v : loftRules.parameters.positional())
        out.parameters.add(v);
    where += entryCriteriaFilter(m, out.parameters);
    out.betingelser += loftRules.sentences + entrySentences(m) + countItems(m, " pr. slag. ");
    if (!detail::isTrue(m[u("Medtag duer under min-mpm")]))
        where += minimumSpeedCondition(readMinimumSpeeds(db));

    // Sorting by ring first keeps a ring's flights together, and the type's own order puts its
    // best flight first. scoreAcePigeons relies on both, since it takes flights as they come until
    // a slot is full.
    out.sql = select + u(" From ") + sources + u(" ") + where + u(" Order By Deltagere.[Ring nummer], ") + order;
    return out;
}

// One pass with a running ring: a change of ring number closes the previous ring and opens the
// next. Rows must therefore be contiguous by ring, and best first within it.
std::vector<AceRing> scoreAcePigeons(const std::vector<AceRow>& rows, const std::vector<ChampionshipRace>& races,
                                     const FlightSlots& limits, AceType type)
{
    QHash<std::int32_t, int> positionOf;
    // Filled from the back, so if a race key occurs twice in the list, its first position is the
    // one that remains.
    for (std::size_t j = races.size(); j-- > 0;)
        positionOf.insert(races[j].key, int(j));

    std::vector<AceRing> written;
    AceRing ring;
    std::array<int, RaceKindCount> counters{};
    bool haveRing = false;
    const auto finish = [&] {
        if (!haveRing)
            return;
        // The coefficient ranks lowest first, so a ring with too few flights would gain from its
        // missing terms. It is dropped unless every limited slot is full. With a limit of 3, two
        // flights of 20 would total 40 and beat three flights of 15. Types that sum points keep
        // incomplete rings.
        bool complete = true;
        for (int j = 0; j < RaceKindCount; ++j)
            if (limits[std::size_t(j)] >= 0 && counters[std::size_t(j)] < limits[std::size_t(j)])
                complete = false;
        if (summing(type) || complete)
            written.push_back(ring);
    };
    for (const AceRow& row : rows) {
        if (!haveRing || row.ring != ring.ring) {
            finish();
            ring = AceRing{row.ring, row.ring + QChar(u' ') + textOf(row.koen) + QChar(u' ') + loftText(row.kodenr, row.loft),
                           row.kodenr, 0, std::vector<std::optional<double>>(races.size())};
            counters.fill(0);
            haveRing = true;
        }
        // A race outside the list counts as kind none: its score can still enter the total, but it
        // has no position to be stored under.
        const int position = positionOf.value(row.race, -1);
        const RaceKind kind = position < 0 ? RaceKind::None : races[std::size_t(position)].kind;
        const int slot = limits[std::size_t(kind)];
        int& counter = counters[std::size_t(kind)];
        // With a slot of 2 and scores 90, 80 and 70, the third row is skipped and the total is
        // 170. Later rows must still be looked at, as they may belong to another kind with room
        // left.
        if (slot != -1 && counter >= slot)
            continue;
        ++counter;
        ring.total += row.score;
        if (position >= 0)
            ring.scores[std::size_t(position)] = row.score;
    }
    // No following ring closes the last one, so it is closed here; with no rows this does nothing.
    finish();
    return written;
}

// Without a count the rings come back unchanged in their own order. Otherwise they come back loft
// by loft, in text order of the loft number ("10" before "2"); the final ranking does not depend
// on that order.
std::vector<AceRing> cutPerLoft(const std::vector<AceRing>& rings, const std::optional<int>& medtagDuer, AceType type,
                                bool decimals)
{
    if (!medtagDuer)
        return rings;
    const QString format = acePointsFormat(type, decimals);
    // Points into the caller's vector, which stays unchanged for the whole call.
    struct Ranked {
        const AceRing* ring;
        double stored;
    };
    std::map<QString, std::vector<Ranked>> byLoft;
    // The total goes through its display format and back, so rings compare by the figure the
    // standings will hold. Without decimals 70.4 and 70.2 both become 70, and the unrounded total
    // then decides, with the ring number last.
    for (const AceRing& r : rings)
        byLoft[CStr(r.kodenr)].push_back(Ranked{&r, CDbl(Variant(Format(r.total, format)))});
    std::vector<AceRing> kept;
    const bool desc = summing(type);
    for (auto& [loft, list] : byLoft) {
        std::stable_sort(list.begin(), list.end(), [desc](const Ranked& a, const Ranked& b) {
            if (a.stored != b.stored)
                return desc ? a.stored > b.stored : a.stored < b.stored;
            if (a.ring->total != b.ring->total)
                return desc ? a.ring->total > b.ring->total : a.ring->total < b.ring->total;
            return a.ring->ring < b.ring->ring;
        });
        for (std::size_t i = 0; i < list.size() && int(i) < *medtagDuer; ++i)
            kept.push_back(*list[i].ring);
    }
    return kept;
}

namespace {

// Turns the selection into rows with one score per flight, so that the scoring pass need not know
// which columns a type uses.
std::vector<AceRow> readAceRows(dao::Database& db, const AceSelection& sel, AceType type)
{
    std::vector<AceRow> rows;
    dao::Recordset rs = db.openRecordset(sel.sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, sel.parameters);
    const int cAfstand = type == AceType::Kilometer ? rs.fieldIndex(u("Afstand")) : -1;
    for (; !rs.eof(); rs.moveNext()) {
        AceRow r;
        r.kodenr = rs.value(0);
        r.ring = CStr(rs.value(1));
        r.koen = rs.value(2);
        r.race = detail::roundLong(detail::number(rs.value(3)));
        r.loft = textOf(rs.value(4));
        switch (type) {
        case AceType::DueMpm:
            r.score = detail::number(rs.value(5));
            break;
        case AceType::Kilometer:
            // Distance is added to the points, matching the Point + Afstand order in the SQL.
            r.score = detail::number(rs.value(6)) + detail::number(rs.value(cAfstand));
            break;
        case AceType::Koefficient:
            // Scaled by a thousand to suit the three-decimal format: place 5 of 200 is 0.025 and
            // scores 25.
            r.score = 1000 * detail::number(rs.value(7));
            break;
        default:
            r.score = detail::number(rs.value(6));
            break;
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace

// Races are calculated before the transaction opens, so a failing race returns with its error text
// before the standings tables are cleared.
StandingsOutcome beregnEsdue(dao::Database& db, const Variant& key, bool perRace, bool decimals,
                             const RaceCalculator& calculateRace)
{
    const auto work = [&](std::int32_t k, const FieldRow& m, QString& error) {
        const AceType type = aceType(m[u("Type")]);
        const bool km = textOf(m[u("Type")]) == u("NO es-due km-tillæg");
        const QString kmFaktor = type == AceType::NoKmTillaeg ? KmFaktorUdtryk(db) : QString();
        std::vector<ChampionshipRace> races = readChampionshipRaces(db, k);
        for (ChampionshipRace& race : races) {
            if (!calculateRace(db, race.key, &error))
                return false;
            if (km)
                GemMiddelafstand(db, race.key);
            // Must happen before scoring, because the limits from flightSlots assume kinds already
            // mapped this way.
            race.kind = aceRaceKind(race.kind, m);
        }

        dao::transact(db, [&] {
            clearStandings(db, perRace);
            if (perRace)
                writeCrosstabHeaders(db, races);
            const AceSelection sel = aceSelection(db, m, k, type, kmFaktor);
            const std::vector<AceRing> rings =
                scoreAcePigeons(readAceRows(db, sel, type), races, flightSlots(m), type);
            const QString format = acePointsFormat(type, decimals);
            if (perRace) {
                // The per-race table takes all scored rings, before the cut per loft; the
                // standings below hold those that remain after it.
                CrosstabResultWriter crosstab(db);
                for (const AceRing& ring : rings) {
                    std::vector<Variant> cells(races.size(), Variant::null());
                    for (std::size_t c = 0; c < races.size(); ++c)
                        if (ring.scores[c])
                            cells[c] = Format(*ring.scores[c], format);
                    crosstab.write(ring.label, cells);
                }
            }
            StandingsWriter out(db, key, m[u("Tittel")], sel.betingelser, races);
            QHash<QString, RankingKey> ranking;
            for (const AceRing& ring : cutPerLoft(rings, optionalCount(m[u("Medtag duer")]), type, decimals)) {
                out.add(StandingsRow{ring.label, ring.kodenr, Format(ring.total, format), Variant::null()});
                // rankStandings finds this entry by the text in the row's Slag field, so the key
                // must be the same label as the row's. It carries the unrounded total to separate
                // rings whose stored points are equal.
                ranking.insert(ring.label, RankingKey{ring.total, 0, 0, ring.label});
            }
            rankStandings(db, ranking, aceCaption(type), RankingOrder{summing(type), false});
        });
        return true;
    };
    return runStandings(db, key, work, u("Fejl ved læsning af mesterskabsrecord."));
}

} // namespace pv::calc
