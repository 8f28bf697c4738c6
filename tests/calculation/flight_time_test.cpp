/*
 * Checks BeregnFlyvetid, which turns a release moment and a clocked arrival into a corrected
 * arrival, a flying time and a speed in metres per minute. Its database reads go through
 * FlightLookups, replaced here by a fake with fixed rows, so a test changes just the row it is
 * about. The result code is -1 when the time was computed or there was nothing to compute, 1 to 5
 * for refusals with their text in the shared FejlTekst(), and 0 for a run-time error with its text
 * in the output. SetUp puts a marker in FejlTekst() so that an unwanted write shows.
 */
#include "calculation/flight_time.h"

#include "core/fejltekst.h"

#include <gtest/gtest.h>

#include <map>

namespace pv::calc {
namespace {

// Dates as serials: 1 June 2026 is day 46174.
constexpr double kReleaseDay = 46174;
// A time of day as a part of a day, the unit of the date serials: at(6, 0) is 0.25.
double at(int h, int m, double s = 0) { return (h * 3600 + m * 60 + s) / 86400.0; }
Variant date(double serial) { return Variant::date(serial); }

// Fixed rows for one loft "Anna" (number 7), clock "1", week 23, station "S1" at 300 km.
class FakeLookups : public FlightLookups {
public:
    // The clock runs from 20:00 the day before release to its control at 22:00 on release day,
    // with its drift accepted and zero.
    std::optional<ClockRow> clockRow = ClockRow{true, date(kReleaseDay - 1), date(at(20, 0)),
        date(kReleaseDay), date(at(22, 0)), 0.0};
    std::optional<NightRow> nightRow;
    // An empty optional is a missing row, a Null inside it a row with an empty field. For the
    // distance the first gives speed 0 and the second a Null speed.
    std::optional<Variant> kodenrValue = Variant(7);
    std::optional<Variant> afstandValue = Variant(300.0);

    const ClockRow* clock(const Variant&, const Variant&, const Variant&) override { return row(clockRow); }
    const NightRow* night(const Variant&) override { return row(nightRow); }
    const Variant* kodenr(const Variant&) override { return row(kodenrValue); }
    const Variant* afstand(const Variant&, const Variant&) override { return row(afstandValue); }

private:
    // The pointer leads into the fake's own member, so it holds only until that row is reset.
    template <typename T>
    static const T* row(const std::optional<T>& r) { return r ? &*r : nullptr; }
};

// Released at 06:00; day 1 is the release day, and the arrival is a time within the given day.
FlyvetidInput entry(int day, double arrival)
{
    return FlyvetidInput{"Anna", "S1", 23, "1", date(kReleaseDay), date(at(6, 0)), day, date(arrival)};
}

QString text(const Variant& v) { return v.isText() ? v.rawText() : v.debugString(); }

class FlightTime : public ::testing::Test {
protected:
    void SetUp() override { FejlTekst() = QStringLiteral("untouched"); }
    FakeLookups db;
};

TEST_F(FlightTime, PlainArrivalGivesTimeCorrectedArrivalAndSpeed)
{
    const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(11, 0)));
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(text(out.korrigeretHjemkomst), "11:00:00");
    EXPECT_EQ(text(out.tid), "05:00:00");
    EXPECT_DOUBLE_EQ(out.meterPrMin.numberValue(), 1000.0);
    EXPECT_EQ(FejlTekst(), "untouched");
}

TEST_F(FlightTime, ClockDriftIsAddedOverTheTimeSinceTheClockStarted)
{
    db.clockRow->fejlgangSek = 0.0001; // 15 hours since the start: 5.4 seconds
    const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(11, 0)));
    EXPECT_EQ(text(out.korrigeretHjemkomst), "11:00:05");
    EXPECT_EQ(text(out.tid), "05:00:05");
    // The texts are rounded to whole seconds, but the speed uses the unrounded 18005.4 seconds.
    EXPECT_DOUBLE_EQ(out.meterPrMin.numberValue(), 300.0 * 60 * 1000 / (5 * 3600 + 5.4));
}

