// The station list on a damaged club file, opened read-only as start-up opens it: whatever the
// person presses in "Skjul", the list tells once why nothing is stored, and keeps the file as it was.
#include "lofts/ui/Stationer.h"
#include "platform/dao/file_state.h"
#include "tests/lofts_ui/lofts_ui_fixture.h"
#include "tests/support/disk_faults.h"

namespace pv::lofts::testing {
namespace {

const QString kReason = QStringLiteral("Klubbens database er beskadiget, og intet gemmes i den.");

struct Damage {
    const char* name;
    const char* table;   // the table with the damaged page
    bool rowsShown;      // the list shows its stations
    bool engineText;     // told as the read that met the damage (the engine's text, then the reason)
};

class StationListOnADamagedFile : public LoftsUiTest, public ::testing::WithParamInterface<Damage> {
protected:
    void SetUp() override
    {
        LoftsUiTest::SetUp();
        // Enough stations for a table of several pages, and entries for another.
        for (int i = 1; i <= 999; ++i)
            club.exec("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES (?, ?, False)",
                      {Variant(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("Station %1").arg(i))});
        session().Db = dao::Database();
        club.db.close();
        test::addParticipants(club.path(), 400);
        test::damageTablePage(club.path(), QString::fromUtf8(GetParam().table));
        dao::setReadOnlyReason(club.path(), kReason);
        club.db = dao::Workspace::defaultWorkspace().openDatabase(club.path(), dao::OpenOptions{false, true, {}});
        session().Db = club.db;
    }
    void TearDown() override
    {
        LoftsUiTest::TearDown();
        dao::setReadOnlyReason(club.path(), {});
    }
};

TEST_P(StationListOnADamagedFile, TellsOnceWhyNothingIsStored)
{
    const Damage& d = GetParam();
    // The damaged read may be told as soon as the list is shown and read.
    ui.setNextAnswer(Answer::Ok);
    auto* stations = showChild(new Stationer);
    forms::DataGrid* grid = stations->grid();
    grid->setFocus();
    ASSERT_EQ(grid->rowCount() > 0, d.rowsShown);
    if (d.rowsShown)
        grid->moveTo(0, 2);
    QTest::keyClicks(grid, "X");
    QTest::keyClicks(grid, " ");
    QTest::keyClick(grid, Qt::Key_Backspace);
    QCoreApplication::processEvents(); // a damaged read is told once its event is done

    ASSERT_EQ(ui.calls().size(), 1) << ui.texts().join(" | ").toStdString();
    const QString told = ui.last().text;
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    if (d.engineText) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("Databaseformatet i '")) && told.endsWith(QStringLiteral("\r\n\r\n") + kReason))
            << told.toStdString();
    } else {
        EXPECT_EQ(told, kReason);
    }
    if (d.rowsShown) {
        EXPECT_EQ(grid->cellValue(0, 2).rawText(), QString()) << "the station is shown as stored";
    }
    EXPECT_TRUE(forms::IsFormLoaded("Stationer"));
}

INSTANTIATE_TEST_SUITE_P(Damaged, StationListOnADamagedFile,
                         ::testing::Values(
                             // The stations read: their flag is refused as on a write-protected file.
                             Damage{"EntriesTable", "Deltagere", true, false},
                             // The stations' own table: the list cannot show them, and says why.
                             Damage{"StationsTable", "Stationer", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pv::lofts::testing
