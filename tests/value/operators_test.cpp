/*
 * Checks the Variant operators: arithmetic, text joining, logic and comparison. Operands are
 * Variants of mixed types, so the tests look at the type of a result as well as its value. Null is
 * handled before any conversion, then operands are converted, and a result too big for its type
 * moves to a wider one or raises an error. The region set by the fixture matters wherever text is
 * read as a number or a date, or a number is written as text.
 */
#include "platform/value/operators.h"

#include "value_test_support.h"

namespace pv {
namespace {

using test::dateOf;
using test::errorOf;

class OperatorTest : public test::ValueTest {};

TEST_F(OperatorTest, NullPropagatesThroughArithmeticAndComparison)
{
    const Variant null = Variant::null();
    // The "a" row shows that Null wins over a type mismatch: multiplying Null by a text that is no
    // number gives Null, not an error. The last entry makes both operands Null.
    const Variant values[] = {Variant(1), Variant("a"), Variant(), Variant(2.5), dateOf(2025, 1, 1), null};
    for (const Variant& v : values) {
        EXPECT_TRUE(add(null, v).isNull());
        EXPECT_TRUE(subtract(v, null).isNull());
        EXPECT_TRUE(multiply(null, v).isNull());
        EXPECT_TRUE(divide(v, null).isNull());
        EXPECT_TRUE(intDivide(null, v).isNull());
        EXPECT_TRUE(mod(v, null).isNull());
        EXPECT_TRUE(equal(null, v).isNull());
        EXPECT_TRUE(less(v, null).isNull());
        // Xor has no shortcut as And and Or do, since its result depends on both sides whatever
        // the known one is.
        EXPECT_TRUE(logicalXor(null, v).isNull());
    }
    EXPECT_TRUE(negate(null).isNull());
    EXPECT_TRUE(logicalNot(null).isNull());
    // & treats Null as "" unless both sides are Null.
    EXPECT_EQ(concat(null, Variant("Slag")).rawText(), "Slag");
    EXPECT_EQ(concat(Variant(7), null).rawText(), "7");
    EXPECT_TRUE(concat(null, null).isNull());
    // Joining writes numbers with the region's decimal comma, but a Boolean as its English word.
    EXPECT_EQ(concat(Variant(2.5), Variant(true)).rawText(), "2,5True");
    // Null And False is False, Null Or True is True; the rest stays Null.
    EXPECT_FALSE(isTrue(logicalAnd(null, Variant(false))));
    // isTrue is false for Null too, so this second check is what tells False from Null.
    EXPECT_FALSE(logicalAnd(null, Variant(false)).isNull());
    EXPECT_TRUE(logicalAnd(null, Variant(true)).isNull());
    EXPECT_TRUE(isTrue(logicalOr(Variant(true), null)));
    EXPECT_TRUE(logicalOr(Variant(false), null).isNull());
    EXPECT_FALSE(isTrue(null));
}

TEST_F(OperatorTest, ResultTypesFollowTheWiderOperand)
{
    struct Case {
        Variant result;
        VarType type;
        double value;
    } cases[] = {
        {add(Variant::byte(200), Variant::byte(100)), VarType::Integer, 300},
        {add(Variant::byte(2), Variant::byte(3)), VarType::Byte, 5},
        {add(Variant::integer(32767), Variant::integer(1)), VarType::Long, 32768},
        {add(Variant(2147483647), Variant(1)), VarType::Double, 2147483648.0},
        {add(Variant(true), Variant(true)), VarType::Integer, -2},
        {add(Variant(1), Variant(0.5)), VarType::Double, 1.5},
        {add(Variant(1.5), Variant::currencyUnits(10000)), VarType::Currency, 2.5},
        {multiply(Variant::currencyUnits(15000), Variant::currencyUnits(15000)), VarType::Currency, 2.25},
        {add(dateOf(2025, 3, 5), Variant(1)), VarType::Date, 45722},
        {subtract(dateOf(2025, 3, 5), Variant(0.5)), VarType::Date, 45720.5},
        {subtract(dateOf(2025, 3, 6), dateOf(2025, 3, 5)), VarType::Double, 1},
        {add(Variant("1,5"), Variant(2)), VarType::Double, 3.5},
        {subtract(Variant("10"), Variant("4")), VarType::Double, 6},
        {add(Variant(), Variant()), VarType::Integer, 0},
        {add(Variant(), Variant(5)), VarType::Long, 5},
        {divide(Variant(7), Variant(2)), VarType::Double, 3.5},
        {intDivide(Variant(7.5), Variant(2)), VarType::Long, 4},
        {intDivide(Variant::integer(-7), Variant::integer(2)), VarType::Integer, -3},
        {mod(Variant(-7), Variant(3)), VarType::Long, -1},
        {mod(Variant(10.5), Variant(3)), VarType::Long, 1},
        {power(Variant(2), Variant(10)), VarType::Double, 1024},
        {negate(Variant::integer(-32768)), VarType::Long, 32768},
        {negate(Variant(true)), VarType::Integer, 1},
        {logicalNot(Variant(0)), VarType::Long, -1},
        {logicalAnd(Variant::integer(12), Variant::integer(10)), VarType::Integer, 8},
        {logicalOr(Variant(true), Variant(false)), VarType::Boolean, -1},
    };
    // The operators already ran while the table was built; the loop inspects finished results. The
    // type is checked separately because numberValue gives a double for every type.
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.type(), c.type) << c.result.debugString().toStdString();
        EXPECT_DOUBLE_EQ(c.result.numberValue(), c.value) << c.result.debugString().toStdString();
    }
    // Adding two texts joins them, even when one is a number, while subtracting two texts converts
    // both.
    EXPECT_EQ(add(Variant("Slag "), Variant("1")).rawText(), "Slag 1");
    EXPECT_EQ(add(Variant(), Variant("a")).rawText(), "a");
}

