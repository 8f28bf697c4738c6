/*
 * Tests the commands that create and delete lofts and championships, delete races and mark a race
 * for recalculation. A test fills the tables through SQL, calls one command on club.db and counts
 * the rows left, so what is checked is the database and not just the return value. The tables
 * refer to a loft partly by number and partly by name, and the deletion tests rest on that
 * difference.
 */
#include "core/record_commands.h"

#include "platform/dao/database.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace pv {
namespace {

// GoogleTest builds a new fixture for each test, so the rows of one test are not there in the
// next.
class RecordCommands : public ::testing::Test {
protected:
    // Temp is True unless a test says otherwise, as in a loft made by createNewLoft. False stands
    // for a loft fetched from the secretariat, which may not be deleted.
    void addLoft(int kodenr, const QString& navn, const Variant& temp = Variant(true))
    {
        club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (?, ?, ?)", {Variant(kodenr), Variant(navn), temp});
    }
    test::ClubDatabase club;
};

TEST_F(RecordCommands, NewLoftTakesTheFirstFreeNumberAndName)
{
    struct Case {
        QList<QPair<int, QString>> lofts;
        int expected;
    };
    // A number is taken when a loft has it or when a loft is already called "Slag" with that
    // number. With 1, 2 and 4 in use the answer is 3, the gap, and not 5; with no lofts at all it
    // is 1.
    const Case cases[] = {
        {{{1, "Slag 1"}, {2, "Slag 2"}, {4, "Slag 4"}}, 3},
        {{{1, "A"}, {2, "B"}, {3, "C"}}, 4},
        // Number 6 is free but its name is taken by loft 5.
        {{{1, "A"}, {2, "B"}, {3, "C"}, {4, "D"}, {5, "Slag 6"}}, 7},
        {{}, 1},
    };
    for (const Case& c : cases) {
        // Also removes the loft that the previous case created.
        club.exec("DELETE FROM Slag");
        for (const auto& [n, navn] : c.lofts)
            addLoft(n, navn);
        const NewLoft loft = createNewLoft(club.db);
        EXPECT_EQ(loft.kodenr, c.expected);
        EXPECT_EQ(loft.navn, QStringLiteral("Slag %1").arg(c.expected));
        // Looks the loft up by the returned number and name, so the row must have been written
        // with just those values and marked as temporary.
        EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = ? AND Navn = ? AND Temp = True",
                             {Variant(c.expected), Variant(loft.navn)}),
                  1);
    }
}

TEST_F(RecordCommands, NewChampionshipTypeFollowsTheMpmSetting)
{
    // With no row in Markering the first championship must fall back to type Point; the second is
    // made after the setting is switched on and gets Mpm.
    club.exec("DELETE FROM Markering");
    const int first = createNewChampionship(club.db);
    club.exec("INSERT INTO Markering (Id, Anvend_mpm) VALUES (1, True)");
    const int second = createNewChampionship(club.db);
    // The returned value is the key of the new row, used below to find each championship.
    EXPECT_NE(first, second);
    EXPECT_EQ(club.count("SELECT * FROM Mesterskaber WHERE Recordcounter = ? AND Type = 'Point'", {Variant(first)}), 1);
    EXPECT_EQ(club.count("SELECT * FROM Mesterskaber WHERE Recordcounter = ? AND Type = 'Mpm'", {Variant(second)}), 1);
}

TEST_F(RecordCommands, LoftDeletionRefusals)
{
    addLoft(1, "Fra forbundet", Variant(false));
    addLoft(2, "Tilmeldt");
    addLoft(3, "Slagspil");
    // A Null in Temp does not count as False: this loft may be deleted.
    addLoft(4, "Fri", Variant::null());
    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (1, '123-24-0001', 'Tilmeldt')");
    // Loft 1 is entered in a race as well, so two refusals apply to it. The one about the
    // secretariat must be given.
    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (1, '123-24-0002', 'Fra forbundet')");
    // Slagspil refers to the loft by its number, where Deltagere above uses its name.
    club.exec("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (1, 3)");

    EXPECT_EQ(loftDeletionRefusal(club.db, 1, "Fra forbundet"),
              QStringLiteral("Slaget er indlæst fra sekretariatet og kan derfor ikke slettes."));
    EXPECT_EQ(loftDeletionRefusal(club.db, 2, "Tilmeldt"),
              QStringLiteral("Slaget er tilmeldt kapflyvninger og kan derfor ikke slettes."));
    EXPECT_EQ(loftDeletionRefusal(club.db, 3, "Slagspil"),
              QStringLiteral("Slaget er tilmeldt slagspil og kan derfor ikke slettes."));
    EXPECT_EQ(loftDeletionRefusal(club.db, 4, "Fri"), std::nullopt);
}

