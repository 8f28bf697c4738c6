/*
 * Checks the text functions for cutting, searching, replacing, trimming, changing case and
 * converting character codes. Many exist in two forms: one takes plain strings, the other takes
 * Variants, passes Null through and reads numbers as their text. Positions count from 1, and a
 * search returns 0 when nothing is found.
 */
#include "platform/value/text_functions.h"

#include "value_test_support.h"

namespace pv {
namespace {

using test::errorOf;

class TextFunctionTest : public test::ValueTest {};

TEST_F(TextFunctionTest, PiecesOfTexts)
{
    const QString ring = QStringLiteral("123-24-0456");
    EXPECT_EQ(Left(ring, 3), "123");
    // Asking for more characters than there are gives the whole text, not an error.
    EXPECT_EQ(Left(ring, 40), ring);
    EXPECT_EQ(Right(ring, 4), "0456");
    EXPECT_EQ(Right(ring, 0), "");
    EXPECT_EQ(Mid(ring, 5, 2), "24");
    EXPECT_EQ(Mid(ring, 8), "0456");
    // The text has 11 characters, so a start just past the end gives an empty text. A start of 0
    // raises an error instead, as shown below.
    EXPECT_EQ(Mid(ring, 12), "");
    EXPECT_EQ(Mid(ring, 11, 5), "6");
    EXPECT_EQ(Len(ring), 11);
    EXPECT_EQ(errorOf([] { Mid(QStringLiteral("abc"), 0, 1); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Left(QStringLiteral("abc"), -1); }), err::InvalidProcedureCall);
    // The Variant forms: Null stays Null, numbers are read as their text.
    EXPECT_TRUE(Left(Variant::null(), Variant(2)).isNull());
    EXPECT_TRUE(Len(Variant::null()).isNull());
    // The length is that of "12,5", written with the region's decimal comma.
    EXPECT_EQ(Len(Variant(12.5)).rawInt(), 4);
    EXPECT_EQ(Mid(Variant(123456), Variant(2), Variant(3)).rawText(), "234");
    EXPECT_EQ(Mid(Variant("Slag"), Variant(3)).rawText(), "ag");
    EXPECT_EQ(Right(Variant(), Variant(2)).rawText(), "");
}

// The result counts from the beginning of the text, not from the start position: "a" in "abcabc"
// from 2 is found at 4. An empty search text is found at the start position itself, unless that
// lies beyond the text.
TEST_F(TextFunctionTest, Searching)
{
    struct Case {
        int start;
        const char* text;
        const char* find;
        CompareMode mode;
        int expected;
    } cases[] = {
        {1, "88 - Sprint", " - ", CompareMode::Binary, 3}, {1, "abc", "d", CompareMode::Binary, 0},
        {2, "abcabc", "a", CompareMode::Binary, 4},        {1, "ABC", "b", CompareMode::Binary, 0},
        {1, "ABC", "b", CompareMode::Text, 2},             {3, "abc", "", CompareMode::Binary, 3},
        {4, "abc", "a", CompareMode::Binary, 0},           {9, "abc", "", CompareMode::Binary, 0},
        {1, "", "a", CompareMode::Binary, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InStr(c.start, QString::fromUtf8(c.text), QString::fromUtf8(c.find), c.mode), c.expected)
            << c.start << " " << c.text << " / " << c.find;
    EXPECT_EQ(errorOf([] { InStr(0, QStringLiteral("a"), QStringLiteral("a")); }), err::InvalidProcedureCall);
    EXPECT_TRUE(InStr(Variant(), Variant::null(), Variant("a")).isNull());
    // An Empty start means searching from the first character.
    EXPECT_EQ(InStr(Variant(), Variant("DK-123"), Variant("-")).rawInt(), 3);
    EXPECT_EQ(InStrRev(QStringLiteral("a-b-c"), QStringLiteral("-")), 4);
    // The search runs backward from position 3, so the hyphen at 4 is passed over.
    EXPECT_EQ(InStrRev(QStringLiteral("a-b-c"), QStringLiteral("-"), 3), 2);
    EXPECT_EQ(InStrRev(QStringLiteral("abc"), QStringLiteral("x")), 0);
    EXPECT_EQ(Replace(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral(",")), "a,b,c");
    EXPECT_EQ(Replace(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-"), 1, -1, CompareMode::Text), "a-b-c");
    // Text before the start position is dropped from the result: from 3 on, "a.b.c" is "b.c", and
    // removing one point leaves "bc".
    EXPECT_EQ(Replace(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral(""), 3, 1), "bc");
    // By character code, a (97) comes after B (66). Text mode below ignores case and reverses the
    // order.
    EXPECT_EQ(StrComp(Variant("a"), Variant("B")).rawInt(), 1);
    EXPECT_EQ(StrComp(Variant("a"), Variant("B"), CompareMode::Text).rawInt(), -1);
    EXPECT_TRUE(StrComp(Variant::null(), Variant("B")).isNull());
}

TEST_F(TextFunctionTest, BlanksCaseAndCharacters)
{
    EXPECT_EQ(Trim(QStringLiteral("  Slag 1  ")), "Slag 1");
    EXPECT_EQ(Trim(QStringLiteral("\tSlag\t")), "\tSlag\t"); // spaces only
    EXPECT_EQ(LTrim(QStringLiteral("  a ")), "a ");
    EXPECT_EQ(RTrim(QStringLiteral("  a ")), "  a");
    EXPECT_EQ(Trim(QStringLiteral("   ")), "");
    EXPECT_TRUE(Trim(Variant::null()).isNull());
    // ß keeps its place as one character, where full Unicode upper-casing would turn it into SS.
    EXPECT_EQ(UCase(QString::fromUtf8("æblegrød på øen straße")), QString::fromUtf8("ÆBLEGRØD PÅ ØEN STRAßE"));
    EXPECT_EQ(LCase(QString::fromUtf8("ÆØÅ ÄÖÜ")), QString::fromUtf8("æøå äöü"));
    EXPECT_EQ(UCase(Variant(QString::fromUtf8("å"))).rawText(), QString::fromUtf8("Å"));

    // Codes follow Windows-1252, so 0x80 to 0x9F differ from the Unicode values: 0x80 is the euro
    // sign, U+20AC.
    struct Code {
        int code;
        char16_t character;
    } codes[] = {{65, u'A'}, {13, u'\r'}, {0x80, u'\u20AC'}, {0x96, u'\u2013'}, {0xE6, u'æ'},
                 {0xF8, u'ø'}, {0xE5, u'å'}, {0xC5, u'Å'}, {0xA0, u'\u00A0'}, {0x9F, u'\u0178'}};
    // Both directions are checked, so Chr and Asc must undo each other for these codes.
    for (const auto& c : codes) {
        EXPECT_EQ(Chr(c.code), QString(QChar(c.character))) << c.code;
        EXPECT_EQ(Asc(QString(QChar(c.character))), c.code) << c.code;
    }
    EXPECT_EQ(Asc(QStringLiteral("Slag")), 83);
    // A character outside the code page gives the code of a question mark, not an error.
    EXPECT_EQ(Asc(QString(QChar(0x4E2D))), '?');
    EXPECT_EQ(errorOf([] { Chr(256); }), err::InvalidProcedureCall);
    EXPECT_EQ(errorOf([] { Asc(QString()); }), err::InvalidProcedureCall);
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(4, QChar(u'-')), "----");
    // Only the first character of the text is repeated.
    EXPECT_EQ(String(2, QStringLiteral("xyz")), "xx");
    EXPECT_EQ(StrReverse(QStringLiteral("abc")), "cba");
    // In the Variant form a number is taken as a character code, and 42 is an asterisk.
    EXPECT_EQ(String(Variant(3), Variant(42)).rawText(), "***");
    EXPECT_EQ(Space(Variant(2)).rawText(), "  ");
    EXPECT_TRUE(Replace(Variant::null(), Variant("a"), Variant("b")).isNull());
    EXPECT_EQ(InStrRev(Variant("a-b-c"), Variant("-")).rawInt(), 4);
}

} // namespace
} // namespace pv
