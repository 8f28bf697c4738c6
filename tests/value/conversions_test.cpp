/*
 * Checks how Variant values turn into whole numbers, doubles, currency, booleans, dates and text,
 * and which error each refused input raises. Most tests walk a table of inputs and expected
 * results and print the input on failure; errors are caught through errorOf() and compared by
 * number. The tables assume a region with decimal comma and day-first dates. Some tests switch to
 * "SE" near their end, and whatever follows the switch is read by that region's rules, so the
 * order of lines matters there.
 */
#include "platform/value/conversions.h"

#include "value_test_support.h"
#include "tests/support/system_fakes.h"

#include <cmath>

namespace pv {
namespace {

using test::dateOf;
using test::errorOf;

class ConversionTest : public test::ValueTest {};

TEST_F(ConversionTest, WholeNumbersRoundHalvesToEven)
{
    // An exact half goes to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2. The range is
    // checked after rounding, so -32768.5 becomes -32768 and still fits.
    struct Case {
        double value;
        int expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
                 {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(Variant(c.value)), c.expected) << c.value;
        EXPECT_EQ(CLng(Variant(c.value)), c.expected) << c.value;
    }
    // Currency is counted in ten-thousandths: 25000 units are 2.5 and round to 2, 35000 are 3.5
    // and round to 4.
    EXPECT_EQ(CLng(Variant::currencyUnits(25000)), 2);
    EXPECT_EQ(CLng(Variant::currencyUnits(35000)), 4);
    EXPECT_EQ(CLng(Variant::currencyUnits(-25000)), -2);
    EXPECT_EQ(CInt(Variant("2,5")), 2);
    // True is -1 as a number, not 1.
    EXPECT_EQ(CLng(Variant(true)), -1);
    EXPECT_EQ(CLng(Variant()), 0);
    EXPECT_EQ(CByte(Variant(255.4)), 255);
}

TEST_F(ConversionTest, ErrorsOfTheConversions)
{
    // Rounding can push a value over the edge: 32767.5 goes to the even 32768, one too many for
    // CInt. A date number out of range, such as 3e6, is an Overflow, while text that is no date is
    // a TypeMismatch; that holds for "45721" too, although CDate takes the number 45721.5.
    struct Case {
        const char* what;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"CInt above range", [] { CInt(Variant(32767.5)); }, err::Overflow},
        {"CInt below range", [] { CInt(Variant(-32768.6)); }, err::Overflow},
        {"CLng above range", [] { CLng(Variant(2147483647.5)); }, err::Overflow},
        {"CByte negative", [] { CByte(Variant(-1)); }, err::Overflow},
        {"CInt of Null", [] { CInt(Variant::null()); }, err::InvalidUseOfNull},
        {"CDbl of Null", [] { CDbl(Variant::null()); }, err::InvalidUseOfNull},
        {"CStr of Null", [] { CStr(Variant::null()); }, err::InvalidUseOfNull},
        {"CDbl of a word", [] { CDbl(Variant("abc")); }, err::TypeMismatch},
        {"CDbl of empty text", [] { CDbl(Variant("")); }, err::TypeMismatch},
        {"CLng of half a number", [] { CLng(Variant("12abc")); }, err::TypeMismatch},
        {"CBool of a word", [] { CBool(Variant("ja")); }, err::TypeMismatch},
        {"CDate of a word", [] { CDate(Variant("i går")); }, err::TypeMismatch},
        {"CDate of 31-02", [] { CDate(Variant("31-02-25")); }, err::TypeMismatch},
        {"CDate beyond 9999", [] { CDate(Variant(3e6)); }, err::Overflow},
        {"CDate of a number text", [] { CDate(Variant("45721")); }, err::TypeMismatch},
        {"Val of Null", [] { Val(Variant::null()); }, err::InvalidUseOfNull},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.call), c.error) << c.what;
}

