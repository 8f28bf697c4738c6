/*
 * Checks how championships are copied, given races, lofts and rings, and saved, and above all that
 * a refused change leaves the stored rows as they were. Each test builds its own club in a
 * database, calls the functions under test on it and reads the tables back. Failures come from two
 * directions: a trigger that refuses inserts into one table, and rows changed or deleted behind
 * the caller's back. In both cases the test expects a RuntimeError and then compares the rows with
 * what was there before.
 */
#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "platform/dao/dao_error.h"
#include "platform/value/errors.h"
#include "tests/championships/championship_club.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pv;
using namespace pv::champs;

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// A source championship with every copied criterion set, plus the two that are not copied.
int criteriaSource(test::ChampionshipClub& club)
{
    const int key = club.addChampionship(u("A1"), u("Due/mpm"));
    // Each field gets a value that differs from an empty one, so a criterion lost in the copy
    // shows. Kun_DM_Duer and Foreningsmarkering1 are set for the opposite reason: the copy must
    // not have them.
    club.exec(u("UPDATE Mesterskaber SET Tittel = 'Årets', [Kun junior duer] = True, [Kun sportsduer] = True, "
                "[Medtag duer] = 4, Design = 'D', [Kun årgang] = '24', Antal_flyvninger = 7, [Køn] = 'U', "
                "Anvend_mpm = True, [Medtag duer under min-mpm] = True, Kun_Begyndere = True, Kun_Pensionister = True, "
                "Kun_kode1 = 'a', Kun_kode2 = 'b', Kun_kode3 = 'c', [Ekskl_Årgang] = '23', Antal_L_flyvninger = 2, "
                "Antal_M_flyvninger = 3, Antal_S_flyvninger = 4, Antal_P_flyvninger = 5, Foreningsmarkering = 'XYZ', "
                "Ekskl_sportsduer = True, TopProc = 20, Kun_DM_Duer = True, Foreningsmarkering1 = 'Q' "
                "WHERE Recordcounter = ?"),
              {Variant(key)});
    return key;
}

} // namespace

TEST(ChampionshipCopy, CopiesCriteriaRacesRingsAndLoftsUnderTheNewKey)
{
    test::ChampionshipClub club;
    const int source = criteriaSource(club);
    // Makes three races, weeks 17 to 19 with colour codes 950, 951 and 952 and counters 100 to
    // 102.
    for (int i = 0; i < 3; ++i)
        club.exec(u("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode, Regi, Station, "
                    "SlipDato, Sliptid, Design) VALUES (?, ?, ?, ?, 'Sektion', '012', #5/17/2026#, #07:30:00#, 'x')"),
                  {Variant(100 + i), Variant(source), Variant(17 + i), Variant(QStringLiteral("95%1").arg(i))});
    club.exec(u("INSERT INTO MesterskaberDuer VALUES (?, '123-24-0007')"), {Variant(source)});
    club.exec(u("INSERT INTO MesterskaberDuer VALUES (?, '045-23-0012')"), {Variant(source)});
    for (int slag = 1; slag <= 5; ++slag)
        club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, ?)"), {Variant(source), Variant(slag)});

    const std::optional<int> copy = copyChampionship(club.db, source);
    // Stops here if there is no copy, because the checks below read the value in it.
    ASSERT_TRUE(copy);
    ASSERT_NE(*copy, source);

    const auto from = readChampionshipRow(club.db, source);
    const auto to = readChampionshipRow(club.db, *copy);
    // Compares stored values rather than texts, so a number that came back as text, or a null as
    // an empty string, is not taken as equal.
    for (const char* field : {"Kun junior duer", "Kun sportsduer", "Medtag duer", "Design", "Kun årgang",
                              "Antal_flyvninger", "Køn", "Anvend_mpm", "Medtag duer under min-mpm", "Type",
                              "Kun_Begyndere", "Kun_Pensionister", "Kun_kode1", "Kun_kode2", "Kun_kode3", "Ekskl_Årgang",
                              "Antal_L_flyvninger", "Antal_M_flyvninger", "Antal_S_flyvninger", "Antal_P_flyvninger",
                              "Foreningsmarkering", "Ekskl_sportsduer", "TopProc"})
        EXPECT_TRUE(to.value(u(field)).identical(from.value(u(field)))) << field;
    // The copy starts without code and title, and the user has to name it.
    EXPECT_TRUE(to.value(u("Kode")).isNull());
    EXPECT_TRUE(to.value(u("Tittel")).isNull());
    EXPECT_TRUE(to.value(u("Foreningsmarkering1")).isNull());
    // False, not null: this field is reset and not merely left out.
    EXPECT_TRUE(to.value(u("Kun_DM_Duer")).identical(Variant(false)));

    EXPECT_EQ(club.races(*copy), club.races(source));
    EXPECT_EQ(club.races(*copy).size(), 3);
    // Pairs each source race with its copy through the counter, which is different for the three
    // races. A null never equals anything in SQL, so a column that was not copied would lose its
    // pair and bring the count below 3.
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskabsdeltagere a INNER JOIN Mesterskabsdeltagere b ON "
                           "a.Recordcounter = b.Recordcounter AND a.Regi = b.Regi AND a.Station = b.Station AND "
                           "a.SlipDato = b.SlipDato AND a.Sliptid = b.Sliptid AND a.Design = b.Design "
                           "WHERE a.MesterskabsREF = ? AND b.MesterskabsREF = ?"),
                         {Variant(source), Variant(*copy)}),
              3);
    // Compares the order of the rings as well as the rings.
    EXPECT_EQ(championshipRings(club.db, *copy), championshipRings(club.db, source));
    EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag WHERE Mesterskab = ?"), {Variant(*copy)}), 5);
    // The source is as it was.
    EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag WHERE Mesterskab = ?"), {Variant(source)}), 5);
    EXPECT_EQ(readChampionshipRow(club.db, source).value(u("Kode")).rawText(), u("A1"));
}

