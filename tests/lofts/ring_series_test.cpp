/*
 * Checks the yearly ring series of the lofts, from a single typed cell to the pigeons created from
 * the stored ranges. The RingSeriesRules tests need no database. The RingSeries tests start from
 * three lofts, add series and check row validation, overlaps, the change of year and the two bulk
 * creations. Both creations are run twice to show that a repeat adds nothing, and the last test
 * makes each of them fail partway to show that it then leaves no rows.
 */
#include "lofts/ring_series.h"

#include "platform/dao/database.h"
#include "platform/value/conversions.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace pv::lofts {
namespace {

// From October the ring year is the next calendar year, so October 2025 gives "26". Only two
// digits are kept, which turns December 2099 into "00".
TEST(RingSeriesRules, RingYearByMonth)
{
    const struct {
        int year, month;
        const char* expected;
    } cases[] = {{2025, 1, "25"}, {2025, 9, "25"}, {2025, 10, "26"}, {2025, 11, "26"}, {2025, 12, "26"}, {2099, 12, "00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ringYear(QDate(c.year, c.month, 15)), QString::fromUtf8(c.expected)) << c.year << "-" << c.month;
}

// Digits are looked up as a loft number padded to three places, so "7" finds 007, but "0007"
// matches nothing. Other text is matched without regard to case against the start of the name or
// of the whole item. Because it acts as a pattern, a literal bracket must be written as "[[]".
TEST(RingSeriesRules, CellChecks)
{
    // Each item is a three-digit number and the name, in number order. That order decides ties:
    // "NORD" fits both Nordlys and nordvest, and 003 comes before 012.
    const QStringList lofts = {"003 - Nordlys", "007 - Syd", "012 - nordvest", "020 - Slag [1]"};
    const struct {
        char column; // 'S' Slag, 'F' Fra or Til, 'X' Supplerende
        const char* typed;
        const char* value;   // accepted value, or nullptr
        const char* message; // refusal
    } cases[] = {
        {'S', "7", "Syd", nullptr},
        {'S', "007", "Syd", nullptr},
        {'S', "0007", nullptr, "Slag er ikke oprettet."},
        {'S', "8", nullptr, "Slag er ikke oprettet."},
        {'S', "NORD", "Nordlys", nullptr},       // the first by number
        {'S', "nordv", "nordvest", nullptr},
        {'S', "012 - n", "nordvest", nullptr},   // the whole item's text
        {'S', "s?d", "Syd", nullptr},            // pattern characters keep their meaning
        {'S', "Slag [[]1", "Slag [1]", nullptr},
        {'S', "Øst", nullptr, "Slag er ikke oprettet."},
        {'S', "", "", nullptr},
        {'F', "15", "0015", nullptr},
        {'F', "0015", "0015", nullptr},
        {'F', "12345", nullptr, "Kun fire cifre tilladt."},
        {'F', "1a", nullptr, "Ugyldigt løbenummer."},
        {'F', "", "", nullptr},
        {'X', "x", "X", nullptr},
        {'X', "", "", nullptr},
        {'X', "Y", nullptr, "Indtast X for supplerende nummerserie."},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // Fra and Til share one check, as a serial follows the same rules at either end.
        const CellCheck r = c.column == 'S' ? checkLoftCell(typed, lofts)
                            : c.column == 'F' ? checkSerialCell(typed)
                                              : checkSupplementCell(typed);
        EXPECT_EQ(r.ok, c.value != nullptr) << c.typed;
        if (c.value) {
            EXPECT_EQ(r.value, QString::fromUtf8(c.value)) << c.typed;
        } else {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.typed;
        }
    }
}

// Every test gets its own club with three lofts and no series, and adds the series it needs.
class RingSeries : public ::testing::Test {
protected:
    void SetUp() override
    {
        addLoft(3, "Nordlys");
        // The quotes in this name would break any SQL that pasted it in as text.
        addLoft(7, "Slag 'Nord'");
        // This loft has the same name as a column of Slag, so a name mistaken for an identifier
        // would show up.
        addLoft(9, "Navn");
    }
    void addLoft(int kodenr, const QString& navn)
    {
        club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", {Variant(kodenr), Variant(navn)});
    }
    // Adds a series directly, without the row checks, so bounds can be Null. It returns the new
    // row's Nr.
    int addSeries(const QString& slag, const char* aar, const Variant& fra, const Variant& til)
    {
        club.exec("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES (?, ?, ?, ?)",
                  {Variant(slag), Variant(aar), fra, til});
        // Takes the highest Nr as the row just added, which relies on Nr rising with each insert.
        return static_cast<int>(club.db.openRecordset("SELECT Max(Nr) FROM Fodringsserier").value(0).numberValue());
    }
    test::ClubDatabase club;
};

// The checks run in the order loft, Fra, Til, Fra against Til, Supplerende, and stop at the first
// failure. That is why "20" to "19" with "Y" reports the range and not the mark. Fra and Til may
// both be empty, but one without the other is refused. The loft must be a full name here, though
// case does not matter.
TEST_F(RingSeries, RowChecksInOrder)
{
    const struct {
        const char* slag;
        const char* fra;
        const char* til;
        const char* supplerende;
        const char* message; // nullptr: accepted
        // The cell at fault: 0 for Slag, 1 for Fra and 2 for Til. It is -1 for an accepted row and
        // also for the refusal of Supplerende.
        int column;
    } cases[] = {
        {"", "0001", "0002", "", "Slag skal angives.", 0},
        {"Øst", "", "", "", "Slag er ikke oprettet.", 0},
        {"Nord", "", "", "", "Slag er ikke oprettet.", 0}, // a name, not a prefix
        {"Nordlys", "", "0002", "", "Fra skal angives.", 1},
        {"Nordlys", "0001", "", "", "Til skal angives.", 2},
        {"Nordlys", "1a", "2b", "", "Ugyldigt løbenummer.", 1},
        {"Nordlys", "12345", "2b", "", "Kun fire cifre tilladt.", 1},
        {"Nordlys", "1", "2b", "", "Ugyldigt løbenummer.", 2},
        {"Nordlys", "1", "12345", "", "Kun fire cifre tilladt.", 2},
        {"Nordlys", "20", "19", "", "Fra overstiger Til.", 1},
        {"Nordlys", "20", "19", "Y", "Fra overstiger Til.", 1},
        {"Nordlys", "", "", "Y", "Indtast X for supplerende nummerserie.", -1},
        {"Nordlys", "", "", "", nullptr, -1},
        {"slag 'nord'", "5", "15", "X", nullptr, -1},
        {"Navn", "0005", "0015", "", nullptr, -1},
    };
    for (const auto& c : cases) {
        SeriesRow row;
        // Null for both marks a row that is not stored yet.
        row.nr = row.aar = Variant::null();
        row.slagRef = QString::fromUtf8(c.slag);
        row.fra = QString::fromUtf8(c.fra);
        row.til = QString::fromUtf8(c.til);
        row.supplerende = QString::fromUtf8(c.supplerende);
        const RowCheck r = checkSeriesRow(club.db, row, "26");
        EXPECT_EQ(r.ok, c.message == nullptr) << c.slag << " " << c.fra << " " << c.til;
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.slag << " " << c.fra << " " << c.til;
            EXPECT_EQ(r.column, c.column) << c.message;
        }
    }
    // An accepted row hands back its serials padded to four digits, so the caller should store
    // those and not the typed text.
    SeriesRow row{Variant::null(), Variant::null(), "Nordlys", "5", "15", ""};
    const RowCheck padded = checkSeriesRow(club.db, row, "26");
    EXPECT_EQ(padded.fra, QStringLiteral("0005"));
    EXPECT_EQ(padded.til, QStringLiteral("0015"));
}

// Two series of the same year may not share a ring, even when they belong to different lofts.
TEST_F(RingSeries, OverlapsWithinOneYearAcrossLofts)
{
    // The ends belong to the range: starting at 0199 or ending at 0100 overlaps, while 0200 and
    // 0099 are just outside.
    const int stored = addSeries("Nordlys", "26", Variant("0100"), Variant("0199"));
    // This range would collide with 0200 to 0250 if the year were ignored, so that case passing
    // shows the year is compared.
    addSeries("Navn", "25", Variant("0150"), Variant("0250"));
    // A series without bounds in the same year must not count as an overlap.
    addSeries("Navn", "26", Variant::null(), Variant::null());
    const struct {
        const char* fra;
        const char* til;
        bool overlaps;
    } cases[] = {{"0150", "0250", true}, {"0199", "0250", true}, {"0050", "0100", true},
                 {"0200", "0250", false}, {"0001", "0099", false}, {"0120", "0130", true}};
    for (const auto& c : cases) {
        // The new row names a different loft from the stored series, so each refusal here crosses
        // lofts.
        const RowCheck r = checkSeriesRow(club.db, {Variant::null(), Variant::null(), "Slag 'Nord'", c.fra, c.til, ""}, "26");
        EXPECT_EQ(!r.ok, c.overlaps) << c.fra << "-" << c.til;
        if (!r.ok) {
            EXPECT_EQ(r.message, QStringLiteral("Der er registreret overlappende fodringserier."));
        }
    }
    // The stored series itself, changed in Supplerende only, and the same range in another year.
    EXPECT_TRUE(checkSeriesRow(club.db, {Variant(stored), Variant("26"), "Nordlys", "0100", "0199", "X"}, "26").ok);
    // The year argument decides what is compared, so the stored range is free again for "27".
    EXPECT_TRUE(checkSeriesRow(club.db, {Variant::null(), Variant::null(), "Nordlys", "0100", "0199", ""}, "27").ok);
}

// Starting a new year means clearing the old series, and the question names only the newest of the
// other years.
TEST_F(RingSeries, YearChangeQuestionNamesTheHighestOtherYear)
{
    EXPECT_EQ(otherSeriesYear(club.db, "26"), std::nullopt);
    addSeries("Nordlys", "24", Variant("0001"), Variant("0002"));
    addSeries("Nordlys", "25", Variant("0001"), Variant("0002"));
    addSeries("Nordlys", "26", Variant("0001"), Variant("0002"));
    // Both 24 and 25 are present, and the higher one is returned; the current year is not a
    // candidate.
    EXPECT_EQ(otherSeriesYear(club.db, "26"), QStringLiteral("25"));
    EXPECT_EQ(yearChangeQuestion("25", "26"),
              QStringLiteral("Fodringserier er registreret for år 2025. Vil du slette disse og påbegynde registrering for år 2026?"));
    // Deletes every year but the given one, so 24 goes as well although the question would name
    // only 2025.
    deleteOtherSeriesYears(club.db, "26");
    EXPECT_EQ(club.count("SELECT * FROM Fodringsserier"), 1);
    EXPECT_EQ(otherSeriesYear(club.db, "26"), std::nullopt);
}

TEST_F(RingSeries, EmptySeriesForLoftsWithoutOneThatYear)
{
    addSeries("Slag 'Nord'", "26", Variant("0001"), Variant("0002"));
    addSeries("Navn", "25", Variant("0001"), Variant("0002"));
    // Nordlys has no series and Navn has one only for 25, so both get an empty one for 26.
    EXPECT_EQ(createEmptySeries(club.db, "26"), 2);
    // An empty series counts as having one, so a second run finds nothing to add.
    EXPECT_EQ(createEmptySeries(club.db, "26"), 0);
    EXPECT_EQ(club.count("SELECT * FROM Fodringsserier WHERE År = '26'"), 3);
    EXPECT_EQ(club.count("SELECT * FROM Fodringsserier WHERE År = '26' AND SlagRef = 'Navn' AND Fra Is Null"), 1);
    // These items have the same form and number order as the list that the loft cell check
    // receives.
    EXPECT_EQ(loftListItems(club.db), (QStringList{"003 - Nordlys", "007 - Slag 'Nord'", "009 - Navn"}));
}

// Each ring of a complete series becomes one pigeon in the loft of that series, unless the ring
// already exists.
TEST_F(RingSeries, PigeonsFromCompleteSeriesOnce)
{
    addSeries("Nordlys", "26", Variant("0001"), Variant("0003"));
    addSeries("Navn", "26", Variant::null(), Variant::null());   // an empty series is passed over
    addSeries("Slag 'Nord'", "26", Variant("0010"), Variant("0011"));
    addSeries("Navn", "25", Variant("0020"), Variant("0021"));  // another year
    // A ring of the series that another loft already has stays with it, unchanged.
    club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv) VALUES ('005-26-0002', 'Navn', 'A', 'X')");

    // The first series has three rings, of which 0002 is taken, and the third has two, which makes
    // four. The club number "5" is padded to 005 in the rings.
    EXPECT_EQ(createPigeonsFromSeries(club.db, "26", "5"), 4);
    EXPECT_EQ(createPigeonsFromSeries(club.db, "26", "5"), 0);
    // The four new pigeons and the one that was there from the start.
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), 5);
    // New pigeons get sex X and no active mark, and Lnr holds the serial as a number, so 0003 is
    // stored as 3.
    EXPECT_EQ(club.count("SELECT * FROM Duebestand WHERE SlagRef = 'Nordlys' AND Køn = 'X' AND Aktiv Is Null "
                         "AND [Ring nummer] In ('005-26-0001', '005-26-0003') AND Lnr = Val(Right([Ring nummer], 4))"),
              2);
    EXPECT_EQ(club.count("SELECT * FROM Duebestand WHERE [Ring nummer] = '005-26-0002' AND SlagRef = 'Navn' AND Køn = 'A'"), 1);
    // The doubled quotes are how SQL writes a single quote inside a literal.
    EXPECT_EQ(club.count("SELECT * FROM Duebestand WHERE SlagRef = 'Slag ''Nord'''"), 2);
}

} // namespace
} // namespace pv::lofts

namespace pv::lofts {
namespace {

// The two triggers let each command do part of its work before it is refused, so that the counts
// show whether the earlier inserts were undone.
TEST_F(RingSeries, AFailureHalfwayCreatesNothing)
{
    addSeries("Nordlys", "26", Variant("0001"), Variant("0003"));
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Duebestand WHEN NEW.[Ring nummer] = '123-26-0003' "
                           "BEGIN SELECT RAISE(ABORT, 'nej'); END; "
                           "CREATE TRIGGER refuseSeries BEFORE INSERT ON Fodringsserier WHEN NEW.SlagRef = 'Navn' "
                           "BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The refused ring is the last of the three, so 0001 and 0002 must disappear again.
    EXPECT_THROW(createPigeonsFromSeries(club.db, "26", "123"), RuntimeError);
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), 0);
    // Nordlys already has a series and Slag 'Nord' could get one, but the refusal for Navn undoes
    // the whole run.
    EXPECT_THROW(createEmptySeries(club.db, "26"), RuntimeError);
    // Only the series added at the start of the test is left.
    EXPECT_EQ(club.count("SELECT * FROM Fodringsserier"), 1);
}

} // namespace
} // namespace pv::lofts
