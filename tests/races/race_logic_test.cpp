/*
 * Checks the logic behind the race list, the creation of a race and the race dialog, without
 * opening a window. Pure text rules are tested through tables of input and expected result; the
 * rest runs on a RaceClub database that each test creates and fills for itself. Functions that can
 * refuse return an optional, a variant or an outcome with a message, and the tests compare the
 * exact Danish text as well as the box that should get the focus. The last part covers switching
 * by colour code, the check for a stake and the letters of the race kind.
 */
#include "core/settings.h"
#include "platform/value/conversions.h"
#include "races/new_race.h"
#include "races/race_dialog_data.h"
#include "races/race_list.h"
#include "races/race_texts.h"
#include "tests/races/race_fixture.h"
#include "tests/support/program_folder.h"

#include <QSet>

#include <gtest/gtest.h>

namespace pv::races {
namespace {

using test::RaceClub;

// Makes Null visible as a text, so a comparison can tell it from an empty string and from "0".
QString str(const Variant& v)
{
    return v.isNull() ? QStringLiteral("<Null>") : CStr(v);
}

// ---- Race list ------------------------------------------------------------------------------

TEST(RaceListSetting, OnlyTheExactTextTrueTurnsTheCountersOn)
{
    // The letter æ in the key is written as the single byte E6, not as UTF-8, so the setting must
    // be found in a file with that encoding. A missing key, an empty value and "true" in lower
    // case all leave the counters off.
    const struct {
        const char* file;
        bool on;
    } cases[] = {
        {"[Kapflyvninger]\r\nVis t\xE6llere=True\r\n", true},
        {"[Kapflyvninger]\r\nVis t\xE6llere=true\r\n", false},
        {"[Kapflyvninger]\r\nVis t\xE6llere=\r\n", false},
        {"[Kapflyvninger]\r\n", false},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps the INI text of one case from reaching the next.
        test::ProgramFolder folder;
        folder.write(QStringLiteral("QVN.INI"), QByteArray(c.file));
        EXPECT_EQ(settings::visTaellere(), c.on) << c.file;
    }
}

TEST(RaceList, CountsEntriesBySexAndListsRacesWithoutStationOrEntries)
{
    RaceClub club;
    club.addStation("123", "Padborg");
    // The three races cover the joins of the list: one with station and entries, one without
    // entries and one without a station. An inner join would drop the last two.
    const int withEntries = club.addRace(12, "81 - Privat", Variant("123"));
    const int noEntries = club.addRace(12, "95 - Blå skema", Variant("123"));
    const int noStation = club.addRace(13, "81 - Privat");
    club.addEntry(withEntries, "123-21-0001", "A");
    club.addEntry(withEntries, "123-21-0002", "A");
    club.addEntry(withEntries, "123-21-0003", "U");
    club.addEntry(withEntries, "123-24-0004", "X");

    struct Row {
        QString navn, duer, hanner, hunner, unger;
    };
    // Reads the list into a map by race key, so the checks don't depend on row order. Column 0 is
    // the key and column 5 the station name; the field count of 25 must hold with counters on and
    // off, so a caller can use the same positions in both.
    auto rows = [&](bool counters) {
        QMap<int, Row> out;
        dao::Recordset rs = club.db.openRecordset(raceListSource(counters), dao::RecordsetType::Snapshot, dao::dbReadOnly);
        EXPECT_EQ(rs.fieldCount(), 25);
        for (; !rs.eof(); rs.moveNext())
            out[CLng(rs.value(0))] = Row{str(rs.value(5)), str(rs.value(QStringLiteral("Antal duer"))),
                                         str(rs.value(QStringLiteral("Hanner"))), str(rs.value(QStringLiteral("Hunner"))),
                                         str(rs.value(QStringLiteral("Unger")))};
        return out;
    };
    const QMap<int, Row> on = rows(true);
    ASSERT_EQ(on.size(), 3);
    // The four entries are two A, one U and one X, which the list shows as 2 Hanner, 1 Hunner and
    // 1 Unger.
    EXPECT_EQ(on[withEntries].duer, "4");
    EXPECT_EQ(on[withEntries].hanner, "2");
    EXPECT_EQ(on[withEntries].hunner, "1");
    EXPECT_EQ(on[withEntries].unger, "1");
    EXPECT_EQ(on[withEntries].navn, "Padborg");
    // A race without entries shows 0 while the counters are on. Null is kept for counters that are
    // switched off, as checked further down.
    EXPECT_EQ(on[noEntries].duer, "0");
    EXPECT_EQ(on[noEntries].hanner, "0");
    EXPECT_EQ(on[noEntries].unger, "0");
    EXPECT_EQ(on[noStation].navn, "<Null>");

    const QMap<int, Row> off = rows(false);
    ASSERT_EQ(off.size(), 3);
    EXPECT_EQ(off[withEntries].duer, "<Null>");
    EXPECT_EQ(off[withEntries].unger, "<Null>");
}

TEST(RaceList, OpensOnTheFirstRaceOfTheCurrentWeekOrLaterElseTheLast)
{
    RaceClub club;
    EXPECT_FALSE(raceListOpeningKey(club.db, Variant(12)).has_value()) << "an empty list has no row";
    const int w10 = club.addRace(10, "81 - Privat");
    // The 95 race of week 12 is added before the 81 race. The list must open on the 81 race, so
    // the order within a week follows the colour code and not the key.
    const int w12b = club.addRace(12, "95 - Blå skema");
    const int w12a = club.addRace(12, "81 - Privat");
    const int w20 = club.addRace(20, "81 - Privat");
    // Week 11 has no race and moves forward to week 12, week 13 to week 20. Weeks 21 and 53 have
    // nothing after them and fall back to the last race.
    const struct {
        int week;
        int key;
    } cases[] = {{1, w10}, {10, w10}, {11, w12a}, {12, w12a}, {13, w20}, {20, w20}, {21, w20}, {53, w20}};
    for (const auto& c : cases)
        EXPECT_EQ(raceListOpeningKey(club.db, Variant(c.week)), c.key) << "week " << c.week;
    (void)w12b;
}

// ---- New race ---------------------------------------------------------------------------------

TEST(NewRace, RegistryFollowsTheColourCodesFirstTwoCharacters)
{
    // The codes are compared as text. Up to "87" gives Privat, "88" to "94" Qvn, "95" and "96"
    // Sektion, and "97" Privat again; an empty code gives no registry.
    const struct {
        const char* code;
        const char* regi;
    } cases[] = {{"", ""}, {"81 - Privat", "Privat"}, {"87", "Privat"}, {"88 - x", "Qvn"}, {"94", "Qvn"},
                 {"95 - Blå skema", "Sektion"}, {"96 - Gul skema", "Sektion"}, {"97 - Privat", "Privat"},
                 {"9", "Qvn"}}; // "9" lies between "88" and "94" as text
    for (const auto& c : cases)
        EXPECT_EQ(registryOf(QString::fromUtf8(c.code)), QString::fromUtf8(c.regi)) << c.code;
}

TEST(NewRace, TwoDigitsCompleteToTheirColourCode)
{
    EXPECT_EQ(completeColourCode("95"), QStringLiteral("95 - Blå skema"));
    EXPECT_EQ(completeColourCode("81"), QStringLiteral("81 - Privat"));
    // Two digits alone are not enough: "86" has no colour code to complete to. One digit, or a
    // digit with a letter, gives nothing either.
    EXPECT_FALSE(completeColourCode("86"));
    EXPECT_FALSE(completeColourCode("9"));
    EXPECT_FALSE(completeColourCode("9x"));
    EXPECT_EQ(newRaceWeeks().size(), 53);
    EXPECT_EQ(newRaceWeeks().first(), "1");
    EXPECT_EQ(newRaceColourCodes().size(), 9);
}

TEST(NewRace, RefusalsComeInTheirOrderWithTheirFocus)
{
    using F = NewRaceRefusal::Focus;
    // The rows follow the order of the checks: first the three empty fields, then the validity of
    // week and code. "86" with no registry is therefore reported as a missing registry, and only
    // with "Privat" filled in as an invalid code.
    const struct {
        const char *uge, *kode, *regi, *message;
        F focus;
    } cases[] = {
        {"", "", "", "Der er ikke angivet nogen uge.", F::Uge},
        {"12", "", "", "Der er ikke angivet nogen farvekode.", F::Farvekode},
        {"12", "86", "", "Der er ikke angivet noget regi.", F::Regi},
        {"05", "81 - Privat", "Privat", "Ugyldig Uge.", F::Uge},
        {"54", "81 - Privat", "Privat", "Ugyldig Uge.", F::Uge},
        {"12", "86", "Privat", "Ugyldig farvekode.", F::Farvekode},
        {"12", "81 - privat", "Privat", "Ugyldig farvekode.", F::Farvekode},
    };
    // ASSERT_TRUE comes first because the message and focus are read through the optional, which
    // must not be empty.
    for (const auto& c : cases) {
        const auto refusal = checkNewRace(c.uge, QString::fromUtf8(c.kode), c.regi);
        ASSERT_TRUE(refusal) << c.uge << " " << c.kode;
        EXPECT_EQ(refusal->message, QString::fromUtf8(c.message));
        EXPECT_EQ(refusal->focus, c.focus) << c.message;
    }
    EXPECT_FALSE(checkNewRace("12", "95 - Blå skema", "Sektion"));
}

TEST(NewRace, ADuplicateOfWeekAndWholeColourCodeIsRefusedAndStoresNothing)
{
    RaceClub club;
    // Two stored races share week and digits, so the refusal must come from the one with the same
    // whole text. The message names only the two digits.
    club.addRace(12, "81 - Privat");
    club.addRace(12, "81 - Privat gammel");
    const auto outcome = createRace(club.db, "12", "81 - Privat", "Privat");
    ASSERT_TRUE(std::holds_alternative<NewRaceRefusal>(outcome));
    EXPECT_EQ(std::get<NewRaceRefusal>(outcome).message, "Der er allerede oprettet kapflyvning af farvekode 81 i uge 12.");
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 2);
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier"), 0);
    // Another colour-code text of the same two digits is no duplicate.
    EXPECT_TRUE(std::holds_alternative<CreatedRace>(createRace(club.db, "12", "81 - Privat ny", "Privat")));
}

TEST(NewRace, CopiesSupplementsAndPrizeTemplatesAndIsMarkedForRecalculation)
{
    RaceClub club;
    club.exec("DELETE FROM Markering");
    club.exec("INSERT INTO Markering (Id, Tillæg_per_due, Fast_tillæg, Kun_en_kontpræmie_pr_slag) VALUES (1, 150, 2000, True)");
    // Row r gets Antal 10 * r and Værdi 25 * r, and only row 2 has UdbetalesIkke set. Row 2 is
    // thus 20, 50 and true, which the check on the copied rows looks for.
    for (int r = 1; r <= 3; ++r)
        club.exec("INSERT INTO KontantpræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (?, ?, ?, ?)",
                  {Variant(r), Variant(10 * r), Variant(25.0 * r), Variant(r == 2)});
    club.exec("INSERT INTO SlagpræmieInit (Række, Antal, Værdi, UdbetalesIkke) VALUES (1, 1, 100, False)");

    const auto outcome = createRace(club.db, "12", "95 - Blå skema", "Sektion");
    ASSERT_TRUE(std::holds_alternative<CreatedRace>(outcome));
    // The result carries the key of the new race, which the queries below use to find the race row
    // and its prize rows.
    const CreatedRace race = std::get<CreatedRace>(outcome);
    EXPECT_EQ(CStr(race.uge), "12");
    EXPECT_EQ(CStr(race.farvekode), "95 - Blå skema");

    // Only the row with the returned key is read, so a wrong key would show up as an empty
    // recordset.
    dao::Recordset rs = club.db.openRecordset("SELECT * FROM Kapflyvninger WHERE RecordCounter = ?",
                                              dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(race.key)});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(CStr(rs.value("Regi")), "Sektion");
    EXPECT_EQ(CLng(rs.value("Tillæg_Due")), 150);
    EXPECT_EQ(CLng(rs.value("Tillæg_Fast")), 2000);
    EXPECT_TRUE(CBool(rs.value("Kun_en_kontpræmie_pr_slag")));
    EXPECT_TRUE(CBool(rs.value("Beregn"))) << "the table's default marks a new race";

