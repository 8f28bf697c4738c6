// Every saved query of the club database translates and runs on a small club, and the reports
// get the numbers Jet gave them.

#include "dialect_fixture.h"
#include "dialect_saved_queries.h"

#include "platform/value/errors.h"

#include <gtest/gtest.h>

using dialect_test::FixtureDb;

namespace {

// Builds the club in a fixed order: tables, then their rows, then the saved queries. A row can
// only go into a table that is already declared, and the expected strings in the tests below are
// worked out from these rows, so a changed value here moves results in several tests at once.
void createClub(FixtureDb& db)
{
    db.table("Generelt", "ID LONG, Navn TEXT, Forening TEXT, Version LONG, Sektion TEXT, appPassword TEXT, "
                         "KelvorVersion INTEGER, DataImporteret TEXT, StatistikImporteret TEXT");
    db.table("Markering", "Id LONG, Sport_Qvn INTEGER, Sport_Sektion INTEGER, Tillæg_per_due DOUBLE, "
                          "Fast_tillæg DOUBLE, MestPoint91 LONG");
    db.table("Indskud", "Regi TEXT, A_Klasse1 LONG, A_Klasse2 LONG, A_Klasse3 LONG, A_Klasse4 LONG, A_Klasse5 LONG, "
                        "A_Klasse6 LONG, B_Klasse1 LONG, B_Klasse2 LONG, B_Klasse3 LONG, B_Klasse4 LONG, "
                        "B_Klasse5 LONG, B_Klasse6 LONG, KL_P LONG, KL_E LONG, Slagspil LONG, KL_Z INTEGER, KL_R INTEGER");
    db.table("Slag", "Kodenr LONG, Navn TEXT, Sektion TEXT, Adreese TEXT, Postnummer TEXT, By TEXT, Telefon TEXT, "
                     "Markering TEXT, Kode1 TEXT, Kode2 TEXT, Kode3 TEXT, Begynder BOOLEAN, Temp BOOLEAN, "
                     "Længde_grader BYTE, Længde_min BYTE, Længde_sek BYTE, Længde_100_dele_sek BYTE, "
                     "Bredde_grader BYTE, Bredde_min BYTE, Bredde_sek BYTE, Bredde_100_dele_sek BYTE, Område TEXT, CHR TEXT");
    db.table("Duebestand", "[Ring nummer] TEXT, SlagRef TEXT, Køn TEXT, Aktiv TEXT, Lnr LONG, VaccDato1 DATETIME, "
                           "VaccDato2 DATETIME, VaccKontrollant1 TEXT, VaccKontrollant2 TEXT, Kode1 TEXT, "
                           "EjerKontrolDato DATETIME, EjerKontrollant TEXT");
    db.table("Fodringsserier", "Nr LONG, SlagRef TEXT, År TEXT, Fra TEXT, Til TEXT, Supplerende TEXT");
    db.table("Stationer", "Stationsnr LONG, Navn TEXT, Skjul BOOLEAN");
    // SlagRef means two things in this schema. Here and in Slagspil it is a LONG holding
    // Slag.Kodenr, while in Deltagere, Duebestand, Fodringsserier and temp_VaccDato it is a TEXT
    // holding the loft's name. New rows must follow the kind their table uses, or joins to Slag
    // find nothing.
    db.table("Afstandsliste", "SlagRef LONG, Stationsnr LONG, Afstand DOUBLE, Design TEXT");
    db.table("Kapflyvninger", "RecordCounter LONG, Uge INTEGER, Farvekode TEXT, Regi TEXT, Station LONG, "
                              "SlipDato DATETIME, Sliptid DATETIME, Design TEXT, Gebyr DOUBLE, Tillæg_Due DOUBLE, "
                              "Tillæg_Fast DOUBLE, LMU TEXT, Kl_P BOOLEAN, Kl_E BOOLEAN, Kontantpræmier BOOLEAN, "
                              "Slagpræmier BOOLEAN, Slagspil_S BOOLEAN, Slagspil_A BOOLEAN, Slagspil_U BOOLEAN, "
                              "Slagspil_X BOOLEAN, Beregn BOOLEAN, IndlevDato DATETIME, Ærespræmier TEXT, "
                              "Kommentarer TEXT, Stipuleret_løsladelsesdato DATETIME, Kl_Z BOOLEAN, Kl_R BOOLEAN, "
                              "GratisDuer LONG, GebyrSlag DOUBLE");
    // Names with spaces, slashes or dots of their own must stand in brackets, in the declaration
    // as well as in the inserts and queries, since a bare space would end the name and start the
    // type.
    db.table("Deltagere", "[Ring nummer] TEXT, KapflyvningREF LONG, Uge INTEGER, SlagRef TEXT, Køn TEXT, "
                          "Sportsdue TEXT, [Sektion A] INTEGER, [Sektion B] INTEGER, [Gruppe A] INTEGER, "
                          "[Gruppe B] INTEGER, Pulje TEXT, Elite TEXT, Forening TEXT, Design TEXT, [Ur nr] INTEGER, "
                          "Døgn INTEGER, Hjemkomst DATETIME, Tid DOUBLE, [Meter / min] DOUBLE, Placering LONG, "
                          "Præmie DOUBLE, Slagnr INTEGER, Slagialt INTEGER, [Korrigeret hjemkomst] DATETIME, "
                          "Z_spil TEXT, R_spil TEXT, ForeningIalt LONG, Point DOUBLE, Anlægstype INTEGER, "
                          "RgnIndlæst DATETIME, ResIndlæst DATETIME, DueMarkering TEXT");
    db.table("Slagspil", "ID LONG, KapRef LONG, SlagRef LONG, Slagspil_S BOOLEAN, Slagspil_A BOOLEAN, "
                         "Slagspil_U BOOLEAN, Slagspil_X BOOLEAN");
    db.table("Uroplysninger", "RecordCounter LONG, Slag TEXT, [Ur nr] INTEGER, UgeRef INTEGER");
    db.table("VaccNr", "Nr LONG");
    db.table("temp_VaccDato", "SlagRef TEXT, Dato DATETIME, Kontrollant TEXT, Nr LONG");
    db.table("CrosstabResult", "Page LONG, IdText TEXT, IdNumber LONG, F1 TEXT, F2 TEXT");
    db.table("CrosstabHeaders", "Page LONG, F1 TEXT, F2 TEXT");
    db.table("Mesterskabsresultat", "MesterskabID TEXT, MesterskabTitel TEXT, Placering INTEGER, Kodenr INTEGER, "
                                    "Betingelser MEMO, Points TEXT, Type TEXT, Slag TEXT, Points2 TEXT");
    db.table("Statistik", "Statistiktype TEXT, Uge TEXT, KK TEXT, Hastighed DOUBLE, Ringnummer TEXT, Kodenr INTEGER, "
                          "[Nr egne] LONG, [Antal egne] LONG, [Nr forening] LONG, [Antal forening] LONG, "
                          "[Nr sektion] LONG, [Antal sektion] LONG, [Antal præmier] LONG, Station TEXT, "
                          "Sektionspoint DOUBLE, År LONG, [Slag sektion] LONG");
    db.table("OL_Kategorier", "Kategori TEXT, Titel TEXT, Startår INTEGER, Slutår INTEGER, Beregning TEXT");
    db.table("OL_Resultat", "Kategori TEXT, Ringnummer TEXT, Slagnr INTEGER, Slagnavn TEXT, Resultat DOUBLE");
    db.table("OL_Resultat_Flyvninger", "Kategori TEXT, Ringnummer TEXT, KapNo LONG, Delkategori INTEGER, År INTEGER, "
                                       "Uge INTEGER, KK TEXT, Stationsnr LONG, Stationsnavn TEXT, AntDuer LONG, "
                                       "AntSlag LONG, Afstand DOUBLE, Resultat DOUBLE, Placering LONG");
    db.table("DMKapflyvningerSlag", "Mesterskab TEXT, Slag INTEGER, Kapflyvning LONG");

    // Fields not named in an insert are left without a value, which the reports then meet as Null.
    db.insert("Generelt", "ID, Navn, Forening, Version, Sektion", "(1, 'Brevdueforeningen Øst', '123', 117, '05')");
    // Tillæg_per_due is 0.5 here, the figure the race plan test expects on each of its lines.
    db.rows("Markering", "(1, 2, 3, 0.5, 10, 1000)");
    // The class fees differ between the two registries, and Qvn has a different fee for each class
    // from 1 to 6, so a query that picks the wrong class or registry gives another amount. The
    // Slagspil fee of 20 for Qvn is what the entry list shows for Bo Hansen.
    db.rows("Indskud", "('Qvn', 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 5, 6, 20, 2, 3), "
                       "('Sektion', 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4, 4, 10, 1, 0)");
    // The third loft has distances but neither pigeons nor race entries. It shows whether a query
    // keeps lofts without matching rows: the vaccination and box queries must list it, the count
    // per registry must not.
    db.insert("Slag", "Kodenr, Navn, Begynder, Temp", "(1, 'Bo Hansen', True, False), (2, 'Åse Ølund', False, False), "
                                                      "(3, 'Tom Tomsen', False, False)");
    // Bo Hansen has three pigeons and Åse Ølund one. Ring 0003 has neither a vaccination date nor
    // an Aktiv mark, so it counts among the loft's pigeons but gives no line in Q_VaccDato.
    db.insert("Duebestand", "[Ring nummer], SlagRef, Køn, Aktiv, VaccDato1, VaccKontrollant1",
              "('123-25-0001', 'Bo Hansen', 'A', 'X', #4/1/2025#, 'Per'), ('123-25-0002', 'Bo Hansen', 'U', 'X', #4/1/2025#, Null), "
              "('123-25-0003', 'Bo Hansen', 'X', Null, Null, Null), ('456-24-0100', 'Åse Ølund', 'U', 'X', #4/2/2025#, 'Per')");
    db.insert("Fodringsserier", "Nr, SlagRef, År, Fra, Til", "(1, 'Bo Hansen', '26', '0001', '0020')");
    db.insert("Stationer", "Stationsnr, Navn, Skjul", "(10, 'Tønder', False), (20, 'Hamburg', False), (30, 'Skjult', True)");
    // Distances are stored per loft number and station number, so loft 1 has 100.5 to station 10
    // and 300 to station 20. The values differ for each pair, which makes a wrong join visible in
    // the result.
    db.insert("Afstandsliste", "SlagRef, Stationsnr, Afstand",
              "(1, 10, 100.5), (2, 10, 120.25), (3, 10, 90), (1, 20, 300), (2, 20, 310), (3, 20, 295)");
    // One race per registry, and two forms of colour code: two with ' - ' between number and name,
    // and '97 Privat' without it. The release is split in a date and a time of day, and the Kl_P
    // and Kl_E marks are P for race 100, E for race 101 and neither for race 102.
    db.insert("Kapflyvninger", "RecordCounter, Uge, Farvekode, Regi, Station, SlipDato, Sliptid, Gebyr, Tillæg_Due, "
                               "Tillæg_Fast, LMU, Kl_P, Kl_E, Slagspil_S, Beregn, GratisDuer, GebyrSlag",
              "(100, 20, '91 - Sprint Øst', 'Qvn', 10, #5/17/2025#, #7:30#, 150, 50, 100, 'U', True, False, True, False, 0, 0), "
              "(101, 21, '95 - Mellem', 'Sektion', 20, #5/24/2025#, #8:00#, 200, 0, 0, 'M', False, True, False, False, 0, 0), "
              "(102, 22, '97 Privat', 'Privat', 10, #5/31/2025#, #8:15#, 100, 0, 0, 'U', False, False, False, False, 0, 0)");
    // The second entry spells its loft 'bo hansen' on purpose: it must still join to Slag and
    // count with Bo Hansen's other entry. Arrivals are times of day without a date. Placering 1
    // occurs once in each race, and Point is 0 for ring 0002 only.
    db.insert("Deltagere", "[Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Sportsdue, [Sektion A], Pulje, Forening, "
                           "Døgn, Hjemkomst, [Meter / min], Placering, Point, ForeningIalt, Slagnr, Præmie",
              "('123-25-0001', 100, 20, 'Bo Hansen', 'A', 'X', 1, 'X', '123', 1, #10:12:30#, 1234.567, 1, 50, 3, 1, 25), "
              "('123-25-0002', 100, 20, 'bo hansen', 'U', Null, Null, Null, '123', 1, #10:40:00#, 1100, 2, 0, 3, 2, 0), "
              "('456-24-0100', 100, 20, 'Åse Ølund', 'U', Null, 2, Null, '123', 1, #10:20:00#, 1200, 3, 20, 3, 1, 10), "
              "('123-25-0001', 101, 21, 'Bo Hansen', 'A', Null, Null, Null, '123', 1, #12:00:00#, 1000, 1, 10, 1, 1, 0), "
              "('456-24-0100', 102, 22, 'Åse Ølund', 'U', Null, Null, Null, '123', 2, #6:00:00#, 950.5, 1, 30, 1, 1, 0)");
    // Only Bo Hansen takes part, and only in race 100, so the entry list must give an amount for
    // him and Null for Åse Ølund.
    db.insert("Slagspil", "ID, KapRef, SlagRef, Slagspil_S, Slagspil_A, Slagspil_U, Slagspil_X",
              "(1, 100, 1, True, False, False, False)");
    db.insert("Uroplysninger", "RecordCounter, Slag, [Ur nr], UgeRef", "(1, 'Bo Hansen', 7, 20)");
    // The numbers run from 0 to 59. The blank vaccination lines are counted against these 60 rows,
    // so another number of rows changes the results of BlankVaccinationRows and ReportRows.
    for (int i = 0; i < 60; ++i)
        db.rows("VaccNr", QStringLiteral("(%1)").arg(i));
    db.rows("temp_VaccDato", "('Bo Hansen', #4/1/2025#, 'Per', 1)");
    // The 4 in [Nr sektion] returns as Placering 4 with Source 0 in Q_Print_Præstationskort1.
    db.insert("Statistik", "Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, [Nr sektion], [Antal sektion], Station, "
                           "Sektionspoint, År",
              "('1', '20', '91', 1234.5, '123-25-0001', 1, 4, 200, '10', 80, 2025)");
    db.insert("Mesterskabsresultat", "MesterskabID, MesterskabTitel, Placering, Kodenr, Slag, Points",
              "('1', 'Foreningsmesterskab', 1, 1, 'Bo Hansen', '120')");
    // This row and the heading row below share Page 0 and both leave F1 empty, so the distance in
    // F2 stands under the heading '10'.
    db.rows("CrosstabResult", "(0, 'Bo Hansen', Null, Null, '100,500')");
    db.rows("CrosstabHeaders", "(0, Null, '10')");
    db.rows("OL_Kategorier", "('A', 'Standard', 2024, 2026, 'Point')");
    db.rows("OL_Resultat", "('A', '123-25-0001', 1, 'Bo Hansen', 99.5)");
    db.insert("OL_Resultat_Flyvninger", "Kategori, Ringnummer, KapNo, År, Uge, KK, Stationsnr, Resultat, Placering",
              "('A', '123-25-0001', 1, 2025, 20, '91', 10, 50, 1)");
    db.rows("DMKapflyvningerSlag", "('DM', 1, 100)");

    // Name and text are UTF-8 and must be decoded as such, or the Danish letters in them no longer
    // match the table and field names above. A saved query may read one that is registered further
    // down, because the tests translate nothing until SetUp has finished.
    for (const auto& q : dialect_test::kSavedQueries)
        db.query(QString::fromUtf8(q.name), QString::fromUtf8(q.text));
    // The template's own queries, which the upgrade leaves as they are.
    db.query("Q_Kapflyvninger (Antal duer)",
             "SELECT KapflyvningREF AS KapflyvningRef, Count([Ring nummer]) AS Antal FROM Deltagere GROUP BY KapflyvningREF");
    db.query("Q_Urliste", "SELECT Uroplysninger.*, Slag.Kodenr FROM Uroplysninger INNER JOIN Slag ON Uroplysninger.Slag = Slag.Navn");
    db.query("Q_deltagere", "SELECT * FROM Deltagere ORDER BY [Ring nummer]");
    db.query("Q_slag", "SELECT * FROM Slag ORDER BY Kodenr");
    // With the single Slagspil row above, the subquery gives loft number 1, so this query holds Bo
    // Hansen alone.
    db.query("Q_Slag_Slagspildeltagere", "SELECT Slag.* FROM Slag WHERE Kodenr In (SELECT SlagRef FROM Slagspil)");
    db.query("Q_Stationer", "SELECT * FROM Stationer ORDER BY Stationsnr");
}

// Gives each test the whole club in a database of its own. GoogleTest makes a new fixture object
// for every TEST_F, so nothing a test does to the data reaches the next one.
class SavedQueries : public ::testing::Test {
protected:
    void SetUp() override { createClub(db); }
    FixtureDb db;
};

TEST_F(SavedQueries, EveryQueryTranslatesAndRuns)
{
    // Failures are recorded without leaving the loop, and exceptions are caught per query, so one
    // run reports every saved query that breaks and not just the first.
    for (const auto& q : dialect_test::kSavedQueries) {
        const QString name = QString::fromUtf8(q.name);
        try {
            // Reading the query by name through an outer SELECT tests it the way a report uses it,
            // as a source. The brackets are needed for names with spaces or other signs in them.
            const auto t = db.translate(QStringLiteral("SELECT * FROM [%1]").arg(name));
            // A name that matches no field is turned into a parameter, not an error, so a misspelt
            // or lost field would pass unnoticed if only exceptions were checked. The empty
            // parameter list in the branch below is what proves that all names were found.
            EXPECT_FALSE(t.columnNames.isEmpty()) << q.name;
            // The entry list as the upgrade writes it names fields its source does not give: Jet asked for them.
            if (name == "Q_Anmeld")
                EXPECT_EQ(t.parameterNames, QStringList({"Slip", "Foreningsnr", "Sektion", "E_anlæg", "Første due"}));
            else
                EXPECT_TRUE(t.parameterNames.isEmpty()) << q.name << ": " << t.parameterNames.join(", ").toStdString();
            // The rows are thrown away: the point is that SQLite accepts and runs the SQL, which
            // translation alone does not show. No values are passed, so for Q_Anmeld this also
            // runs a statement whose parameters were not given.
            db.select(QStringLiteral("SELECT * FROM [%1]").arg(name));
        } catch (const pv::RuntimeError& e) {
            // The runtime's own error carries its message in text(), which says more in the log
            // than a general exception handler would.
            ADD_FAILURE() << q.name << ": " << e.text().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << q.name << ": " << e.what();
        }
    }
}

// A race of registry "Qvn" counts under "QVN".
TEST_F(SavedQueries, EntriesPerRegistryIgnoreCase)
{
    // Bo Hansen has two entries in race 100, one of them written in lower case, and one of the two
    // is counted as calculated; his entry in race 101 gives the section figures. Åse Ølund's entry
    // in the private race 102 belongs to neither registry, so her section columns stay 0. Tom
    // Tomsen has no entries and gets no line.
    EXPECT_EQ(db.select("SELECT Kodenr, Navn, QVNIalt, QVNBeregnede, SektionIalt, SektionBeregnede "
                        "FROM Q_AntalDuerPrRegi ORDER BY Kodenr"),
              "1|Bo Hansen|2|1|1|1;2|Åse Ølund|1|1|0|0");
}

// Blank vaccination rows: 60 less the pigeons, and a full page for a loft without pigeons.
TEST_F(SavedQueries, BlankVaccinationRows)
{
    // 60 - 3 = 57 for Bo Hansen, whose inactive, unvaccinated ring 0003 counts too, 60 - 1 = 59
    // for Åse Ølund and 60 - 0 = 60 for Tom Tomsen.
    EXPECT_EQ(db.select("SELECT Navn, Tomme FROM Q_Vacc_AntalTomme ORDER BY Kodenr"),
              "Bo Hansen|57;Åse Ølund|59;Tom Tomsen|60");
    // The rows themselves must be there and not only their number: a loft without a single row in
    // Duebestand still gets 60 lines to print.
    EXPECT_EQ(db.select("SELECT Count(*) FROM Q_VaccStam1 WHERE Navn = 'Tom Tomsen'"), "60");
}

TEST_F(SavedQueries, RacePlanSchemeFromColourCode)
{
    // '91 - Sprint Øst' gives the scheme Sprint, without the region after it, and '95 - Mellem'
    // gives Mellem. '97 Privat' has no ' - ', so its number is used instead. That race has neither
    // Kl_P nor Kl_E set, and Kl is then an empty text, not Null.
    EXPECT_EQ(db.select("SELECT Uge, Skema, Kl, Tillæg FROM Q_Kapflyvningsplan ORDER BY Uge"),
              "20|Sprint|P|0.5;21|Mellem|E|0.5;22|97||0.5");
}

// Reports that read other saved queries get the rows they print.
TEST_F(SavedQueries, ReportRows)
{
    // Both texts are UTF-8. Expected rows are separated by ';' and their fields by '|', as select
    // writes them.
    struct Case {
        const char* jet;
        const char* expected;
    };
    // The lower-case entry keeps its own spelling in the result list, '01 - bo hansen', although
    // it joins to loft 1 and AntalSlag counts only 2 lofts. Speeds are rounded to two decimals, so
    // 1234.567 prints as 1234.57, but the diplomas hold a formatted text with a comma, 1234,57.
    // They cover the three entries placed first. Dates in Q_VaccDato come out as day numbers:
    // 45748 is 1 April 2025.
    const Case cases[] = {
        {"SELECT Placering, [Ring nummer], Slag, [Meter / min], [Hjem kl], Antal, AntalSlag, Afstand "
         "FROM Q_KapflyvningResultatliste WHERE KapflyvningREF = 100 ORDER BY Placering",
         "1|123-25-0001|01 - Bo Hansen|1234.57|10:12:30|3|2|100.5;2|123-25-0002|01 - bo hansen|1100|10:40:00|3|2|100.5;"
         "3|456-24-0100|02 - Åse Ølund|1200|10:20:00|3|2|120.25"},
        {"SELECT Slag, Lobenr, Beløb, S, Antal FROM Q_Kapflyvningsanmeldelse WHERE KapflyvningREF = 100",
         "Bo Hansen|0001|9|20|2;Bo Hansen|0002|2|20|2;Åse Ølund|0100|6|Null|1"},
        {"SELECT Kodenr, [Antal_Ring nummer], Han, Hun, SekA1, SekA2, KlP, Tillæg, Spil FROM Q_KapflyvningsregnskabF1 "
         "WHERE KapflyvningREF = 100 ORDER BY Kodenr",
         "1|2|1|1|1|0|1|2|9;2|1|0|1|0|1|0|1.5|4.5"},
        {"SELECT Uge, Slag, Navn, [91Station], [91Afst] FROM Q_Print_IndbListe ORDER BY Slag",
         "20|001|Bo Hansen|Tønder|100.5;21|001|Bo Hansen|Null|Null;20|002|Åse Ølund|Tønder|120.25;"
         "22|002|Åse Ølund|Null|Null"},
        {"SELECT Navn, Tomme FROM Q_Vacc_AntalTomme WHERE Kodenr = 3", "Tom Tomsen|60"},
        {"SELECT SlagRef, Dato, Nr FROM Q_VaccDato ORDER BY SlagRef, Nr", "Bo Hansen|45748|1;Bo Hansen|45748|2;Åse Ølund|45749|1"},
        {"SELECT Foreningsnr, Station, MPM, SlipF FROM Q_KapflDiplomer ORDER BY Slip",
         "123|Tønder|1234,57|17/5/2025;123|Hamburg|1000,00|24/5/2025;123|Tønder|950,50|31/5/2025"},
        {"SELECT Slagnr, Slagnavn, KFK, Stationsnavn, Afstand FROM Q_DMvalg", "1|Bo Hansen|91|Tønder|100.5"},
        {"SELECT Stationer.Navn, Slag.Navn FROM Q_Afstandsliste WHERE SlagRef = 1 ORDER BY Stationsnr", "Tønder|Bo Hansen;Hamburg|Bo Hansen"},
        {"SELECT Kodenr, Navn, Uge, Rgn FROM Q_Box_Kontrol ORDER BY Kodenr, Uge", "001|Bo Hansen|20|Null;001|Bo Hansen|21|Null;"
         "002|Åse Ølund|20|Null;002|Åse Ølund|22|Null;003|Tom Tomsen|Null|Null"},
        {"SELECT Count(*) FROM Q_Mesterskab_Crosstab", "1"},
        {"SELECT Ringnummer, Placering, Source FROM Q_Print_Præstationskort1 ORDER BY Source, Placering",
         "123-25-0001|4|0;456-24-0100|1|1"},
    };
    // Each case has its own try block, so a report that fails to translate does not hide the
    // results of those after it.
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(db.select(QString::fromUtf8(c.jet)), std::string(c.expected)) << c.jet;
        } catch (const pv::RuntimeError& e) {
            ADD_FAILURE() << c.jet << ": " << e.text().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.jet << ": " << e.what();
        }
    }
}

