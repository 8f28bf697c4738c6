/*
 * Checks that statisticsLine and storeStatisticsLine are each other's inverse. Each case is
 * written as a line, stored in an emptied Statistik table through a recordset, and read back from
 * the table to be compared with the fields it came from. A change to the width or order of a field
 * in just one of the two functions shows up here.
 */
#include "federation_import/statistics_file.h"

#include "platform/dao/database.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

namespace pv::fedimport {
namespace {

// The loft-data text writes the statistics lines that the statistics import reads: each line read
// back gives the values it was written from.
TEST(StatisticsLine, WrittenLinesReadBackToTheirValues)
{
    test::ClubDatabase club;
    // The seven numbers are in the order of the column names in the comparison loop below: own,
    // club and section, each as Nr then Antal, and last the prizes.
    const auto counts = [](int a, int b, int c, int d, int e, int f, int g) {
        return std::array<Variant, 7>{Variant(a), Variant(b), Variant(c), Variant(d), Variant(e), Variant(f), Variant(g)};
    };
    // The cases take the fields to their edges: a speed of 0 must stay apart from no speed, 99999
    // fills a five-character count, and 1234.56 fills the seven characters of the speed.
    const struct {
        const char* name;
        StatisticsLineFields fields;
    } cases[] = {
        {"speed 0, no points", {Variant("07"), Variant("91"), Variant(0.0), Variant("012-24-0815"), Variant(7),
                                counts(4, 10, 12, 150, 100, 1500, 25), Variant("101"), Variant::null()}},
        {"no speed, points", {Variant("32"), Variant("95"), Variant::null(), Variant("999-25-0001"), Variant(123),
                              counts(0, 0, 0, 0, 0, 0, 0), Variant("202"), Variant(12.5)}},
        {"four-digit speed", {Variant("14"), Variant("88"), Variant(1234.56), Variant("100-99-9999"), Variant(999),
                              counts(99999, 1, 2, 3, 4, 5, 6), Variant("001"), Variant(99999.12345)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = statisticsLine(QLatin1Char('9'), c.fields);
        // 62 characters and 11 for the points. The length stays the same when speed or points are
        // null, so a missing value still takes up its place.
        EXPECT_EQ(line.size(), 73);
        // Leaves the table with only this case's row, which the query below reads without a
        // condition.
        club.exec(QStringLiteral("DELETE FROM Statistik"));
        dao::Recordset rs = club.db.openRecordset(QStringLiteral("Statistik"), dao::RecordsetType::Table);
        rs.addNew();
        storeStatisticsLine(rs, line, 1, 2025);
        rs.update();
        // Opened anew after update(), so the values compared are those in the table and not those
        // of the edit.
        rs = club.db.openRecordset(QStringLiteral("SELECT * FROM Statistik"), dao::RecordsetType::Snapshot);
        const StatisticsLineFields& f = c.fields;
        EXPECT_EQ(rs.value(QStringLiteral("Statistiktype")).rawText(), QStringLiteral("9"));
        // Week, KK, ring number and station are compared as text, because a leading zero as in 07
        // or 001 must survive. Kodenr and the counts are compared as numbers.
        EXPECT_EQ(rs.value(QStringLiteral("Uge")).rawText(), f.uge.rawText());
        EXPECT_EQ(rs.value(QStringLiteral("KK")).rawText(), f.kk.rawText());
        // Whether there is a value is checked first, so a null that came back as 0 would fail
        // here.
        EXPECT_EQ(rs.value(QStringLiteral("Hastighed")).isNull(), f.hastighed.isNull());
        if (!f.hastighed.isNull()) {
            EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Hastighed")).numberValue(), f.hastighed.numberValue());
        }
        EXPECT_EQ(rs.value(QStringLiteral("Ringnummer")).rawText(), f.ringnummer.rawText());
        EXPECT_EQ(rs.value(QStringLiteral("Kodenr")).numberValue(), f.kodenr.numberValue());
        int i = 0;
        for (const char* count : {"Nr egne", "Antal egne", "Nr forening", "Antal forening", "Nr sektion", "Antal sektion",
                                  "Antal præmier"})
            EXPECT_EQ(rs.value(QString::fromUtf8(count)).numberValue(), f.counts[std::size_t(i++)].numberValue()) << count;
        EXPECT_EQ(rs.value(QStringLiteral("Station")).rawText(), f.station.rawText());
        EXPECT_EQ(rs.value(QStringLiteral("Sektionspoint")).isNull(), f.sektionspoint.isNull());
        if (!f.sektionspoint.isNull()) {
            EXPECT_DOUBLE_EQ(rs.value(QStringLiteral("Sektionspoint")).numberValue(), f.sektionspoint.numberValue());
        }
        // A 73-character line ends with the points and has no Slag sektion, so the column must be
        // null.
        EXPECT_TRUE(rs.value(QStringLiteral("Slag sektion")).isNull());
    }
}

} // namespace
} // namespace pv::fedimport