    // All three cash templates must be copied with KapRef set to the new race; the loft prize goes
    // to its own table, SlagPræmier.
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier WHERE KapRef = ?", {Variant(race.key)}), 3);
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier WHERE KapRef = ? AND Række = 2 AND Antal = 20 AND Værdi = 50 "
                         "AND UdbetalesIkke",
                         {Variant(race.key)}),
              1);
    EXPECT_EQ(club.count("SELECT * FROM SlagPræmier WHERE KapRef = ? AND Værdi = 100", {Variant(race.key)}), 1);
}

TEST(NewRace, WithoutMarkeringAndTemplatesTheTableDefaultsStay)
{
    RaceClub club;
    club.exec("DELETE FROM Markering");
    // An empty Markering is no error: the race is created, its supplement fields stay Null instead
    // of becoming 0, and no prize rows appear.
    const auto outcome = createRace(club.db, "3", "97 - Privat", "Privat");
    ASSERT_TRUE(std::holds_alternative<CreatedRace>(outcome));
    dao::Recordset rs = club.db.openRecordset("SELECT * FROM Kapflyvninger", dao::RecordsetType::Snapshot);
    EXPECT_TRUE(rs.value("Kun_en_kontpræmie_pr_slag").isNull());
    EXPECT_TRUE(rs.value("Tillæg_Due").isNull());
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier"), 0);
}