TEST_F(OperatorTest, ArithmeticErrors)
{
    EXPECT_EQ(errorOf([] { divide(Variant(1), Variant(0)); }), err::DivisionByZero);
    // Zero divided by zero reports Overflow, unlike any other number divided by zero.
    EXPECT_EQ(errorOf([] { divide(Variant(0), Variant(0)); }), err::Overflow);
    // The divisor is rounded before dividing, so 0.4 becomes 0.
    EXPECT_EQ(errorOf([] { intDivide(Variant(1), Variant(0.4)); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { mod(Variant(1), Variant()); }), err::DivisionByZero);
    EXPECT_EQ(errorOf([] { add(Variant("abc"), Variant(1)); }), err::TypeMismatch);
    EXPECT_EQ(errorOf([] { multiply(Variant(1e300), Variant(1e300)); }), err::Overflow);
    // The operand must fit a Long after rounding. 3e9 does not, although the quotient 1.5e9 would.
    EXPECT_EQ(errorOf([] { intDivide(Variant(3e9), Variant(2)); }), err::Overflow);
}

// Two texts compare as texts, so "2" comes after "10", but a numeric text against a number
// compares by value. Binary mode follows character codes, which put Å (U+00C5) before Æ (U+00C6).
// Text mode ignores case and uses the Danish order, where å comes last. Accents yield to later
// letters: "Éa" sorts before "eb" because a comes before b. Empty equals both 0 and "", taking the
// kind of the other side.
TEST_F(OperatorTest, Comparisons)
{
    struct Case {
        Variant a, b;
        CompareMode mode;
        int expected;
    } cases[] = {
        {Variant(2), Variant(10), CompareMode::Binary, -1},
        {Variant("2"), Variant("10"), CompareMode::Binary, 1},
        {Variant("10"), Variant(9), CompareMode::Binary, 1},   // a text that is a number
        {Variant("abc"), Variant(9), CompareMode::Binary, 1},  // numbers come before other texts
        {Variant(9), Variant("abc"), CompareMode::Binary, -1},
        {Variant("A"), Variant("a"), CompareMode::Binary, -1},
        {Variant("A"), Variant("a"), CompareMode::Text, 0},
        {Variant(QString::fromUtf8("Å")), Variant(QString::fromUtf8("Æ")), CompareMode::Binary, -1},
        {Variant(QString::fromUtf8("å")), Variant(QString::fromUtf8("Æ")), CompareMode::Text, 1},
        {Variant(QString::fromUtf8("øst")), Variant("zulu"), CompareMode::Text, 1},
        {Variant(QString::fromUtf8("Éa")), Variant("eb"), CompareMode::Text, -1},
        // Punctuation before every letter, as the database orders text.
        {Variant("_b"), Variant(QString::fromUtf8("Å")), CompareMode::Text, -1},
        {Variant(), Variant(0), CompareMode::Binary, 0},
        {Variant(), Variant(""), CompareMode::Binary, 0},
        {Variant(true), Variant(-1), CompareMode::Binary, 0},
        {dateOf(2025, 3, 5), Variant(45721), CompareMode::Binary, 0},
        {Variant::currencyUnits(10001), Variant::currencyUnits(10000), CompareMode::Binary, 1},
        {Variant("1,5"), Variant(1.5), CompareMode::Binary, 0},
        {Variant("05-03-2025"), dateOf(2025, 3, 5), CompareMode::Binary, 0},
        {dateOf(2025, 3, 4), Variant("05-03-2025"), CompareMode::Binary, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compareValues(c.a, c.b, c.mode), c.expected)
            << c.a.debugString().toStdString() << " vs " << c.b.debugString().toStdString();
    EXPECT_TRUE(isTrue(equal(Variant("abc"), Variant("ABC"), CompareMode::Text)));
    // Without a mode argument the comparison is binary, so case matters.
    EXPECT_FALSE(isTrue(equal(Variant("abc"), Variant("ABC"))));
    EXPECT_TRUE(isTrue(lessEqual(Variant(1), Variant(1))));
    EXPECT_TRUE(isTrue(greater(Variant(2.5), Variant::integer(2))));
    EXPECT_TRUE(isTrue(notEqual(Variant(""), Variant(" "))));
    EXPECT_TRUE(isTrue(greaterEqual(Variant("b"), Variant("a"))));
    // A Null condition selects the second choice, just as False would.
    EXPECT_EQ(IIf(Variant::null(), Variant(1), Variant(2)).rawInt(), 2);
    EXPECT_EQ(IIf(Variant("1"), Variant(1), Variant(2)).rawInt(), 1);
}

} // namespace
} // namespace pv