TEST_F(ConversionTest, CDblReadsTheRegionsNumbers)
{
    // The point only groups thousands here and is dropped wherever it stands, so "1.5" reads as
    // 15. Four hex digits are taken as a signed 16-bit value, which makes "&HFFFF" -1 while "&HFF"
    // stays 255.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"12,5", 12.5}, {" -3 ", -3}, {"1.234,56", 1234.56}, {"1.234.567", 1234567},
                 {"+0,25", 0.25}, {"1,5E3", 1500}, {"2e-2", 0.02}, {"&HFF", 255}, {"&HFFFF", -1},
                 {"&O17", 15}, {",5", 0.5}, {"1.5", 15}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CDbl(Variant(c.text)), c.expected) << c.text;
    // An empty Variant counts as 0, whereas empty text is a TypeMismatch, as the error table
    // shows.
    EXPECT_DOUBLE_EQ(CDbl(Variant()), 0);
    EXPECT_DOUBLE_EQ(CDbl(Variant(true)), -1);
    EXPECT_DOUBLE_EQ(CDbl(dateOf(2025, 3, 5, 12)), 45721.5);
    // What a standings column formatted "#,##0.00" holds reads back as its number.
    EXPECT_DOUBLE_EQ(CDbl(Variant("12.345,68")), 12345.68);
    // The Swedish region groups with a space, and both the no-break space and the ordinary one are
    // accepted.
    setCurrentRegion(u"SE");
    EXPECT_DOUBLE_EQ(CDbl(Variant(QString::fromUtf8("1\u00A0234,5"))), 1234.5);
    EXPECT_DOUBLE_EQ(CDbl(Variant("1 234,5")), 1234.5);
}

TEST_F(ConversionTest, StateTests)
{
    EXPECT_TRUE(IsNumeric(Variant("12,5")));
    // Being convertible and being numeric differ: an empty Variant is numeric and empty text is
    // not, and a date is not numeric even though CDbl gives its serial.
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_TRUE(IsNumeric(Variant(false)));
    EXPECT_FALSE(IsNumeric(Variant("")));
    EXPECT_FALSE(IsNumeric(Variant("12a")));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_FALSE(IsNumeric(dateOf(2025, 1, 1)));
    EXPECT_TRUE(IsDate(Variant("01-06-25")));
    EXPECT_TRUE(IsDate(dateOf(2025, 1, 1)));
    EXPECT_FALSE(IsDate(Variant("29-02-23")));
    // A plain number is not a date to IsDate, though CDate would convert it.
    EXPECT_FALSE(IsDate(Variant(45000)));
    EXPECT_FALSE(IsDate(Variant::null()));
    // Without a second argument Nz turns Null into Empty; a value that is not Null passes through
    // untouched.
    EXPECT_TRUE(Nz(Variant::null()).isEmpty());
    EXPECT_EQ(Nz(Variant::null(), Variant(0)).rawInt(), 0);
    EXPECT_EQ(Nz(Variant("x"), Variant(0)).rawText(), "x");
}

