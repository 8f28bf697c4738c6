#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pv::reader {

// What the Kelvor club unit answers to the request ">4", without its two ">" markers.
struct RaceDataReply {
    using Record = std::array<std::uint8_t, 31>; // R1..R31: ring code, race code, arrival

    std::array<std::uint8_t, 24> header{}; // H1..H24
    std::array<std::uint8_t, 15> clock{};  // B1..B15
    std::vector<Record> records;

    // 1-based accessors so the code reads like the reply's layout.
    std::uint8_t h(int n) const { return header[static_cast<std::size_t>(n - 1)]; }
    std::uint8_t b(int n) const { return clock[static_cast<std::size_t>(n - 1)]; }
};

// The unit holds at most this many pigeons; a reply announcing more is refused.
inline constexpr int MaxRecords = 1000;

// The letters the ring texts carry for the sexes.
struct SexLetters {
    char female = 'W';
    char male = ' ';
    char none = ' ';
};

} // namespace pv::reader