TEST(ChampionshipCopy, AFailureMidwayLeavesNothingAndAMissingSourceCopiesNothing)
{
    test::ChampionshipClub club;
    const int source = criteriaSource(club);
    club.exec(u("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) VALUES (1, ?, 17, '95')"),
              {Variant(source)});
    club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, 3)"), {Variant(source)});
    // The refusal hits the lofts only, while the championship row and its race can still be
    // inserted, so this shows whether they are taken back with the rest.
    club.refuseInserts("MesterskaberSlag");

    EXPECT_THROW(copyChampionship(club.db, source), RuntimeError);
    // One row is the source itself; a second would be a half-made copy.
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskaber")), 1);
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskabsdeltagere")), 1);

    // A source that doesn't exist is no error: the result is empty and nothing is thrown.
    EXPECT_FALSE(copyChampionship(club.db, source + 99));
}

TEST(ChampionshipRaces, GenerateButtonsChooseByDistanceClassAndLeaveOut91And92)
{
    test::ChampionshipClub club;
    struct Race {
        int uge;
        const char* farvekode;
        const char* lmu;
    };
    // Among the L races, "91 qvn" and "9211" are left out by the first two characters of their
    // colour code, and so is "92" among the M races. The weeks are out of order because races()
    // sorts them itself.
    const Race races[] = {{20, "95 blå", "L"}, {18, "96", "L"}, {18, "91 qvn", "L"}, {19, "9211", "L"},
                          {21, "93", "M"},     {22, "30", "O"}, {23, "40", "U"},    {24, "92", "M"}};
    for (const Race& r : races)
        club.setRaceKind(club.addRace(r.uge, u(r.farvekode)), u(r.lmu));
    const int key = club.addChampionship(u("L"));
    // A race enrolled by hand, of class L but with a 91 code, so no button would choose it.
    const int handPicked = club.addRace(25, u("91 x"));
    club.setRaceKind(handPicked, u("L"));
    enrolRace(club.db, key, u("25"), u("91 x"));

    // One list for each button: L alone, M alone, L and M, and all classes including O and U.
    const QStringList expected[] = {
        {u("18/96"), u("20/95 blå")},
        {u("21/93")},
        {u("18/96"), u("20/95 blå"), u("21/93")},
        {u("18/96"), u("20/95 blå"), u("21/93"), u("22/30"), u("23/40")},
    };
    for (int button = 0; button < 4; ++button) {
        // The same championship is used throughout, so each press must replace what the last one
        // left: button 1 ends with 21/93 alone, and the first press also removes the race picked
        // by hand.
        generateRaces(club.db, key, button);
        EXPECT_EQ(club.races(key), expected[button]) << button;
    }

    // A failure while adding keeps the races the championship had.
    club.refuseInserts("Mesterskabsdeltagere");
    EXPECT_THROW(generateRaces(club.db, key, 0), RuntimeError);
    // Button 0 would have left two races. All five from button 3 are still there, so the removal
    // of the old ones was undone along with the failed insert.
    EXPECT_EQ(club.races(key), expected[3]);
}