TEST(NewRace, AFailureAfterTheRaceRowLeavesNothing)
{
    RaceClub club;
    club.exec("INSERT INTO KontantpræmieInit (Række, Antal, Værdi) VALUES (1, 1, 10)");
    // Removing the loft prize table makes createRace fail while it copies templates. The cash
    // template inserted above gives it a row to copy, so both the race and its prizes must be
    // undone when the exception leaves the function.
    club.db.deleteTableDef("SlagpræmieInit");
    EXPECT_THROW(createRace(club.db, "12", "81 - Privat", "Privat"), RuntimeError);
    EXPECT_EQ(club.count("SELECT * FROM Kapflyvninger"), 0);
    EXPECT_EQ(club.count("SELECT * FROM KontantPræmier"), 0);
}

// ---- Race dialog ----------------------------------------------------------------------------

TEST(RaceTexts, LoftAndStationTexts)
{
    // The loft name begins after "005 - ", so a shorter text has no name but can still have a
    // code. Fewer than three characters give no code. Spaces that belong to the name are kept:
    // "012 -  Ole " gives " Ole ".
    const struct {
        const char *text, *slag, *kode;
    } cases[] = {{"005 - Hansen", "Hansen", "005"}, {"005 - ", "", "005"}, {"005 -", "", "005"},
                 {"005", "", "005"}, {"05", "", ""}, {"", "", ""}, {"012 -  Ole ", " Ole ", "012"}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetSlag(c.text), c.slag) << c.text;
        EXPECT_EQ(GetSlagKode(c.text), c.kode) << c.text;
    }
    // The number is padded to three digits, so the text can be split again by GetSlag and
    // GetSlagKode.
    EXPECT_EQ(loftText(Variant(5), Variant("Hansen")), "005 - Hansen");
    EXPECT_EQ(stationNumberOf("123"), "123");
    EXPECT_EQ(stationNumberOf("123 Padborg Syd"), "123");
    EXPECT_EQ(stationNumberOf(""), "");

    RaceClub club;
    club.addStation("123", "Padborg");
    EXPECT_EQ(stationText(club.db, "123"), "123 Padborg");
    EXPECT_EQ(stationText(club.db, "999"), "");
    // The typed text is only a value to look for. Read as SQL, the condition would be true for
    // every row and return Padborg.
    EXPECT_EQ(stationText(club.db, "1' OR '1'='1"), "");
    EXPECT_EQ(raceCaption("12", "81 - Privat", "123 Padborg"), "Uge 12 - 81 - Privat - 123 Padborg");
}