TEST_F(ConversionTest, CStrWritesTheRegionsForms)
{
    // Doubles are written with up to 15 significant digits, so 0.1 + 0.2 shows as "0,3". A date at
    // midnight is written without its time, and a serial below one day, such as 0.25, as the time
    // alone.
    struct Case {
        Variant value;
        const char* expected;
    } cases[] = {
        {Variant(12.5), "12,5"}, {Variant(-0.1), "-0,1"}, {Variant(1e20), "1E+20"},
        {Variant(1.5e-7), "1,5E-07"}, {Variant(0.0001), "0,0001"},
        {Variant(123456789012345.0), "123456789012345"}, {Variant(0.1 + 0.2), "0,3"},
        {Variant(true), "True"}, {Variant(false), "False"}, {Variant(), ""},
        {Variant::integer(-5), "-5"}, {Variant::currencyUnits(12345), "1,2345"},
        {Variant::currencyUnits(-50000), "-5"}, {dateOf(2025, 3, 5), "05-03-2025"},
        {dateOf(2025, 3, 5, 8, 30), "05-03-2025 08:30:00"}, {Variant::date(0.25), "06:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.value), QString::fromUtf8(c.expected)) << c.value.debugString().toStdString();
}

TEST_F(ConversionTest, ValReadsTheLeadingNumberWithADecimalPoint)
{
    // Val never fails on text: it reads as far as a number goes and gives 0 if there is none.
    // Blanks are skipped even inside the number, so "1 2 3" is 123, and the comma ends it, so
    // "1,5" is 1. A started exponent or hex prefix with no digits is ignored: "2E" is 2, "&H" is
    // 0.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {{"12", 12}, {"  12abc", 12}, {"1,5", 1}, {"1.5", 1.5}, {"-3.25x", -3.25},
                 {"1 2 3", 123}, {"", 0}, {"abc", 0}, {"07", 7}, {"1.2.3", 1.2}, {"2E3", 2000},
                 {"2E", 2}, {"&HFF", 255}, {"&H", 0}, {".5", 0.5}, {"- 4", -4}, {"\t9", 9}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(QStringView(QString::fromUtf8(c.text))), c.expected) << c.text;
    // A numeric Variant must not pass through the region's text on the way: "12,5" would be read
    // as 12.
    EXPECT_DOUBLE_EQ(Val(Variant(12.5)), 12.5);
    setCurrentRegion(u"SE");
    EXPECT_DOUBLE_EQ(Val(Variant("2.5")), 2.5);
}

TEST_F(ConversionTest, IntFixRoundAndStr)
{
    // Int goes down and Fix goes towards zero, which differs only for negative numbers.
    EXPECT_DOUBLE_EQ(Int(-2.5), -3);
    EXPECT_DOUBLE_EQ(Fix(-2.5), -2);
    EXPECT_DOUBLE_EQ(Int(2.9), 2);
    EXPECT_TRUE(Int(Variant::null()).isNull());
    // Int and Fix keep the type they are given: currency -1.5 becomes -2, held as -20000 units,
    // and a date stays a date. Text has no number type to keep and comes back as a double.
    EXPECT_EQ(Int(Variant::integer(7)).type(), VarType::Integer);
    EXPECT_EQ(Int(Variant::currencyUnits(-15000)).rawInt(), -20000);
    EXPECT_DOUBLE_EQ(Int(Variant("2,5")).rawDouble(), 2.0);
    EXPECT_EQ(Fix(dateOf(2025, 3, 5, 18)).type(), VarType::Date);

    // Halves are judged on the decimal value, not the binary one: 2.675 is stored slightly below
    // the half yet gives 2.68. True halves then go to the even digit, so 2.665 gives 2.66.
    struct RoundCase {
        double value;
        int decimals;
        double expected;
    } rounds[] = {{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {2.675, 2, 2.68}, {2.665, 2, 2.66},
                  {0.125, 2, 0.12}, {0.135, 2, 0.14}, {1.0049, 2, 1.0}, {123.456, 1, 123.5}};
    for (const auto& r : rounds)
        EXPECT_DOUBLE_EQ(Round(r.value, r.decimals), r.expected) << r.value << " to " << r.decimals;
    EXPECT_TRUE(Round(Variant::null()).isNull());
    EXPECT_EQ(Round(Variant::currencyUnits(25000)).rawInt(), 20000);
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), err::InvalidProcedureCall);

    // Str leaves a blank where a minus sign would stand and writes a decimal point whatever the
    // region.
    EXPECT_EQ(Str(12.5), " 12.5");
    EXPECT_EQ(Str(-0.25), "-0.25");
    EXPECT_EQ(Str(Variant::integer(7)).rawText(), " 7");
    EXPECT_TRUE(Str(Variant::null()).isNull());
    EXPECT_EQ(Hex(Variant(255)).rawText(), "FF");
    // The width of a negative number follows its type: a 16-bit -1 has four digits, a 32-bit -1
    // has eight.
    EXPECT_EQ(Hex(Variant::integer(-1)).rawText(), "FFFF");
    EXPECT_EQ(Hex(Variant(-1)).rawText(), "FFFFFFFF");
}

