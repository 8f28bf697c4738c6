// The calculation on databases made from the club database's own schema: the upgrade's
// recalculation of every entry, and a race result on the current schema.
#include "calculation/race_calculation.h"
#include "calculation/upgrade_host.h"
#include "schema/club_files.h"
#include "tests/support/memory_folder.h"
#include "tests/support/race_tables.h"
#include "platform/dao/transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::calc {
namespace {

// Dates are stored as a count of days and times as a fraction of a day, so 46174 is the release
// day and a moment on it is 46174 plus at(h, m).
constexpr double kReleaseDay = 46174; // 1 June 2026
// Turns a clock time into a fraction of a day: 06:00 is 21600 seconds of 86400, or 0.25.
double at(int h, int m) { return (h * 3600 + m * 60) / 86400.0; }

// Answers the upgrade's questions without a window and keeps what it was told.
class RecordingHost : public CalculatingUpgradeHost {
public:
    using CalculatingUpgradeHost::CalculatingUpgradeHost;
    // Answers No after storing the text, so an error raised during the upgrade still shows up in
    // messages, which the test expects to be empty.
    schema::UpgradeAnswer askAboutError(const QString& text) override
    {
        messages << text;
        return schema::UpgradeAnswer::No;
    }
    void showError(const QString& text) override { messages << text; }
    void showInfo(const QString& text) override { messages << text; }
    QStringList messages;
};

// One loft 300 km from station "S1" with a clock for week 23, and one race released 06:00.
void addClub(dao::Database& db)
{
    // Both tests use these rows, one on the base schema and one on the current one, so a column
    // named here has to exist in both.
    pv::dao::Transaction tx(db);
    test::addRow(db, "Slag", {{"Kodenr", 1}, {"Navn", "Anna"}});
    test::addRow(db, "Afstandsliste", {{"SlagRef", 1}, {"Stationsnr", "S1"}, {"Afstand", 300.0}});
    // The clock runs from 20:00 the day before release to its check at 22:00 on the release day
    // and has no error, so a corrected arrival must equal the time that was clocked.
    test::addRow(db, "Uroplysninger", {{"Slag", "Anna"}, {"Ur nr", "1"}, {"UgeRef", 23},
        {"Start dato", Variant::date(kReleaseDay - 1)}, {"Start tid", Variant::date(at(20, 0))},
        {"Kontrol dato", Variant::date(kReleaseDay)}, {"Kontrol tid", Variant::date(at(22, 0))},
        {"Fejlgang_OK", true}, {"Fejlgang/sek", 0.0}});
    // The entries below and the call calculateRace(db, 1, {}) refer to this race as 1, which holds
    // because it is the first race put into a new database.
    test::addRow(db, "Kapflyvninger", {{"Uge", 23}, {"Farvekode", "91 - Åben"}, {"Station", "S1"},
        {"SlipDato", Variant::date(kReleaseDay)}, {"Sliptid", Variant::date(at(6, 0))}});
    // Two pigeons arrive after 5 and 6 hours, and the third has no arrival and no day. Tid starts
    // as "99:99:99" for all three, so a field the calculation skipped can be told from one it
    // wrote or emptied.
    for (const auto& [ring, arrival] : std::vector<std::pair<const char*, Variant>>{
             {"001-26-0001", Variant::date(at(11, 0))}, {"001-26-0002", Variant::date(at(12, 0))},
             {"001-26-0003", Variant::null()}})
        test::addRow(db, "Deltagere", {{"Ring nummer", ring}, {"KapflyvningREF", 1}, {"Uge", 23}, {"SlagRef", "Anna"},
            {"Ur nr", "1"}, {"Døgn", arrival.isNull() ? Variant::null() : Variant(1)}, {"Hjemkomst", arrival},
            {"Tid", "99:99:99"}});
    tx.commit();
}

Variant entryField(dao::Database& db, const char* ring, const char* fieldName)
{
    // Reads the first row found, which is enough because addClub enters each ring number once.
    dao::Recordset rs = db.openRecordset(
        QString("Select * From Deltagere Where [Ring nummer] = '%1'").arg(ring), dao::RecordsetType::Snapshot);
    return rs.value(QString::fromUtf8(fieldName));
}

TEST(CalculationOnTheSchema, UpgradeRecalculatesEveryEntry)
{
    QTemporaryDir dir(test::memoryFolderTemplate(QStringLiteral("test_calculation")));
    const QString path = dir.filePath("data.mdb");
    schema::createBaseDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    addClub(db);

    RecordingHost host(db);
    // The entries are already there when the upgrade starts, so their new values can only come
    // from its recalculation.
    const schema::UpgradeResult result = schema::runUpgrade(db, host);
    EXPECT_FALSE(result.failed) << host.messages.join("\n").toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();

    EXPECT_EQ(entryField(db, "001-26-0001", "Tid").rawText(), "05:00:00");
    // 300 km flown from 06:00 to 11:00 is 300000 m in 300 minutes, or 1000 m/min.
    EXPECT_DOUBLE_EQ(entryField(db, "001-26-0001", "Meter / min").numberValue(), 1000.0);
    EXPECT_DOUBLE_EQ(entryField(db, "001-26-0001", "Korrigeret hjemkomst").numberValue(), at(11, 0));
    // A pigeon that never came home has its "99:99:99" replaced by null.
    EXPECT_TRUE(entryField(db, "001-26-0003", "Tid").isNull());
    EXPECT_TRUE(entryField(db, "001-26-0003", "Korrigeret hjemkomst").isNull());
    db.close();
}

TEST(CalculationOnTheSchema, RaceResultOnTheCurrentSchema)
{
    QTemporaryDir dir(test::memoryFolderTemplate(QStringLiteral("test_calculation")));
    const QString path = dir.filePath("data.mdb");
    schema::createCurrentDatabase(path);
    dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
    // Gives the 91 races a top score of 1000 points, which the Point check below builds on; it has
    // to be stored before the race is calculated.
    db.execute("Insert Into Markering (Id, MestPoint91) Values (1, 1000)", dao::dbFailOnError);
    addClub(db);

    const KapflyvningOutcome outcome = calculateRace(db, 1, {});
    // Stops the test here on failure, since the fields read below mean nothing without a result.
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(entryField(db, "001-26-0001", "Placering").numberValue(), 1);
    EXPECT_EQ(entryField(db, "001-26-0002", "Placering").numberValue(), 2);
    // The second pigeon flew 300000 m in 360 minutes, 833.33 m/min against 1000 for the first, and
    // so gets 833.33 of the 1000 points.
    EXPECT_DOUBLE_EQ(entryField(db, "001-26-0002", "Point").numberValue(), 1000.0 * 300000 / 360 / 1000);
    // The pigeon without an arrival still gets the totals, and is itself counted in them: 3
    // entries, not 2.
    EXPECT_EQ(entryField(db, "001-26-0003", "SlagIalt").numberValue(), 3);
    EXPECT_EQ(entryField(db, "001-26-0003", "ForeningIalt").numberValue(), 3);
    // After the calculation the race's Beregn flag must be off.
    EXPECT_FALSE(db.openRecordset("Select Beregn From Kapflyvninger", dao::RecordsetType::Snapshot).value("Beregn").numberValue() != 0);
    db.close();
}

} // namespace
} // namespace pv::calc
