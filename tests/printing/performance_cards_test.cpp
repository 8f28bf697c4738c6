/*
 * Checks which flights the performance card and the show entry print for a list of rings, taken
 * from the section's statistics and the club's own races. The fixture's card() builds a request,
 * and flights() runs it through preparePrintOut and reads the rows back from the last recorded
 * report as short sorted texts. Both work on the same database and the same recorder, so a test
 * changes the tables first and prints afterwards. Rings that give nothing are expected as a
 * message beside the print, or as a RuntimeError when no ring is left to print.
 */
#include "print_fixture.h"
#include "print_test_support.h"

#include "federation_import/statistics_file.h"
#include "tests/support/scripted_interaction.h"

#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/performance_cards.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"
#include "tests/support/recording_report_service.h"

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::printing;
using pv::test::PrintFixture;
using pv::test::RecordingReportService;
using pv::test::ScriptedInteraction;

namespace {

// Adds two pigeons of one loft and their statistics lines to the race week of the base fixture, so
// that each selection rule has a flight to keep and one to drop.
class PerformanceCards : public pv::test::RaceWeekPrints {
protected:
    void SetUp() override
    {
        // The base has to run first: the rows below refer to its lofts and change one of its
        // races.
        RaceWeekPrints::SetUp();
        // Both rings must stand in the pigeon inventory, because a ring missing there is reported
        // as not found instead of being printed.
        for (const char* ring : {"123-25-0711", "123-25-0701"})
            fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES (?, ?, 'A')", dao::dbFailOnError,
                          dao::Parameters{Variant(ring), Variant(fx.loftName(7))});
        // The section's statistics hold races 88 and 91 of week 20 for 0711 (91) and 0701 (88).
        fx.db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr, [Nr sektion], "
                                        "[Antal sektion], Sektionspoint, År) VALUES ('9', '20', '91', '123-25-0711', 7, "
                                        "3, 100, 80, 2026)"));
        // Place 40 of 100 is 40 %, while 0711 has place 3 of 100, or 3 %, so a limit of 25 %
        // separates the two pigeons.
        fx.db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr, [Nr sektion], "
                                        "[Antal sektion], Sektionspoint, År) VALUES ('9', '20', '88', '123-25-0701', 7, "
                                        "40, 100, 10, 2026)"));
        // The private race 97 is in no statistics line; make 95 a private race too, and in the statistics.
        fx.db.execute("UPDATE Kapflyvninger SET Farvekode = '98', Regi = 'Privat' WHERE RecordCounter = 3");
        // The line belongs to a ring that no request asks for, so it must not turn up in a card.
        fx.db.execute(QString::fromUtf8("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr, [Nr sektion], "
                                        "[Antal sektion], År) VALUES ('9', '20', '98', '999-99-9999', 7, 1, 10, 2026)"));
    }
    // Params 1 to 5 are the registries, the percentage and the three minimum distances for
    // federation, section and private races. An empty text sets no limit. The rings in Valg are
    // quoted and separated by commas, the same form that parseRingList gives in inList.
    Udskriftsjob card(const QString& registries, const QString& pct = {}, const QString& fed = {},
                      const QString& sec = {}, const QString& priv = {}, bool show = false)
    {
        Udskriftsjob j;
        j.Rapporttype = show ? QStringLiteral("Udstillingsanmeldelse") : QString::fromUtf8("Præstationskort");
        j.Valg = "'123-25-0711','123-25-0701'";
        j.Param1 = Variant(registries);
        j.Param2 = Variant(pct);
        j.Param3 = Variant(fed);
        j.Param4 = Variant(sec);
        j.Param5 = Variant(priv);
        return j;
    }
    // Prints the request and gives each row as the ring's last four digits, the station and the
    // place, for example "0701:Hamborg:40". It can also be called only for its effect on the
    // database, since the print builds the flight query there.
    QStringList flights(const Udskriftsjob& j)
    {
        preparePrintOut(j, fx.db);
        const report::ReportTable& t = *reports.last().table1;
        QStringList out;
        for (const auto& row : t.rows)
            out << row[t.column("Ringnummer")].rawText().right(4) + ":" + CStr(row[t.column("Stationsnavn")]) + ":"
                       + CStr(row[t.column("Placering")]);
        // Sorted, so the expectations do not depend on the order of the rows in the report.
        out.sort();
        return out;
    }
};

} // namespace