TEST_F(FlightTime, NoArrivalMeansNothingToComputeAndLeavesFejlTekst)
{
    // The fourth input lacks the release as well and still is no refusal: a missing arrival is
    // noticed before a missing release.
    for (const FlyvetidInput& in : {
             FlyvetidInput{"Anna", "S1", 23, Variant::null(), date(kReleaseDay), date(at(6, 0)), 1, date(at(11, 0))},
             FlyvetidInput{"Anna", "S1", 23, "", date(kReleaseDay), date(at(6, 0)), 1, date(at(11, 0))},
             FlyvetidInput{"Anna", "S1", 23, "1", date(kReleaseDay), date(at(6, 0)), Variant::null(), date(at(11, 0))},
             FlyvetidInput{"Anna", "S1", 23, "1", Variant::null(), Variant::null(), 1, Variant::null()},
         }) {
        const FlyvetidOutput out = BeregnFlyvetid(db, in);
        EXPECT_EQ(out.result, -1);
        EXPECT_TRUE(out.tid.isNull());
        EXPECT_TRUE(out.korrigeretHjemkomst.isNull());
        EXPECT_TRUE(out.meterPrMin.identical(Variant::integer(0)));
    }
    EXPECT_EQ(FejlTekst(), "untouched");
}

TEST_F(FlightTime, RefusalsReturnTheirCodeAndText)
{
    const char* kAfterControl =
        "Hjemkomst efter kontrol - For Tipes-brugere tjek om radiouret er fanget efter duestempling.";
    struct Case {
        const char* name;
        std::function<void(FakeLookups&, FlyvetidInput&)> setUp;
        std::int16_t code;
        const char* text;
        // True only for an arrival before release, which is found after the corrected arrival has
        // been set.
        bool korrigeretSet;
    };
    // Start 11:00:01 and control 10:59:59 each miss the 11:00 arrival by one second. The next test
    // sets both to 11:00 and passes, so the limits belong to the allowed span.
    const std::vector<Case> cases = {
        {"no release time", [](FakeLookups&, FlyvetidInput& in) { in.slipTid = ""; },
            1, "Der er ikke angivet sliptid eller slipdato.", false},
        {"no release date", [](FakeLookups&, FlyvetidInput& in) { in.slipDato = Variant::null(); },
            1, "Der er ikke angivet sliptid eller slipdato.", false},
        {"no clock data", [](FakeLookups& db, FlyvetidInput&) { db.clockRow.reset(); },
            2, "Der mangler uroplysninger for slag.", false},
        {"drift not accepted", [](FakeLookups& db, FlyvetidInput&) { db.clockRow->fejlgangOk = false; },
            2, "Fejlgang er for stor.", false},
        {"drift acceptance empty", [](FakeLookups& db, FlyvetidInput&) { db.clockRow->fejlgangOk = Variant::null(); },
            2, "Fejlgang er for stor.", false},
        {"before clock start", [](FakeLookups& db, FlyvetidInput&) { db.clockRow->startDato = date(kReleaseDay); db.clockRow->startTid = date(at(11, 0, 1)); },
            3, "Hjemkomst ligger før urstart.", false},
        {"one second after control", [](FakeLookups& db, FlyvetidInput&) { db.clockRow->kontrolTid = date(at(10, 59, 59)); },
            4, kAfterControl, false},
        {"arrival day after control day", [](FakeLookups&, FlyvetidInput& in) { in.doegn = 2; },
            4, kAfterControl, false},
        {"before release", [](FakeLookups&, FlyvetidInput& in) { in.hjemkomst = date(at(5, 59, 59)); },
            5, "Hjemkomst ligger før sliptid. Check sliptid og -dato.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case hides the fixture's db, so one case's change can't reach the
        // next.
        FakeLookups db;
        FlyvetidInput in = entry(1, at(11, 0));
        c.setUp(db, in);
        FejlTekst() = "untouched";
        const FlyvetidOutput out = BeregnFlyvetid(db, in);
        EXPECT_EQ(out.result, c.code);
        EXPECT_EQ(FejlTekst(), QString::fromUtf8(c.text));
        EXPECT_TRUE(out.tid.isNull());
        EXPECT_TRUE(out.meterPrMin.identical(Variant::integer(0)));
        EXPECT_EQ(!out.korrigeretHjemkomst.isNull(), c.korrigeretSet);
    }
}

TEST_F(FlightTime, ClockStartAndControlMomentsThemselvesPass)
{
    db.clockRow->startDato = date(kReleaseDay);
    db.clockRow->startTid = date(at(11, 0));
    db.clockRow->kontrolTid = date(at(11, 0));
    EXPECT_EQ(BeregnFlyvetid(db, entry(1, at(11, 0))).result, flyvetid::Computed);
}

TEST_F(FlightTime, ArrivalAtTheReleaseMomentGivesZeroTimeAndNoSpeed)
{
    const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(6, 0)));
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(text(out.tid), "00:00:00");
    // No time has passed, so a speed would mean dividing by zero; 0 is given instead.
    EXPECT_TRUE(out.meterPrMin.identical(Variant::integer(0)));
}