TEST(RaceDialogData, LoadListsKeepTheirOrderAndHerdNumbers)
{
    RaceClub club;
    // The lofts are added out of order to show that the list sorts by Kodenr: 2, 3, 7. Loft 9 is
    // temporary and must be missing.
    club.addLoft(7, "Jensen");
    club.addLoft(2, "Hansen", Variant::null());
    club.addLoft(3, "Olsen", Variant(" "));
    club.addLoft(9, "Lokal", Variant("1"), true);
    const QList<LoftItem> lofts = dialogLofts(club.db);
    ASSERT_EQ(lofts.size(), 3);
    EXPECT_EQ(lofts[0].text(), "002 - Hansen");
    // Only Null counts as having no herd number, so the test is not for an empty or blank text.
    EXPECT_FALSE(lofts[0].hasHerdNumber);
    EXPECT_TRUE(lofts[1].hasHerdNumber) << "a blank is a herd number";
    EXPECT_TRUE(lofts[2].hasHerdNumber);

    club.addStation("200", "Rødby");
    club.addStation("100", "Padborg");
    EXPECT_EQ(stationTexts(club.db), QStringList({"100 Padborg", "200 Rødby"}));

    club.addRace(20, "97 - Privat");
    club.addRace(20, "91 - Orange skema");
    club.addRace(3, "81 - Privat");
    // Weeks sort as numbers, since as text "20" would come before "3". Week 20 appears once
    // although it has two races.
    EXPECT_EQ(raceWeeks(club.db), QStringList({"3", "20"}));
    EXPECT_EQ(weekColourCodes(club.db, Variant(20)), QStringList({"91 - Orange skema", "97 - Privat"}));
}

