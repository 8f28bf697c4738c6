/*
 * Converts text between Unicode and the two 8-bit code pages, and splits and joins lines of bytes.
 * Both code pages share the same helpers, which take a table for the upper 128 bytes and treat the
 * lower 128 as ASCII. Conversion from one code page to the other goes through Unicode. Decoding
 * gives a character for each byte, while encoding puts '?' for what the code page lacks.
 */
#include "platform/text/codepage.h"

#include <array>

namespace pv::text {

namespace {

using Table = std::array<char16_t, 128>;

// Bytes 0x80-0xFF of Windows-1252. 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined there and map to
// the C1 control of the same value.
constexpr Table kAnsi = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // F8
};

// Bytes 0x80-0xFF of code page 850 (Western European DOS).
constexpr Table kOem = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// The table starts at byte 0x80: byte 0xE5 reads entry 101, which is U+00E5 in kAnsi.
char16_t charOf(const Table& table, unsigned char byte)
{
    return byte < 0x80 ? char16_t(byte) : table[byte - 0x80];
}

// Searches the table for the character and turns its position back into a byte: U+00F8 stands at
// entry 27 of kOem, giving 0x9B. When the character is not found, *byte keeps its value, which
// encode relies on. The pointer must not be null.
bool byteOf(const Table& table, char16_t ch, unsigned char* byte)
{
    if (ch < 0x80) {
        *byte = static_cast<unsigned char>(ch);
        return true;
    }
    for (int i = 0; i < 128; ++i) {
        if (table[i] == ch) {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

QString decode(const Table& table, const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(QChar(charOf(table, static_cast<unsigned char>(b))));
    return out;
}

QByteArray encode(const Table& table, const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Stays '?' when byteOf finds no byte for the character.
        unsigned char b = '?';
        // A surrogate pair is two QChars, so without this step it would become two question marks.
        // A lone surrogate takes the other branch and also ends as '?', as neither table holds
        // surrogates.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i; // one character outside the code page: one '?'
        else
            byteOf(table, c.unicode(), &b);
        out.append(static_cast<char>(b));
    }
    return out;
}

} // namespace

char16_t ansiChar(unsigned char byte) { return charOf(kAnsi, byte); }
char16_t oemChar(unsigned char byte) { return charOf(kOem, byte); }
bool ansiByte(char16_t ch, unsigned char* byte) { return byteOf(kAnsi, ch, byte); }
bool oemByte(char16_t ch, unsigned char* byte) { return byteOf(kOem, ch, byte); }

QString fromAnsi(const QByteArray& bytes) { return decode(kAnsi, bytes); }
QByteArray toAnsi(const QString& text) { return encode(kAnsi, text); }
QString fromOem(const QByteArray& bytes) { return decode(kOem, bytes); }
QByteArray toOem(const QString& text) { return encode(kOem, text); }

// ANSI 0xE5 becomes U+00E5 and then OEM 0x86. The euro sign, ANSI 0x80, has no place in kOem and
// becomes '?', so going there and back can lose characters.
QByteArray ansiToOem(const QByteArray& ansi) { return toOem(fromAnsi(ansi)); }
// Box-drawing characters are lost here: OEM 0xC4 is U+2500, which kAnsi lacks, so it becomes '?'.
QByteArray oemToAnsi(const QByteArray& oem) { return toAnsi(fromOem(oem)); }

// Ends a line at CR, LF or CR LF and leaves the line end out of the result. Empty lines are kept:
// "a\r\n\nb" gives "a", "" and "b".
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line. LF followed by CR
        // still counts as two line ends.
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    // Only an unterminated last line is left over here, so "a\r\n" gives one line and empty input
    // gives none.
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

// The last line gets a CR LF too, so splitLines gives the same list back as long as no line holds
// a CR or LF itself.
QByteArray joinCrLf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines) {
        out.append(line);
        out.append("\r\n");
    }
    return out;
}

} // namespace pv::text