TEST(PerformanceCardInput, RingListsAndNumbers)
{
    // Nine digits are split 3-2-4; a text of any other length tried here, eight digits, comes back
    // unchanged.
    EXPECT_EQ(formatRingNumber("123456789"), "123-45-6789");
    EXPECT_EQ(formatRingNumber("12345678"), "12345678");
    EXPECT_EQ(parseRingList("111-22-3333 , 444-55-6666").inList, "'111-22-3333','444-55-6666'");
    EXPECT_EQ(parseRingList("111-22-3333,").inList, "'111-22-3333'") << "a trailing comma is dropped";
    const RingList bad = parseRingList("111-22-3333,44-55-6666");
    EXPECT_FALSE(bad.ok());
    // The fault is given as a zero-based position and a length: "111-22-3333," takes positions 0
    // to 11, so the bad ring starts at 12 and its text "44-55-6666" is 10 characters long.
    EXPECT_EQ(bad.faultStart, 12);
    EXPECT_EQ(bad.faultLength, 10);
    EXPECT_FALSE(parseRingList("").ok());
    // Each entry must be a whole ring number, so text that would close the quote and go on with a
    // condition is refused.
    EXPECT_FALSE(parseRingList("111-22-3333') Or ('1").ok());
    // A decimal comma becomes the point that SQL needs. Empty input is a valid result that stays
    // empty, which differs from the missing value given for text that is no number.
    EXPECT_EQ(*statementNumber("1,5"), "1.5");
    EXPECT_EQ(*statementNumber(""), "");
    EXPECT_FALSE(statementNumber("1,5 km").has_value());
}

TEST_F(PerformanceCards, RegistriesDistancesAndShareSelectTheFlights)
{
    // A ring left without flights is named before the others print.
    const QString no0701 = "Der er ingen placeringer at udskrive for ringnummer 123-25-0701.";
    // Registries are letters in fixed places with a blank for one left out, so " SP" leaves out
    // the federation. The distance cases place Hamborg between 410,5 and 500 km and show that
    // comma and point both work as decimal sign. Each minimum acts on its own registry: 700.5 km
    // for private races removes Skjult but leaves Bremen and Hamborg.
    const struct {
        const char* name;
        Udskriftsjob request;
        QStringList expected;
        QString named;
    } cases[] = {
        {"every registry", card("DSP"), {"0701:Hamborg:40", "0711:Bremen:3", "0711:Skjult:1"}, {}},
        {"no federation", card(" SP"), {"0711:Skjult:1"}, no0701},
        {"no private", card("DS "), {"0701:Hamborg:40", "0711:Bremen:3"}, {}},
        {"federation from 500 km", card("DSP", "", "500"), {"0711:Bremen:3", "0711:Skjult:1"}, no0701},
        {"federation from 410,5 km", card("DSP", "", "410,5"), {"0701:Hamborg:40", "0711:Bremen:3", "0711:Skjult:1"}, {}},
        {"private from 700.5 km", card("DSP", "", "", "", "700.5"), {"0701:Hamborg:40", "0711:Bremen:3"}, {}},
        {"within 25 %", card("DSP", "25"), {"0711:Bremen:3"}, no0701},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so texts() holds the messages of that case alone.
        ScriptedInteraction ui;
        // An answer is queued only where a ring is left without flights; the other cases must
        // print without asking anything.
        if (!c.named.isEmpty())
            ui.setNextAnswer(Answer::Ok);
        EXPECT_EQ(flights(c.request), c.expected);
        EXPECT_EQ(ui.texts(), c.named.isEmpty() ? QStringList() : QStringList{c.named});
        EXPECT_EQ(reports.last().templateName(), QString::fromUtf8("præskort.rpt"));
    }
    // A limit that is not a plain number stops the print with an error instead of becoming part of
    // the SQL.
    EXPECT_THROW(flights(card("DSP", "x")), RuntimeError);
    EXPECT_THROW(flights(card("DSP", "", "1 Or 1=1")), RuntimeError);
    // The show entry adds the points; the card's flight query is found whatever its case.
    const auto& show = (preparePrintOut(card("DSP", "", "", "", "", true), fx.db), reports.last());
    EXPECT_EQ(show.templateName(), "udstanm.rpt");
    EXPECT_GE(show.table1->column("Point"), 0);
    EXPECT_TRUE(fx.db.hasQueryDef(QString::fromUtf8("Q_PRINT_PRÆSTATIONSKORT1")));
}

TEST_F(PerformanceCards, FlightQueryHoldsOnlyTheCardsRings)
{
    // The other pigeons' flights of the statistics and of the club's races are not built.
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-1211', ?, 'A')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(12))});
    // The spare statistics line now belongs to a pigeon that is in the inventory, so only the ring
    // filter can keep it out of the query.
    fx.db.execute(QString::fromUtf8("UPDATE Statistik SET Ringnummer = '123-25-1211' WHERE Ringnummer = '999-99-9999'"));
    // Called to build the query; the rows it returns are not needed here.
    flights(card("DSP"));
    dao::Recordset rs = fx.db.openRecordset(QString::fromUtf8("SELECT DISTINCT Ringnummer FROM Q_Print_Præstationskort1"),
                                            dao::RecordsetType::Snapshot);
    QStringList rings;
    for (; !rs.eof(); rs.moveNext())
        rings << CStr(rs.value("Ringnummer"));
    rings.sort();
    EXPECT_EQ(rings, QStringList({"123-25-0701", "123-25-0711"}));
}