TEST(ChampionshipRaces, EnrolRemoveAndRacesWithoutStation)
{
    test::ChampionshipClub club;
    // The name ends in two spaces, and station 777 used below is not registered at all.
    club.addStation(u("012"), u("Hamborg  "));
    const int withStation = club.addRace(17, u("95 - Blå skema"), Variant("012"));
    const int withoutStation = club.addRace(18, u("96"), Variant("777"));
    const int key = club.addChampionship(u("K"));

    // Runs a query and collects one field of its rows as text, in the order the query gives.
    auto column = [&](const QString& sql, const char* field) {
        QStringList out;
        for (dao::Recordset rs = club.db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly); !rs.eof();
             rs.moveNext())
            out << rs.value(u(field)).rawText();
        return out;
    };
    const QStringList items = column(possibleRacesSource(key), "ID");
    // The list of possible races trims the station name and shows empty brackets when the station
    // is unknown.
    EXPECT_EQ(items, (QStringList{u("17 - 95 - Blå skema (Hamborg)"), u("18 - 96 ()")}));

    // The colour code here contains " - " itself, so the item can't be split at each dash: "17 -
    // 95 - Blå skema (Hamborg)" must give week 17 and code "95 - Blå skema". The race key returned
    // by enrolRace shows that it did.
    const RaceItem item = parseRaceItem(items[0]);
    EXPECT_EQ(enrolRace(club.db, key, item.uge, item.farvekode), withStation);
    const RaceItem other = parseRaceItem(items[1]);
    EXPECT_EQ(enrolRace(club.db, key, other.uge, other.farvekode), withoutStation);
    // A race leaves the list of possible races once it is enrolled.
    EXPECT_TRUE(column(possibleRacesSource(key), "ID").isEmpty());
    // Unlike the list of possible races, this one keeps the trailing spaces of the name.
    EXPECT_EQ(column(enrolledRacesSource(key), "Station2"), (QStringList{u("012 - Hamborg  "), u("777 - ")}));

    // A second enrolment is refused by the key; a missing race has no current record.
    EXPECT_THROW(enrolRace(club.db, key, item.uge, item.farvekode), RuntimeError);
    try {
        enrolRace(club.db, key, u("00"), u("00"));
        // Reached only if nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const RuntimeError& e) {
        // 3021 is the DAO error for no current record.
        EXPECT_EQ(e.number(), 3021);
    }

    // Takes the race's own key. Only the enrolment goes: the race can be chosen again, and both
    // races are still in Kapflyvninger.
    removeRace(club.db, key, withoutStation);
    EXPECT_EQ(column(possibleRacesSource(key), "ID"), (QStringList{u("18 - 96 ()")}));
    EXPECT_EQ(club.count(u("SELECT * FROM Kapflyvninger")), 2);
}

