/*
 * Fills a new club database before each test and gives the tests short calls for adding races,
 * entries and championships in the state a finished race calculation leaves them. A test first
 * calls race(), whose returned key then goes to entry() for the pigeons and to championship() for
 * the races that count. championship() copies week and colour code out of the stored race, so the
 * race has to exist first. Once the calculation under test has run, standings() and row() read
 * back what it stored. All of them work on the one database held by the fixture.
 */
#pragma once

// A club of three lofts (1 Anna, a beginner; 2 Bent, junior; 3 Carl, pensioner) at 100, 200 and
// 300 km from station S1 " Hamborg ", minimum speeds 800 (long races) and 600, and helpers for
// races already calculated, their entries and championships.

#include "calculation/standings_common.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/region.h"
#include "tests/support/club_database.h"
#include "tests/support/race_tables.h"
#include "tests/support/row_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace pv::test {

using namespace pv::calc;

// A race list of the given kinds, keyed 1, 2, ...
inline std::vector<ChampionshipRace> raceList(std::initializer_list<RaceKind> kinds)
{
    // Builds the list in memory without touching the database; two kinds give keys 1 and 2 in the
    // order written, and the other fields of each race keep their defaults.
    std::vector<ChampionshipRace> list;
    std::int32_t key = 1;
    for (RaceKind k : kinds) {
        ChampionshipRace r;
        r.key = key++;
        r.kind = k;
        list.push_back(r);
    }
    return list;
}

class StandingsFixture : public ::testing::Test {
public:
    // Names and texts here contain Danish letters such as the ø in "Køn", so literals are read as
    // UTF-8.
    static QString u(const char* s) { return QString::fromUtf8(s); }

    void SetUp() override
    {
        setCurrentRegion(u("DK"));
        dao::Transaction tx(c.db);
        loft(1, "Anna", true, Variant::null(), "A");
        // Bent's code is a lone apostrophe, the character that ends a text in SQL, so a query that
        // pasted the code in unescaped would fail or pick the wrong rows.
        loft(2, "Bent", false, "J", "'");
        loft(3, "Carl", false, "P", "B");
        // The spaces around the name are stored as they are, so a text made from it shows whether
        // it was trimmed.
        test::addRow(c.db, "Stationer", {{"Stationsnr", "S1"}, {"Navn", " Hamborg "}});
        test::addRow(c.db, "Markering", {{"Id", 1}, {"Hastighed_9192", 800}, {"Hastighed_Andre", 600}});
        tx.commit();
    }

    void loft(int nr, const char* name, bool begynder, Variant markering, const char* kode1)
    {
        // The number is narrowed to 16 bits, so nr must stay within 32767. Slag and Afstandsliste
        // get the same number, which is what ties a loft to its distance.
        test::addRow(c.db, "Slag", {{"Kodenr", Variant::integer(std::int16_t(nr))}, {"Navn", name},
                                    {"Begynder", begynder}, {"Markering", markering}, {"Kode1", kode1}, {"Temp", true}});
        // The distance follows from the number: loft 3 gets 300.0 km.
        test::addRow(c.db, "Afstandsliste", {{"SlagRef", Variant::integer(std::int16_t(nr))}, {"Stationsnr", "S1"},
                                             {"Afstand", 100.0 * nr}});
    }

    int race(int uge, const char* farvekode, Variant lmu = "L")
    {
        // Beregn is false because the race is to count as already calculated; the tests supply
        // points and places themselves through entry().
        test::addRow(c.db, "Kapflyvninger", {{"Uge", uge}, {"Farvekode", farvekode}, {"Station", "S1"}, {"LMU", lmu},
                                             {"Beregn", false}});
        // The key is read back as the highest counter in the table, which is the new race as long
        // as counters rise with each insert. The table can't be empty here, so Max isn't null.
        dao::Recordset rs = c.db.openRecordset(u("Select Max(RecordCounter) As Nr From Kapflyvninger"),
                                               dao::RecordsetType::Snapshot);
        return int(rs.value(u("Nr")).numberValue());
    }