TEST_F(FlightTime, NightIsNeutralisedForEveningAndMorningArrivals)
{
    db.nightRow = NightRow{1290, 270, 420}; // 21:30 to 04:30, 7 hours
    // With the control still on release day, the arrival at 03:00 on day 2 would be refused as
    // after control.
    db.clockRow->kontrolDato = date(kReleaseDay + 1);
    for (const auto& [day, arrival, korrigeret] : std::vector<std::tuple<int, double, const char*>>{
             {2, at(3, 0), "03:00:00"}, {1, at(21, 30), "21:30:00"}, {1, at(22, 0), "22:00:00"}}) {
        const FlyvetidOutput out = BeregnFlyvetid(db, entry(day, arrival));
        // Each arrival falls in the night and counts as its start: 21:30 - 06:00 = 15:30.
        EXPECT_EQ(text(out.tid), "15:30:00") << korrigeret;
        // The shown corrected arrival is the clock's, taken before the night rule moves it.
        EXPECT_EQ(text(out.korrigeretHjemkomst), korrigeret);
    }
}

TEST_F(FlightTime, ShownCorrectedArrivalStaysWithinTheDayWhileTheTimeCountsOn)
{
    // 23:59:56 on day 1, 100796 s after the clock started; the drift adds 8 s: one day and 4 s.
    db.clockRow->fejlgangSek = 8.0 / 100796;
    db.clockRow->kontrolDato = date(kReleaseDay + 1);
    const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(23, 59, 56)));
    // The sum is 00:00:04 on the next day, which would read as an early morning arrival, so the
    // shown time is held at the last second of day 1.
    EXPECT_EQ(text(out.korrigeretHjemkomst), "23:59:59");
    EXPECT_EQ(text(out.tid), "18:00:04");
}

TEST_F(FlightTime, RoundingGoesHalfToEven)
{
    // The clock started 32768 s before the 07:00 arrival, so each drift below adds an exact
    // fraction of a second to both the corrected arrival and the flying time.
    db.clockRow->startTid = date(at(21, 53, 52));
    for (const auto& [extra, tid, korrigeret] : std::vector<std::tuple<double, const char*, const char*>>{
             {0.5, "01:00:00", "07:00:00"}, {1.5, "01:00:02", "07:00:02"}, {2.5, "01:00:02", "07:00:02"},
             {0.75, "01:00:01", "07:00:01"}}) {
        // 32768 is a power of two, so dividing by it and multiplying back keeps exact halves: 0.5
        // goes down to 0, 1.5 up to 2, 2.5 down to 2.
        db.clockRow->fejlgangSek = extra / 32768;
        const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(7, 0)));
        EXPECT_EQ(text(out.tid), tid) << extra;
        EXPECT_EQ(text(out.korrigeretHjemkomst), korrigeret) << extra;
    }
}

