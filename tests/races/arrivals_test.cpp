/*
 * Checks the rules behind the arrival grid and the loft game against a test database. Typed cells
 * are checked first, and the accepted values are gathered by arrivalInput into the input of the
 * flight time calculation; sameArrivalInput tells whether two such inputs are equal. The remaining
 * tests cover joining and leaving a race's loft game, where the lists on screen may be out of
 * date, and the weekly Forfald marks.
 */
#include "calculation/flight_time_db.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/recordset.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "races/arrivals.h"
#include "tests/races/race_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace pv::races {
namespace {

TEST(ArrivalCells, ArrivalsDaysAndClockNumbers)
{
    const char* arrival = "Indtast udvist tid på formen TTMMSS";
    const struct {
        // The refusal is null for accepted input. An empty cell is accepted without a time, while
        // a null in the middle column means that the entry is refused.
        const char *typed, *kept, *refusal;
    } arrivals[] = {
        {"143512", "14:35:12", nullptr}, {"14:35:12", "14:35:12", nullptr}, {"235959", "23:59:59", nullptr},
        {"000000", "00:00:00", nullptr}, {"", "", nullptr},
        {"240000", nullptr, arrival},    {"126000", nullptr, arrival},      {"125960", nullptr, arrival},
        {"14.35.12", nullptr, arrival},  {"1435", nullptr, arrival},        {"14:35:1", nullptr, arrival},
        {"1a3512", nullptr, arrival},
    };
    for (const auto& c : arrivals) {
        const ArrivalCheck check = checkArrival(c.typed);
        EXPECT_EQ(check.refusal.value_or(QString()), QString::fromUtf8(c.refusal ? c.refusal : "")) << c.typed;
        // Refused and empty entries both end here, as neither has a time to compare.
        if (!c.kept || !*c.kept) {
            EXPECT_FALSE(check.time) << c.typed;
            continue;
        }
        ASSERT_TRUE(check.time) << c.typed;
        EXPECT_EQ(FormatS(*check.time, "hh:nn:ss"), c.kept) << c.typed;
        // The very value the arrival's date field stores for TT:MM:SS, so the row's write and
        // every later calculation from the stored row read the time the grid computed from.
        EXPECT_TRUE(check.time->identical(dao::valueForField(Variant(c.kept), dao::FieldType::Date)))
            << c.typed << " " << check.time->debugString().toStdString();
    }
    // A day is a whole number from 1 up, or blank. Fractions are refused with a point as well as
    // with a comma, and so is a number as large as 99999.
    const struct {
        const char* typed;
        bool ok;
    } days[] = {{"", true}, {"1", true}, {"2", true}, {"0", false}, {"-1", false}, {"1.5", false}, {"1,5", false},
                {"x", false}, {"99999", false}};
    for (const auto& c : days)
        EXPECT_EQ(!checkArrivalDay(c.typed).refusal, c.ok) << c.typed;
    EXPECT_EQ(checkArrivalDay("0").refusal, QStringLiteral("Døgnangivelse forkert."));
    // A clock number is blank or has two digits with its leading zero; 1 and 001 are not taken as
    // other ways to write 01.
    for (const char* ok : {"", "01", "04"})
        EXPECT_FALSE(checkClockNumberForm(ok).refusal) << ok;
    for (const char* bad : {"1", "001", "0'", "a1"})
        EXPECT_EQ(checkClockNumberForm(bad).refusal, QStringLiteral("Ur-nr forkert udfyldt.")) << bad;
}

TEST(ArrivalCells, TheRowsInputUsesTheDialogsReleaseAndStation)
{
    test::RaceClub club;
    club.addStation("12", "Kort");
    // The apostrophe shows that a loft name reaches the queries whole. In the SQL text below it
    // has to be doubled.
    club.addLoft(1, "Han's");
    club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '12', 300)");
    club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
              "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES ('Han''s', '01', 22, #2025-05-30#, #06:00#, "
              "#2025-06-01#, #20:00#, True, 0)");
    // The clock is found by loft, number and week together; a change of number or week finds
    // nothing.
    EXPECT_TRUE(clockExists(club.db, "Han's", "01", Variant(22)));
    EXPECT_FALSE(clockExists(club.db, "Han's", "02", Variant(22)));
    EXPECT_FALSE(clockExists(club.db, "Han's", "01", Variant(23)));

    // A station number of two characters counts whole; the arrival as its cell stores it.
    const RaceRelease release = readRelease("12", "31-05-25", "07:00");
    const calc::FlyvetidInput in =
        arrivalInput(release, Variant(22), Variant("Han's"), Variant("01"), Variant(1), *checkArrival("120000").time);
    const calc::FlyvetidOutput out = calc::BeregnFlyvetid(club.db, in);
    EXPECT_EQ(out.result, calc::flyvetid::Computed);
    EXPECT_EQ(CStr(out.tid), "05:00:00");
    // Release at 07:00 and arrival at 12:00 on day 1 give 300 minutes. The distance of 300 km
    // divided by them is 1000 metres a minute, and the clock's deviation of 0 corrects nothing.
    EXPECT_EQ(CLng(out.meterPrMin), 1000);

    // A pigeon without an arrival is no error: its times are null and its speed is 0.
    const calc::FlyvetidOutput empty = calc::BeregnFlyvetid(
        club.db, arrivalInput(release, Variant(22), Variant("Han's"), Variant("01"), Variant(1), Variant("")));
    EXPECT_TRUE(empty.tid.isNull());
    EXPECT_TRUE(empty.korrigeretHjemkomst.isNull());
    EXPECT_EQ(empty.meterPrMin.numberValue(), 0);

    // The release time has seconds here, unlike the 07:00 above, and the calculation answers that
    // there is no release.
    const calc::FlyvetidOutput unreadable = calc::BeregnFlyvetid(
        club.db, arrivalInput(readRelease("12", "31-05-25", "07:00:00"), Variant(22), Variant("Han's"), Variant("01"),
                              Variant(1), Variant("12:00:00")));
    EXPECT_EQ(unreadable.result, calc::flyvetid::NoRelease);
}

