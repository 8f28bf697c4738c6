#include "calculation/flight_time_db.h"
#include "platform/value/conversions.h"
#include "races/arrivals.h"
#include "tests/races/race_fixture.h"

#include <gtest/gtest.h>

namespace pv::races {
namespace {

TEST(ArrivalCells, ArrivalsDaysAndClockNumbers)
{
    const char* arrival = "Indtast udvist tid på formen TTMMSS";
    const struct {
        const char *typed, *kept, *refusal;
    } arrivals[] = {
        {"143512", "14:35:12", nullptr}, {"14:35:12", "14:35:12", nullptr}, {"235959", "23:59:59", nullptr},
        {"000000", "00:00:00", nullptr}, {"", "", nullptr},
        {"240000", nullptr, arrival},    {"126000", nullptr, arrival},      {"125960", nullptr, arrival},
        {"14.35.12", nullptr, arrival},  {"1435", nullptr, arrival},        {"14:35:1", nullptr, arrival},
        {"1a3512", nullptr, arrival},
    };
    for (const auto& c : arrivals) {
        const CellCheck check = checkArrival(c.typed);
        EXPECT_EQ(check.refusal.value_or(QString()), QString::fromUtf8(c.refusal ? c.refusal : "")) << c.typed;
        if (c.kept) {
            EXPECT_EQ(check.text, c.kept) << c.typed;
        }
    }
    const struct {
        const char* typed;
        bool ok;
    } days[] = {{"", true}, {"1", true}, {"2", true}, {"0", false}, {"-1", false}, {"1.5", false}, {"1,5", false},
                {"x", false}, {"99999", false}};
    for (const auto& c : days)
        EXPECT_EQ(!checkArrivalDay(c.typed).refusal, c.ok) << c.typed;
    EXPECT_EQ(checkArrivalDay("0").refusal, QStringLiteral("Døgnangivelse forkert."));
    for (const char* ok : {"", "01", "04"})
        EXPECT_FALSE(checkClockNumberForm(ok).refusal) << ok;
    for (const char* bad : {"1", "001", "0'", "a1"})
        EXPECT_EQ(checkClockNumberForm(bad).refusal, QStringLiteral("Ur-nr forkert udfyldt.")) << bad;
}

TEST(ArrivalCells, TheRowsInputUsesTheDialogsReleaseAndStation)
{
    test::RaceClub club;
    club.addStation("12", "Kort");
    club.addLoft(1, "Han's");
    club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '12', 300)");
    club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], [Kontrol dato], "
              "[Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) VALUES ('Han''s', '01', 22, #2025-05-30#, #06:00#, "
              "#2025-06-01#, #20:00#, True, 0)");
    EXPECT_TRUE(clockExists(club.db, "Han's", "01", Variant(22)));
    EXPECT_FALSE(clockExists(club.db, "Han's", "02", Variant(22)));
    EXPECT_FALSE(clockExists(club.db, "Han's", "01", Variant(23)));

    // A station number of two characters counts whole.
    const calc::FlyvetidInput in = arrivalInput(Variant("Han's"), "12", Variant(22), Variant("01"), "31-05-25", "07:00",
                                                Variant(1), Variant("12:00:00"));
    const calc::FlyvetidOutput out = calc::BeregnFlyvetid(club.db, in);
    EXPECT_EQ(out.result, calc::flyvetid::Computed);
    EXPECT_EQ(CStr(out.tid), "05:00:00");
    EXPECT_EQ(CLng(out.meterPrMin), 1000);

    const calc::FlyvetidOutput empty = calc::BeregnFlyvetid(
        club.db, arrivalInput(Variant("Han's"), "12", Variant(22), Variant("01"), "31-05-25", "07:00", Variant(1),
                              Variant("")));
    EXPECT_TRUE(empty.tid.isNull());
    EXPECT_TRUE(empty.korrigeretHjemkomst.isNull());
    EXPECT_EQ(empty.meterPrMin.numberValue(), 0);
}

TEST(LoftGame, ALoftJoinsOnceAndLeaves)
{
    test::RaceClub club;
    const int race = club.addRace(12, "81 - Privat");
    EXPECT_EQ(loftNumberOfEntry("5 - Hansen"), 5);
    EXPECT_EQ(loftNumberOfEntry(" 12 -Ole"), 12);
    EXPECT_FALSE(loftNumberOfEntry("Hansen"));
    EXPECT_FALSE(loftNumberOfEntry(""));
    EXPECT_TRUE(joinLoftGame(club.db, race, 5));
    EXPECT_FALSE(joinLoftGame(club.db, race, 5));
    EXPECT_EQ(club.count("SELECT * FROM Slagspil WHERE KapRef = ? AND SlagRef = 5 AND Slagspil_S", {Variant(race)}), 1);
    leaveLoftGame(club.db, race, 5);
    EXPECT_EQ(club.count("SELECT * FROM Slagspil"), 0);
}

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
    EXPECT_EQ(forfaldMarks(club.db, 21), QSet<int>({4}));
}

} // namespace
} // namespace pv::races
