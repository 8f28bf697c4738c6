/*
 * Checks how a loft's number or name is changed and how the register reads lofts and pigeons.
 * Planning comes first and needs no database: it turns the text of a box and the current value
 * into refused, unchanged or change. renumberLoft() and renameLoft() then carry the new value
 * through the tables that refer to the loft, some by number and some by name. The database tests
 * count rows per table before and after, so that a table left behind or a half-done change shows
 * up. The last tests run the register's sources as real queries.
 */
#include "lofts/loft_changes.h"
#include "lofts/loft_register.h"

#include "platform/dao/database.h"
#include "platform/value/conversions.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

namespace pv::lofts {
namespace {

using Kind = LoftChangePlan::Kind;

TEST(LoftChangePlans, NumberAndNameBoxes)
{
    struct Case {
        const char* box;
        Variant current;
        Kind kind;
        int kodenr;
        const char* message;
    };
    // Box and current value are compared as numbers, so 07 and 007 both equal 7, whether that is
    // stored as a number or as text. Zero is a valid number, and 000 is a change to 0 rather than
    // an empty box.
    const Case numbers[] = {
        {"", Variant(7), Kind::Refused, 0, "Kodenr skal angives."},
        {"07", Variant(7), Kind::Unchanged, 7, ""},
        {"007", Variant("7"), Kind::Unchanged, 7, ""}, // the race dialog's opener keeps the number as text
        {"12", Variant(5), Kind::Change, 12, ""},
        {"0", Variant(5), Kind::Change, 0, ""},
        {"000", Variant(5), Kind::Change, 0, ""},
    };
    for (const Case& c : numbers) {
        const LoftChangePlan plan = planNumberChange(QString::fromUtf8(c.box), c.current);
        EXPECT_EQ(plan.kind, c.kind) << c.box;
        EXPECT_EQ(plan.message, QString::fromUtf8(c.message)) << c.box;
        // A refused plan carries no number worth comparing, so the 0 in the refused row is just a
        // filler.
        if (c.kind != Kind::Refused) {
            EXPECT_EQ(plan.kodenr, c.kodenr) << c.box;
        }
    }
    // Whatever reaches the box past its filter is refused before any SQL.
    for (const char* text : {"1a2", "1 2", "-3", "1;DELETE"})
        EXPECT_EQ(planNumberChange(QString::fromUtf8(text), Variant(5)).kind, Kind::Refused) << text;

    // Names are compared exactly, unlike numbers. An empty box is refused with its own message.
    EXPECT_EQ(planNameChange("", "Nordlys").message, QStringLiteral("Slagnavn skal angives."));
    EXPECT_EQ(planNameChange("Nordlys", "Nordlys").kind, Kind::Unchanged);
    EXPECT_EQ(planNameChange("Nordlys", "nordlys").kind, Kind::Change); // case alone counts
    EXPECT_EQ(planNameChange("Nordlys & Co", "Nordlys").navn, QStringLiteral("Nordlys & Co"));
}

class LoftChanges : public ::testing::Test {
protected:
    // Loft 5 gets one row in each referring table and loft 7 gets none. A count of 1 therefore
    // means carried along and 0 means left behind, and Syd serves both as a taken value and as a
    // loft that must stay untouched.
    void SetUp() override
    {
        addLoft(5, "Nordlys");
        addLoft(7, "Syd");
        // Everything that refers to loft 5 by number ...
        club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (5, '001', 120)");
        club.exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) VALUES (1, 5)");
        club.exec("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (1, 5)");
        club.exec("INSERT INTO DMKapflyvningerSlag (Mesterskab, Slag, Kapflyvning) VALUES ('DM', 5, 1)");
        club.exec("INSERT INTO Forfald (Uge, Slag) VALUES (20, 5)");
        club.exec("INSERT INTO BrugereMedlProg (Slag) VALUES (5)");
        // ... and by name.
        club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (1, '123-24-0001', 'Nordlys')");
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES ('123-24-0001', 'Nordlys')");
        club.exec("INSERT INTO Fodringsserier (SlagRef, År) VALUES ('Nordlys', '25')");
        club.exec("INSERT INTO Fodserier (SlagRef, År) VALUES ('Nordlys', '25')");
        club.exec("INSERT INTO Ure ([Slag Ref], [Ur nr]) VALUES ('Nordlys', '1')");
        club.exec("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES ('Nordlys', '1', 20)");
    }
    void addLoft(int kodenr, const QString& navn)
    {
        // Values are bound as parameters, so a name with quotes in it needs no escaping.
        club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (?, ?, True)", {Variant(kodenr), Variant(navn)});
    }
    // How many rows of each number-keyed table name loft `kodenr`.
    QList<long> byNumber(int kodenr)
    {
        // The counts come in the order of the queries, with Slag first. Tests rely on that when
        // they take first() to ask about the loft itself.
        QList<long> n;
        for (const char* sql : {"SELECT * FROM Slag WHERE Kodenr = ?", "SELECT * FROM Afstandsliste WHERE SlagRef = ?",
                                "SELECT * FROM MesterskaberSlag WHERE Slag = ?", "SELECT * FROM Slagspil WHERE SlagRef = ?",
                                "SELECT * FROM DMKapflyvningerSlag WHERE Slag = ?", "SELECT * FROM Forfald WHERE Slag = ?",
                                "SELECT * FROM BrugereMedlProg WHERE Slag = ?"})
            n << club.count(QString::fromUtf8(sql), {Variant(kodenr)});
        return n;
    }
    // How many rows of each name-keyed table name loft `navn`, compared exactly.
    QList<long> byName(const QString& navn)
    {
        QList<long> n;
        // StrComp with 0 compares binary. A plain = in this SQL ignores case, and could not tell
        // "Nordlys & Co" from "nordlys & co" after a rename that changes nothing but case.
        for (const char* sql : {"SELECT * FROM Slag WHERE StrComp(Navn, ?, 0) = 0",
                                "SELECT * FROM Deltagere WHERE StrComp(SlagRef, ?, 0) = 0",
                                "SELECT * FROM Duebestand WHERE StrComp(SlagRef, ?, 0) = 0",
                                "SELECT * FROM Fodringsserier WHERE StrComp(SlagRef, ?, 0) = 0",
                                "SELECT * FROM Fodserier WHERE StrComp(SlagRef, ?, 0) = 0",
                                "SELECT * FROM Ure WHERE StrComp([Slag Ref], ?, 0) = 0",
                                "SELECT * FROM Uroplysninger WHERE StrComp(Slag, ?, 0) = 0"})
            n << club.count(QString::fromUtf8(sql), {Variant(navn)});
        return n;
    }
    test::ClubDatabase club;
};

// Seven entries, matching the seven queries in byNumber() and in byName(). If a table is added to
// one of them, the expected lists have to follow.
const QList<long> kAllOne{1, 1, 1, 1, 1, 1, 1};
const QList<long> kNone{0, 0, 0, 0, 0, 0, 0};

TEST_F(LoftChanges, RenumberingCarriesEveryNumberKeyedRow)
{
    // The passes build on each other: 5 becomes 12, then 12 becomes 0. The second shows that 0
    // works as a target like any other number.
    for (int target : {12, 0}) {
        const int from = target == 12 ? 5 : 12;
        renumberLoft(club.db, from, target);
        EXPECT_EQ(byNumber(target), kAllOne) << target;
        EXPECT_EQ(byNumber(from), kNone) << target;
    }
    EXPECT_EQ(byNumber(7).first(), 1); // the other loft stays
}

TEST_F(LoftChanges, TakenNumberChangesNoTable)
{
    try {
        renumberLoft(club.db, 5, 7);
        // Reached when no exception came, so that a silently accepted duplicate fails the test.
        FAIL() << "a taken number was accepted";
    } catch (const dao::DaoError& e) {
        EXPECT_EQ(e.number(), dao::jet::DuplicateKey);
    }
    // All seven rows still name loft 5, so the refused change has left no table renumbered.
    EXPECT_EQ(byNumber(5), kAllOne);
    // Also after the exception no transaction may stay open, since later writes on the same
    // connection would then fall inside it.
    EXPECT_EQ(club.db.transactionLevel(), 0);
}

TEST_F(LoftChanges, RenamingCarriesEveryNameKeyedRow)
{
    struct Case {
        const char* from;
        const char* to;
    };
    // Quotes of either kind and the word of a field name are names like any other.
    const Case cases[] = {{"Nordlys", "Nordlys & Co"}, {"Nordlys & Co", "nordlys & co"},
                          {"nordlys & co", "Slag 'Nord'"}, {"Slag 'Nord'", "Nordlys \"A\""},
                          {"Nordlys \"A\"", "Navn"}};
    for (const Case& c : cases) {
        renameLoft(club.db, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(byName(QString::fromUtf8(c.to)), kAllOne) << c.to;
        // Works for the case-only rename as well, because byName() tells capitals from small
        // letters.
        EXPECT_EQ(byName(QString::fromUtf8(c.from)), kNone) << c.to;
    }
    // Syd has a row in Slag and none elsewhere, and the five renames must not have altered that.
    EXPECT_EQ(byName("Syd"), (QList<long>{1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LoftChanges, TakenNameInAnyCaseChangesNoTable)
{
    // SYD differs from the stored Syd in case alone and must be refused too. Both passes can start
    // from Nordlys because a refused rename changes nothing.
    for (const char* taken : {"Syd", "SYD"}) {
        EXPECT_THROW(renameLoft(club.db, "Nordlys", QString::fromUtf8(taken)), dao::DaoError) << taken;
        EXPECT_EQ(byName("Nordlys"), kAllOne) << taken;
    }
}

TEST(LoftRegister, ClubNumberAsThreeDigits)
{
    test::ClubDatabase club;
    struct Case {
        const char* stored; // nullptr: no settings row
        const char* expected;
    };
    const Case cases[] = {{nullptr, "000"}, {"5", "005"}, {"42", "042"}, {"123", "123"}};
    for (const Case& c : cases) {
        // Clears the row of the previous case, which had the same ID, and gives the nullptr case
        // its empty table.
        club.exec("DELETE FROM Generelt");
        if (c.stored)
            club.exec("INSERT INTO Generelt (ID, Forening) VALUES (1, ?)", {Variant(QString::fromUtf8(c.stored))});
        EXPECT_EQ(clubNumberThreeDigits(club.db), QString::fromUtf8(c.expected)) << (c.stored ? c.stored : "no row");
    }
    // The row from the last case, with 123, is still there. A Null in it must give 000, just as a
    // missing row does.
    club.exec("UPDATE Generelt SET Forening = Null");
    EXPECT_EQ(clubNumberThreeDigits(club.db), QStringLiteral("000"));
}

TEST(LoftRegister, FilteredSourcesShowTheLoftsOwnPigeons)
{
    test::ClubDatabase club;
    const QString loft = QStringLiteral("Slag 'Nord'");
    // The fifth pigeon belongs to a loft named Slag, which is the beginning of the other loft's
    // name, so a source that matched part of a name would return it. The quotes in Slag 'Nord'
    // would break a query that pasted the name into its text. The rows with X are the ones
    // expected from OnlyYoung, and those with A and U from OnlyOld.
    for (const auto& [ring, slag, kon] :
         {std::tuple{"005-24-0001", loft, "A"}, std::tuple{"005-25-0002", loft, "X"},
          std::tuple{"123-24-0003", loft, "U"}, std::tuple{"123-25-0004", loft, "X"},
          std::tuple{"123-25-0005", QStringLiteral("Slag"), "X"}})
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES (?, ?, ?)",
                  {Variant(ring), Variant(slag), Variant(kon)});
    // Runs a source the way its users must, passing the SQL together with its parameters. The
    // rings are joined in the order the records come, so the comparisons below check the order as
    // well as the selection.
    auto rings = [&](const RecordSource& source) {
        QStringList r;
        dao::Recordset rs = club.db.openRecordset(source.sql, dao::RecordsetType::Dynaset, 0, source.parameters);
        for (; !rs.eof(); rs.moveNext())
            r << CStr(rs.value(QStringLiteral("Ring nummer")));
        return r.join(u' ');
    };
    EXPECT_EQ(rings(vaccinationSource(loft)), "005-24-0001 005-25-0002 123-24-0003 123-25-0004");
    EXPECT_EQ(rings(vaccinationSource(loft, AgeFilter::OnlyOld)), "005-24-0001 123-24-0003");
    EXPECT_EQ(rings(vaccinationSource(loft, AgeFilter::OnlyYoung)), "005-25-0002 123-25-0004");
    // With 005 given, the loft's rings that begin with 005 are left out and those from 123 remain.
    EXPECT_EQ(rings(ownershipSource(loft, "005")), "123-24-0003 123-25-0004");
    EXPECT_EQ(rings(ownershipSource(loft, "005", AgeFilter::OnlyYoung)), "123-25-0004");
    // Checks the count alone, not the order. Splitting an empty text gives one part, so no pigeons
    // at all would count as 1, which still differs from 4.
    EXPECT_EQ(rings(pigeonSource(loft)).split(u' ').size(), 4);
}

} // namespace
} // namespace pv::lofts