TEST(ArrivalCells, TheSameInputIsTheSameInEveryFieldAndType)
{
    // Dates are day numbers and times are fractions of a day: 45808 is 31 May 2025, 7 / 24 is
    // 07:00 and 0.5 is noon.
    const calc::FlyvetidInput in{Variant("Hansen"), Variant("12"), Variant(22), Variant("01"), Variant::date(45808),
                                 Variant::date(7 / 24.0), Variant("1"), Variant::date(0.5)};
    EXPECT_TRUE(sameArrivalInput(in, in));
    // Each change touches one field of a fresh copy. The type counts as much as the value, so the
    // text 1 and the number 1 are different inputs.
    const std::function<void(calc::FlyvetidInput&)> changes[] = {
        [](calc::FlyvetidInput& i) { i.slagRef = Variant("Jensen"); },
        [](calc::FlyvetidInput& i) { i.station = Variant("13"); },
        [](calc::FlyvetidInput& i) { i.uge = Variant(23); },
        [](calc::FlyvetidInput& i) { i.urNr = Variant("02"); },
        [](calc::FlyvetidInput& i) { i.slipDato = Variant::date(45809); },
        [](calc::FlyvetidInput& i) { i.slipTid = Variant::date(8 / 24.0); },
        [](calc::FlyvetidInput& i) { i.doegn = Variant(1); }, // the same day as a number
        [](calc::FlyvetidInput& i) { i.hjemkomst = Variant("12:00:00"); }, // the same time as a text
        [](calc::FlyvetidInput& i) { i.hjemkomst = Variant::null(); },
    };
    for (std::size_t n = 0; n < std::size(changes); ++n) {
        calc::FlyvetidInput other = in;
        changes[n](other);
        EXPECT_FALSE(sameArrivalInput(in, other)) << "change " << n;
        // Compared the other way round too, since the answer must not depend on which input comes
        // first.
        EXPECT_FALSE(sameArrivalInput(other, in)) << "change " << n;
    }
}

TEST(LoftGame, ALoftJoinsOnceAndLeaves)
{
    test::RaceClub club;
    const int race = club.addRace(12, "81 - Privat");
    // The number is read from the text before the hyphen, with blanks around it allowed. Text
    // without a number gives no loft.
    EXPECT_EQ(loftNumberOfEntry("5 - Hansen"), 5);
    EXPECT_EQ(loftNumberOfEntry(" 12 -Ole"), 12);
    EXPECT_FALSE(loftNumberOfEntry("Hansen"));
    EXPECT_FALSE(loftNumberOfEntry(""));
    club.addLoft(5, "Hansen");
    EXPECT_TRUE(joinLoftGame(club.db, race, {5, QStringLiteral("Hansen")}));
    // A second join returns false instead of throwing, and the count below shows that it added no
    // second row.
    EXPECT_FALSE(joinLoftGame(club.db, race, {5, QStringLiteral("Hansen")}));
    EXPECT_EQ(club.count("SELECT * FROM Slagspil WHERE KapRef = ? AND SlagRef = 5 AND Slagspil_S", {Variant(race)}), 1);
    leaveLoftGame(club.db, race, {5, QStringLiteral("Hansen")});
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 0);
}

