/*
 * Checks the conversions between Unicode and the ANSI and OEM code pages, and the splitting and
 * joining of lines. The high bytes are checked in two ways per page: by decoding and encoding
 * back, and against iconv, so that an error made alike in both directions still shows. Fixed
 * Danish samples, unmappable characters and line ends follow as single cases.
 */
#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <set>

namespace pv::text {
namespace {

struct CodePage {
    const char* name;    // the system converter's name, used as an independent check
    QString (*decode)(const QByteArray&);
    QByteArray (*encode)(const QString&);
};

class EveryHighByte : public ::testing::TestWithParam<CodePage> {};

TEST_P(EveryHighByte, DecodesToADistinctCharacterAndEncodesBack)
{
    const CodePage cp = GetParam();
    std::set<char16_t> seen;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString s = cp.decode(byte);
        ASSERT_EQ(s.size(), 1) << cp.name << " byte " << b;
        EXPECT_GE(s.at(0).unicode(), 0x80) << cp.name << " byte " << b;
        // Two bytes that decode to the same character could not both encode back, so a repeat
        // points at the decoding table itself.
        EXPECT_TRUE(seen.insert(s.at(0).unicode()).second) << cp.name << " byte " << b << " repeats a character";
        EXPECT_EQ(cp.encode(s), byte) << cp.name << " byte " << b;
    }
}

// The C library's converter holds both code pages; where it defines a byte, our table must agree.
TEST_P(EveryHighByte, AgreesWithTheSystemConverter)
{
    const CodePage cp = GetParam();
    // UTF-16LE writes no byte order mark, so on a little-endian machine out[0] is the character
    // itself.
    iconv_t cd = iconv_open("UTF-16LE", cp.name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no system converter for " << cp.name;
    int compared = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        char16_t out[4] = {};
        // iconv moves these pointers and counts down the sizes, so they are set afresh for each
        // byte.
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Puts the converter back in its initial state, so a byte that failed before can't affect
        // this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            continue; // undefined in the system's table (the five gaps of Windows-1252)
        EXPECT_EQ(cp.decode(QByteArray(1, in)).at(0).unicode(), out[0]) << cp.name << " byte " << b;
        ++compared;
    }
    iconv_close(cd);
    // CP1252 has 128 high bytes less five gaps, which makes 123. The bound also fails the test if
    // the loop skipped more bytes than that.
    EXPECT_GE(compared, 123);
}

INSTANTIATE_TEST_SUITE_P(CodePages, EveryHighByte,
    ::testing::Values(CodePage{"CP1252", fromAnsi, toAnsi}, CodePage{"CP850", fromOem, toOem}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, DanishLettersSitWhereTheFilesExpectThem)
{
    const QString danish = QStringLiteral("æøåÆØÅ");
    EXPECT_EQ(toAnsi(danish), QByteArray("\xE6\xF8\xE5\xC6\xD8\xC5"));
    EXPECT_EQ(toOem(danish), QByteArray("\x91\x9B\x86\x92\x9D\x8F"));
    EXPECT_EQ(fromAnsi("Log Anl\xE6g"), QStringLiteral("Log Anlæg"));
    EXPECT_EQ(toAnsi(QStringLiteral("€")), QByteArray("\x80"));
}

TEST(CodePage, AnsiToOemKeepsTheLengthAndMarksWhatOemLacks)
{
    // "Ærø Brevdueforening €": the euro sign has no place in code page 850.
    const QByteArray ansi("\xC6r\xF8 Brevdueforening \x80");
    const QByteArray oem = ansiToOem(ansi);
    EXPECT_EQ(oem, QByteArray("\x92r\x9B Brevdueforening ?"));
    EXPECT_EQ(oemToAnsi("\x92r\x9B"), QByteArray("\xC6r\xF8"));
}

TEST(CodePage, CharactersOutsideThePageBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(toAnsi(QStringLiteral("a\u0416b")), QByteArray("a?b"));
    // The bird takes four bytes in UTF-8 and two units in UTF-16, yet it is one character and
    // gives a single question mark.
    EXPECT_EQ(toAnsi(QString::fromUtf8("x\xF0\x9F\x90\xA6y")), QByteArray("x?y")); // a bird outside the BMP
    EXPECT_EQ(toOem(QStringLiteral("\u2591")), QByteArray("\xB0"));
}

TEST(SplitLines, EndsLinesAtCrLfAndAtLoneCrOrLf)
{
    struct Case {
        QByteArray in;
        QList<QByteArray> lines;
    };
    // Empty input gives no lines, and a final line end adds no empty one. LF CR counts as two line
    // ends, so "a\n\rb" has an empty line in the middle.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {QByteArray("x\0y\r\n", 5), {QByteArray("x\0y", 3)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(c.in), c.lines) << c.in.toStdString();
}

TEST(SplitLines, JoinWritesCrLfAfterEveryLine)
{
    EXPECT_EQ(joinCrLf({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(splitLines(joinCrLf({"a", "", "b"})), (QList<QByteArray>{"a", "", "b"}));
}

} // namespace
} // namespace pv::text