TEST(WeekSwitch, PrefersTheSameColourCodeElseTheFirstUnopenedRace)
{
    RaceClub club;
    // The shown race is a 93 race of week 19, so a switch to week 20 looks for code 93 first. Week
    // 20 has three races, and week 5 has one.
    const int shown = club.addRace(19, "93 - Hvid skema");
    const int orange = club.addRace(20, "91 - Orange skema");
    const int hvid = club.addRace(20, "93 - Hvid skema");
    const int privat = club.addRace(20, "97 - Privat");
    const int only5 = club.addRace(5, "81 - Privat");

    using O = WeekSwitch::Outcome;
    // With 93 already open the choice goes through the remaining codes in order: 91, then 97 once
    // 91 is open too. With all three open there is no race to switch to. A week that isn't a
    // number from 1 to 53 makes the search fail instead of reporting an empty week.
    const struct {
        const char* week;
        QSet<int> open;
        O outcome;
        int key;
    } cases[] = {
        {"20", {shown}, O::Switched, hvid},
        {"20", {shown, hvid}, O::Switched, orange},
        {"20", {shown, orange}, O::Switched, hvid},
        {"20", {shown, orange, hvid}, O::Switched, privat},
        {"20", {shown, orange, hvid, privat}, O::NoUnopenedRace, 0},
        {"21", {shown}, O::NoUnopenedRace, 0},
        {"05", {only5}, O::NoUnopenedRace, 0}, // "05" is week 5, whose only race this dialog shows
        {"5", {shown}, O::Switched, only5},
        {"x", {shown}, O::SearchFailed, 0},
        {"", {shown}, O::SearchFailed, 0},
        {"54", {shown}, O::SearchFailed, 0},
        {"20 OR 1=1", {shown}, O::SearchFailed, 0},
    };
    for (const auto& c : cases) {
        // The caller tells through the callback which races are open; the search itself only knows
        // the database.
        const WeekSwitch s = findWeekSwitch(club.db, c.week, "93 - Hvid skema",
                                            [&](int key) { return c.open.contains(key); });
        EXPECT_EQ(s.outcome, c.outcome) << c.week;
        // The key has a meaning only after a successful switch, so the other rows put 0 there and
        // it is not compared.
        if (c.outcome == O::Switched) {
            EXPECT_EQ(s.key, c.key) << c.week;
            EXPECT_EQ(s.farvekode, CStr(club.db.openRecordset(QStringLiteral("SELECT Farvekode FROM Kapflyvninger WHERE RecordCounter = %1").arg(c.key)).value(0)));
        }
    }
    const WeekSwitch s = findWeekSwitch(club.db, "20", "", [&](int key) { return key == orange; });
    EXPECT_EQ(s.farvekoder, QStringList({"91 - Orange skema", "93 - Hvid skema", "97 - Privat"}))
        << "the colour-code list holds every race of the week, also open ones";
    EXPECT_EQ(CStr(s.week), "20");
    // The message repeats the week as it was typed, "05" and not 5. A WeekSwitch that nobody has
    // filled in reads as a failed search.
    WeekSwitch none;
    none.outcome = O::NoUnopenedRace;
    EXPECT_EQ(none.message("05"), "Der er ingen uåbnede kapflyvning for uge 05.");
    EXPECT_EQ(WeekSwitch().message("x"), "Fejl ved søgning efter ny kapflyvning.");
}

