#pragma once

#include "race_data_reader/race_data.h"

#include <QByteArray>

#include <array>
#include <cstdint>

namespace pv::reader {

// The packed 7-byte ring code of a pigeon record (R1..R7), read as 56 bits, r1's top bit first:
// sex 2, fill flag 1, year 5, country 6, letter pairs 11 + 11, serial 20.
class RingCode {
public:
    explicit RingCode(const std::array<std::uint8_t, 7>& bytes) : r_(bytes) {}
    static RingCode fromRecord(const RaceDataReply::Record& record);

    int sexCode() const { return r_[0] >> 6; }
    bool fillFlag() const { return (r_[0] & 0x20) != 0; }
    int yearCode() const { return r_[0] & 0x1f; }
    int countryIndex() const { return r_[1] >> 2; }
    int letterPair1() const { return (r_[1] & 3) * 512 + r_[2] * 2 + (r_[3] >> 7); }
    int letterPair2() const { return (r_[3] & 127) * 16 + (r_[4] >> 4); }
    int serial() const { return (r_[4] & 15) * 65536 + r_[5] * 256 + r_[6]; }

private:
    std::array<std::uint8_t, 7> r_;
};

// Each returns the text the ring code gives; every code gives a text.
QByteArray DecodeSex(const RingCode& code, const SexLetters& sex);
QByteArray DecodeRingYear(const RingCode& code);       // "14".."45"
QByteArray DecodeCountry(const RingCode& code);        // 4 characters, "XXXX" for no country
QByteArray Base45Digit(int value);                     // "0".."9", "A".."Z", else " "
QByteArray DecodeRingLetters(const RingCode& code);    // 4 characters
QByteArray DecodeRingSerial(const RingCode& code);     // 6 characters, 7 above 999999
QByteArray FederationGroup(const QByteArray& country); // "06", "24", ..., "00" for unknown
QByteArray DecodeRingNumberPart(const RingCode& code); // 10 characters (11 for a long serial in group 06)

// Country (4) + year (2) + number part (10) + sex letter (1): 17 characters, 18 at most.
QByteArray DecodeRingNumber(const RingCode& code, const SexLetters& sex);

} // namespace pv::reader