TEST(ChampionshipLofts, ListsMovesAndALoftGoneFromTheRegister)
{
    test::ChampionshipClub club;
    // With 12 beside 1 and 2, sorting numbers as text would put 12 before 2.
    for (int nr : {1, 2, 12})
        club.addLoft(nr, QStringLiteral("Slag %1").arg(nr));
    const int key = club.addChampionship(u("S"));
    const int other = club.addChampionship(u("T"));
    // No loft 40 is registered, yet it has an entry; loft 2 takes part in the other championship
    // only.
    club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, 40)"), {Variant(key)});
    club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, 2)"), {Variant(other)});

    // The entry of an unregistered loft is still listed, with an empty name after the dash, so
    // that it can be removed.
    EXPECT_EQ(participatingLofts(club.db, key), (QStringList{u("40 - ")}));
    addLofts(club.db, key, {*loftOfItem(u("12 - Slag 12"))});
    EXPECT_EQ(participatingLofts(club.db, key), (QStringList{u("12 - Slag 12"), u("40 - ")}));
    // Offers registered lofts that are not in this championship. Loft 2 is offered although it
    // takes part in the other one.
    EXPECT_EQ(otherLofts(club.db, key), (QStringList{u("1 - Slag 1"), u("2 - Slag 2")}));

    removeLofts(club.db, key, {*loftOfItem(u("40 - "))}); // a loft gone from the register
    // Loft 12 is already in, so adding all must add just 1 and 2, giving 3 and not an error over
    // the duplicate.
    addAllLofts(club.db, key);
    EXPECT_EQ(participatingLofts(club.db, key).size(), 3);
    EXPECT_TRUE(otherLofts(club.db, key).isEmpty());
    removeAllLofts(club.db, key);
    EXPECT_TRUE(participatingLofts(club.db, key).isEmpty());
    // Removing all lofts is limited to the one championship.
    EXPECT_EQ(participatingLofts(club.db, other), (QStringList{u("2 - Slag 2")}));

    // A loft refused midway adds none of the chosen.
    club.refuseInserts("MesterskaberSlag");
    EXPECT_THROW(addLofts(club.db, key, {{1, u("Slag 1")}, {2, u("Slag 2")}}), RuntimeError);
}

// "<" takes out the lofts as the items showed them: where an entry left the championship, or its
// number now names another loft (renumbered, or made under the number of a loft gone from the
// register), none of the chosen is taken out.
TEST(ChampionshipLofts, RemovalTakesOutOnlyTheLoftsAsShown)
{
    // Each case lists the items the window showed, what happened in the database after that, and
    // whether the removal must then be refused. In the renumbered case loft 5 first moves to 50,
    // which frees 5 for loft 6. Afterwards no loft has number 6, and number 5 names Finn Gram
    // instead of Erik Fog.
    const struct {
        const char* what;
        const char* meanwhile; // SQL, with ?1 the championship
        QStringList items;
        bool refused;
    } cases[] = {
        {"as shown", "", {u("5 - Erik Fog"), u("40 - ")}, false},
        {"renumbered", "UPDATE Slag SET Kodenr = 50 WHERE Kodenr = 5; UPDATE Slag SET Kodenr = 5 WHERE Kodenr = 6",
         {u("6 - Finn Gram"), u("5 - Erik Fog")}, true},
        {"entry gone", "DELETE FROM MesterskaberSlag WHERE Mesterskab = ?1 AND Slag = 5", {u("5 - Erik Fog")}, true},
        {"a loft under a gone loft's number", "INSERT INTO Slag (Kodenr, Navn, CHR, Temp) VALUES (40, 'Ny', '12345', False)", {u("40 - ")}, true},
    };
    for (const auto& c : cases) {
        test::ChampionshipClub club;
        club.addLoft(5, u("Erik Fog"));
        club.addLoft(6, u("Finn Gram"));
        const int key = club.addChampionship(u("S"));
        const int other = club.addChampionship(u("T"));
        for (int slag : {5, 6, 40})
            club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, ?)"), {Variant(key), Variant(slag)});
        // Loft 5 is in the other championship too, so a removal that looked at the loft number
        // alone would be caught by the last check.
        club.exec(u("INSERT INTO MesterskaberSlag VALUES (?, 5)"), {Variant(other)});
        // A case can hold several statements separated by semicolons. Empty parts are skipped, so
        // "as shown" runs none.
        for (const QString& sql : QString::fromUtf8(c.meanwhile).split(u';', Qt::SkipEmptyParts))
            club.exec(sql.trimmed().replace(u("?1"), QString::number(key)));
        // Counted after the change made meanwhile, so only removals by removeLofts show. Four
        // entries are stored; in "entry gone" three are left at this point and three must remain.
        const int before = club.count(u("SELECT * FROM MesterskaberSlag"));
        QList<LoftAsRead> lofts;
        // The name is kept together with the number, which is what lets the removal notice that
        // the number now means another loft.
        for (const QString& item : c.items)
            lofts << *loftOfItem(item);
        try {
            removeLofts(club.db, key, lofts);
            // Reached only when nothing was thrown, so a case that should have been refused fails
            // here.
            EXPECT_FALSE(c.refused) << c.what;
            // In the case "as shown", four entries become two.
            EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag")), before - c.items.size()) << c.what;
        } catch (const RuntimeError& e) {
            EXPECT_TRUE(c.refused) << c.what << ": " << e.text().toStdString();
            EXPECT_EQ(e.number(), dao::jet::RecordDeleted) << c.what;
            EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag")), before) << c.what;
        }
        EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag WHERE Mesterskab = ?"), {Variant(other)}), 1) << c.what;
    }
}

