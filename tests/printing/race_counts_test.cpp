// A print of chosen races counts their entries by its own copy of three saved queries (the lofts,
// the pigeons and each loft's pigeons of a race). Each copy, over one race, a week or the races
// entered in a week, gives the rows of its saved query for those races.
#include "print_fixture.h"

#include "schema/race_counts.h"
#include "tests/support/row_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::test {
namespace {

// The fixture's week with what tells the copies' drifts apart: loft 7 enters rings of two years in
// race 1 (its first pigeon, which carries the loft's fixed fees, is the lowest running number, not
// the lowest ring), both sexes, placed and unplaced pigeons; a race of another week whose entry
// belongs to week 20 (entered in the week, not of it).
void addCountsClub(PrintFixture& fx)
{
    fx.addRaceWeek();
    const QString l7 = fx.loftName(7);
    fx.addEntry(1, "123-24-0950", l7, 0, 0, 0, 0, 0, 7);
    fx.addEntry(2, "123-24-0952", l7, 0, 0, 0, 0, 0, 2);
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, Beregn, Kommentarer) "
                  "VALUES (21, '88', 'QVN', 'L', '1', False, '')",
                  dao::dbFailOnError);
    fx.addEntry(5, "123-25-0721", l7, 0, 0, 0, 0, 0, 1);
    fx.addEntry(5, "123-25-1221", fx.loftName(12), 0, 0, 0, 0, 0, 1);
    fx.db.execute("UPDATE Deltagere SET Uge = 21 WHERE [Ring nummer] = '123-25-1221'", dao::dbFailOnError);
}

Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(RaceCounts, EachCountOverChosenRacesIsItsSavedQueryForThoseRaces)
{
    PrintFixture fx;
    addCountsClub(fx);
    ASSERT_EQ(rowsAsText(fx.db, "SELECT Count(*) FROM Kapflyvninger WHERE RecordCounter = 5").front().front(), "1");
    const struct {
        const char* name;
        QString (*source)(const QString&);
        const char* saved;
    } counts[] = {{"lofts", schema::loftCountSource, "Q_KapflAntalSlag"},
                  {"pigeons", schema::pigeonCountSource, "[Q_Kapflyvninger (Antal duer)]"},
                  {"pigeons of each loft", schema::entryCountSource, "Q_Kapflyvningsanmeldelse1"}};
    const struct {
        const char* name;
        QString races;
    } chosen[] = {{"race 1", schema::racesOne("1")},
                  {"race 5", schema::racesOne("5")},
                  {"week 20", schema::racesOfWeek("20")},
                  {"week 21", schema::racesOfWeek("21")},
                  {"entered in week 20", schema::racesEnteredInWeek("20")},
                  {"entered in week 21", schema::racesEnteredInWeek("21")}};
    for (const auto& count : counts) {
        for (const auto& races : chosen) {
            SCOPED_TRACE(std::string(count.name) + ", " + races.name);
            const Rows saved = sorted(rowsAsText(
                fx.db, QStringLiteral("SELECT * FROM %1 WHERE KapflyvningRef %2").arg(count.saved, races.races)));
            ASSERT_FALSE(saved.isEmpty());
            EXPECT_EQ(sorted(rowsAsText(fx.db, QStringLiteral("SELECT * FROM ") + count.source(races.races))), saved);
        }
        // Empty: the saved query itself.
        EXPECT_EQ(count.source(QString()), QString::fromUtf8(count.saved));
    }
}

} // namespace
} // namespace pv::test
