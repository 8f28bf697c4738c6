// The remote-strike dialog's logic: the week's races and the folder setting.

#include "core/settings.h"
#include "platform/files/files.h"
#include "tests/support/timing_fixture.h"
#include "timing_import/remote_strike.h"

using namespace pv;
using namespace pv::timing;

namespace {

using RemoteStrikeTest = test::TimingFixture;

// Whole lists are compared, so the order counts as well as the content: 88, then 91, then 95. A
// week without matching races gives an empty list.
TEST_F(RemoteStrikeTest, RacesOfTheWeekWithAKnownStationInColourCodeOrder)
{
    EXPECT_EQ(remoteStrikeRaceItems(club.db, QStringLiteral("05")),
              (QStringList{QStringLiteral("88 - Padborg"), QStringLiteral("91 - Hamburg"), QStringLiteral("95 - Padborg")}));
    EXPECT_TRUE(remoteStrikeRaceItems(club.db, QStringLiteral("06")).isEmpty());
}

TEST_F(RemoteStrikeTest, FolderSettingAndDefault)
{
    const QString fallback = files::documentsFolder() + QStringLiteral("/Kelvor Fernabschlag");
    EXPECT_EQ(remoteStrikeFolderSetting(), fallback);
    // The key stands in the file with nothing after the equals sign. This is a different case from
    // the missing key above, and both must end in the default folder.
    program.write(QStringLiteral("QVN.INI"), "[Import]\r\nKelvorRemoteStrikeFileLocation=\r\n");
    EXPECT_EQ(remoteStrikeFolderSetting(), fallback) << "an empty value is no value";
    settings::setKelvorRemoteStrikeFileLocation(QStringLiteral("/data/kelvor"));
    EXPECT_EQ(remoteStrikeFolderSetting(), QStringLiteral("/data/kelvor"));
    // The separator is added only where it is missing, so a folder already ending in one comes
    // back unchanged.
    EXPECT_EQ(withSeparator(QStringLiteral("/data/kelvor")), QStringLiteral("/data/kelvor/"));
    EXPECT_EQ(withSeparator(QStringLiteral("/data/kelvor/")), QStringLiteral("/data/kelvor/"));
}

TEST_F(RemoteStrikeTest, ChosenItemsGiveRaceFlags)
{
    // Both items name the same station, so only the number in front can tell them apart: "88 -
    // Padborg" sets bit 88. The count of two shows that no other bit is set.
    const std::bitset<100> flags = raceFlags({QStringLiteral("88 - Padborg"), QStringLiteral("95 - Padborg")});
    EXPECT_EQ(flags.count(), 2u);
    EXPECT_TRUE(flags.test(88));
    EXPECT_TRUE(flags.test(95));
    EXPECT_TRUE(raceFlags({}).none());
}

} // namespace