TEST_F(ConversionTest, CurrencyAndBoolean)
{
    EXPECT_EQ(CCur(Variant(2.675)).rawInt(), 26750);
    // The fifth decimal is rounded half to even: 1.00005 is 10000.5 units and gives 10000, 1.00015
    // is 10001.5 and gives 10002.
    EXPECT_EQ(CCur(Variant(1.00005)).rawInt(), 10000);
    EXPECT_EQ(CCur(Variant(1.00015)).rawInt(), 10002);
    EXPECT_EQ(CCur(Variant("12,5")).rawInt(), 125000);
    EXPECT_EQ(CCur(Variant(3)).rawInt(), 30000);
    EXPECT_TRUE(CBool(Variant("True")));
    EXPECT_FALSE(CBool(Variant("false")));
    EXPECT_TRUE(CBool(Variant("2")));
    EXPECT_FALSE(CBool(Variant(0.0)));
    EXPECT_FALSE(CBool(Variant()));
}

TEST_F(ConversionTest, CDateReadsTheRegionsDates)
{
    // The clock is fixed because "5/3" has no year and takes the current one, 2025.
    pv::test::TestClock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
    struct Case {
        const char* text;
        // Two-digit years turn at 30: "29" is 2029, "30" is 1930. A time alone has a serial below
        // 1, so 14:30:15 is 52215 seconds out of 86400.
        Variant expected;
    } cases[] = {
        {"05-03-2025", dateOf(2025, 3, 5)}, {"5-3-25", dateOf(2025, 3, 5)},
        {"05/03/2025", dateOf(2025, 3, 5)}, {"5.3.2025", dateOf(2025, 3, 5)},
        {"01-06-29", dateOf(2029, 6, 1)}, {"01-06-30", dateOf(1930, 6, 1)},
        {"2025-03-05", dateOf(2025, 3, 5)}, {"5/3", dateOf(2025, 3, 5)},
        {"5. marts 2025", dateOf(2025, 3, 5)}, {"5 MAR 2025", dateOf(2025, 3, 5)},
        {"05-03-2025 14:30", dateOf(2025, 3, 5, 14, 30)}, {"14:30:15", Variant::date(52215.0 / 86400)},
        {"2:30 PM", Variant::date(14.5 / 24)}, {"12:00 AM", Variant::date(0.0)},
        {"01-01-1850 06:00", dateOf(1850, 1, 1, 6)},
    };
    for (const auto& c : cases) {
        const Variant d = CDate(Variant(QString::fromUtf8(c.text)));
        EXPECT_EQ(d.type(), VarType::Date) << c.text;
        EXPECT_DOUBLE_EQ(d.rawDouble(), c.expected.rawDouble()) << c.text;
    }
    const char* refused[] = {"31-02-25", "29-02-23", "32-01-25", "01-13-25", "25:00", "abc", "1-2-3-4",
                             "12:60"};
    for (const char* text : refused)
        EXPECT_FALSE(IsDate(Variant(text))) << text;
    EXPECT_TRUE(CVDate(Variant::null()).isNull());
    EXPECT_DOUBLE_EQ(CDate(Variant(45721.5)).rawDouble(), 45721.5);
    // The same form now reads year first: "25-03-05" is 5 March 2025, where day first would make
    // it 25 March 2005.
    setCurrentRegion(u"SE");
    EXPECT_DOUBLE_EQ(CDate(Variant("25-03-05")).rawDouble(), dateOf(2025, 3, 5).rawDouble());
}

} // namespace
} // namespace pv
