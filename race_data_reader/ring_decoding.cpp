/*
 * Unpacks a pigeon's seven-byte ring code into text with fixed columns: country, year, number part
 * and sex letter. The country decides more than its own column: its text is looked up in the group
 * tables, and the group found picks how many letters and serial digits the number part shows. The
 * functions keep no state and have a fallback for codes without a meaning, so decoding doesn't
 * fail. Widths matter, because the result lines cut the finished text by position.
 */
#include "race_data_reader/ring_decoding.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace pv::reader {

namespace {

// Country codes by the index the ring code carries; index 3 is unused.
constexpr std::array<std::string_view, 51> Countries = {
    "D", "X", "A", "", "L", "T", "I", "P", "E", "NL",
    "F", "BELG", "PL", "DK", "GB", "CH", "N", "H", "UK", "US",
    "AU", "CU", "IF", "S", "SA", "ML", "RP", "JP", "TW", "ZIM",
    "NAM", "NOK", "SAD", "SAS", "BPU", "FN", "SK", "CS", "CZ", "FMC",
    "UA", "LTU", "RUS", "RO", "SLO", "YU", "YKP", "UKR", "CRO", "BH",
    "SRB"};

struct GroupRow {
    // Exactly two characters, as FederationGroup copies two.
    std::string_view group;
    std::vector<std::string_view> codes;
};

// How each country lays out the number part of its rings.
const std::array<GroupRow, 6> Groups = {{
    {"06", {"E", "F"}},
    {"24", {"S", "LTU"}},
    {"26", {"ML", "RP", "CS"}},
    {"44", {"D", "X", "A"}},
    {"45", {"DK", "N", "JP"}},
    {"46", {"PL", "US", "AU", "CU", "IF", "SA", "ZIM", "NAM", "NOK", "SAD", "SAS", "BPU", "SK", "CZ",
               "RUS", "SLO", "YKP", "UA", "UKR"}},
}};
// Group "07" shares its layout with the unknown "00"; it is kept apart so the group itself is right.
constexpr std::array<std::string_view, 18> Group07 = {"L", "T", "I", "P", "NL", "BELG", "GB", "CH",
    "H", "UK", "TW", "RO", "FN", "FMC", "YU", "CRO", "BH", "SRB"};

QByteArray padLeft(const QByteArray& text, int width, char fill)
{
    return text.size() >= width ? text : QByteArray(width - text.size(), fill) + text;
}

// Cuts from the left, so a serial loses its leading digits: "123456" in four places is "3456".
QByteArray lastChars(const QByteArray& text, int n)
{
    return text.right(n);
}

} // namespace

RingCode RingCode::fromRecord(const RaceDataReply::Record& record)
{
    std::array<std::uint8_t, 7> bytes{};
    std::copy_n(record.begin(), 7, bytes.begin());
    return RingCode(bytes);
}

QByteArray DecodeSex(const RingCode& code, const SexLetters& sex)
{
    // Two bits allow 0 to 3; both 1 and 3 end in the default.
    switch (code.sexCode()) {
    case 0: return QByteArray(1, sex.male);
    case 2: return QByteArray(1, sex.female);
    default: return QByteArray(1, sex.none);
    }
}

QByteArray DecodeRingYear(const RingCode& code)
{
    // Code 9 gives "23".
    return padLeft(QByteArray::number(code.yearCode() + 14), 2, '0');
}

QByteArray DecodeCountry(const RingCode& code)
{
    const int index = code.countryIndex();
    // Six bits reach 63 but the table ends at 50, so the range test must come before the lookup.
    if (index >= static_cast<int>(Countries.size()) || Countries[static_cast<std::size_t>(index)].empty())
        return "XXXX";
    const std::string_view c = Countries[static_cast<std::size_t>(index)];
    return QByteArray(c.data(), static_cast<qsizetype>(c.size())).leftJustified(4, ' ');
}

QByteArray Base45Digit(int value)
{
    if (value >= 0 && value <= 9)
        return QByteArray(1, static_cast<char>('0' + value));
    // 36 and above fall through to a blank, including 45, which the first digit of a pair can
    // reach (2047 / 45).
    if (value >= 10 && value <= 35)
        return QByteArray(1, static_cast<char>('A' + value - 10));
    return " ";
}

QByteArray DecodeRingLetters(const RingCode& code)
{
    const int p1 = code.letterPair1();
    const int p2 = code.letterPair2();
    // Each pair holds two base-45 digits, the higher first: 461 is 10 * 45 + 11, giving "AB".
    return Base45Digit(p1 / 45) + Base45Digit(p1 % 45) + Base45Digit(p2 / 45) + Base45Digit(p2 % 45);
}

QByteArray DecodeRingSerial(const RingCode& code)
{
    // Serial 1234 becomes "001234" with the fill flag and "  1234" without it.
    return padLeft(QByteArray::number(code.serial()), 6, code.fillFlag() ? '0' : ' ');
}

QByteArray FederationGroup(const QByteArray& country)
{
    // Country texts arrive padded to four characters, so "DK  " must lose its blanks to match
    // "DK". "XXXX" matches no table and ends as "00".
    const QByteArray code = country.left(4).replace(' ', QByteArray());
    const std::string_view key(code.constData(), static_cast<std::size_t>(code.size()));
    for (const GroupRow& row : Groups) {
        if (std::find(row.codes.begin(), row.codes.end(), key) != row.codes.end())
            return QByteArray(row.group.data(), 2);
    }
    if (std::find(Group07.begin(), Group07.end(), key) != Group07.end())
        return "07";
    return "00";
}

QByteArray DecodeRingNumberPart(const RingCode& code)
{
    const QByteArray group = FederationGroup(DecodeCountry(code));
    const QByteArray letters = DecodeRingLetters(code);
    const QByteArray serial = DecodeRingSerial(code);
    // Each layout below adds up to ten characters, blanks included. Only this one takes the serial
    // uncut, so a seven-digit serial makes it eleven.
    if (group == "06")
        return "    " + serial;
    if (group == "24")
        return letters.left(2) + "    " + lastChars(serial, 4);
    if (group == "26")
        return letters.left(2) + "  " + lastChars(serial, 6);
    if (group == "44")
        return letters + "  " + lastChars(serial, 4);
    if (group == "45")
        return letters + " " + lastChars(serial, 5);
    if (group == "46")
        return letters + lastChars(serial, 6);
    // "07" and unknown: one letter at most, or a lone "0" when the ring is zero-filled.
    const char last = letters.back();
    // Both a blank and "0" sort below "1" and count as no letter. Otherwise only the last of the
    // four letters is shown: "000K" with a zero-filled serial 123 gives "   K000123".
    if (last < '1')
        return (code.fillFlag() ? QByteArray("   0") : QByteArray("    ")) + lastChars(serial, 6);
    return "   " + QByteArray(1, last) + lastChars(serial, 6);
}

QByteArray DecodeRingNumber(const RingCode& code, const SexLetters& sex)
{
    return DecodeCountry(code) + DecodeRingYear(code) + DecodeRingNumberPart(code) + DecodeSex(code, sex);
}

} // namespace pv::reader