TEST_F(FlightTime, HoursPassTwentyFourAndReachThreeDigits)
{
    db.clockRow->kontrolDato = date(kReleaseDay + 10);
    // Day 5 at 10:00 is four days and four hours after release: 96 + 4 = 100 hours.
    EXPECT_EQ(text(BeregnFlyvetid(db, entry(5, at(10, 0))).tid), "100:00:00");
    EXPECT_EQ(formatSeconds(0), "00:00:00");
    EXPECT_EQ(formatSeconds(24 * 3600 + 61), "24:01:01");
    EXPECT_EQ(formatSeconds(100 * 3600 - 1), "99:59:59");
    // Written into a text again and again: a copy taken of the text before keeps its own.
    QString into;
    formatSeconds(5, into);
    // QString copies share their storage until one is written to, so filling the text in place
    // must detach first or kept would change too.
    const QString kept = into;
    formatSeconds(3661, into);
    EXPECT_EQ(kept, "00:00:05");
    EXPECT_EQ(into, "01:01:01");
    formatSeconds(100 * 3600 + 59, into);
    EXPECT_EQ(into, "100:00:59");
    // Back from nine characters to eight: the text must shrink and leave no digit of the longer
    // one.
    formatSeconds(62, into);
    EXPECT_EQ(into, "00:01:02");
}

TEST_F(FlightTime, MissingLoftOrDistanceGivesTimeWithoutSpeed)
{
    FakeLookups noLoft;
    noLoft.kodenrValue.reset();
    FakeLookups noDistance;
    noDistance.afstandValue.reset();
    for (FakeLookups* lookups : {&noLoft, &noDistance}) {
        const FlyvetidOutput out = BeregnFlyvetid(*lookups, entry(1, at(11, 0)));
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(text(out.tid), "05:00:00");
        EXPECT_TRUE(out.meterPrMin.identical(Variant::integer(0)));
    }
    EXPECT_EQ(FejlTekst(), "untouched");
}

TEST_F(FlightTime, EmptyDistanceGivesEmptySpeed)
{
    db.afstandValue = Variant::null();
    EXPECT_TRUE(BeregnFlyvetid(db, entry(1, at(11, 0))).meterPrMin.isNull());
}

TEST_F(FlightTime, RunTimeErrorReturnsZeroWithItsTextAndKeepsWhatWasSet)
{
    db.clockRow->fejlgangSek = Variant::null();
    const FlyvetidOutput out = BeregnFlyvetid(db, entry(1, at(11, 0)));
    EXPECT_EQ(out.result, 0);
    EXPECT_FALSE(out.runtimeError.isEmpty());
    EXPECT_TRUE(out.tid.isNull());
    EXPECT_TRUE(out.meterPrMin.identical(Variant::integer(0)));
    EXPECT_EQ(FejlTekst(), "untouched");

    // The drift is put back so that the Null start time alone causes the second error.
    db.clockRow->fejlgangSek = 0.0;
    db.clockRow->startTid = Variant::null();
    EXPECT_EQ(BeregnFlyvetid(db, entry(1, at(11, 0))).result, flyvetid::RuntimeError);
}

TEST_F(FlightTime, TypedTextTimesAndDatesAreRead)
{
    // The date is read day first; as 6 January the arrival would lie before the clock start on 31
    // May and be refused.
    const FlyvetidInput in{"Anna", "S1", "23", "1", "01-06-2026", "06:00:00", "1", "11:00:00"};
    const FlyvetidOutput out = BeregnFlyvetid(db, in);
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(text(out.tid), "05:00:00");
}

} // namespace
} // namespace pv::calc
