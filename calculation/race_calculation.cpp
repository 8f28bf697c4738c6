#include "calculation/race_calculation.h"

#include "calculation/entry_writes.h"
#include "calculation/flight_time_db.h"
#include "calculation/prizes.h"
#include "calculation/race_ranking.h"
#include "calculation/value_helpers.h"
#include "core/fejltekst.h"
#include "core/window_kinds.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/table_rows.h"
#include "platform/dao/transaction.h"
#include "platform/shell/busy.h"
#include "platform/shell/windows.h"
#include "platform/value/conversions.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace pv::calc {
namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// The race's fields the calculation reads, and its mark, read by its key alone: a race is
// calculated after each change to its arrivals, so its fixed cost counts.
enum RaceField { Beregn, Station, SlipDato, Sliptid, Farvekode, Slagpraemier, KunEnKontpraemie };

class RaceRow {
public:
    RaceRow(dao::Database& db, std::int32_t key)
        : rows_(db, text("Kapflyvninger"),
              {text("Beregn"), text("Station"), text("SlipDato"), text("Sliptid"), text("Farvekode"), text("Slagpræmier"),
               text("Kun_en_kontpræmie_pr_slag")})
    {
        found_ = rows_.selectFirst({text("RecordCounter")}, {Variant(key)});
        if (found_)
            rowId_ = rows_.rowId();
    }
    Variant operator[](RaceField f) const
    {
        if (!found_)
            throw dao::DaoError::of(dao::jet::NoCurrentRecord);
        return rows_.value(f);
    }
    // Clears the race's mark for recalculation.
    void clearMark() { rows_.update(rowId_, {Beregn}, {Variant(false)}); }

private:
    dao::TableRows rows_;
    bool found_ = false;
    std::int64_t rowId_ = 0;
};

// The class's point rules from the first row of Markering. A table without a row fails as the
// first field read from it would, before a field the class lacks does.
PointRules pointRules(dao::Database& db, const QString& kk)
{
    const QString table = text("Markering");
    std::optional<dao::TableRows> rows;
    try {
        rows.emplace(db, table,
            QStringList{text("MestPoint") + kk, text("SE_PointPrSlag") + kk, text("SE_PointStep") + kk, text("Anvend_Plac_Point")});
    } catch (const dao::DaoError& e) {
        if (e.number() == dao::jet::ItemNotFound && !dao::TableRows(db, table, {}).selectFirst({}, {}))
            throw dao::DaoError::of(dao::jet::NoCurrentRecord);
        throw;
    }
    if (!rows->selectFirst({}, {}))
        throw dao::DaoError::of(dao::jet::NoCurrentRecord);
    return PointRules{rows->value(0), rows->value(1), rows->value(2), rows->value(3)};
}

std::vector<PrizeLine> prizeLines(dao::Database& db, const QString& sql, std::int32_t key)
{
    std::vector<PrizeLine> lines;
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, dao::Parameters{Variant(key)});
    for (; !rs.eof(); rs.moveNext())
        lines.push_back(PrizeLine{rs.value(text("Antal")), detail::number(rs.value(text("Værdi"))),
            detail::isTrue(rs.value(text("UdbetalesIkke")))});
    return lines;
}

// Whether a yes/no value is not off: only a stored False is off; an empty or Null one (a row
// stored without the value) counts as set.
bool notOff(const Variant& v)
{
    return v.isNull() || v.isEmpty() || detail::isTrue(v);
}

// What the writing pass needs of an entry besides its ranking (which holds its speed) and its old
// values of the written fields (kept apart): its times as numbers, their texts made as each
// entry is written. A race's entries are all held at once, and the less memory they take, the
// less they push the file's pages out of the processor's cache between reading an entry and
// writing it.
struct Entry {
    std::int64_t row;
    std::int64_t tidSecond;      // Tid in seconds, or -1 for Null
    double korrigeretHjemkomst;  // Korrigeret hjemkomst's date value, when korrigeret is set
    std::uint32_t ringAt = 0;    // its ring's UTF-8 in the race's `rings`
    std::uint32_t ringSize = 0;
    bool korrigeret = false;
    bool ringNull = false;
};

// The ring of an entry as reading its field gives it.
Variant ringOf(const Entry& e, const std::string& rings)
{
    return e.ringNull ? Variant::null() : Variant(QString::fromUtf8(rings.data() + e.ringAt, qsizetype(e.ringSize)));
}

// The entry fields the calculation reads, then those it writes, in the order of Written.
enum Read { SlagRef, Uge, UrNr, Doegn, Hjemkomst, Ring, Sportsdue, FirstWritten };

QStringList entryFields()
{
    QStringList fields = {text("SlagRef"), text("Uge"), text("Ur nr"), text("Døgn"), text("Hjemkomst"),
                          text("Ring nummer"), text("Sportsdue")};
    for (const char* f : kWrittenNames)
        fields << text(f);
    return fields;
}

