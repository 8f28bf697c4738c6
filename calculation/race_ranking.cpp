#include "calculation/race_ranking.h"

#include "calculation/value_helpers.h"
#include "platform/text/danish_order.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <string>

namespace pv::calc {
namespace {

double speedOf(const Variant& v)
{
    return v.isNumber() ? v.numberValue() : detail::number(v);
}

// A text value as the database orders it, Null first.
struct SortText {
    bool null = true;
    QString text;
};

SortText sortText(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return {};
    return {false, v.isText() ? v.rawText() : QString::number(v.numberValue(), 'g', 17)};
}

// Each entry's loft as a number, names compared exactly and Null a loft of its own; `first`
// gets the first entry of each loft.
std::vector<std::size_t> exactLofts(const std::vector<RankEntry>& entries, std::vector<std::size_t>& first)
{
    std::vector<std::size_t> ids(entries.size());
    QHash<QString, std::size_t> named;
    std::size_t nullLoft = entries.size(); // none yet
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Variant& v = entries[i].slagRef;
        // Entries come loft by loft: most are of the loft before them.
        if (i > 0 && v.isText() && v.identical(entries[i - 1].slagRef)) {
            ids[i] = ids[i - 1];
            continue;
        }
        std::size_t* id = nullptr;
        if (v.isNull() || v.isEmpty()) {
            id = &nullLoft;
        } else {
            const QString name = v.isText() ? v.rawText() : QString::number(v.numberValue(), 'g', 17);
            auto it = named.find(name);
            if (it == named.end())
                it = named.insert(name, entries.size());
            id = &it.value();
        }
        if (*id == entries.size()) {
            *id = first.size();
            first.push_back(i);
        }
        ids[i] = *id;
    }
    return ids;
}

} // namespace

bool isSportPigeon(const Variant& sportsdue)
{
    return sportsdue.isText() && sportsdue.rawText() == QLatin1String("X");
}

bool isRanked(const Variant& speed)
{
    if (speed.isNull() || speed.isEmpty() || (speed.isText() && speed.rawText().trimmed().isEmpty()))
        return false;
    return speedOf(speed) > 0;
}

std::vector<std::size_t> rankingOrder(const std::vector<RankEntry>& entries, const RingOf& ringOf)
{
    struct Key {
        std::size_t index;
        double speed;
    };
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (isRanked(entries[i].speed))
            keys.push_back(Key{i, speedOf(entries[i].speed)});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.speed > b.speed; });

    // Equal speeds, which are few, go by their rings, the only rings asked for; those rings'
    // texts are weighed once, into one buffer, so the sort compares numbers. A stable sort of each run by the rings gives
    // what one stable sort by speed and rings gives.
    struct Ring {
        std::size_t index;
        bool null;
        std::uint32_t at, size; // the ring's weights in `weights`
    };
    std::vector<std::uint32_t> weights;
    std::vector<Ring> rings;
    const auto compare = [&](const Ring& a, const Ring& b, std::uint32_t tail) {
        if (a.null || b.null)
            return a.null == b.null ? 0 : (a.null ? -1 : 1);
        const std::uint32_t na = std::min(a.size, tail), nb = std::min(b.size, tail);
        const std::uint32_t* pa = weights.data() + a.at + (a.size - na);
        const std::uint32_t* pb = weights.data() + b.at + (b.size - nb);
        const auto c = std::lexicographical_compare_three_way(pa, pa + na, pb, pb + nb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    constexpr std::uint32_t kSerial = 4; // the ring's last four characters
    for (std::size_t from = 0; from < keys.size();) {
        std::size_t to = from + 1;
        while (to < keys.size() && keys[to].speed == keys[from].speed)
            ++to;
        if (to - from > 1) {
            weights.clear();
            rings.clear();
            for (std::size_t k = from; k < to; ++k) {
                const std::size_t i = keys[k].index;
                const SortText ring = sortText(ringOf ? ringOf(i) : entries[i].ringNummer);
                rings.push_back(Ring{i, ring.null, std::uint32_t(weights.size()), std::uint32_t(ring.text.size())});
                for (const QChar c : ring.text)
                    weights.push_back(text::danishWeight(c));
            }
            std::stable_sort(rings.begin(), rings.end(), [&](const Ring& a, const Ring& b) {
                if (const int c = compare(a, b, kSerial))
                    return c < 0;
                return compare(a, b, UINT32_MAX) < 0;
            });
            for (std::size_t k = from; k < to; ++k)
                keys[k].index = rings[k - from].index;
        }
        from = to;
    }
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const Key& k : keys)
        order.push_back(k.index);
    return order;
}

