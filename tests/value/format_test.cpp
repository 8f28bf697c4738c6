/*
 * Compares the text that formatting gives with expected text, mostly by running tables of value,
 * picture and result through one loop. A picture may be numeric, textual, a date pattern or a
 * named format, and the tests also cover what happens when the value's type and the kind of
 * picture disagree. The current region is shared state behind the decimal sign, grouping sign,
 * month names and date order. The fixture sets it to DK before each test, so a plain expectation
 * here has a decimal comma and Danish names.
 */
#include "platform/value/format.h"

#include "value_test_support.h"

namespace pv {
namespace {

using test::dateOf;

class FormatTest : public test::ValueTest {};

struct NumberCase {
    double value;
    const char* picture;
    const char* expected;
};

// Zeros in a picture pad and # does not, so 0.5 with "#.00" gives ",50". A trailing comma divides
// by a thousand: 1234567 with "#,##0," becomes 1234.567 and rounds to "1.235". Digits fill the
// places from the right around literals, so 1234 with "0\-000" gives "1-234". The double nearest
// 2.675 lies slightly below it, so rounding the binary value would give 2,67 instead of 2,68.
TEST_F(FormatTest, NumberPicturesOfTheProgram)
{
    const NumberCase cases[] = {
        // Loft, club and week numbers, padded; more digits are written whole.
        {7, "000", "007"}, {1234, "000", "1234"}, {7, "00", "07"}, {0, "00", "00"},
        {12, "0000", "0012"}, {5, "0000000000", "0000000005"}, {-7, "000", "-007"},
        // Whole-number pictures round halves away from zero.
        {2.5, "00", "03"}, {3.5, "00", "04"}, {-2.5, "000", "-003"}, {0.4, "0", "0"},
        // Positive and negative sections.
        {42, "000000;-00000", "000042"}, {-42, "000000;-00000", "-00042"},
        {-99999, "000000;-00000", "-99999"}, {0, "000000;-00000", "000000"},
        // Decimals round on the decimal text, not the binary double.
        {987.654, "0.00", "987,65"}, {2.675, "0.00", "2,68"}, {1.005, "0.00", "1,01"},
        {-2.675, "0.00", "-2,68"}, {0.125, "0.00", "0,13"},
        // Speeds and distances.
        {1234.5, "#.00", "1234,50"}, {0.5, "#.00", ",50"}, {0, "#.00", ",00"},
        {1234.567, "00000.00", "01234,57"}, {99999.996, "00000.00", "100000,00"},
        {12.3456, "0000.000", "0012,346"}, {1234.5678, "###0.00", "1234,57"},
        {5, "###0.00", "5,00"},
        // Grouping.
        {1234567, "#,##0", "1.234.567"}, {999.5, "#,##0", "1.000"}, {0, "#,##0", "0"},
        {-1234.5, "#,##0.00", "-1.234,50"}, {1234.5, "#,##0.000", "1.234,500"},
        {12.5, "#,##0.000#", "12,500"}, {12.34567, "#,##0.000#", "12,3457"},
        {12.34, "#,##0.00", "12,34"},
        // Points with five decimals, and scaling, percent, optional digits, literals.
        {12.345678, "00000.00000", "00012,34568"}, {0.256, "0.0%", "25,6%"},
        {1234567, "#,##0,", "1.235"}, {1.5, "0.0#", "1,5"}, {1.25, "0.0#", "1,25"},
        {1, "#.##", "1,"}, {5, "\"Nr. \"0", "Nr. 5"}, {1234, "0\\-000", "1-234"},
        {12345, "0.00E+00", "1,23E+04"}, {0.00012, "0.0E-00", "1,2E-04"},
        // Empty sections fall back on the first; a zero section.
        {0, "0;-0;\"nul\"", "nul"}, {-3, "0;;", "-3"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so the value and picture are printed to tell
    // which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.picture)), QString::fromUtf8(c.expected))
            << c.value << " with " << c.picture;
}

// These values carry a type of their own, so they must reach the formatter as Variants and not as
// plain doubles.
TEST_F(FormatTest, ExactTypesKeepTheirDigits)
{
    // Currency counts ten-thousandths: 26750 units are 2.6750, which rounds up to 2,68.
    EXPECT_EQ(Format(Variant::currencyUnits(26750), "0.00").rawText(), "2,68");
    EXPECT_EQ(Format(Variant::currencyUnits(-12345678901234), "#,##0.0000").rawText(),
              "-1.234.567.890,1234");
    EXPECT_EQ(Format(Variant::longValue(2147483647), "#,##0").rawText(), "2.147.483.647");
    EXPECT_EQ(Format(Variant(true), "0").rawText(), "-1");
    // This number needs more than 32 bits, so the whole part must not pass through a Long on its
    // way to text.
    EXPECT_EQ(Format(Variant(123456789012.0), "0").rawText(), "123456789012");
}

TEST_F(FormatTest, NullEmptyAndText)
{
    // Null stays Null when the picture has no section for it. A fourth section, as in "ingen"
    // below, supplies a text instead.
    EXPECT_TRUE(Format(Variant::null(), "000").isNull());
    EXPECT_TRUE(Format(Variant::null()).isNull());
    EXPECT_EQ(Format(Variant::null(), "0;-0;0;\"ingen\"").rawText(), "ingen");
    // FormatS returns plain text, which cannot hold Null, so the result is an empty string.
    EXPECT_EQ(FormatS(Variant::null(), "000"), "");
    // Empty counts as zero when a number picture is given, but as empty text when there is none.
    EXPECT_EQ(Format(Variant(), "000").rawText(), "000");
    EXPECT_EQ(Format(Variant()).rawText(), "");
    // A text that reads as a number is formatted as one; any other text passes unchanged.
    EXPECT_EQ(Format(Variant("7"), "000").rawText(), "007");
    // The text is read with the region's decimal comma, so "12,5" is twelve and a half.
    EXPECT_EQ(Format(Variant("12,5"), "0.00").rawText(), "12,50");
    EXPECT_EQ(Format(Variant("Slag"), "000").rawText(), "Slag");
    // No picture: as CStr.
    EXPECT_EQ(Format(Variant(12.5)).rawText(), "12,5");
    EXPECT_EQ(Format(Variant::integer(3)).rawText(), "3");
    EXPECT_EQ(Format(Variant("A")).rawText(), "A");
}

// Each @ takes one character or a blank, filling from the right, so "7" with "@@@" gets two
// leading blanks. A leading ! fills from the left and puts the blanks last. & leaves no blank for
// a missing character. Text longer than the picture is kept whole, not cut.
TEST_F(FormatTest, TextPictures)
{
    struct Case {
        const char* text;
        const char* picture;
        const char* expected;
    } cases[] = {
        {"7", "@@@", "  7"}, {"12", "@@@@", "  12"}, {"12345", "@@@", "12345"},
        {"Ålborg", "@@@", "Ålborg"}, {"9:30:00", "!@@@@@@@@", "9:30:00 "},
        {"08:30:00", "!@@@@@@@@", "08:30:00"}, {"", "!@@@@@@@@", "        "},
        {"0123456789", "!@@@@@@@@", "0123456789"}, {"ab", "@@", "ab"},
        {"æble", ">", "ÆBLE"}, {"ØST", "<", "øst"}, {"12345678", "@@@-@@@@@", "123-45678"},
        {"abc", "&&&&", "abc"}, {"abc", "!&&&&", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(QString::fromUtf8(c.text), QString::fromUtf8(c.picture)),
                  QString::fromUtf8(c.expected))
            << c.text << " with " << c.picture;
    // A number with a text picture is written as its text first.
    EXPECT_EQ(Format(Variant::integer(7), "@@@").rawText(), "  7");
    // The section after the semicolon is used for an empty text, and for Null as well.
    EXPECT_EQ(Format(Variant(""), "@;\"tom\"").rawText(), "tom");
    EXPECT_EQ(Format(Variant::null(), "@;\"tom\"").rawText(), "tom");
}

// m means month except after an hour, where it means minutes: "hh:mm" gives "07:04", yet
// "ddmmhhnn" has the month 03. An unescaped / becomes the region's date separator, while \/ stays
// a slash. For 5 March, y is 31 + 28 + 5 = 64, and w is 4 because Wednesday is the fourth day
// counted from Sunday.
TEST_F(FormatTest, DatePicturesOfTheProgram)
{
    // Day, month, hour, minute and second are all below ten, so single and doubled letters give
    // different text.
    const Variant release = dateOf(2025, 3, 5, 7, 4, 9);
    struct Case {
        const char* picture;
        const char* expected;
    } cases[] = {
        {"yyyy", "2025"}, {"yy", "25"}, {"dd\\/mm", "05/03"}, {"dd\\/mm yyyy", "05/03 2025"},
        {"d\\/m\\/yyyy", "5/3/2025"}, {"mm\\/dd\\/yyyy", "03/05/2025"}, {"hh\\:nn\\:ss", "07:04:09"},
        {"dd\\/mm hh:nn", "05/03 07:04"}, {"ddmmyy", "050325"}, {"yyyymmdd", "20250305"},
        {"mmdd", "0305"}, {"hhnn", "0704"}, {"hhnnss", "070409"}, {"ddm", "053"},
        {"ddmmhhnn", "05030704"}, {"mmddhhnnss", "0305070409"}, {"dd\\-mm\\-yy", "05-03-25"},
        {"dd-mm-yyyy", "05-03-2025"}, {"dd-mm-yy", "05-03-25"}, {"dd/mm/yyyy", "05-03-2025"},
        {"h:m:s", "7:4:9"}, {"hh:mm", "07:04"}, {"d. mmmm yyyy", "5. marts 2025"},
        {"ddd dd. mmm", "on 05. mar"}, {"dddd", "onsdag"}, {"q", "1"}, {"y", "64"}, {"w", "4"},
        {"ww", "10"}, {"hh:nn AM/PM", "07:04 AM"}, {"\"kl. \"hh", "kl. 07"},
        {"ddddd", "05-03-2025"}, {"dddddd", "5. marts 2025"}, {"ttttt", "07:04:09"},
        {"c", "05-03-2025 07:04:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(release, QString::fromUtf8(c.picture)).rawText(), QString::fromUtf8(c.expected))
            << c.picture;
    // A number with a date picture is read as a date; a date text too.
    EXPECT_EQ(Format(45721.0, "dd-mm-yyyy"), "05-03-2025");
    EXPECT_EQ(Format(Variant("05-03-2025"), "yyyymmdd").rawText(), "20250305");
    // A text that cannot be read as a date passes through unchanged, just as with number pictures.
    EXPECT_EQ(Format(Variant("Slag"), "yyyy").rawText(), "Slag");
    // A date with a number picture gives its serial.
    EXPECT_EQ(Format(dateOf(2025, 3, 5), "0").rawText(), "45721");
    // AM/PM switches hh to the twelve-hour clock, so 13 becomes 01.
    EXPECT_EQ(Format(dateOf(2025, 3, 5, 13), "hh:nn AM/PM").rawText(), "01:00 PM");
}

TEST_F(FormatTest, WeeksFollowTheGivenRules)
{
    // 1 January 2021 is a Friday: week 1 by default, ISO week 53.
    EXPECT_EQ(Format(dateOf(2021, 1, 1), "ww").rawText(), "1");
    // Only three days of that Monday-based week fall in 2021, fewer than the four required, so it
    // still belongs to 2020.
    EXPECT_EQ(Format(dateOf(2021, 1, 1), "ww", vbMonday, vbFirstFourDays).rawText(), "53");
    // This Monday's week has four days in January 2026, so it is already week 1 of the next year.
    EXPECT_EQ(Format(dateOf(2025, 12, 29), "ww", vbMonday, vbFirstFourDays).rawText(), "1");
    // Weeks starting on Sunday, counted from 1 January (2025-01-05 is a Sunday).
    EXPECT_EQ(Format(dateOf(2025, 1, 4), "ww").rawText(), "1");
    EXPECT_EQ(Format(dateOf(2025, 1, 5), "ww").rawText(), "2");
}

// Names are matched without regard to case, as "fixed" shows. Percent multiplies by 100 first, so
// 0.256 gives 25,60%. The Yes/No, True/False and On/Off words stay English under a Danish region,
// and any nonzero number counts as true.
TEST_F(FormatTest, NamedFormats)
{
    const Variant d = dateOf(2025, 3, 5, 14, 30, 15);
    struct Case {
        Variant value;
        const char* picture;
        const char* expected;
    } cases[] = {
        {Variant(1234.5), "Fixed", "1234,50"}, {Variant(0.125), "fixed", "0,13"},
        {Variant(1234.5), "Standard", "1.234,50"}, {Variant(0.256), "Percent", "25,60%"},
        {Variant(1234.5), "General Number", "1234,5"}, {Variant(1234.5), "Currency", "kr. 1.234,50"},
        {Variant(-2.0), "Currency", "kr. -2,00"}, {Variant(12345.0), "Scientific", "1,23E+04"},
        {Variant(true), "Yes/No", "Yes"}, {Variant(0), "Yes/No", "No"},
        {Variant(false), "True/False", "False"}, {Variant(5), "On/Off", "On"},
        {d, "Short Date", "05-03-2025"}, {d, "Long Date", "5. marts 2025"},
        {d, "Medium Date", "05-mar-25"}, {d, "Short Time", "14:30"}, {d, "Long Time", "14:30:15"},
        {d, "Medium Time", "02:30 PM"}, {d, "General Date", "05-03-2025 14:30:15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.picture)).rawText(), QString::fromUtf8(c.expected))
            << c.picture;
}

TEST_F(FormatTest, RegionDecidesSignsNamesAndDateOrder)
{
    const Variant d = dateOf(2025, 3, 5);
    // The region is switched in the middle of the test, so each expectation depends on the latest
    // call. TearDown puts DK back for the tests that follow.
    setCurrentRegion(u"SE");
    // The grouping sign here is a no-break space, so an ordinary space would not compare equal.
    EXPECT_EQ(Format(1234.5, "#,##0.00"), QString::fromUtf8("1\u00A0234,50"));
    EXPECT_EQ(Format(d, "Short Date").rawText(), "2025-03-05");
    EXPECT_EQ(Format(d, "dddd d mmmm").rawText(), "onsdag 5 mars");
    setCurrentRegion(u"NO");
    EXPECT_EQ(Format(d, "Short Date").rawText(), "05.03.2025");
    EXPECT_EQ(Format(dateOf(2025, 5, 1), "mmmm").rawText(), "mai");
    // An unknown region gives the Danish date order, not the Norwegian one set just before.
    setCurrentRegion(u"XX");
    EXPECT_EQ(Format(d, "Short Date").rawText(), "05-03-2025");
}

TEST_F(FormatTest, FixedSignsWhateverTheRegion)
{
    // File formats that always want a point, or always a comma.
    EXPECT_EQ(formatNumberWith(1234.565, "###0.00", u'.'), "1234.57");
    EXPECT_EQ(formatNumberWith(12.345678, "00000.00000", u','), "00012,34568");
    // The comma and point in the picture mark positions only. The signs written come from the
    // arguments, first decimal and then grouping.
    EXPECT_EQ(formatNumberWith(-1234.5, "#,##0.0", u'.', u','), "-1,234.5");
}

TEST_F(FormatTest, DatesBeforeTheBaseDayAndAroundMidnight)
{
    // -1.25 is 29-12-1899 06:00: the fraction counts forward from that midnight.
    EXPECT_EQ(Format(-1.25, "dd-mm-yyyy hh:nn"), "29-12-1899 06:00");
    EXPECT_EQ(Format(dateOf(1850, 6, 1, 18), "dd-mm-yyyy hh:nn").rawText(), "01-06-1850 18:00");
    // A time a hair before midnight rounds to the next day's 00:00:00.
    EXPECT_EQ(Format(45721.0 + 86399.6 / 86400, "dd-mm-yyyy hh:nn:ss"), "06-03-2025 00:00:00");
    // A serial with no whole days shows just the time, without the base date. The same holds for a
    // date of 0.0 without a picture.
    EXPECT_EQ(Format(0.5, "General Date"), "12:00:00");
    EXPECT_EQ(Format(Variant::date(0.0)).rawText(), "00:00:00");
}

} // namespace
} // namespace pv