void calculate(dao::Database& db, std::int32_t key, const RaceRow& race, KapflyvningOutcome& outcome)
{
    // Pass 1: every entry's flying time and speed, from the fields the calculation uses.
    dao::TableRows rows(db, text("Deltagere"), entryFields());
    const QString byRace = text("KapflyvningREF");
    rows.select(byRace, Variant(key));

    // One input, its race's fields set once and the entry's fields each time.
    FlyvetidInput in{Variant(), race[Station], Variant(), Variant(), race[SlipDato], race[Sliptid], Variant(), Variant()};
    TableLookups tables(db);
    RememberingLookups lookups(tables);
    std::vector<Entry> entries;
    EntryWrites writes(FirstWritten);
    std::vector<RankEntry> ranking;
    std::string rings;
    while (rows.next()) {
        // A large race is counted once its reading gets this far: its lists are then sized once
        // (grown entry by entry, they would be copied again and again into memory the system has
        // to hand over page by page), and, as every entry is read and then written, the pages
        // read are kept at hand for the writes. A smaller race is read before a count would pay.
        constexpr std::size_t kCountFrom = 2048;
        if (entries.size() == kCountFrom) {
            const std::int64_t count = rows.count(byRace, Variant(key));
            rows.keepPagesFor(count);
            entries.reserve(static_cast<std::size_t>(count));
            writes.reserve(static_cast<std::size_t>(count));
            ranking.reserve(static_cast<std::size_t>(count));
        }
        in.slagRef = rows.value(SlagRef);
        in.uge = rows.value(Uge);
        in.urNr = rows.value(UrNr);
        in.doegn = rows.value(Doegn);
        in.hjemkomst = rows.value(Hjemkomst);
        // The times as seconds: their texts are made as each entry is written.
        FlyvetidOutput flight = BeregnFlyvetid(lookups, in, false);
        const Variant korrigeret = korrigeretHjemkomstValue(flight);
        Entry& e = entries.emplace_back();
        e.row = rows.rowId();
        e.tidSecond = flight.tidSecond;
        e.korrigeretHjemkomst = korrigeret.isNull() ? 0.0 : korrigeret.rawDouble();
        e.korrigeret = !korrigeret.isNull();
        // The ring is kept as its bytes: most entries never need it as a text.
        const QByteArrayView ring = rows.utf8(Ring);
        e.ringNull = ring.isNull();
        e.ringAt = static_cast<std::uint32_t>(rings.size());
        e.ringSize = static_cast<std::uint32_t>(ring.size());
        if (!ring.isEmpty())
            rings.append(ring.data(), std::size_t(ring.size()));
        // An imported entry holds none of the written fields: one look at the row says so.
        const std::uint64_t nulls = rows.nullFields(FirstWritten, int(kWrittenCount));
        writes.keep(std::uint16_t(~nulls & ((1u << kWrittenCount) - 1u)),
            [&](std::size_t f) { return rows.value(FirstWritten + int(f)); });
        if (flight.result == flyvetid::RuntimeError)
            outcome.entryErrors << flight.runtimeError;
        // The speed as the Double field keeps it, since equal speeds are compared as stored; it is
        // also the value written (a Double field stores 0 as 0 whatever its sub-type).
        Variant speed = flight.meterPrMin.isNull() ? Variant::null() : Variant(flight.meterPrMin.numberValue());
        // A sport pigeon is marked "X" (isSportPigeon), read as it is stored.
        const bool sport = rows.utf8(Sportsdue) == QByteArrayView("X");
        ranking.push_back(RankEntry{in.slagRef, Variant::null(), std::move(speed), sport});
    }
    const auto ialt = static_cast<std::int32_t>(entries.size());

    // The race's point rules and prizes.
    const Variant farvekode = race[Farvekode];
    const QString kk = farvekode.isText() ? farvekode.rawText().left(2) : QString();
    const PointRules rules = pointRules(db, kk);
    const bool slagpraemier = detail::isTrue(race[Slagpraemier]);
    // The key is bound, so each text is translated once for every race.
    const auto lines = [&](const char* table) {
        return prizeLines(db, text("Select * From ") + text(table) + text(" Where KapRef = ? And [Værdi] > 0 Order By [Værdi] Desc"),
            key);
    };
    PrizeAllocator prizes(lines("KontantPræmier"), slagpraemier ? lines("SlagPræmier") : std::vector<PrizeLine>{},
        detail::isTrue(race[KunEnKontpraemie]), slagpraemier);

    // Equal speeds go by their rings: only the rings the ranking asks for are made texts.
    const std::vector<RankResult> results =
        rankRace(ranking, ialt, rules, prizes, [&](std::size_t i) { return ringOf(entries[i], rings); });

    // Each entry is written once, by its row, with the fields whose value changed.
    const Variant null = Variant::null();
    QString tid; // written in place once the entry before has let go of it
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RankResult& r = results[i];
        const Entry& e = entries[i];
        writes.begin(i);
        writes.set(Written::ForeningIalt, Variant(ialt));
        if (e.tidSecond >= 0)
            formatSeconds(e.tidSecond, tid);
        writes.set(Written::Tid, e.tidSecond < 0 ? null : Variant(tid));
        writes.set(Written::MeterPrMin, ranking[i].speed);
        writes.set(Written::KorrigeretHjemkomst, e.korrigeret ? Variant::date(e.korrigeretHjemkomst) : null);
        writes.set(Written::Placering, Variant(r.placering));
        writes.set(Written::SlagPlac, Variant(r.slagPlac));
        writes.set(Written::SportPlac, Variant(r.sportPlac));
        writes.set(Written::Point, Variant(r.point));
        writes.set(Written::Praemie, Variant(r.praemie));
        writes.set(Written::AntPraemier, Variant(r.antPraemier));
        writes.set(Written::Slagnr, Variant(r.slagnr));
        writes.set(Written::Slagnr2, Variant(r.slagnr2));
        writes.set(Written::SlagIalt, Variant(r.slagIalt));
        rows.update(e.row, writes.columns(), writes.values());
    }
}

