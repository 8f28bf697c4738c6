/*
 * Runs tables of ring numbers, dates, clock times, years and week numbers through the club
 * program's entry checks and compares verdict, rewritten text and message. Ring number failures
 * arrive through the shared FejlTekst, which an accepted number must leave alone. The normalising
 * functions report refusal through an out flag beside an empty result. CheckDato and CheckTid put
 * the refusal to the user, so their test reads it back from a scripted interaction. The clock
 * stands still during each test, so the year limits do not move with the calendar.
 */
#include "core/fejltekst.h"
#include "core/validators.h"
#include "platform/system/clock.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

// The rules that depend on the current year are checked as of a day in 2025.
class Validators : public ::testing::Test {
protected:
    // The fixed clock is static state shared by the whole test process, so TearDown has to give it
    // back before tests of other suites run.
    void SetUp() override { pv::test::TestClock::setFixed(QDateTime(QDate(2025, 6, 15), QTime(12, 0))); }
    void TearDown() override { pv::test::TestClock::reset(); }
};

// The texts are compared whole, so a change of wording in the validators has to be made here too.
const QString kFormat = QStringLiteral("Ringnummer skal være i formatet FFF-ÅÅ-NNNN.");
const QString kClub = QStringLiteral(
    "Ugyldig foreningsnr. Første tre cifre af ringnummer skal ligge mellem 1 og 250 eller 901 og 930.");
const QString kYear = QStringLiteral("Årgang skal ligge inden for de sidste 20 år.");
const QString kSerial = QStringLiteral("Løbenummer må ikke være 0000.");

TEST_F(Validators, RingNumbers)
{
    struct Case {
        const char* ring;
        bool ok;
        QString reason;
    };
    // The rows sit on both sides of each limit: 000 and 001, 250 and 251, 900 and 901, 930 and
    // 931. With 2025 as the current year, 05 is the oldest class accepted (2025 - 20 = 2005) and
    // 04 is refused. The last row breaks the club, year and serial rules together and must name
    // the club, which fixes the order of the checks.
    const Case cases[] = {
        {"001-24-0001", true, {}},
        {"250-24-0001", true, {}},
        {"901-24-0001", true, {}},
        {"930-24-0001", true, {}},
        {"000-24-0001", false, kClub},
        {"251-24-0001", false, kClub},
        {"900-24-0001", false, kClub},
        {"931-24-0001", false, kClub},
        {"123-05-0001", true, {}}, // 2005: twenty years back
        {"123-25-0001", true, {}},
        {"123-04-0001", false, kYear},
        {"123-26-0001", false, kYear}, // next year's class reads as 1926
        {"123-24-0000", false, kSerial},
        {"123-24-1", false, kFormat},
        {"12324000100", false, kFormat},
        {"123 24 0001", false, kFormat},
        {"12a-24-0001", false, kFormat},
        {"000-26-0000", false, kClub}, // only the first failure is given
    };
    for (const Case& c : cases) {
        // A marker is put in before each call. An accepted number must leave it standing, and a
        // refused one cannot pass on a message left over from the row before.
        FejlTekst() = QStringLiteral("før");
        EXPECT_EQ(CheckRingnummer(Variant(c.ring)), c.ok) << c.ring;
        EXPECT_EQ(FejlTekst(), c.ok ? QStringLiteral("før") : c.reason) << c.ring;
    }
    // Null counts as badly formed. The last row left the club message behind, so finding the
    // format message shows that this call wrote it.
    EXPECT_FALSE(CheckRingnummer(Variant::null()));
    EXPECT_EQ(FejlTekst(), kFormat);
}