// The print box's crosstab of distances: one column per station that is not hidden, headed by
// its number and name on two lines.
TEST_F(SavedQueries, DistanceCrosstabWithoutColumnList)
{
    // There is no In list after PIVOT, so the column names can only come from the data:
    // translation has to look up the values that occur, and the rows must be in place before it is
    // called.
    const auto t = db.translate(
        "TRANSFORM Max(Afstandsliste.Afstand) AS MaksOfAfstand SELECT Format([SLagRef],'00') & ' - ' & [Slag].[Navn] AS Slag "
        "FROM Stationer INNER JOIN (Slag INNER JOIN Afstandsliste ON Slag.Kodenr = Afstandsliste.SlagRef) ON "
        "Stationer.Stationsnr = Afstandsliste.Stationsnr WHERE Not Skjul GROUP BY Format([SLagRef],'00') & ' - ' & "
        "[Slag].[Navn] PIVOT [Afstandsliste].[Stationsnr] & Chr(13) & Chr(10) & [Stationer].[Navn];");
    // The heading is built per row as number, Chr(13), Chr(10) and name, so station 10 becomes
    // 10\r\nTønder. The columns follow the order of these texts.
    EXPECT_EQ(t.columnNames, QStringList({"Slag", "10\r\nTønder", "20\r\nHamburg"}));
    // Each loft has one distance per station, so Max just returns it: loft 1 has 100.5 under
    // Tønder and 300 under Hamburg. The row heading is the number padded to two digits and the
    // name.
    EXPECT_EQ(db.select("TRANSFORM Max(Afstandsliste.Afstand) AS MaksOfAfstand SELECT Format([SLagRef],'00') & ' - ' & "
                        "[Slag].[Navn] AS Slag FROM Stationer INNER JOIN (Slag INNER JOIN Afstandsliste ON Slag.Kodenr = "
                        "Afstandsliste.SlagRef) ON Stationer.Stationsnr = Afstandsliste.Stationsnr WHERE Not Skjul GROUP BY "
                        "Format([SLagRef],'00') & ' - ' & [Slag].[Navn] PIVOT [Afstandsliste].[Stationsnr] & Chr(13) & "
                        "Chr(10) & [Stationer].[Navn];"),
              "01 - Bo Hansen|100.5|300;02 - Åse Ølund|120.25|310;03 - Tom Tomsen|90|295");
}

} // namespace
