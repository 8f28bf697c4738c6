/*
 * Feeds the flying-time calculation from the club database and turns its results into stored
 * fields. One set of lookups seeks a table for each question; the other wraps such a set and
 * answers repeated questions from memory, keyed by the values asked for. Both hand out pointers to
 * rows they hold themselves, good until the same lookup is asked again. The functions at the end
 * serve a single entry: read its inputs from a row, compute, and write three fields back.
 */
#include "calculation/flight_time_db.h"

#include "calculation/value_helpers.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace pv::calc {
namespace {

// A lookup key of one value: its kind, then its text or the bits of its number, so that
// building it allocates once and never formats a number.
void appendKey(QString& key, const Variant& v)
{
    const auto appendBits = [&](std::uint64_t bits) {
        for (int i = 0; i < 4; ++i, bits >>= 16)
            key.append(QChar(static_cast<char16_t>(bits & 0xffff)));
    };
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Null:
        key.append(QLatin1Char('N'));
        break;
    case VarType::Text:
        key.append(QLatin1Char('T'));
        // The length keeps joined keys apart: without it a text containing a later value's marker
        // could read the same as two separate values.
        appendBits(static_cast<std::uint64_t>(v.rawText().size()));
        key.append(v.rawText());
        break;
    // Every other kind goes by its numeric value, so an integer 1 and a double 1.0 share one key.
    default: {
        const double d = v.numberValue();
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        key.append(QLatin1Char('V'));
        appendBits(bits);
    }
    }
}

// The keys by reference: every entry asks, and most find the last keys again.
using Keys = std::initializer_list<std::reference_wrapper<const Variant>>;

QString keyOf(Keys values)
{
    QString key;
    key.reserve(48);
    for (const Variant& v : values)
        appendKey(key, v);
    return key;
}

template <typename T>
const T* rowOf(const std::optional<T>& row)
{
    return row ? &*row : nullptr;
}

// Tries the last keys, then all remembered ones, and only then calls `fetch`. A missing row is
// remembered too, as an empty optional, so table changes made after the first question are not
// seen.
template <typename T, typename F>
const T* remembered(RememberingLookups::Memo<T>& memo, Keys keys, F fetch)
{
    // Entries come loft by loft, so the keys asked for last are mostly asked for again.
    if (memo.lastCount == int(keys.size())
        && std::equal(keys.begin(), keys.end(), memo.lastKeys.begin(),
                      [](const Variant& a, const Variant& b) { return a.identical(b); }))
        return rowOf(memo.last);
    const QString key = keyOf(keys);
    auto it = memo.all.constFind(key);
    if (it == memo.all.constEnd()) {
        const T* row = fetch();
        it = memo.all.insert(key, row ? std::optional<T>(*row) : std::nullopt);
    }
    // Updated only after the fetch, so an error thrown there leaves the last keys and their row
    // matching.
    std::copy(keys.begin(), keys.end(), memo.lastKeys.begin());
    memo.lastCount = int(keys.size());
    memo.last = it.value();
    return rowOf(memo.last);
}

} // namespace

TableLookups::TableLookups(dao::Database db) : db_(std::move(db)) {}

TableLookups::~TableLookups() = default;

// Opens the lookup's rows on first use and keeps them for later seeks. `keys` must follow the
// order of `lookup.keys`.
const dao::TableRows* TableLookups::find(Lookup& lookup, const QList<Variant>& keys)
{
    if (!lookup.rows)
        lookup.rows = std::make_unique<dao::TableRows>(db_, QString::fromUtf8(lookup.table), lookup.fields);
    return lookup.rows->selectFirst(lookup.keys, keys) ? lookup.rows.get() : nullptr;
}

const ClockRow* TableLookups::clock(const Variant& slag, const Variant& urNr, const Variant& uge)
{
    const dao::TableRows* r = find(ur_, {slag, urNr, uge});
    if (!r)
        return nullptr;
    // Taken by position: the lookup's field list must keep the order of ClockRow's members.
    clockRow_ = ClockRow{r->value(0), r->value(1), r->value(2), r->value(3), r->value(4), r->value(5)};
    return &clockRow_;
}

const NightRow* TableLookups::night(const Variant& uge)
{
    const dao::TableRows* r = find(nat_, {uge});
    if (!r)
        return nullptr;
    nightRow_ = NightRow{r->value(0), r->value(1), r->value(2)};
    return &nightRow_;
}

const Variant* TableLookups::kodenr(const Variant& navn)
{
    const dao::TableRows* r = find(slag_, {navn});
    if (!r)
        return nullptr;
    kodenrRow_ = r->value(0);
    return &kodenrRow_;
}

const Variant* TableLookups::afstand(const Variant& kodenr, const Variant& station)
{
    const dao::TableRows* r = find(afstand_, {kodenr, station});
    if (!r)
        return nullptr;
    // Held apart from `kodenrRow_`, which the `kodenr` argument may refer to.
    afstandRow_ = r->value(0);
    return &afstandRow_;
}

const ClockRow* RememberingLookups::clock(const Variant& slag, const Variant& urNr, const Variant& uge)
{
    return remembered(clocks_, {slag, urNr, uge}, [&] { return inner_.clock(slag, urNr, uge); });
}

const NightRow* RememberingLookups::night(const Variant& uge)
{
    return remembered(nights_, {uge}, [&] { return inner_.night(uge); });
}

const Variant* RememberingLookups::kodenr(const Variant& navn)
{
    return remembered(lofts_, {navn}, [&] { return inner_.kodenr(navn); });
}

const Variant* RememberingLookups::afstand(const Variant& kodenr, const Variant& station)
{
    return remembered(distances_, {kodenr, station}, [&] { return inner_.afstand(kodenr, station); });
}

// Opens its tables anew on each call; for many entries, keep one set of lookups and pass that
// instead.
FlyvetidOutput BeregnFlyvetid(const dao::Database& db, const FlyvetidInput& in)
{
    TableLookups lookups(db);
    return BeregnFlyvetid(lookups, in);
}

// The row must hold the entry's fields and its race's together.
FlyvetidInput flyvetidInput(const dao::Recordset& row)
{
    const auto v = [&](const char* name) { return row.value(QString::fromUtf8(name)); };
    return FlyvetidInput{v("SlagRef"), v("Station"), v("Uge"), v("Ur nr"), v("SlipDato"), v("Sliptid"),
        v("Døgn"), v("Hjemkomst")};
}

// A time of day becomes a fraction of a day: "06:00:00" is 21600 seconds, stored as 0.25.
Variant korrigeretHjemkomstValue(const Variant& text)
{
    if (detail::isBlank(text))
        return Variant::null();
    return Variant::date(detail::secs(text) / 86400.0);
}

// Prefers the seconds, which are set even when the texts were not asked for; -1 falls back to the
// text.
Variant korrigeretHjemkomstValue(const FlyvetidOutput& out)
{
    return out.korrigeretSecond >= 0 ? Variant::date(out.korrigeretSecond / 86400.0)
                                     : korrigeretHjemkomstValue(out.korrigeretHjemkomst);
}

// Needs an output computed with texts, otherwise both times are stored as Null. After a refusal it
// still overwrites the old values, for instance with a Null Tid and speed 0.
void storeFlyvetid(dao::Recordset& entry, const FlyvetidOutput& out)
{
    entry.setValue(QStringLiteral("Tid"), out.tid);
    entry.setValue(QStringLiteral("Meter / min"), out.meterPrMin);
    entry.setValue(QStringLiteral("Korrigeret hjemkomst"), korrigeretHjemkomstValue(out.korrigeretHjemkomst));
}

} // namespace pv::calc