TEST_F(Validators, Dates)
{
    struct Case {
        const char* text;
        const char* result;
        bool refused;
    };
    // Empty input gives an empty result without being refused, so the flag is what tells it from a
    // bad date. 29 February passes for 24 but not for 23, and it passes for 00, which is therefore
    // read as a leap year. Slashes are refused although dashes are accepted.
    const Case cases[] = {
        {"010625", "01-06-25", false}, {"01-06-25", "01-06-25", false}, {"", "", false},
        {"01/06/25", "", true},       {"320125", "", true},            {"011325", "", true},
        {"290223", "", true},         {"290224", "29-02-24", false},  {"310225", "", true},
        {"000125", "", true},         {"01062", "", true},            {"0106255", "", true},
        {"ab0125", "", true},         {"1a0125", "", true},           {"29-02-00", "29-02-00", false},
    };
    for (const Case& c : cases) {
        bool refused = false;
        EXPECT_EQ(normaliseDato(QString::fromUtf8(c.text), &refused), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
}

TEST_F(Validators, TimesRefuseWhatIsNotAClockTime)
{
    struct Case {
        const char* text;
        const char* result;
        bool refused;
    };
    // Colons are accepted as separators and dots are not. Each part is held to its own range:
    // 086100 fails on minute 61, while 235959 is the last time accepted.
    const Case cases[] = {
        {"083015", "08:30:15", false}, {"08:30:15", "08:30:15", false}, {"", "", false},
        {"235959", "23:59:59", false}, {"000000", "00:00:00", false},
        {"0830150", "", true},         {"08.30.15", "", true},         {"250000", "", true},
        {"086100", "", true},          {"240000", "", true}, // no clock shows 24:00:00
        {"086060", "", true},          {"ab12cd", "", true},          {"08:3a:15", "", true},
    };
    for (const Case& c : cases) {
        bool refused = false;
        EXPECT_EQ(normaliseTid(QString::fromUtf8(c.text), &refused), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
}

TEST_F(Validators, SecondsSinceMidnightAndDifferences)
{
    // Both spellings give 28800 + 1800 + 15 = 30615 seconds. Since 0 is a real answer, midnight, a
    // text that is no time gives -1 instead.
    EXPECT_EQ(TidTilSek(Variant("083015")), 8 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(TidTilSek(Variant("08:30:15")), 8 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(TidTilSek(Variant("235959")), 24 * 3600 - 1);
    for (const char* bad : {"240000", "086000", "08.30.15", "0830", "ab:cd:ef"})
        EXPECT_EQ(TidTilSek(Variant(bad)), -1) << bad;
    EXPECT_EQ(TidTilSek(Variant::null()), -1);
    // A stored time of day counts; one that carries a date does not.
    EXPECT_EQ(TidTilSek(Variant::date((8 * 3600 + 30 * 60 + 15) / 86400.0)), 8 * 3600 + 30 * 60 + 15);
    // The half day alone would be 43200 seconds, but the 45000 whole days in front make it a date,
    // so the answer is -1.
    EXPECT_EQ(TidTilSek(Variant::date(45000.5)), -1);

    EXPECT_TRUE(TidForskel(Variant("08:30:15"), Variant("083000")).identical(Variant(15)));
    // The difference stays within one day and does not wrap past midnight: 86390 - 10 = 86380, not
    // 20. An unreadable time on either side leaves no number to give, as the next case shows with
    // an empty result.
    EXPECT_TRUE(TidForskel(Variant("23:59:50"), Variant("00:00:10")).identical(Variant(86380)));
    EXPECT_TRUE(TidForskel(Variant("08:30:15"), Variant("8.30")).isEmpty());
}

TEST_F(Validators, DigitsYearsAndWeeks)
{
    // An empty text passes, so a caller that needs at least one digit must test the length itself.
    EXPECT_TRUE(AllDigits(Variant("")));
    EXPECT_TRUE(AllDigits(Variant("007")));
    EXPECT_FALSE(AllDigits(Variant("12a")));

    struct YearCase {
        Variant in;
        int out;
    };
    // Two-digit years split between 75 and 76: 75 becomes 2075 and 76 becomes 1976. A year already
    // written with four digits comes back unchanged.
    const YearCase years[] = {{Variant(2024), 2024}, {Variant("24"), 2024}, {Variant(25), 2025},
                              {Variant("75"), 2075}, {Variant("76"), 1976}, {Variant(0), 2000},
                              {Variant("99"), 1999}};
    for (const YearCase& c : years)
        EXPECT_EQ(ExpandAar(c.in), c.out) << c.in.debugString().toStdString();

    // Week 1 is the week, starting on Monday, that holds 4 January. It can therefore begin in the
    // old year, as for 2026, and the first days of January can belong to week 53, as on 1 January
    // 2021.
    EXPECT_EQ(GetUge1Start(Variant(2026)), QDate(2025, 12, 29));
    EXPECT_EQ(GetUge1Start(Variant(2021)), QDate(2021, 1, 4));
    EXPECT_EQ(GetUgeNr(QDate(2025, 12, 29)), 1);
    EXPECT_EQ(GetUgeNr(QDate(2021, 1, 1)), 53);
    EXPECT_EQ(GetUgeNr(QDate(2020, 12, 31)), 53);
    EXPECT_EQ(GetUgeNr(QDate(2025, 6, 15)), 24);
    for (int y = 2000; y <= 2040; ++y)
        EXPECT_EQ(GetUgeNr(QDate(y, 1, 4)), 1) << y;
    // Agrees with Qt's ISO week over a span of years.
    for (QDate d(2019, 12, 1); d < QDate(2027, 2, 1); d = d.addDays(1))
        ASSERT_EQ(GetUgeNr(d), d.weekNumber()) << d.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace pv

namespace pv {
namespace {

TEST_F(Validators, RefusedDateAndTimeShowTheirMessageOnce)
{
    test::ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(CheckDato(QStringLiteral("290223")), QString());
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(CheckTid(QStringLiteral("ab12cd")), QString());
    // The texts must come in the order of the two refusals, one each, so neither check may repeat
    // its question.
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("Indtast dato på formen DDMMÅÅ"),
                                       QStringLiteral("Indtast tid på formen TTMMSS")}));
    EXPECT_EQ(ui.last().buttons, Buttons::OkOnly);
    // Accepted and empty entries ask nothing.
    EXPECT_EQ(CheckDato(QStringLiteral("010625")), QStringLiteral("01-06-25"));
    EXPECT_EQ(CheckTid(QString()), QString());
    // Still two after four checks.
    EXPECT_EQ(ui.calls().size(), 2);
}

} // namespace
} // namespace pv