TEST(ChampionshipRings, AddRefusalsOrderAndRemoval)
{
    test::ChampionshipClub club;
    const int key = club.addChampionship(u("R"));
    club.addPigeon(u("045-23-0012"));
    club.addPigeon(u("123-24-0007"));

    struct Case {
        const char* ring;
        RingAddition outcome;
        const char* message;
    };
    // The cases run in order on one championship, so the last finds the ring added just before it.
    // "123-2-40007" is as long as a proper ring number and has as many dashes, so it is their
    // position that makes it wrong. "999-24-0007" has the right form but no such pigeon is in the
    // inventory.
    const Case cases[] = {
        {"", RingAddition::NotARingNumber, "Angiv ringnummer."},
        {"12324-0007", RingAddition::NotARingNumber, "Angiv ringnummer."},
        {"123-2-40007", RingAddition::NotARingNumber, "Angiv ringnummer."},
        {"999-24-0007", RingAddition::NotInInventory, "Ringnummer er ikke oprettet i duebestanden."},
        {"045-23-0012", RingAddition::Added, ""},
        {"123-24-0007", RingAddition::Added, ""},
        {"123-24-0007", RingAddition::AlreadyEnrolled, "Ringnummer er allerede tilmeldt mesterskabet."},
    };
    for (const Case& c : cases) {
        const RingAddition outcome = addRing(club.db, key, u(c.ring));
        EXPECT_EQ(outcome, c.outcome) << c.ring;
        EXPECT_EQ(ringAdditionMessage(outcome), u(c.message)) << c.ring;
    }
    // 045-23-0012 was added first and also comes first as plain text, yet it is listed last, so
    // the list follows an order of its own.
    EXPECT_EQ(championshipRings(club.db, key), (QStringList{u("123-24-0007"), u("045-23-0012")}));

    // An empty selection removes nothing; clearing the championship takes removeAllRings.
    removeRings(club.db, key, {});
    EXPECT_EQ(championshipRings(club.db, key).size(), 2);
    removeRings(club.db, key, {u("123-24-0007")});
    EXPECT_EQ(championshipRings(club.db, key), (QStringList{u("045-23-0012")}));
    removeAllRings(club.db, key);
    EXPECT_TRUE(championshipRings(club.db, key).isEmpty());
}

