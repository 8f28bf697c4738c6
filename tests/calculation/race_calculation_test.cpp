/*
 * Runs the race calculation against a real database file in a temporary folder and reads the
 * stored columns back. The fixture builds a small club with one marked race; a test adds entries
 * and prize lines, calls calculateRace, BeregnKapflyvning or BeregnFlyvetid, and compares the
 * Deltagere rows in ring order. The "Beregn" mark on the race is the shared state to watch: a
 * marked race is calculated, success clears the mark unless a dialog shows that race, and an error
 * leaves it set. The last tests calculate single entries without a race run.
 */
#include "calculation/flight_time_db.h"
#include "calculation/race_calculation.h"
#include "core/window_kinds.h"
#include "platform/shell/busy.h"
#include "tests/support/fake_windows.h"
#include "tests/support/memory_folder.h"
#include "tests/support/race_tables.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace pv::calc {
namespace {

constexpr double kReleaseDay = 46174; // 1 June 2026
// A time of day as a fraction of a day, so at(6, 0) is 21600 / 86400 = 0.25. Seconds may run past
// 59: at(11, 0, 61) is 11:01:01.
double at(int h, int m, int s = 0) { return (h * 3600 + m * 60 + s) / 86400.0; }

// A club of three lofts and one race of week 23 from station "S1", released 06:00; each loft
// has one clock started the evening before and controlled at 22:00 on the release day.
class RaceCalculation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::Workspace::defaultWorkspace().createDatabase(dir.filePath("data.mdb"));
        pv::dao::Transaction tx(db); // one commit for the whole club
        test::createRaceTables(db);
        int nr = 1;
        // The distances give round speeds from the 06:00 release: Anna's 300 km flown in 300
        // minutes and Bent's 310 km in 310 minutes are both 1000 m/min.
        for (const auto& [name, km] : std::vector<std::pair<const char*, double>>{{"Anna", 300}, {"Bent", 310}, {"Carl", 290}}) {
            // Afstandsliste refers to a loft by this number, while Uroplysninger and the entries
            // hold its name, so both must agree with the Slag row.
            test::addRow(db, "Slag", {{"Kodenr", nr}, {"Navn", name}});
            test::addRow(db, "Afstandsliste", {{"SlagRef", nr}, {"Stationsnr", "S1"}, {"Afstand", km}});
            // A clock error of 0 per second leaves the corrected arrival equal to the entered one,
            // which lets the tests state exact times and speeds.
            test::addRow(db, "Uroplysninger", {{"Slag", name}, {"Ur nr", "1"}, {"UgeRef", 23},
                {"Start dato", Variant::date(kReleaseDay - 1)}, {"Start tid", Variant::date(at(20, 0))},
                {"Kontrol dato", Variant::date(kReleaseDay)}, {"Kontrol tid", Variant::date(at(22, 0))},
                {"Fejlgang_OK", true}, {"Fejlgang/sek", 0.0}});
            ++nr;
        }
        // The field names end in the class number, here the 91 that opens the race's colour code.
        // With Anvend_Plac_Point off, points go by speed.
        test::addRow(db, "Markering", {{"Id", 1}, {"Anvend_Plac_Point", false}, {"MestPoint91", 1000}});
        race = addRace("91 - Åben");
        tx.commit();
    }

    // Adds a marked race and returns its key. A null farvekode stores a race without a colour
    // code.
    int addRace(const char* farvekode)
    {
        test::addRow(db, "Kapflyvninger", {{"Uge", 23}, {"Farvekode", farvekode ? Variant(farvekode) : Variant::null()}, {"Station", "S1"},
            {"SlipDato", Variant::date(kReleaseDay)}, {"Sliptid", Variant::date(at(6, 0))},
            {"Slagpræmier", true}, {"Kun_en_kontpræmie_pr_slag", false}, {"Beregn", true}});
        // The new key is read back as the highest counter in the table, which relies on the
        // counter rising with each race added.
        dao::Recordset rs = db.openRecordset("Select Max(RecordCounter) As Nr From Kapflyvninger", dao::RecordsetType::Snapshot);
        return static_cast<int>(rs.value("Nr").numberValue());
    }

    // An entry without arrival gets a null "Døgn" as well; the others are entered with day 1.
    void addEntry(int raceKey, const char* ring, const char* loft, Variant arrival, Variant sport = Variant::null())
    {
        test::addRow(db, "Deltagere", {{"Ring nummer", ring}, {"KapflyvningREF", raceKey}, {"Uge", 23},
            {"SlagRef", loft}, {"Sportsdue", sport}, {"Ur nr", "1"}, {"Døgn", arrival.isNull() ? Variant::null() : Variant(1)},
            {"Hjemkomst", arrival}});
    }

    // The race of the tests: two birds at exactly 1000 m/min, a refused one, one without arrival.
    void addEntries(int raceKey)
    {
        pv::dao::Transaction tx(db);
        // Minutes flown and speeds for the birds that get one: 300 over 300 km is 1000, 315 over
        // 300 km about 952.4, 310 over 310 km 1000, and 360 over 290 km about 805.6 m/min.
        addEntry(raceKey, "001-26-0001", "Anna", Variant::date(at(11, 0)));
        addEntry(raceKey, "001-26-0002", "Anna", Variant::date(at(11, 15)), "S");
        addEntry(raceKey, "001-26-0003", "Bent", Variant::date(at(11, 10)), "X");
        addEntry(raceKey, "001-26-0004", "Carl", Variant::date(at(12, 0)), "X");
        addEntry(raceKey, "001-26-0005", "Carl", Variant::null());
        addEntry(raceKey, "001-26-0006", "Bent", Variant::date(at(23, 0))); // after the clock's control
        // Three cash prizes for four ranked birds, so the last one goes without, and one loft
        // prize that the first loft takes.
        test::addRow(db, "KontantPræmier", {{"KapRef", raceKey}, {"Række", 1}, {"Antal", 1}, {"Værdi", 100.0}});
        test::addRow(db, "KontantPræmier", {{"KapRef", raceKey}, {"Række", 2}, {"Antal", 2}, {"Værdi", 50.0}});
        test::addRow(db, "SlagPræmier", {{"KapRef", raceKey}, {"Række", 1}, {"Antal", 1}, {"Værdi", 200.0}});
        tx.commit();
    }

    // Reads the whole table, not one race, keyed by ring and then by field name. If a ring occurs
    // twice, the later row overwrites the earlier, so a test that reads entries needs distinct
    // rings.
    std::map<QString, std::map<QString, Variant>> entries()
    {
        std::map<QString, std::map<QString, Variant>> rows;
        dao::Recordset rs = db.openRecordset("Select * From Deltagere", dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            for (int i = 0; i < rs.fieldCount(); ++i)
                rows[rs.value("Ring nummer").rawText()][rs.fieldName(i)] = rs.value(i);
        return rows;
    }

    // The map sorts by ring, so the values come in ring order, whatever order the entries were
    // added in. A misspelt column name raises no error here: operator[] inserts a default Variant.
    std::vector<double> column(const char* name)
    {
        std::vector<double> values;
        for (auto& [ring, row] : entries())
            values.push_back(row[name].numberValue());
        return values;
    }

    bool beregn(int raceKey)
    {
        dao::Recordset rs = db.openRecordset(
            QString("Select Beregn From Kapflyvninger Where RecordCounter = %1").arg(raceKey), dao::RecordsetType::Snapshot);
        // Compared with zero and not with one, because Jet stores True as -1.
        return rs.value("Beregn").numberValue() != 0;
    }

    // Declared before db so that it is destroyed after it: members go in reverse order, and the
    // folder is removed once the database handle is gone.
    QTemporaryDir dir{test::memoryFolderTemplate(QStringLiteral("test_calculation"))};
    dao::Database db;
    int race = 0;
};

