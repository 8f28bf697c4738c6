/*
 * Checks the decoding of a seven-byte ring code, from single bit fields up to the whole ring text.
 * That text is a country of four characters, two year digits, a number part of normally ten
 * characters and a sex letter. The country picks a federation group, and the group decides which
 * letters and serial digits the number part shows. Literal bytes pin the bit layout first, and the
 * other tests then build their rings with packRing.
 */
#include "race_data_reader/ring_decoding.h"
#include "tests/race_data_reader/reader_fixtures.h"

#include <gtest/gtest.h>

namespace pv::reader {
namespace {

using test::packRing;
using test::RingFields;

// Fields left out stay zero, so a test names just what it is about; the rest is a cock of year 14
// from country 0 with no fill.
RingCode ring(const RingFields& f)
{
    return RingCode(packRing(f));
}

// Letters that differ from the program's own, so a swapped sex shows.
const SexLetters Sexes{'F', 'M', 'N'};

TEST(RingDecoding, FieldsSitWhereTheUnitPacksThem)
{
    // Literal bytes, so the packing helper itself is checked against the layout.
    const RingCode zero({0, 0, 0, 0, 0, 0, 0});
    // Country 0 is in group 44: four letters, two blanks and the last four places of the serial.
    // Without the fill flag, serial 0 is a single digit behind blanks.
    EXPECT_EQ(DecodeRingNumber(zero, Sexes), QByteArray("D   140000     0M"));

    const RingCode hen({0xA0, 0, 0, 0, 0, 0, 0}); // sex 10, fill flag set
    EXPECT_EQ(DecodeRingNumber(hen, Sexes), QByteArray("D   140000  0000F"));

    // 0x34 is 00110100. Its upper six bits are 13, the index of DK, and its lower two already
    // belong to the first letter pair.
    const RingCode dk({0x00, 0x34, 0, 0, 0, 0, 0});
    EXPECT_EQ(DecodeCountry(dk), QByteArray("DK  "));

    // Every bit set: sex 11, fill, year 31, country 63, pairs 2047, serial 1048575.
    const RingCode ones({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
    EXPECT_EQ(ones.letterPair1(), 2047);
    EXPECT_EQ(ones.letterPair2(), 2047);
    EXPECT_EQ(ones.serial(), 1048575);
    // 2047 is 45 * 45 + 22, and digit 22 is M. Group 00 keeps the last letter and the last six
    // digits of the serial, so 1048575 shows as 048575.
    EXPECT_EQ(DecodeRingNumber(ones, Sexes), QByteArray("XXXX45   M048575N"));

    // Mixed bits, so that a field read one bit off gives another value. The first pair takes two
    // bits from the second byte, eight from the third and one from the fourth; the second pair and
    // the serial cross byte borders as well.
    const RingCode mixed({0x4a, 0b10110110, 0x5a, 0xc3, 0x9f, 0x12, 0x34});
    EXPECT_EQ(mixed.sexCode(), 1);
    EXPECT_FALSE(mixed.fillFlag());
    EXPECT_EQ(mixed.yearCode(), 10);
    EXPECT_EQ(mixed.countryIndex(), 0b101101);
    EXPECT_EQ(mixed.letterPair1(), 2 * 512 + 0x5a * 2 + 1);
    EXPECT_EQ(mixed.letterPair2(), 0x43 * 16 + 9);
    EXPECT_EQ(mixed.serial(), 0xf1234);
}

TEST(RingDecoding, CountryTableAndGroups)
{
    // Index: code as written in the ring text, and its format group.
    const char* table[64][2] = {
        {"D   ", "44"}, {"X   ", "44"}, {"A   ", "44"}, {"XXXX", "00"}, {"L   ", "07"}, {"T   ", "07"},
        {"I   ", "07"}, {"P   ", "07"}, {"E   ", "06"}, {"NL  ", "07"}, {"F   ", "06"}, {"BELG", "07"},
        {"PL  ", "46"}, {"DK  ", "45"}, {"GB  ", "07"}, {"CH  ", "07"}, {"N   ", "45"}, {"H   ", "07"},
        {"UK  ", "07"}, {"US  ", "46"}, {"AU  ", "46"}, {"CU  ", "46"}, {"IF  ", "46"}, {"S   ", "24"},
        {"SA  ", "46"}, {"ML  ", "26"}, {"RP  ", "26"}, {"JP  ", "45"}, {"TW  ", "07"}, {"ZIM ", "46"},
        {"NAM ", "46"}, {"NOK ", "46"}, {"SAD ", "46"}, {"SAS ", "46"}, {"BPU ", "46"}, {"FN  ", "07"},
        {"SK  ", "46"}, {"CS  ", "26"}, {"CZ  ", "46"}, {"FMC ", "07"}, {"UA  ", "46"}, {"LTU ", "24"},
        {"RUS ", "46"}, {"RO  ", "07"}, {"SLO ", "46"}, {"YU  ", "07"}, {"YKP ", "46"}, {"UKR ", "46"},
        {"CRO ", "07"}, {"BH  ", "07"}, {"SRB ", "07"},
    };
    // The list above stops at index 50. The remaining entries are null pointers until they get the
    // values expected for an unknown country.
    for (int index = 51; index < 64; ++index) {
        table[index][0] = "XXXX";
        table[index][1] = "00";
    }
    for (int index = 0; index < 64; ++index) {
        SCOPED_TRACE(index);
        const QByteArray country = DecodeCountry(ring({.country = index}));
        EXPECT_EQ(country, QByteArray(table[index][0]));
        EXPECT_EQ(FederationGroup(country), QByteArray(table[index][1]));
    }
    // The group lookup takes the first four characters, blanks removed, and nothing else.
    EXPECT_EQ(FederationGroup(" D K"), QByteArray("45"));
    // A known code followed by other letters is not a match: all four characters count.
    EXPECT_EQ(FederationGroup("DKXY"), QByteArray("00"));
    EXPECT_EQ(FederationGroup(""), QByteArray("00"));
}

// The year is the code plus 14, so five bits reach from 14 to 45. Sex code 2 is a hen and 0 a
// cock, and both 1 and 3 take the third letter.
TEST(RingDecoding, YearAndSex)
{
    EXPECT_EQ(DecodeRingYear(ring({.year = 0})), QByteArray("14"));
    EXPECT_EQ(DecodeRingYear(ring({.year = 12})), QByteArray("26"));
    EXPECT_EQ(DecodeRingYear(ring({.year = 31})), QByteArray("45"));

    EXPECT_EQ(DecodeSex(ring({.sex = 0}), Sexes), QByteArray("M"));
    EXPECT_EQ(DecodeSex(ring({.sex = 2}), Sexes), QByteArray("F"));
    EXPECT_EQ(DecodeSex(ring({.sex = 1}), Sexes), QByteArray("N"));
    EXPECT_EQ(DecodeSex(ring({.sex = 3}), Sexes), QByteArray("N"));
    // The program's own letters: a hen is "W", everything else a blank.
    EXPECT_EQ(DecodeSex(ring({.sex = 2}), SexLetters{}), QByteArray("W"));
    EXPECT_EQ(DecodeSex(ring({.sex = 0}), SexLetters{}), QByteArray(" "));
}

// Each pair is split by 45 into a high and a low digit, where 0 to 9 stand for themselves and 10
// to 35 for A to Z. 9 * 45 + 10 therefore gives 9A. A digit from 36 up becomes a blank, so the
// text keeps its four characters.
TEST(RingDecoding, LetterPairsAreTwoBase45Digits)
{
    const struct {
        int pair1, pair2;
        const char* letters;
    } cases[] = {
        {0, 0, "0000"},
        {9 * 45 + 10, 35 * 45 + 35, "9AZZ"},
        {2047, 0, " M00"},          // high digit 45 has no character
        {36 * 45 + 44, 0, "  00"},   // nor have 36..44
        {0, 45 * 45 + 1, "00 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letters);
        EXPECT_EQ(DecodeRingLetters(ring({.pair1 = c.pair1, .pair2 = c.pair2})), QByteArray(c.letters));
    }
    // A digit outside the range, negative included, gives a blank as well.
    EXPECT_EQ(Base45Digit(-1), QByteArray(" "));
    EXPECT_EQ(Base45Digit(36), QByteArray(" "));
}

// The serial is right-aligned in six places, with zeros when the fill flag is set and blanks
// otherwise. Twenty bits reach 1048575, and that seventh digit is kept here; cutting is left to
// the number part.
TEST(RingDecoding, SerialFillAndLength)
{
    EXPECT_EQ(DecodeRingSerial(ring({.serial = 0})), QByteArray("     0"));
    EXPECT_EQ(DecodeRingSerial(ring({.fill = true, .serial = 42})), QByteArray("000042"));
    EXPECT_EQ(DecodeRingSerial(ring({.serial = 999999})), QByteArray("999999"));
    EXPECT_EQ(DecodeRingSerial(ring({.fill = true, .serial = 1048575})), QByteArray("1048575"));
}

TEST(RingDecoding, NumberPartFollowsTheCountrysGroup)
{
    // Letters "AB12" (A=10, B=11; 1, 2) and serial 123456 unless said otherwise.
    const int p1 = 10 * 45 + 11, p2 = 1 * 45 + 2;
    // In group 07 just the last letter can appear. It is dropped when it is a blank, or a 0
    // without the fill flag, as the NL cases with serial 77 show.
    const struct {
        const char* what;
        RingFields ring;
        const char* part;
    } cases[] = {
        {"06 E", {.country = 8, .pair1 = p1, .pair2 = p2, .serial = 123456}, "    123456"},
        {"24 S", {.country = 23, .pair1 = p1, .pair2 = p2, .serial = 123456}, "AB    3456"},
        {"26 RP", {.country = 26, .pair1 = p1, .pair2 = p2, .serial = 123456}, "AB  123456"},
        {"44 D", {.country = 0, .pair1 = p1, .pair2 = p2, .serial = 123456}, "AB12  3456"},
        {"45 DK", {.country = 13, .pair1 = p1, .pair2 = p2, .serial = 123456}, "AB12 23456"},
        {"46 PL", {.country = 12, .pair1 = p1, .pair2 = p2, .serial = 123456}, "AB12123456"},
        {"07 BELG, last letter kept", {.country = 11, .pair1 = p1, .pair2 = p2, .serial = 123456}, "   2123456"},
        {"07 NL, last letter 0, filled", {.fill = true, .country = 9, .serial = 77}, "   0000077"},
        {"07 NL, last letter 0", {.country = 9, .serial = 77}, "        77"},
        {"07 GB, last letter blank", {.country = 14, .pair2 = 40, .serial = 5}, "         5"},
        {"00 index 3", {.country = 3, .pair1 = p1, .pair2 = 10, .serial = 123456}, "   A123456"},
        {"00 index 63", {.fill = true, .country = 63, .serial = 1}, "   0000001"},
        // A seven-digit serial loses its first digit where a group takes the last digits only.
        {"06 long serial", {.country = 10, .serial = 1048575}, "    1048575"},
        {"44 long serial", {.country = 2, .serial = 1048575}, "0000  8575"},
        {"46 long serial", {.country = 47, .serial = 1048575}, "0000048575"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeRingNumberPart(ring(c.ring)), QByteArray(c.part));
    }
}

TEST(RingDecoding, WholeRingText)
{
    // 2026 is 45 * 45 + 1 and gives a blank and 1; 93 is 2 * 45 + 3 and gives 23. Group 45 puts
    // one blank between these letters and the last five digits.
    EXPECT_EQ(DecodeRingNumber(ring({.sex = 2, .year = 10, .country = 13, .pair1 = 2026, .pair2 = 93, .serial = 12345}),
                  SexLetters{}),
        QByteArray("DK  24 123 12345W"));
    // Group 06 with a seven-digit serial makes the text one character longer.
    EXPECT_EQ(DecodeRingNumber(ring({.country = 8, .serial = 1000000}), SexLetters{}).size(), 18);
}

} // namespace
} // namespace pv::reader