std::vector<RankResult> rankRace(const std::vector<RankEntry>& entries, std::int32_t ialt, const PointRules& rules,
    PrizeAllocator& prizes, const RingOf& ringOf)
{
    std::vector<RankResult> results(entries.size());
    const std::vector<std::size_t> order = rankingOrder(entries, ringOf);
    std::vector<std::size_t> firstOfLoft;
    const std::vector<std::size_t> exact = exactLofts(entries, firstOfLoft);
    const double mestPoint = rules.mestPoint.isNull() || rules.mestPoint.isEmpty() ? 1000.0 : detail::number(rules.mestPoint);
    const bool placPoint = detail::isTrue(rules.anvendPlacPoint);

    // Club placing, loft placing, sport placing, points and prizes, in ranking order. Equal
    // speeds share the placing of the first of them; the next speed gets its position (1, 2, 2, 4).
    if (!order.empty()) {
        const double winner = speedOf(entries[order.front()].speed);
        std::int32_t p = 1, s = 1, placing = 0, sportPlacing = 0;
        double previous = 0;
        std::vector<std::int32_t> loftOrder(firstOfLoft.size(), 0); // 0: not placed yet
        std::int32_t loftsPlaced = 0;
        for (std::size_t i : order) {
            const RankEntry& e = entries[i];
            RankResult& r = results[i];
            const Prize prize = prizes.allocateForLoft(exact[i]);
            const double speed = speedOf(e.speed);
            if (speed != previous) {
                previous = speed;
                placing = p;
                sportPlacing = s;
            }
            std::int32_t& loftPlace = loftOrder[exact[i]];
            if (loftPlace == 0)
                loftPlace = ++loftsPlaced;
            r.slagPlac = loftPlace;
            r.placering = placing;
            if (e.sportPigeon) {
                r.sportPlac = sportPlacing;
                ++s;
            }
            r.point = placPoint ? mestPoint - (placing - 1) * mestPoint / ialt : speed * mestPoint / winner;
            r.praemie = prize.praemie;
            r.antPraemier = prize.antPraemier;
            ++p;
        }
    }

    // Numbering within each loft: every entry learns how many the loft sent; the ranked ones are
    // numbered in ranking order, equal speeds sharing the loft placing.
    {
        struct Loft {
            std::int32_t count = 0;
            std::int32_t q = 0;
            std::int32_t placing = 0;
            double previous = 0;
        };
        // The run of a loft is what the database groups together: names in its text order.
        // Names equal in that order weigh the same, character by character; Null is a run
        // of its own.
        std::vector<Loft> lofts;
        std::vector<std::size_t> runOf(firstOfLoft.size());
        std::map<std::u32string, std::size_t> runs;
        std::size_t nullRun = firstOfLoft.size(); // none yet
        for (std::size_t x = 0; x < firstOfLoft.size(); ++x) {
            const SortText name = sortText(entries[firstOfLoft[x]].slagRef);
            std::size_t* run = &nullRun;
            if (!name.null) {
                std::u32string weights;
                weights.reserve(std::size_t(name.text.size()));
                for (const QChar c : name.text)
                    weights.push_back(char32_t(text::danishWeight(c)));
                run = &runs.try_emplace(std::move(weights), firstOfLoft.size()).first->second;
            }
            if (*run == firstOfLoft.size()) {
                *run = lofts.size();
                lofts.push_back(Loft{});
            }
            runOf[x] = *run;
        }
        std::vector<std::size_t> loftOf(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            loftOf[i] = runOf[exact[i]];
            ++lofts[loftOf[i]].count;
        }
        for (std::size_t i = 0; i < entries.size(); ++i)
            results[i].slagIalt = lofts[loftOf[i]].count;
        for (std::size_t i : order) {
            Loft& loft = lofts[loftOf[i]];
            const double speed = speedOf(entries[i].speed);
            ++loft.q;
            if (speed != loft.previous) {
                loft.previous = speed;
                loft.placing = loft.q;
            }
            results[i].slagnr = loft.placing;
            results[i].slagnr2 = loft.q;
        }
    }

    // Step points replace the points above when both rules are set: only each loft's first
    // birds score, and each place in the ranking costs the step, down to nothing.
    const bool stepPoints = !detail::isBlank(rules.sePointPrSlag) && !detail::isBlank(rules.sePointStep)
        && detail::number(rules.sePointPrSlag) != 0 && detail::number(rules.sePointStep) != 0;
    if (stepPoints) {
        const double prSlag = detail::number(rules.sePointPrSlag);
        const double step = detail::number(rules.sePointStep);
        for (RankResult& r : results)
            r.point = 0;
        double value = mestPoint;
        for (std::size_t i : order) {
            if (results[i].slagnr2 <= prSlag)
                results[i].point = value;
            value -= step;
            if (value <= 0)
                break;
        }
    }
    return results;
}

} // namespace pv::calc