QString errorText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

} // namespace

bool raceShownInADialog(std::int32_t raceKey)
{
    return shell::isRecordWindowOpen(kinds::KapflyvningerDialog, raceKey);
}

KapflyvningOutcome calculateRace(dao::Database& db, const Variant& recordCounter, const OpenRaceQuery& isOpen)
{
    const shell::BusySection busy;
    KapflyvningOutcome outcome;
    try {
        const std::int32_t key = detail::roundLong(detail::number(recordCounter));
        RaceRow race(db, key);
        if (!notOff(race[Beregn])) {
            outcome.ok = true;
            return outcome;
        }

        dao::Transaction tx(db);
        calculate(db, key, race, outcome);
        // A race that an open dialog shows stays marked, so it is calculated again on the next call.
        // Written as the entries are, by its row, checked by the layer.
        if (!(isOpen && isOpen(key)))
            race.clearMark();
        tx.commit();
        outcome.ok = true;
        outcome.calculated = true;
    } catch (const std::exception& e) {
        outcome = KapflyvningOutcome{};
        outcome.error = errorText(e);
        if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
            outcome.errorNumber = r->number();
    }
    return outcome;
}

bool BeregnKapflyvning(dao::Database& db, const Variant& recordCounter, QString* error)
{
    const KapflyvningOutcome outcome = calculateRace(db, recordCounter);
    if (error)
        *error = outcome.error;
    return outcome.ok;
}

QString uncomputableRaceError(dao::Database& db, const Variant& recordCounter)
{
    const Variant key = Variant::longValue(detail::roundLong(detail::number(recordCounter)));
    dao::Recordset placed = db.openRecordset(
        text("SELECT Count(*) FROM Deltagere WHERE KapflyvningREF = ? AND Placering > 0"), dao::RecordsetType::Snapshot,
        dao::dbReadOnly, dao::Parameters{key});
    if (detail::number(placed.value(0)) > 0)
        return {};
    dao::Recordset rows = db.openRecordset(
        text("SELECT Deltagere.SlagRef, Deltagere.Uge, Deltagere.[Ur nr], Deltagere.Døgn, Deltagere.Hjemkomst, "
             "Kapflyvninger.Station, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid, Kapflyvninger.Farvekode, "
             "Kapflyvninger.Uge AS KapUge "
             "FROM Deltagere INNER JOIN Kapflyvninger ON Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter "
             "WHERE Deltagere.KapflyvningREF = ? AND Not IsNull(Deltagere.Hjemkomst) "
             "ORDER BY Deltagere.SlagRef, Deltagere.[Ring nummer]"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, dao::Parameters{key});
    const auto empty = [](const Variant& v) { return v.isNull() || v.isEmpty(); };
    TableLookups tables(db);
    RememberingLookups lookups(tables);
    bool arrival = false;
    Variant slag, uge, farvekode;
    QString reason;
    for (; !rows.eof(); rows.moveNext()) {
        const FlyvetidInput in = flyvetidInput(rows);
        if (empty(in.urNr) || empty(in.doegn) || empty(in.hjemkomst))
            continue;
        if (!arrival) {
            arrival = true;
            slag = in.slagRef;
            uge = rows.value(text("KapUge"));
            farvekode = rows.value(text("Farvekode"));
        }
        const FlyvetidOutput flight = BeregnFlyvetid(lookups, in);
        if (flight.result == flyvetid::Computed)
            continue;
        reason = flight.result == flyvetid::RuntimeError ? flight.runtimeError : FejlTekst();
        slag = in.slagRef;
        break;
    }
    if (!arrival)
        return {};
    // Every arrival computed, yet no speed: the lofts lack their distance to the station.
    if (reason.isEmpty())
        reason = text("Ingen due har fået en hastighed; se slagets afstand til stationen.");
    return raceRefusalHeading(uge, farvekode) + text("\nSlag %1: %2").arg(CStr(slag), reason);
}

QString raceRefusalHeading(const Variant& uge, const Variant& farvekode)
{
    return text("Kapflyvningen i uge %1 med farvekode %2 kan ikke beregnes.")
        .arg(CStr(uge), farvekode.isText() ? farvekode.rawText().left(2) : QString());
}

} // namespace pv::calc