TEST_F(RecordCommands, LoftDeletionRemovesExactlyThatLoftsRows)
{
    // Names with quotes must match themselves and nothing else.
    const QString navn = QStringLiteral("O'Hara \"Navn\"");
    addLoft(7, navn);
    addLoft(8, "Navn");
    // Gives both lofts one row in each table, so that a deletion that reaches too far shows as
    // well as one that forgets a table.
    for (const auto& [n, m] : {QPair<int, QString>{7, navn}, QPair<int, QString>{8, "Navn"}}) {
        const dao::Parameters byNumber{Variant(n)}, byName{Variant(m)};
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr) VALUES (?, 'ABC')", byNumber);
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES (?, ?)",
                  {Variant(QStringLiteral("123-24-%1").arg(n, 4, 10, QLatin1Char('0'))), Variant(m)});
        // The column Slag holds the name here but the number in the tables that follow; a deletion
        // by the wrong one would leave the row behind.
        club.exec("INSERT INTO Uroplysninger (Slag, UgeRef, [Ur nr]) VALUES (?, 20, '1')", byName);
        club.exec("INSERT INTO Forfald (Uge, Slag) VALUES (20, ?)", byNumber);
        club.exec("INSERT INTO BrugereMedlProg (Slag) VALUES (?)", byNumber);
        club.exec("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', ?, 1)", byNumber);
        club.exec("INSERT INTO Mesterskabsresultat (MesterskabID, Kodenr) VALUES ('1', ?)", byNumber);
        club.exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (1, ?)", byNumber);
    }
    deleteLoft(club.db, 7, navn);
    // Two rows went into each table. A count of 1 means that one loft's row is gone and the
    // other's kept; 0 would be too much deleted and 2 nothing.
    for (const char* table : {"Slag", "Afstandsliste", "Duebestand", "Uroplysninger", "Forfald", "BrugereMedlProg",
                              "DMKapflyvningerSlag", "Mesterskabsresultat", "MesterskaberSlag"})
        EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM [%1]").arg(table)), 1) << table;
    EXPECT_EQ(club.count("SELECT * FROM Slag WHERE Kodenr = 8"), 1);
}

TEST_F(RecordCommands, RaceDeletionIsAllOrNothing)
{
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (20, '91 - Sprint')");
    const long key = static_cast<long>(
        club.db.openRecordset("SELECT Max(RecordCounter) FROM Kapflyvninger", dao::RecordsetType::Snapshot)
            .value(0)
            .numberValue());
    // The race was the last one inserted, so the highest counter is its key.
    const dao::Parameters k{Variant(static_cast<int>(key))};
    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (?, '123-24-0001', 'A')", k);
    club.exec("INSERT INTO Kontantpræmier (KapRef, Række) VALUES (?, 1)", k);
    club.exec("INSERT INTO Slagpræmier (KapRef, Række) VALUES (?, 1)", k);
    club.exec("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (?, 1)", k);
    // Recordcounter holds the key of the race in this table, and MesterskabsREF that of the
    // championship.
    club.exec("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF) VALUES (?, 1)", k);
    club.exec("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', 1, ?)", k);

    const char* tables[] = {"Kapflyvninger", "Deltagere", "Kontantpræmier", "Slagpræmier",
                            "Slagspil",      "Mesterskabsdeltagere", "DMKapflyvningerSlag"};

    // A failure half-way (the last table refuses) leaves every row in place.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE DELETE ON Kapflyvninger BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // RAISE(ABORT) undoes the failing statement alone. The rows already deleted from the other
    // tables come back only if the deletion as a whole is rolled back.
    EXPECT_ANY_THROW(deleteRace(club.db, static_cast<int>(key)));
    for (const char* table : tables)
        EXPECT_EQ(club.count(QString::fromUtf8("SELECT * FROM [%1]").arg(QString::fromUtf8(table))), 1) << table;

    // With the trigger gone the same race can be deleted, which shows that the failed attempt left
    // nothing in the way.
    ASSERT_EQ(sqlite3_exec(club.db.handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    deleteRace(club.db, static_cast<int>(key));
    for (const char* table : tables)
        EXPECT_EQ(club.count(QString::fromUtf8("SELECT * FROM [%1]").arg(QString::fromUtf8(table))), 0) << table;
}

TEST_F(RecordCommands, ChampionshipDeletionAndRaceMark)
{
    const int k = createNewChampionship(club.db);
    const dao::Parameters p{Variant(k)};
    // Here the championship's key goes into MesterskabsREF; the race deletion finds its rows in
    // the same table by the other column.
    club.exec("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF) VALUES (1, ?)", p);
    club.exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (?, 1)", p);
    club.exec("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) VALUES (?, '123-24-0001')", p);
    // The key is written as text in this table, unlike the others, and the deletion must still
    // find it.
    club.exec("INSERT INTO Mesterskabsresultat (MesterskabID, Kodenr) VALUES (?, 1)", {Variant(QString::number(k))});
    deleteChampionship(club.db, k);
    for (const char* table : {"Mesterskaber", "Mesterskabsdeltagere", "MesterskaberSlag", "MesterskaberDuer",
                              "Mesterskabsresultat"})
        EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM [%1]").arg(table)), 0) << table;

    // Beregn starts as False, so the count below can reach 1 only through the mark.
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Beregn) VALUES (20, '91', False)");
    const int race = static_cast<int>(
        club.db.openRecordset("SELECT Max(RecordCounter) FROM Kapflyvninger", dao::RecordsetType::Snapshot)
            .value(0)
            .numberValue());
    markRaceForRecalculation(club.db, race);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger WHERE Beregn = True"), 1);
}

} // namespace
} // namespace pv
