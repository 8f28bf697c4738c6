/*
 * Checks date arithmetic on serials, where the whole part counts days from 30 December 1899 and
 * the fraction is the time of day. The tests go from the serial itself to building dates, taking
 * them apart, adding to them and counting between them, and end with the functions that read the
 * clock. Expected values are mostly built with dateOf(), or with serial() where a bare double is
 * compared. Many cases lie before the base day, since there the sign of the serial and the
 * direction of time disagree.
 */
#include "platform/value/dates.h"

#include "value_test_support.h"
#include "tests/support/system_fakes.h"

namespace pv {
namespace {

using test::dateOf;
using test::errorOf;

class DateTest : public test::ValueTest {};

double serial(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return dateOf(y, m, d, h, n, s).rawDouble();
}

TEST_F(DateTest, SerialsAndCalendarTimes)
{
    // Day 0 is 30 December 1899, so 1 January 1900 is 2.
    EXPECT_DOUBLE_EQ(serial(1899, 12, 30), 0);
    EXPECT_DOUBLE_EQ(serial(1900, 1, 1), 2);
    EXPECT_DOUBLE_EQ(serial(2025, 3, 5, 12), 45721.5);
    // Before the base day the whole part counts back and the fraction still counts forward.
    EXPECT_DOUBLE_EQ(serial(1899, 12, 29, 6), -1.25);
    // 28 December is -2 and 18:00 is 0.75, written together as -2.75. Within a negative day a
    // later time thus has a lower serial, so plain adding or subtracting goes wrong across the
    // base day.
    EXPECT_DOUBLE_EQ(serial(1899, 12, 28, 18), -2.75);
    EXPECT_EQ(dateTimeFromSerial(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The whole part is 0, so -0.5 means noon of the base day, just as 0.5 does.
    EXPECT_EQ(dateTimeFromSerial(-0.5), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
    EXPECT_EQ(dateTimeFromSerial(serial(1066, 10, 14, 9, 30, 5)),
              QDateTime(QDate(1066, 10, 14), QTime(9, 30, 5)));
    EXPECT_EQ(dateFromSerial(kMinDateSerial), QDate(100, 1, 1));
    EXPECT_EQ(dateFromSerial(2958465), QDate(9999, 12, 31));
    // Times round to the second; 23:59:59.6 is the next day's midnight.
    EXPECT_EQ(dateTimeFromSerial(45721 + 86399.6 / 86400), QDateTime(QDate(2025, 3, 6), QTime(0, 0)));
    // 30600.4 seconds is 08:30:00.4 and falls back to 08:30:00; the exact half on the next line
    // goes up to 08:30:01.
    EXPECT_EQ(dateTimeFromSerial(45721 + 30600.4 / 86400), QDateTime(QDate(2025, 3, 5), QTime(8, 30)));
    EXPECT_EQ(dateTimeFromSerial(30600.5 / 86400), QDateTime(QDate(1899, 12, 30), QTime(8, 30, 1))); // a half, exactly
}

TEST_F(DateTest, DateSerialRollsMonthsAndDaysOver)
{
    // Month and day may lie outside the calendar and roll over: month 0 is the December before,
    // day 0 the last day of the month before, and day 400 of January 2025 is 4 February 2026.
    // Two-digit years turn at 30, so 29 is 2029 and 30 is 1930.
    struct Case {
        int y, m, d;
        QDate expected;
    } cases[] = {
        {2025, 3, 5, {2025, 3, 5}},    {2025, 13, 1, {2026, 1, 1}},  {2025, 0, 1, {2024, 12, 1}},
        {2025, -13, 1, {2023, 11, 1}}, {2025, 2, 29, {2025, 3, 1}},  {2024, 2, 29, {2024, 2, 29}},
        {2025, 3, 0, {2025, 2, 28}},   {2025, 1, -1, {2024, 12, 30}}, {2025, 1, 400, {2026, 2, 4}},
        {25, 1, 1, {2025, 1, 1}},      {29, 1, 1, {2029, 1, 1}},     {30, 1, 1, {1930, 1, 1}},
        {99, 12, 31, {1999, 12, 31}},  {1850, 6, 1, {1850, 6, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dateFromSerial(DateSerial(c.y, c.m, c.d)), c.expected) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), err::InvalidProcedureCall);
    EXPECT_TRUE(DateSerial(Variant::null(), Variant(1), Variant(1)).isNull());
    EXPECT_EQ(DateSerial(Variant(2025), Variant(3), Variant(5)).type(), VarType::Date);

    EXPECT_DOUBLE_EQ(TimeSerial(12, 0, 0), 0.5);
    // Ninety minutes carry into the hours: 8:90 is 9.5 hours.
    EXPECT_DOUBLE_EQ(TimeSerial(8, 90, 0), 9.5 / 24);
    EXPECT_DOUBLE_EQ(TimeSerial(25, 0, 0), 1 + 1.0 / 24);
    // One second before the base midnight belongs to 29 December, so the result is close to -2
    // (whole part -1, fraction 86399/86400) and not just below 0.
    EXPECT_DOUBLE_EQ(TimeSerial(0, 0, -1), serial(1899, 12, 29, 23, 59, 59));
}

TEST_F(DateTest, PartsOfADate)
{
    const Variant d = dateOf(2025, 3, 5, 14, 7, 9); // a Wednesday
    EXPECT_EQ(Year(d).rawInt(), 2025);
    EXPECT_EQ(Month(d).rawInt(), 3);
    EXPECT_EQ(Day(d).rawInt(), 5);
    EXPECT_EQ(Hour(d).rawInt(), 14);
    EXPECT_EQ(Minute(d).rawInt(), 7);
    EXPECT_EQ(Second(d).rawInt(), 9);
    // Days are numbered from 1 at the chosen first day: Wednesday is 4 counted from Sunday and 3
    // from Monday. The system setting gives 3 as well, so the region's week starts on Monday.
    EXPECT_EQ(Weekday(d).rawInt(), 4);
    EXPECT_EQ(Weekday(d, vbMonday).rawInt(), 3);
    EXPECT_EQ(Weekday(d, vbUseSystem).rawInt(), 3);
    EXPECT_EQ(Year(Variant("05-03-2025")).rawInt(), 2025);
    EXPECT_TRUE(Year(Variant::null()).isNull());
    EXPECT_EQ(Year(dateOf(1850, 6, 1)).rawInt(), 1850);
    // The fraction counts forward even below zero, so -1.25 is 06:00.
    EXPECT_EQ(Hour(Variant::date(-1.25)).rawInt(), 6);
    EXPECT_DOUBLE_EQ(DateValue(d).rawDouble(), serial(2025, 3, 5));
    EXPECT_DOUBLE_EQ(TimeValue(d).rawDouble(), serial(1899, 12, 30, 14, 7, 9));
    // The time is cut towards zero: -1.25 becomes -1, still 29 December, where rounding down would
    // give the day before.
    EXPECT_DOUBLE_EQ(DateValue(Variant::date(-1.25)).rawDouble(), -1);
    EXPECT_EQ(errorOf([] { Year(Variant("i morgen")); }), err::TypeMismatch);
}

TEST_F(DateTest, DatePartWeeksAndDays)
{
    // The rule for week 1 decides the number around New Year. With vbFirstJan1, Friday 1 January
    // 2021 is in week 1 and the Sunday after opens week 2. With Monday and vbFirstFourDays the
    // same Friday is still in week 53, and 29 December 2025 is already in week 1. With
    // vbFirstFullWeek, Sunday 5 January 2025 comes before the first full week and so counts as 53.
    struct Case {
        QDate date;
        int firstDay, firstWeek, expected;
    } weeks[] = {
        {{2021, 1, 1}, vbSunday, vbFirstJan1, 1},       {{2021, 1, 3}, vbSunday, vbFirstJan1, 2},
        {{2021, 1, 1}, vbMonday, vbFirstFourDays, 53},  {{2021, 1, 4}, vbMonday, vbFirstFourDays, 1},
        {{2025, 12, 29}, vbMonday, vbFirstFourDays, 1}, {{2026, 1, 1}, vbMonday, vbFirstFourDays, 1},
        {{2020, 12, 31}, vbMonday, vbFirstFourDays, 53}, {{2025, 1, 5}, vbMonday, vbFirstFullWeek, 53},
        {{2025, 1, 6}, vbMonday, vbFirstFullWeek, 1},   {{2025, 3, 5}, vbUseSystem, 0, 10},
        {{2025, 12, 31}, vbSunday, vbFirstJan1, 53},
    };
    for (const auto& c : weeks)
        EXPECT_EQ(DatePart(u"ww", Variant::date(serialFromDate(c.date)), c.firstDay, c.firstWeek).rawInt(),
                  c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.firstDay << "/" << c.firstWeek;
    const Variant d = dateOf(2025, 3, 5, 14, 7, 9);
    EXPECT_EQ(DatePart(u"yyyy", d).rawInt(), 2025);
    EXPECT_EQ(DatePart(u"q", d).rawInt(), 1);
    // Day of the year: 31 + 28 + 5 = 64.
    EXPECT_EQ(DatePart(u"y", d).rawInt(), 64);
    EXPECT_EQ(DatePart(u"w", d).rawInt(), 4);
    // The interval may be written in upper case.
    EXPECT_EQ(DatePart(u"W", d, vbMonday).rawInt(), 3);
    EXPECT_EQ(DatePart(u"n", d).rawInt(), 7);
    EXPECT_EQ(errorOf([&] { DatePart(u"x", d); }), err::InvalidProcedureCall);
}

TEST_F(DateTest, DateAddKeepsTheTimeAndClampsTheDay)
{
    // A month step that lands past the month's end is held at its last day, so 31 January plus one
    // month is 28 or 29 February. Stepping over the base day needs care: 31 December 1899 06:00 is
    // 1.25, and 1.25 - 3 = -1.75 would mean 29 December 18:00 instead of 28 December 06:00. A
    // fractional count is cut, so 1.9 days add one.
    struct Case {
        const char16_t* interval;
        double number;
        Variant from;
        Variant expected;
    } cases[] = {
        {u"d", 1, dateOf(2025, 12, 31, 8), dateOf(2026, 1, 1, 8)},
        {u"d", -1, dateOf(1900, 1, 1), dateOf(1899, 12, 31)},
        {u"d", -3, dateOf(1899, 12, 31, 6), dateOf(1899, 12, 28, 6)},
        {u"m", 1, dateOf(2025, 1, 31), dateOf(2025, 2, 28)},
        {u"m", 1, dateOf(2024, 1, 31), dateOf(2024, 2, 29)},
        {u"m", -14, dateOf(2025, 3, 15), dateOf(2024, 1, 15)},
        {u"yyyy", 1, dateOf(2024, 2, 29), dateOf(2025, 2, 28)},
        {u"q", 1, dateOf(2025, 11, 30), dateOf(2026, 2, 28)},
        {u"ww", 2, dateOf(2025, 3, 5), dateOf(2025, 3, 19)},
        {u"h", 5, dateOf(2025, 3, 5, 22), dateOf(2025, 3, 6, 3)},
        {u"n", -90, dateOf(2025, 3, 5, 0, 30), dateOf(2025, 3, 4, 23)},
        {u"s", 86400, dateOf(1899, 12, 29, 6), dateOf(1899, 12, 30, 6)},
        {u"d", 1.9, dateOf(2025, 3, 5), dateOf(2025, 3, 6)},
    };
    for (const auto& c : cases) {
        const Variant r = DateAdd(c.interval, Variant(c.number), c.from);
        EXPECT_EQ(r.type(), VarType::Date);
        EXPECT_DOUBLE_EQ(r.rawDouble(), c.expected.rawDouble())
            << QString::fromUtf16(c.interval).toStdString() << " " << c.number << " to "
            << c.from.debugString().toStdString();
    }
    EXPECT_TRUE(DateAdd(u"d", Variant::null(), dateOf(2025, 1, 1)).isNull());
    // 2025 + 9000 is past 9999, the last year a date can hold.
    EXPECT_EQ(errorOf([] { DateAdd(u"yyyy", Variant(9000), dateOf(2025, 1, 1)); }), err::InvalidProcedureCall);
}

TEST_F(DateTest, DateDiffCountsBoundariesCrossed)
{
    // The result counts boundaries passed, not time elapsed: two minutes across midnight are one
    // day, and one day across New Year is one year. "w" instead counts whole spans of seven days,
    // so the 13 days from 5 to 18 March give 1.
    struct Case {
        const char16_t* interval;
        Variant a, b;
        int firstDay;
        int expected;
    } cases[] = {
        {u"d", dateOf(2025, 3, 5, 23, 59), dateOf(2025, 3, 6, 0, 1), vbSunday, 1},
        {u"d", dateOf(2025, 3, 6), dateOf(2025, 3, 5), vbSunday, -1},
        {u"d", dateOf(1899, 12, 29, 18), dateOf(1899, 12, 30, 6), vbSunday, 1},
        {u"yyyy", dateOf(2024, 12, 31), dateOf(2025, 1, 1), vbSunday, 1},
        {u"m", dateOf(2025, 1, 31), dateOf(2025, 2, 1), vbSunday, 1},
        {u"q", dateOf(2025, 3, 31), dateOf(2025, 4, 1), vbSunday, 1},
        {u"h", dateOf(2025, 3, 5, 10, 59), dateOf(2025, 3, 5, 11, 0), vbSunday, 1},
        {u"n", dateOf(2025, 3, 5, 23, 59, 59), dateOf(2025, 3, 6, 0, 0, 0), vbSunday, 1},
        {u"s", dateOf(2025, 3, 5, 23, 59, 50), dateOf(2025, 3, 6, 0, 0, 10), vbSunday, 20},
        {u"w", dateOf(2025, 3, 5), dateOf(2025, 3, 18), vbSunday, 1},
        // "ww" counts first days of the week: Sat 8 March to Sun 9 March crosses one Sunday.
        {u"ww", dateOf(2025, 3, 8), dateOf(2025, 3, 9), vbSunday, 1},
        {u"ww", dateOf(2025, 3, 8), dateOf(2025, 3, 9), vbMonday, 0},
        {u"ww", dateOf(2025, 3, 9), dateOf(2025, 3, 10), vbMonday, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.a, c.b, c.firstDay).rawInt(), c.expected)
            << QString::fromUtf16(c.interval).toStdString() << " " << c.a.debugString().toStdString();
    EXPECT_TRUE(DateDiff(u"d", Variant::null(), dateOf(2025, 1, 1)).isNull());
}

TEST_F(DateTest, TodayAndNowComeFromTheClock)
{
    // The half second tells the functions apart: Now and Time drop it, while Timer keeps it in its
    // seconds since midnight, 86398.5.
    pv::test::TestClock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(23, 59, 58, 500)));
    EXPECT_DOUBLE_EQ(Date().rawDouble(), serial(2025, 6, 1));
    EXPECT_DOUBLE_EQ(Now().rawDouble(), serial(2025, 6, 1, 23, 59, 58));
    EXPECT_DOUBLE_EQ(Time().rawDouble(), serial(1899, 12, 30, 23, 59, 58));
    EXPECT_DOUBLE_EQ(Timer(), 86398.5);
    // Two seconds more pass midnight, so Date must move on to 2 June.
    pv::test::TestClock::advanceMs(2000);
    EXPECT_DOUBLE_EQ(Date().rawDouble(), serial(2025, 6, 2));
    EXPECT_EQ(MonthName(3), "marts");
    // Day 1 is Sunday by default and Monday when vbMonday is given; `true` asks for the short
    // name.
    EXPECT_EQ(WeekdayName(1, true), QString::fromUtf8("sø"));
    EXPECT_EQ(WeekdayName(1, false, vbMonday), "mandag");
}

} // namespace
} // namespace pv
