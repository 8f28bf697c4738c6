#pragma once

#include "race_data_reader/race_data.h"
#include "tests/support/kelvor_simulator.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <array>
#include <cstdint>

namespace pv::reader::test {

struct RingFields {
    int sex = 0;     // 0 cock, 2 hen, 1 and 3 none
    bool fill = false;
    int year = 0;    // 0..31, the ring year less 14
    int country = 0; // 0..63
    int pair1 = 0;   // 0..2047
    int pair2 = 0;   // 0..2047
    int serial = 0;  // 0..1048575
};

// Packs the fields into the unit's 7 bytes: sex 2, fill 1, year 5, country 6, pairs 11 + 11, serial 20.
inline std::array<std::uint8_t, 7> packRing(const RingFields& f)
{
    std::uint64_t bits = 0;
    auto put = [&bits](std::uint64_t value, int width) { bits = (bits << width) | (value & ((1ull << width) - 1)); };
    put(static_cast<std::uint64_t>(f.sex), 2);
    put(f.fill ? 1 : 0, 1);
    put(static_cast<std::uint64_t>(f.year), 5);
    put(static_cast<std::uint64_t>(f.country), 6);
    put(static_cast<std::uint64_t>(f.pair1), 11);
    put(static_cast<std::uint64_t>(f.pair2), 11);
    put(static_cast<std::uint64_t>(f.serial), 20);
    std::array<std::uint8_t, 7> out{};
    for (int i = 6; i >= 0; --i, bits >>= 8)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits & 0xff);
    return out;
}

inline RaceDataReply::Record record(const RingFields& ring, int raceCode, int day, int hour, int minute, int second)
{
    RaceDataReply::Record r{};
    const auto code = packRing(ring);
    std::copy(code.begin(), code.end(), r.begin());
    r[7] = static_cast<std::uint8_t>(raceCode);
    r[8] = static_cast<std::uint8_t>(day);
    r[9] = static_cast<std::uint8_t>(hour);
    r[10] = static_cast<std::uint8_t>(minute);
    r[11] = static_cast<std::uint8_t>(second);
    for (std::size_t i = 12; i < r.size(); ++i)
        r[i] = 0xAA; // bytes the reader skips
    return r;
}

template <std::size_t N>
QByteArray bytes(const std::array<std::uint8_t, N>& a)
{
    return QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(N));
}

// The bytes the unit sends for a reply, markers included.
inline QByteArray encode(const RaceDataReply& reply, int count = -1)
{
    QByteArray records;
    for (const auto& r : reply.records)
        records += bytes(r);
    return pv::test::KelvorSimulator::reply(bytes(reply.header), count < 0 ? static_cast<int>(reply.records.size()) : count,
        bytes(reply.clock), records);
}

// Writes a small file for a test; false when it cannot.
inline bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

// A reply of a loft with a clock set on 5 April and checked on 2 June, and two pigeons.
inline RaceDataReply sampleReply()
{
    RaceDataReply reply;
    reply.header = {7, 12, 3, 45};
    for (int n = 5; n <= 24; ++n)
        reply.header[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>('A' + n - 5);
    reply.clock = {0xE5, 4, 7, 30, 0, 0x22, 6, 18, 5, 9, 99, 98, 18, 5, 11};
    // DK 24-123-12345, a hen clocked on 31 May in race 07.
    reply.records.push_back(record({2, false, 10, 13, 2026, 93, 12345}, 7, 31, 14, 2, 59));
    // A German cock that has not arrived.
    reply.records.push_back(record({0, true, 11, 0, 0, 47, 4711}, 7, 0, 0, 0, 0));
    return reply;
}

// The lines sampleReply() gives after the "0" line.
inline QList<QByteArray> sampleLines()
{
    return {
        "1007045002ABCDEFGHIJKLMNOPQRST",
        "2007045105040730000206180509180511",
        "3007045DK24 123012345W0713105140259",
        "3007045D 25 012004711 0700000000000",
    };
}

} // namespace pv::reader::test