TEST_F(PerformanceCards, WithoutOneSeasonYearOnlyOwnRacesOfEveryYear)
{
    // One race moves to 2025 while the others stay in 2026, so the races no longer agree on one
    // season year. The statistics flights, Hamborg 40 and Bremen 3, then drop out, and only the
    // club's own places remain.
    fx.db.execute("UPDATE Kapflyvninger SET SlipDato = #05/16/2025# WHERE RecordCounter = 2");
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(flights(card("DSP")), QStringList({"0711:Hamborg:1", "0711:Skjult:1"}));
}

TEST_F(PerformanceCards, TemplatesPrintAsTheGoldenPages)
{
    pv::test::expectPrintsAsGolden(card("DSP"), fx, "præskort.txt");
    pv::test::expectPrintsAsGolden(card("DSP", "", "", "", "", true), fx, "udstanm.txt");
}

// The statistics lines as the federation's import stores them (ring, week and colour code as
// texts, the loft number, the year the user gave) print their flights beside the club's private
// races; a ring with nothing to print is named instead of giving a blank page.
TEST_F(PerformanceCards, ImportedStatisticsPrintAndARingWithNothingIsNamed)
{
    // The fixture's lines go, so every statistics flight below comes through the import.
    fx.db.execute("DELETE FROM Statistik");
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('041-25-1002', ?, 'H')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    // Fills the seven counts of a statistics line, of which only the section place and the
    // section's number of pigeons matter here: counts(15, 420) comes out as "15 af 420" on the
    // show entry.
    const auto counts = [](int nrSektion, int antalSektion) {
        return std::array<Variant, 7>{Variant(1), Variant(4), Variant(2), Variant(30), Variant(nrSektion),
                                      Variant(antalSektion), Variant(1)};
    };
    const QString lines = fedimport::statisticsLine('1', {Variant("20"), Variant("88"), Variant(1187.25),
                                                          Variant("041-25-1002"), Variant(7), counts(15, 420),
                                                          Variant("001"), Variant(85.5)})
                          + "\r\n"
                          + fedimport::statisticsLine('1', {Variant("20"), Variant("91"), Variant(1020.0),
                                                            Variant("123-25-0711"), Variant(7), counts(3, 100),
                                                            Variant("002"), Variant::null()});
    fedimport::storeStatisticsFile(fx.db, lines, 2026, true);
    // A private race of week 22 where the pigeon was placed in the club.
    fx.db.execute("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, LMU, Station, SlipDato, Sliptid, Beregn) "
                  "VALUES (22, '81 - Privat', 'Privat', 'M', '2', #2026-05-30#, #07:00#, False)");
    fx.addEntry(5, "041-25-1002", fx.loftName(7), 2, 1, 1100, 90, 0, 9, 1);

    Udskriftsjob j = card("DSP", "25");
    // Replaces the two rings that card() puts in, keeping its registries and the 25 % limit; 15 of
    // 420 is about 3.6 % and passes.
    j.Valg = "'041-25-1002'";
    pv::test::expectPrintsAsGolden(j, fx, "præskort_imported.txt");
    j.Rapporttype = "Udstillingsanmeldelse";
    const QString show = report::dumpColumns(pv::test::renderedPages(j, fx));
    EXPECT_TRUE(show.contains("15 af 420")) << show.toStdString();
    EXPECT_TRUE(show.contains("85,5")) << show.toStdString();

    // A ring without flights and one not in the inventory: named, and nothing printed.
    j.Rapporttype = QString::fromUtf8("Præstationskort");
    j.Valg = "'123-25-0703','999-25-0001'";
    fx.db.execute("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn) VALUES ('123-25-0703', ?, 'H')",
                  dao::dbFailOnError, dao::Parameters{Variant(fx.loftName(7))});
    // Counted before the print, because the earlier prints of this test have left records of their
    // own.
    const int before = int(reports.records().size());
    try {
        preparePrintOut(j, fx.db);
        ADD_FAILURE() << "printed a card without flights";
    } catch (const RuntimeError& e) {
        // When no ring can print, the reasons are gathered in one error with a line for each ring:
        // the first is in the inventory but has no flights, the second is not in the inventory.
        EXPECT_EQ(e.text(), "Der er ingen placeringer at udskrive for ringnummer 123-25-0703.\n"
                            "Ringnummer 999-25-0001 findes ikke i duebestanden.");
    }
    EXPECT_EQ(int(reports.records().size()), before) << "no template opened";

    // With a ring that has flights, that ring prints and the other is named.
    j.Valg = "'999-25-0001','041-25-1002'";
    ScriptedInteraction ui;
    ui.setNextAnswer(Answer::Ok);
    EXPECT_EQ(flights(j), QStringList({"1002:Bremen:2", "1002:Hamborg:15"}));
    // Exactly one message, since the same reason that was part of an error above is only a notice
    // when another ring can print.
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.last().text, "Ringnummer 999-25-0001 findes ikke i duebestanden.");
    EXPECT_EQ(ui.last().title, QString::fromUtf8("Præstationskort"));
}