TEST(ChampionshipSave, EmptiedBoxesStoreNullTheDmRuleDeletesRacesAndARefusedTextWritesNothing)
{
    test::ChampionshipClub club;
    // Starts with every criterion filled in, so a null afterwards must come from the save.
    const int key = criteriaSource(club);
    club.exec(u("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) VALUES (1, ?, 17, '95')"),
              {Variant(key)});

    ChampionshipEdits edits;
    edits.kode = u("B2");
    edits.tittel = u("");
    edits.type = u("Point");
    edits.checks.insert(u("Kun junior duer"), false);
    // Stands for a window where all the free text boxes were emptied. "Medtag duer" is filled in
    // afterwards, since the loop would otherwise clear it again.
    for (const QString& field : unboundFields())
        edits.texts.insert(field, QString());
    edits.texts[u("Medtag duer")] = u("6");
    saveChampionship(club.db, key, edits);

    auto row = readChampionshipRow(club.db, key);
    EXPECT_EQ(row.value(u("Kode")).rawText(), u("B2"));
    // An empty title is stored as null, not as an empty text.
    EXPECT_TRUE(row.value(u("Tittel")).isNull());
    EXPECT_TRUE(row.value(u("Kun junior duer")).identical(Variant(false)));
    EXPECT_EQ(row.value(u("Medtag duer")).numberValue(), 6);
    for (const QString& field : unboundFields()) {
        if (field != u("Medtag duer")) {
            EXPECT_TRUE(row.value(field).isNull()) << field.toStdString();
        }
    }
    // The type Point leaves the enrolled race alone; the change to DM further down deletes it.
    EXPECT_EQ(club.races(key).size(), 1);

    // A count that is no whole number is refused whole: the type stays and the races too.
    edits.type = u("DM");
    // The type DM and the text that can't be a number are saved together, so a save that wrote the
    // type or deleted the races before checking the texts would be found out.
    edits.texts[u("TopProc")] = u("mange");
    EXPECT_THROW(saveChampionship(club.db, key, edits), RuntimeError);
    EXPECT_EQ(readChampionshipRow(club.db, key).value(u("Type")).rawText(), u("Point"));
    EXPECT_EQ(club.races(key).size(), 1);

    // With only the text corrected the same edits go through, and now the type is stored and the
    // race is gone.
    edits.texts[u("TopProc")] = u("15");
    saveChampionship(club.db, key, edits);
    EXPECT_EQ(readChampionshipRow(club.db, key).value(u("Type")).rawText(), u("DM"));
    EXPECT_TRUE(club.races(key).isEmpty());
}

// Another program deleted the championship (or a loft a list still offers) since the window read
// it: every change that would store rows for it raises 3167 and stores nothing.
TEST(ChampionshipGone, EveryWriteForAGoneChampionshipOrLoftIsRefused)
{
    test::ChampionshipClub club;
    club.addLoft(1, u("Slag 1"));
    club.addLoft(5, u("Slag 5"));
    club.addPigeon(u("123-24-0007"));
    club.addRace(17, u("95"));
    const int kept = club.addChampionship(u("K"));
    const int gone = club.addChampionship(u("G"));
    // The key in gone was valid when it was handed out and now points to no row.
    club.exec(u("DELETE FROM Mesterskaber WHERE Recordcounter = ?"), {Variant(gone)});
    club.exec(u("DELETE FROM Slag WHERE Kodenr = 5"));

    ChampionshipEdits edits;
    edits.kode = u("G");
    edits.tittel = u("Typed");
    edits.type = u("Point");
    // Apart from what was deleted, the calls use things that exist: race 17/95, loft 1 and the
    // pigeon's ring. The refusal can therefore not be put down to a missing race or pigeon. The
    // last case gives number 1 the name of loft 5, so number and name don't belong together.
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"the row saved", [&] { saveChampionship(club.db, gone, edits); }},
        {"a race enrolled", [&] { enrolRace(club.db, gone, u("17"), u("95")); }},
        {"races generated", [&] { generateRaces(club.db, gone, 3); }},
        {"a loft added", [&] { addLofts(club.db, gone, {{1, u("Slag 1")}}); }},
        {"every loft added", [&] { addAllLofts(club.db, gone); }},
        {"a ring added", [&] { addRing(club.db, gone, u("123-24-0007")); }},
        {"a gone loft added", [&] { addLofts(club.db, kept, {{1, u("Slag 1")}, {5, u("Slag 5")}}); }},
        {"a loft under another's number added", [&] { addLofts(club.db, kept, {{1, u("Slag 5")}}); }},
    };
    for (const auto& c : cases) {
        try {
            c.write();
            // Reached when the write came through without an error.
            ADD_FAILURE() << c.what << ": stored";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), dao::jet::RecordDeleted) << c.what;
        }
    }
    // Only the kept championship is left, so saving the deleted one did not create it again.
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskaber")), 1);
    EXPECT_EQ(club.count(u("SELECT * FROM Mesterskabsdeltagere")), 0);
    EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberSlag")), 0) << "the loft still there went in with the gone one";
    EXPECT_EQ(club.count(u("SELECT * FROM MesterskaberDuer")), 0);
}