// A loft list or a race window older than the file: a loft or race deleted meanwhile joins nothing.
TEST(LoftGame, AGoneLoftOrRaceIsToldAndJoinsNothing)
{
    test::RaceClub club;
    const int race = club.addRace(12, "81 - Privat");
    club.addLoft(5, "Hansen");
    // Turns the outcome into a number that can be compared: the error's number when the join
    // throws, or 0 when it does not.
    const auto refusal = [&](int raceKey, int kodenr, const char* navn = "Hansen") {
        try {
            joinLoftGame(club.db, raceKey, {kodenr, QString::fromUtf8(navn)});
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(refusal(race, 6), dao::jet::RecordDeleted) << "a loft that is gone";
    // Number 5 exists, but under another name. The number alone would put the wrong loft into the
    // game.
    EXPECT_EQ(refusal(race, 5, "Jensen"), dao::jet::RecordDeleted) << "another loft under the number chosen";
    // One race was added, so the next key belongs to none.
    EXPECT_EQ(refusal(race + 1, 5), dao::jet::RecordDeleted) << "a race that is gone";
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 0);
}

// The list of the game's lofts older than the file: a loft renumbered (another took its number)
// or taken out of the game meanwhile is refused, and no other loft leaves the game.
TEST(LoftGame, ALeaveTakesOutOnlyTheLoftAsShown)
{
    test::RaceClub club;
    const int race = club.addRace(12, "81 - Privat");
    club.addLoft(5, "Erik Fog");
    club.addLoft(6, "Finn Gram");
    EXPECT_TRUE(joinLoftGame(club.db, race, {5, QStringLiteral("Erik Fog")}));
    EXPECT_TRUE(joinLoftGame(club.db, race, {6, QStringLiteral("Finn Gram")}));
    // Erik Fog 5 -> 50, Finn Gram 6 -> 5, their loft game rows with them.
    for (const char* sql : {"UPDATE Slag SET Kodenr = 50 WHERE Kodenr = 5", "UPDATE Slagspil SET SlagRef = 50 WHERE SlagRef = 5",
                            "UPDATE Slag SET Kodenr = 5 WHERE Kodenr = 6", "UPDATE Slagspil SET SlagRef = 5 WHERE SlagRef = 6"})
        club.exec(QString::fromUtf8(sql));
    // As for joining, 0 means that the loft left the game without an error.
    const auto refusal = [&](int kodenr, const char* navn) {
        try {
            leaveLoftGame(club.db, race, {kodenr, QString::fromUtf8(navn)});
        } catch (const RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    // A row for number 5 is in the game, but it now belongs to the other loft. Removing by number
    // alone would take that one out.
    EXPECT_EQ(refusal(5, "Erik Fog"), dao::jet::RecordDeleted) << "another loft under the number shown";
    EXPECT_EQ(refusal(6, "Finn Gram"), dao::jet::RecordDeleted) << "a loft gone from its number";
    // Both refusals came before any delete, so the two rows are still there.
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 2);
    // Removes the game row and leaves the loft itself, so the refusal below comes from the missing
    // entry and not from a missing loft.
    club.exec("DELETE FROM Slagspil WHERE SlagRef = 50");
    EXPECT_EQ(refusal(50, "Erik Fog"), dao::jet::RecordDeleted) << "a loft out of the game already";
    // Number and name both fit the present loft, so this one does leave, and the table ends up
    // empty.
    EXPECT_EQ(refusal(5, "Finn Gram"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 0);
}

// Setting or clearing a mark twice has the same result as doing it once. The arguments are the
// week and then the loft.
TEST(Forfald, OneMarkPerLoftAndWeek)
{
    test::RaceClub club;
    setForfaldMark(club.db, 20, 3, true);
    setForfaldMark(club.db, 20, 3, true);
    setForfaldMark(club.db, 21, 4, true);
    EXPECT_EQ(club.count("SELECT * FROM Forfald"), 2);
    EXPECT_EQ(forfaldMarks(club.db, 20), QSet<int>({3}));
    setForfaldMark(club.db, 20, 3, false);
    setForfaldMark(club.db, 20, 3, false);
    EXPECT_TRUE(forfaldMarks(club.db, 20).isEmpty());
    // Clearing the mark in week 20 must not touch the other week.
    EXPECT_EQ(forfaldMarks(club.db, 21), QSet<int>({4}));
}

} // namespace
} // namespace pv::races