    int championship(std::initializer_list<std::pair<const char*, Variant>> fields, std::initializer_list<int> races)
    {
        dao::Recordset rs = c.db.openRecordset(u("Mesterskaber"), dao::RecordsetType::Table);
        rs.addNew();
        // These three are defaults. The caller's fields are set after them and before update(), so
        // passing "Kode" replaces "K" in the same new row.
        rs.setValue(u("Kode"), u("K"));
        rs.setValue(u("Tittel"), u("Klubmesterskab"));
        rs.setValue(u("Medtag duer"), Variant::null());
        for (const auto& [name, value] : fields)
            rs.setValue(u(name), value);
        rs.update();
        // Finds the new championship the same way race() finds its race, by the highest counter.
        dao::Recordset n = c.db.openRecordset(u("Select Max(Recordcounter) As Nr From Mesterskaber"),
                                              dao::RecordsetType::Snapshot);
        const int key = int(n.value(u("Nr")).numberValue());
        for (int r : races) {
            // Week and colour code come from the stored race, so the two tables agree; a key that
            // race() didn't return would find no row to copy from. With an empty list the
            // championship simply has no races.
            dao::Recordset k = c.db.openRecordset(u("Select Uge, Farvekode From Kapflyvninger Where RecordCounter = ?"),
                                                  dao::RecordsetType::Snapshot, 0, {r});
            test::addRow(c.db, "Mesterskabsdeltagere", {{"Recordcounter", r}, {"MesterskabsREF", key},
                                                        {"Uge", k.value(u("Uge"))}, {"Farvekode", k.value(u("Farvekode"))}});
        }
        return key;
    }

    // One pigeon's result in one race. The last four fields default to null, so a test can stop
    // after field, as in {"001-26-0001", "Anna", 900.0, 1000.0, 1, 10}. The loft is given by name,
    // not by number, and field is the number of entries stored as ForeningIalt.
    struct Entry {
        const char* ring;
        const char* loft;
        double point;
        double mpm;
        int placering;
        int field;
        Variant forening = Variant::null();
        Variant sport = Variant::null();
        Variant koen = Variant::null();
        Variant rSpil = Variant::null();
    };

    void entry(int raceKey, const Entry& e)
    {
        // Uge is 23 whatever week the race was given; KapflyvningREF is what ties the entry to its
        // race.
        test::addRow(c.db, "Deltagere", {{"Ring nummer", e.ring}, {"KapflyvningREF", raceKey}, {"Uge", 23},
                                         {"SlagRef", e.loft}, {"Point", e.point}, {"Meter / min", e.mpm},
                                         {"Placering", e.placering}, {"ForeningIalt", e.field},
                                         {"Forening", e.forening}, {"Sportsdue", e.sport}, {"Køn", e.koen},
                                         {"R_spil", e.rSpil}});
    }

    FieldRow row(int key)
    {
        // Takes the key that championship() returned.
        dao::Recordset rs = c.db.openRecordset(u("Select * From Mesterskaber Where Recordcounter = ?"),
                                               dao::RecordsetType::Snapshot, 0, {key});
        return FieldRow::read(rs);
    }

    // The standings as the calculation left them, in the order of their places.
    test::Rows standings(const char* fields = "Placering, Slag, Points, Points2, Type")
    {
        // Reads the whole result table, whichever championship the rows belong to. Rows that share
        // a Placering have no fixed order among themselves, so a test with ties should not rely on
        // one.
        return test::rowsAsText(c.db, u("Select %1 From Mesterskabsresultat Order By Placering").arg(u(fields)));
    }

    // GoogleTest creates a new fixture object for each test, so no test sees another's rows.
    test::ClubDatabase c;
};

} // namespace pv::test