TEST(RaceDialogData, TabRefusals)
{
    using B = TabRefusal::Box;
    // A null message means that the tab may open. Tab 1 asks for the race kind in a Qvn race only;
    // tabs 2 and 3 need date and time, and a missing date is reported first when both are empty;
    // tab 4 needs the final flag. Tabs 0, 5 and 6 open even with everything empty.
    const struct {
        int tab;
        TabGate gate;
        const char* message;
        TabRefusal::Box focus;
    } cases[] = {
        {1, {"Qvn", "", "01-06-25", "12:00", false}, "Angiv Lang, Mellem eller Land.", B::LMU},
        {1, {"Qvn", "L", "", "", false}, nullptr, {}},
        {1, {"Sektion", "", "", "", false}, nullptr, {}},
        {2, {"Privat", "", "", "12:00", true}, "Der er ikke angivet slipdato.", B::Slipdato},
        {2, {"Privat", "", "01-06-25", "", true}, "Der er ikke angivet sliptid.", B::SlipTid},
        {3, {"Privat", "", "", "", true}, "Der er ikke angivet slipdato.", B::Slipdato},
        {3, {"Privat", "", "01-06-25", "", true}, "Der er ikke angivet sliptid.", B::SlipTid},
        {3, {"Privat", "", "01-06-25", "12:00", false}, nullptr, {}},
        {4, {"Privat", "", "", "", false}, "Der er ikke angivet slagspil for denne kapflyvning.", B::Slagspil},
        {4, {"Privat", "", "", "", true}, nullptr, {}},
        {0, {"Qvn", "", "", "", false}, nullptr, {}},
        {5, {"Qvn", "", "", "", false}, nullptr, {}},
        {6, {"Qvn", "", "", "", false}, nullptr, {}},
    };
    for (const auto& c : cases) {
        const auto r = tabRefusal(c.tab, c.gate);
        // Stops before the message is compared, because a null message has no text to check
        // against.
        ASSERT_EQ(r.has_value(), c.message != nullptr) << "tab " << c.tab;
        if (r) {
            EXPECT_EQ(r->message, QString::fromUtf8(c.message));
            EXPECT_EQ(r->focus, c.focus);
        }
    }
}

TEST(RaceDialogData, EmptiedFieldsAreStoredAsNull)
{
    RaceClub club;
    const int race = club.addRace(12, "81 - Privat");
    club.exec("UPDATE Kapflyvninger SET MaxAntDuer = 10, LMU = 'L', MaxAntSport = 3");
    // Only the named fields are set to Null. MaxAntSport is left out of the list and must keep its
    // 3.
    storeNullFields(club.db, QString::number(race), {"MaxAntDuer", "LMU"});
    dao::Recordset rs = club.db.openRecordset("SELECT * FROM Kapflyvninger", dao::RecordsetType::Snapshot);
    EXPECT_TRUE(rs.value("MaxAntDuer").isNull());
    EXPECT_TRUE(rs.value("LMU").isNull());
    EXPECT_EQ(CLng(rs.value("MaxAntSport")), 3);
}

} // namespace
} // namespace pv::races

#include "races/race_header.h"

