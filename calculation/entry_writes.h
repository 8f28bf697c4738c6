#pragma once

#include "platform/dao/table_rows.h"
#include "platform/value/variant.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace pv::calc {

// The entry fields a race's calculation writes.
enum class Written : std::uint8_t {
    ForeningIalt,
    Tid,
    MeterPrMin,
    KorrigeretHjemkomst,
    Placering,
    SlagPlac,
    SportPlac,
    Point,
    Praemie,
    AntPraemier,
    Slagnr,
    Slagnr2,
    SlagIalt,
};
inline constexpr std::size_t kWrittenCount = std::size_t(Written::SlagIalt) + 1;

// Their names, by Written.
inline constexpr std::array<const char*, kWrittenCount> kWrittenNames = {"ForeningIalt", "Tid", "Meter / min",
    "Korrigeret hjemkomst", "Placering", "SlagPlac", "SportPlac", "Point", "Præmie", "AntPræmier", "Slagnr", "Slagnr2",
    "SlagIalt"};

// What the calculation writes of each entry of a race: only the written fields whose value
// changes. The old values are kept for all entries at once, only those that are not Null (an
// imported entry has none), and each is found by its entry and field, so a field not set for
// one entry leaves every other comparison where it was.
class EntryWrites {
public:
    // `firstColumn`: the reader's column of the first written field; the others follow it in
    // the order of Written.
    explicit EntryWrites(int firstColumn) : first_(firstColumn), values_(kWrittenCount) { columns_.reserve(kWrittenCount); }

    void reserve(std::size_t entries) { old_.reserve(entries); }

    // Keeps the next entry's old values: bit f of `held` is set where field f is not Null, and
    // `read(f)` gives that field's value.
    template <typename Read>
    void keep(std::uint16_t held, Read&& read)
    {
        old_.push_back(Old{std::uint32_t(oldValues_.size()), held});
        for (std::size_t f = 0; f < kWrittenCount; ++f)
            if ((held >> f) & 1u)
                oldValues_.push_back(read(f));
    }

    // Starts the writes of entry `entry`, letting go of the values set for the one before.
    void begin(std::size_t entry)
    {
        for (std::size_t k = 0; k < columns_.size(); ++k)
            values_[k] = Variant();
        columns_.clear();
        current_ = old_[entry];
    }

    // Field f gets `now` unless it holds that already. Inlined: it runs for every field of
    // every entry.
    [[gnu::always_inline]] void set(Written f, Variant now)
    {
        const unsigned bit = unsigned(f);
        if ((current_.held >> bit) & 1u) {
            const unsigned before = std::popcount(unsigned(current_.held) & ((1u << bit) - 1u));
            if (dao::sameStored(oldValues_[current_.at + before], now))
                return;
        } else if (now.isNull()) {
            return;
        }
        values_[columns_.size()] = std::move(now);
        columns_.push_back(first_ + int(bit));
    }

    // The columns the entry changes, and their values: the first columns().size() of values().
    const std::vector<int>& columns() const { return columns_; }
    const std::vector<Variant>& values() const { return values_; }

private:
    struct Old {
        std::uint32_t at = 0;   // its first value in `oldValues_`
        std::uint16_t held = 0; // bit f: field f held a value
    };
    static_assert(kWrittenCount <= 16);

    int first_;
    std::vector<Old> old_;
    std::vector<Variant> oldValues_;
    Old current_;
    std::vector<int> columns_;
    std::vector<Variant> values_;
};

} // namespace pv::calc