using V = std::vector<double>;

TEST_F(RaceCalculation, RanksPlacesAndPaysTheRace)
{
    addEntries(race);
    // The empty last argument means that no dialog is asked about, so the mark is cleared at the
    // end.
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_TRUE(outcome.calculated);

    auto rows = entries();
    EXPECT_EQ(rows["001-26-0001"]["Tid"].rawText(), "05:00:00");
    EXPECT_DOUBLE_EQ(rows["001-26-0001"]["Korrigeret hjemkomst"].numberValue(), at(11, 0));
    EXPECT_DOUBLE_EQ(rows["001-26-0003"]["Meter / min"].numberValue(), 1000.0);

    // Rings 0001..0006: the two birds at 1000 share the first place, the lower serial first.
    EXPECT_EQ(column("Placering"), (V{1, 3, 1, 4, 0, 0}));
    // A loft is placed by its best bird and both its birds carry that place: Anna 1, Bent 2, Carl
    // 3.
    EXPECT_EQ(column("SlagPlac"), (V{1, 1, 2, 3, 0, 0}));
    // Among the sport pigeons "X" counts and "S" does not, so 0003 is first and 0004 second.
    EXPECT_EQ(column("SportPlac"), (V{0, 0, 1, 2, 0, 0}));
    // Prizes go in the order 0001, 0003, 0002, 0004: first 100 cash plus the 200 loft prize, then
    // 50, 50 and nothing.
    EXPECT_EQ(column("Præmie"), (V{300, 50, 50, 0, 0, 0}));
    EXPECT_EQ(column("AntPræmier"), (V{2, 1, 1, 0, 0, 0}));
    EXPECT_EQ(column("Slagnr"), (V{1, 2, 1, 1, 0, 0}));
    EXPECT_EQ(column("Slagnr2"), (V{1, 2, 1, 1, 0, 0}));
    // The totals include birds without a placing: Carl has two entries although one of them has no
    // arrival.
    EXPECT_EQ(column("Slagialt"), (V{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(column("ForeningIalt"), (V{6, 6, 6, 6, 6, 6}));
    // Points are the class maximum times the bird's speed over the winner's: 1000 * 805.6 / 1000,
    // about 805.6.
    EXPECT_DOUBLE_EQ(rows["001-26-0004"]["Point"].numberValue(), 1000.0 * (290000.0 / 360) / 1000.0);

    // The refused bird and the one without arrival end with nothing.
    for (const char* ring : {"001-26-0005", "001-26-0006"}) {
        EXPECT_TRUE(rows[ring]["Tid"].isNull()) << ring;
        EXPECT_EQ(rows[ring]["Meter / min"].numberValue(), 0) << ring;
        EXPECT_TRUE(rows[ring]["Korrigeret hjemkomst"].isNull()) << ring;
        EXPECT_EQ(rows[ring]["Point"].numberValue(), 0) << ring;
    }
    EXPECT_FALSE(beregn(race));
}

TEST_F(RaceCalculation, ALargeRaceIsReadWholePastTheCountOfItsEntries)
{
    // More entries than the calculation reads before it counts them: the count and the lists
    // sized from it leave the reading where it was.
    constexpr int kEntries = 2100;
    {
        pv::dao::Transaction tx(db);
        // Rings padded to five digits sort as text in the same order as their numbers, so column()
        // returns the birds by i. The last bird lands at 11:34:59, well before the clock's
        // control.
        for (int i = 0; i < kEntries; ++i)
            addEntry(race, QString("L-%1").arg(i, 5, 10, QChar('0')).toUtf8().constData(), "Anna",
                Variant::date(at(11, 0, i)));
        tx.commit();
    }
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // The second vector is built from a count and a value: 2100 elements, each of them 2100.
    V placings(kEntries), total(kEntries, kEntries);
    for (int i = 0; i < kEntries; ++i)
        placings[size_t(i)] = i + 1; // in the order they came home, which the rings follow
    EXPECT_EQ(column("Placering"), placings);
    EXPECT_EQ(column("ForeningIalt"), total);
}

TEST_F(RaceCalculation, EqualSpeedsGoByTheirRingsWhateverOrderTheEntriesWereMadeIn)
{
    {
        pv::dao::Transaction tx(db);
        // Both at 1000 m/min, the higher ring made first.
        addEntry(race, "001-26-0009", "Anna", Variant::date(at(11, 0)));
        addEntry(race, "001-26-0008", "Bent", Variant::date(at(11, 10)));
        addEntry(race, "001-26-0007", "Carl", Variant::date(at(12, 0)));
        test::addRow(db, "KontantPræmier", {{"KapRef", race}, {"Række", 1}, {"Antal", 1}, {"Værdi", 100.0}});
        test::addRow(db, "KontantPræmier", {{"KapRef", race}, {"Række", 2}, {"Antal", 1}, {"Værdi", 50.0}});
        tx.commit();
    }
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // Rings 0007, 0008, 0009: the tie is paid by the rings, the lower first.
    EXPECT_EQ(column("Placering"), (V{3, 1, 1}));
    EXPECT_EQ(column("Præmie"), (V{0, 100, 50}));
}

// Two birds of one loft at one speed share the loft's number ("Slagnr") but not its count
// ("Slagnr2"): each column holds its own.
TEST_F(RaceCalculation, BirdsOfOneLoftAtOneSpeedShareSlagnrButNotSlagnr2)
{
    {
        pv::dao::Transaction tx(db);
        addEntry(race, "001-26-0001", "Anna", Variant::date(at(11, 0)));
        addEntry(race, "001-26-0002", "Anna", Variant::date(at(11, 0)));
        addEntry(race, "001-26-0003", "Anna", Variant::date(at(11, 15)));
        tx.commit();
    }
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // The two equal birds are both number 1 and the next is 3, as the shared number uses up two
    // places. The running count goes 1, 2, 3.
    EXPECT_EQ(column("Slagnr"), (V{1, 1, 3}));
    EXPECT_EQ(column("Slagnr2"), (V{1, 2, 3}));
}

TEST_F(RaceCalculation, EqualSpeedsAmongManyGoByTheirRings)
{
    // Birds a second apart, some seconds shared by a second bird with the lower ring, made after
    // it; every bird gets a prize of its own, so the prizes show the race's order.
    constexpr int kSeconds = 160;
    // The ties include the first and the last second and two neighbouring ones, 40 and 41, so that
    // runs at both ends of the order and back to back are tried.
    const std::set<int> shared = {0, 3, 17, 40, 41, 77, 128, kSeconds - 1};
    const auto ring = [](int series, int serial) { return QString("%1-26-%2").arg(series, 3, 10, QChar('0')).arg(serial); };
    {
        pv::dao::Transaction tx(db);
        for (int i = 0; i < kSeconds; ++i) {
            addEntry(race, ring(2, 2000 + i).toUtf8().constData(), "Anna", Variant::date(at(11, 0, i)));
            if (shared.count(i))
                addEntry(race, ring(1, 1000 + i).toUtf8().constData(), "Anna", Variant::date(at(11, 0, i)));
        }
        // One line for each of the 168 birds, with values falling by one, so a prize of 10000 - n
        // tells that its bird was handed the nth prize.
        for (int line = 1; line <= kSeconds + int(shared.size()); ++line)
            test::addRow(db, "KontantPræmier", {{"KapRef", race}, {"Række", line}, {"Antal", 1}, {"Værdi", 10000.0 - line}});
        tx.commit();
    }
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    auto rows = entries();
    // Counts up in the expected order. Second 0 is shared, so ring 001-26-1000 gets 9999 and
    // 002-26-2000 gets 9998; the bird of second 1 then gets 9997.
    int line = 0;
    for (int i = 0; i < kSeconds; ++i) {
        if (shared.count(i)) {
            EXPECT_EQ(rows[ring(1, 1000 + i)]["Præmie"].numberValue(), 10000.0 - ++line) << i;
        }
        EXPECT_EQ(rows[ring(2, 2000 + i)]["Præmie"].numberValue(), 10000.0 - ++line) << i;
    }
}

TEST_F(RaceCalculation, RaceShownInADialogKeepsItsMark)
{
    addEntries(race);
    int asked = 0, busy = 0;
    // The callback is told the race's key and answers whether a dialog shows it. It also notes the
    // busy count, to prove that it is asked while the calculation still counts as busy.
    const KapflyvningOutcome outcome = calculateRace(db, race, [&](std::int32_t key) {
        ++asked;
        busy = shell::busyCount();
        return key == race;
    });
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(busy, 1);
    // The busy count must be back at zero once the call returns, or the program would go on
    // looking occupied.
    EXPECT_EQ(shell::busyCount(), 0);
    EXPECT_TRUE(beregn(race));
    EXPECT_EQ(column("Placering"), (V{1, 3, 1, 4, 0, 0}));

    // Still marked, so the next call calculates again; another race's dialog does not count.
    EXPECT_TRUE(calculateRace(db, race, [&](std::int32_t key) { return key == race + 1; }).calculated);
    EXPECT_FALSE(beregn(race));
}

TEST_F(RaceCalculation, OpenRaceDialogIsFoundAmongTheOpenRecordWindows)
{
    addEntries(race);
    // Without a callback, calculateRace looks among the open record windows itself; this one
    // starts out showing a race that does not exist.
    auto dialog = std::make_unique<test::FakeRecordWindow>(kinds::KapflyvningerDialog, race + 1);
    EXPECT_TRUE(calculateRace(db, race).calculated);
    EXPECT_FALSE(beregn(race)); // another race's dialog does not count

    // The call above cleared the mark, and an unmarked race would be skipped, so it is set again
    // before the dialog moves to this race.
    db.execute(QStringLiteral("Update Kapflyvninger Set Beregn = True"), dao::dbFailOnError);
    dialog->setKey(race);
    EXPECT_TRUE(calculateRace(db, race).calculated);
    EXPECT_TRUE(beregn(race));

    // Closing the dialog is enough here: the mark is still set from the call before, so the race
    // is calculated once more and then unmarked.
    dialog.reset();
    EXPECT_TRUE(calculateRace(db, race).calculated);
    EXPECT_FALSE(beregn(race));
}

TEST_F(RaceCalculation, UnmarkedRaceIsLeftAlone)
{
    addEntries(race);
    db.execute("Update Kapflyvninger Set Beregn = False", dao::dbFailOnError);
    // A race that is not marked is a success without work: ok is true, calculated is false and the
    // entries keep their nulls.
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    EXPECT_TRUE(outcome.ok);
    EXPECT_FALSE(outcome.calculated);
    EXPECT_TRUE(entries()["001-26-0001"]["Tid"].isNull());
}

TEST_F(RaceCalculation, RaceWithoutEntriesIsUnmarked)
{
    // No entries is not an error: the call succeeds, and the mark goes so that the race is not
    // taken up again.
    EXPECT_TRUE(BeregnKapflyvning(db, race));
    EXPECT_FALSE(beregn(race));
}

TEST_F(RaceCalculation, MissingRaceIsAnError)
{
    QString error;
    // The fixture has a single race, so no race has this key. A null key must fail as well, and
    // neither failure may leave the busy count raised.
    EXPECT_FALSE(BeregnKapflyvning(db, race + 100, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(BeregnKapflyvning(db, Variant::null(), &error));
    EXPECT_EQ(shell::busyCount(), 0);
}

TEST_F(RaceCalculation, ErrorLeavesTheRaceAsItWasAndMarked)
{
    // Class 86 has no point fields in Markering: the calculation fails after the first pass.
    const int bad = addRace("86 - Ingen");
    addEntries(bad);
    // Taken before the calculation for comparison. The fixture's own race has no entries, so these
    // rows all belong to the failing race.
    const auto before = entries();
    const KapflyvningOutcome outcome = calculateRace(db, bad, {});
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_TRUE(beregn(bad));
    // The rows must match the old ones field by field, including "Tid" and the speed, which are
    // worked out per entry before the class settings are needed: a failure must not leave half a
    // calculation stored.
    const auto after = entries();
    for (const auto& [ring, row] : before)
        for (const char* f : {"Tid", "Meter / min", "Placering", "ForeningIalt"})
            EXPECT_TRUE(after.at(ring).at(f).identical(row.at(f))) << ring.toStdString() << " " << f;

    // A race without a colour code fails the same way.
    const int empty = addRace(nullptr);
    addEntry(empty, "001-26-0001", "Anna", Variant::date(at(11, 0)));
    EXPECT_FALSE(calculateRace(db, empty, {}).ok);
    EXPECT_TRUE(beregn(empty));
}

TEST_F(RaceCalculation, WithoutClassSettingsTheMissingRowIsTold)
{
    // A class without point fields names the first one it lacks.
    const int bad = addRace("86 - Ingen");
    addEntry(bad, "001-26-0001", "Anna", Variant::date(at(11, 0)));
    EXPECT_TRUE(calculateRace(db, bad, {}).error.contains("MestPoint86"));

    // No row in Markering: that is the error, also for a class without point fields.
    db.execute("Delete From Markering", dao::dbFailOnError);
    // The expected text comes from the DAO error itself, so the test does not depend on its
    // wording.
    const QString noRow = dao::DaoError::of(dao::jet::NoCurrentRecord).text();
    // Class 86 would otherwise complain about its missing field, as above. Getting the same text
    // for both classes shows that the missing row is found first.
    for (const char* farvekode : {"91 - Åben", "86 - Ingen"}) {
        const int key = addRace(farvekode);
        addEntry(key, "001-26-0001", "Anna", Variant::date(at(11, 0)));
        const KapflyvningOutcome outcome = calculateRace(db, key, {});
        EXPECT_FALSE(outcome.ok) << farvekode;
        EXPECT_EQ(outcome.error, noRow) << farvekode;
        EXPECT_TRUE(beregn(key)) << farvekode;
    }
}

TEST_F(RaceCalculation, EntryErrorIsToldAndTheRestIsRanked)
{
    addEntries(race);
    // Without a clock error per second Carl's arrival cannot be corrected, so his bird gets no
    // speed. His other bird has no arrival and gives no error of its own.
    db.execute("Update Uroplysninger Set [Fejlgang/sek] = Null Where Slag = 'Carl'", dao::dbFailOnError);
    const KapflyvningOutcome outcome = calculateRace(db, race, {});
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.entryErrors.size(), 1); // Carl's one bird with an arrival
    // An error on one entry does not fail the race: the other birds keep their placings, Carl's
    // drops to 0, and the mark is cleared as usual.
    EXPECT_EQ(column("Placering"), (V{1, 3, 1, 0, 0, 0}));
    EXPECT_FALSE(beregn(race));
}

TEST_F(RaceCalculation, StepPointsFromTheClassSettings)
{
    // One bird per loft gets points, falling by 100 for each place in the race. Anna's second bird
    // uses up third place without points, so Carl in fourth gets 1000 - 3 * 100 = 700.
    db.execute("Update Markering Set SE_PointPrSlag91 = 1, SE_PointStep91 = 100", dao::dbFailOnError);
    addEntries(race);
    ASSERT_TRUE(calculateRace(db, race, {}).ok);
    // Ranking 0001 (Anna), 0003 (Bent), 0002 (Anna's second: no points), 0004 (Carl).
    EXPECT_EQ(column("Point"), (V{1000, 0, 900, 700, 0, 0}));
}

TEST_F(RaceCalculation, EntryCalculationSeeksTheClubTables)
{
    // The input holds, in order, loft, station, week, clock number, release date and time, day and
    // arrival. It is calculated directly, without a row in Deltagere.
    const FlyvetidOutput out = BeregnFlyvetid(db, FlyvetidInput{"anna", "S1", 23, "1", Variant::date(kReleaseDay),
                                                      Variant::date(at(6, 0)), 1, Variant::date(at(11, 0))});
    EXPECT_EQ(out.result, flyvetid::Computed);
    EXPECT_EQ(out.tid.rawText(), "05:00:00");
    EXPECT_DOUBLE_EQ(out.meterPrMin.numberValue(), 1000.0); // the loft's name is found without regard to case

    // A week without clock data.
    EXPECT_EQ(BeregnFlyvetid(db, FlyvetidInput{"Anna", "S1", 24, "1", Variant::date(kReleaseDay),
                                     Variant::date(at(6, 0)), 1, Variant::date(at(11, 0))})
                  .result,
        flyvetid::NoClock);
}

TEST_F(RaceCalculation, EntryCalculationWithoutTheLookupIndexes)
{
    // A database older than the upgrade step that makes these indexes, as the upgrade's own
    // recalculation of every entry meets it.
    db.tableDef("Uroplysninger").deleteIndex("SlagUrUge");
    db.tableDef("Slag").deleteIndex("Navn");
    db.tableDef("Afstandsliste").deleteIndex("SlagStat");
    // The lookups must give the same answer with the indexes gone, also for a loft name in another
    // case: 300 km in 300 minutes.
    const FlyvetidOutput out = BeregnFlyvetid(db, FlyvetidInput{"anna", "S1", 23, "1", Variant::date(kReleaseDay),
                                                      Variant::date(at(6, 0)), 1, Variant::date(at(11, 0))});
    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(out.tid.rawText(), "05:00:00");
    EXPECT_DOUBLE_EQ(out.meterPrMin.numberValue(), 1000.0);
    EXPECT_EQ(BeregnFlyvetid(db, FlyvetidInput{"Anna", "S1", 24, "1", Variant::date(kReleaseDay),
                                     Variant::date(at(6, 0)), 1, Variant::date(at(11, 0))})
                  .result,
        2);
}

TEST_F(RaceCalculation, EntryOfAJoinedRowIsCalculatedAndStored)
{
    addEntry(race, "001-26-0001", "Anna", Variant::date(at(11, 0)));
    // The join brings in the station and the release from the race, which flyvetidInput reads
    // along with the entry's own fields.
    dao::Recordset rs = db.openRecordset("Select Deltagere.*, Kapflyvninger.Station, Kapflyvninger.SlipDato, "
                                         "Kapflyvninger.Sliptid From Deltagere Inner Join Kapflyvninger On "
                                         "Deltagere.KapflyvningRef = Kapflyvninger.RecordCounter");
    const FlyvetidOutput out = BeregnFlyvetid(db, flyvetidInput(rs));
    // DAO takes field values only between edit and update, so the result is stored inside that
    // pair; without update the changes would be lost.
    rs.edit();
    storeFlyvetid(rs, out);
    rs.update();
    auto row = entries()["001-26-0001"];
    EXPECT_EQ(row["Tid"].rawText(), "05:00:00");
    EXPECT_DOUBLE_EQ(row["Meter / min"].numberValue(), 1000.0);
    // The corrected arrival must come back as a date and not as a plain number, even though the
    // two hold the same value.
    EXPECT_TRUE(row["Korrigeret hjemkomst"].isDate());
    EXPECT_DOUBLE_EQ(row["Korrigeret hjemkomst"].numberValue(), at(11, 0));
}

TEST_F(RaceCalculation, EntryCalculationFollowsAReopenedDatabase)
{
    // Takes the database as a parameter so that the same entry can be calculated through the first
    // handle and through the reopened one.
    const auto speedFor = [&](dao::Database& d) {
        return BeregnFlyvetid(d, FlyvetidInput{"Anna", "S1", 23, "1", Variant::date(kReleaseDay),
                                     Variant::date(at(6, 0)), 1, Variant::date(at(11, 0))})
            .meterPrMin.numberValue();
    };
    EXPECT_DOUBLE_EQ(speedFor(db), 1000.0);
    // Half the distance in the same 300 minutes must give half the speed at once: a distance kept
    // from the call before would still give 1000.
    db.execute("Update Afstandsliste Set Afstand = 150 Where SlagRef = 1", dao::dbFailOnError);
    EXPECT_DOUBLE_EQ(speedFor(db), 500.0);
    // The path is read while the database is open, since it is needed to open the file again after
    // the close.
    const QString path = db.name();
    db.close();
    dao::Database reopened = dao::Workspace::defaultWorkspace().openDatabase(path);
    reopened.execute("Update Afstandsliste Set Afstand = 600 Where SlagRef = 1", dao::dbFailOnError);
    // 600 km in 300 minutes is 2000 m/min; 500 or 1000 would mean that something read through the
    // closed database was still in use.
    EXPECT_DOUBLE_EQ(speedFor(reopened), 2000.0);
    // Gives the fixture an open database again in place of the closed one.
    db = reopened;
}

} // namespace
} // namespace pv::calc