namespace pv::races {
namespace {

// Unlike the switch by week, this search doesn't fall back to another race: it finds the exact
// colour code or gives a reason. A race that is already open is reported differently from one that
// doesn't exist.
TEST(ColourCodeSwitchTest, FindsTheExactColourCodeOfTheWeekOrSaysWhyNot)
{
    test::RaceClub club;
    const int shown = club.addRace(22, "81 - Privat");
    const int blaa = club.addRace(22, "95 - Blå skema");
    // Code 96 exists, but only in week 23, so asking for it in week 22 must give NoRace.
    club.addRace(23, "96 - Gul skema");
    using O = ColourCodeSwitch::Outcome;
    // "95" alone doesn't match "95 - Blå skema", and a code with quotes is looked up as plain
    // text. "2x" is no week, so the search fails before the code matters. A successful switch has
    // an empty message.
    const struct {
        const char *week, *code;
        QSet<int> open;
        O outcome;
        const char* message;
    } cases[] = {
        {"22", "95 - Blå skema", {shown}, O::Switched, ""},
        {"22", "95 - Blå skema", {shown, blaa}, O::AlreadyOpen, "Kapflyvning 95 - Blå skema i uge 22 er allerede åben."},
        {"22", "96 - Gul skema", {shown}, O::NoRace, "Der er ingen kapflyvning i uge 22 med farvekode 96 - Gul skema."},
        {"22", "95", {shown}, O::NoRace, "Der er ingen kapflyvning i uge 22 med farvekode 95."},
        {"22", "95' OR ''='", {shown}, O::NoRace, "Der er ingen kapflyvning i uge 22 med farvekode 95' OR ''='."},
        {"2x", "95 - Blå skema", {shown}, O::SearchFailed, "Fejl ved søgning efter ny kapflyvning."},
    };
    for (const auto& c : cases) {
        const ColourCodeSwitch s = findColourCodeSwitch(club.db, c.week, QString::fromUtf8(c.code),
                                                        [&](int key) { return c.open.contains(key); });
        EXPECT_EQ(s.outcome, c.outcome) << c.code;
        EXPECT_EQ(s.message(c.week, QString::fromUtf8(c.code)), QString::fromUtf8(c.message));
        if (c.outcome == O::Switched) {
            EXPECT_EQ(s.key, blaa);
            EXPECT_EQ(s.farvekode, "95 - Blå skema");
            EXPECT_EQ(CStr(s.week), "22");
        }
    }
}

TEST(StakeCheck, AClassNeedsAStakeInTheRegistrysRow)
{
    test::RaceClub club;
    club.exec("DELETE FROM Indskud");
    // KL_E is 0 and Slagspil is Null, and both count as no stake. KL_P at 5 is the only box that
    // Sektion may tick.
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Sektion', 5, 0, Null)");
    club.exec("INSERT INTO Indskud (Regi, KL_P, KL_E, Slagspil) VALUES ('Qvn', 0, 0, 0)");
    EXPECT_FALSE(stakeRefusal(club.db, "Sektion", StakedBox::KLP));
    EXPECT_EQ(stakeRefusal(club.db, "Sektion", StakedBox::KLE),
              "Indtast først en værdi i E-spil, under 'Indskud, præmier og markeringer'");
    EXPECT_EQ(stakeRefusal(club.db, "Sektion", StakedBox::Slagspil),
              "Indtast først en værdi i feltet Slagspil under 'Indskud, præmier og markeringer'");
    // The same box is accepted for Sektion and refused for Qvn, which shows that the row is chosen
    // by registry.
    EXPECT_EQ(stakeRefusal(club.db, "Qvn", StakedBox::KLP),
              "Indtast først en værdi i P-spil, under 'Indskud, præmier og markeringer'");
    EXPECT_FALSE(stakeRefusal(club.db, "Privat", StakedBox::KLE)) << "a private race is never checked";
    // A missing row differs from a row with zeros: the zero in KL_E was refused above, while no
    // row at all lets the tick through.
    club.exec("DELETE FROM Indskud WHERE Regi = 'Sektion'");
    EXPECT_FALSE(stakeRefusal(club.db, "Sektion", StakedBox::KLE)) << "no stakes row: the tick stands";
}

TEST(RaceKind, OnlyLMUOStayInUpperCase)
{
    // The letter is raised before it is checked, so "m" is kept as "M". The text must be a single
    // letter: "LM" is cleared although both letters are allowed alone.
    const struct {
        const char *typed, *kept;
    } cases[] = {{"m", "M"}, {"L", "L"}, {"u", "U"}, {"o", "O"}, {"x", ""}, {"LM", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(raceKindText(c.typed), c.kept) << c.typed;
}

} // namespace
} // namespace pv::races
