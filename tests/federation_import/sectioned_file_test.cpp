/*
 * Checks how storeSectionedFile turns a text of bracketed headers and fixed-width records into
 * table rows. A test builds its text with kar and pad, passes it to store or failure, and reads
 * the tables back through rows. Many records come in several lengths, and the length decides which
 * fields are read, so the tests probe the lengths on both sides of such a boundary. Calls to store
 * within one test work on the same database, so later expectations often depend on what earlier
 * calls left behind.
 */
#include "federation_import/sectioned_file.h"

#include "federation_import/field_rules.h"
#include "platform/dao/transaction.h"
#include "tests/federation_import/import_fixture.h"

namespace pv::fedimport {
namespace {

using test::Rows;

// Lines joined by CR LF, with a final CR LF.
QString kar(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// A field of `width` characters: the text padded with blanks on the right.
QString pad(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

// Gives the tests a club database with the settings and stake rows in place, and runs each pass in
// a transaction of its own.
class SectionedFileTest : public test::ImportFixture {
protected:
    // Several tests prepare these rows with UPDATE, which would change nothing if the tables were
    // empty.
    SectionedFileTest()
    {
        club.exec("INSERT INTO Markering (Id) VALUES (1)");
        club.exec("INSERT INTO Indskud (Regi) VALUES ('Qvn')");
        club.exec("INSERT INTO Indskud (Regi) VALUES ('Sektion')");
    }

    // sectionData false imports as the federation, whose rows carry Regi 'Qvn'; true imports as
    // the section, whose rows carry 'Sektion'.
    MainPassResult store(const QString& text, bool sectionData = false)
    {
        return dao::transact(club.db, [&] { return storeSectionedFile(club.db, text, sectionData); });
    }
    // The message of a pass that fails; the database is rolled back by the transaction.
    QString failure(const QString& text, bool sectionData = false)
    {
        // Only MalformedLine is turned into text; another exception leaves this method and fails
        // the test.
        try {
            store(text, sectionData);
        } catch (const MalformedLine& e) {
            return e.description();
        }
        // Matches no expected message, so a pass that wrongly succeeds shows up in the comparison.
        // Its changes are then committed.
        return QStringLiteral("(no failure)");
    }
    Rows rows(const QString& sql) { return test::rowsAsText(club.db, sql); }
};

TEST(SectionName, UpperCasedAndLastCharacterDropped)
{
    // The first and last characters go whatever they are. In the next case the trailing blank is
    // the last character, so the closing bracket stays in the name.
    EXPECT_EQ(sectionName("[slag]"), "SLAG");
    EXPECT_EQ(sectionName("[SLAG] "), "SLAG]");
    EXPECT_EQ(sectionName("[km-faktorer]"), "KM-FAKTORER");
    EXPECT_EQ(sectionName("[]"), "");
}

TEST(SpelledNumber, DigitsWithBlanksAround)
{
    EXPECT_EQ(spelledNumber(u" 12 "), 12);
    EXPECT_EQ(spelledNumber(u"0001500"), 1500);
    // Blanks are accepted around the digits but not between them. A tab does not count as a blank,
    // and signs and decimal points are refused.
    for (const char16_t* bad : {u"", u"   ", u"1 2", u"12a", u"-1", u"+1", u"1.5", u"\t1"})
        EXPECT_FALSE(spelledNumber(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

// ---- [SLAG] ------------------------------------------------------------------------------------

const char* kLoftColumns = "SELECT Kodenr, Navn, Markering, Begynder, Temp, Længde_grader, Længde_min, Længde_sek, "
                           "Længde_100_dele_sek, Bredde_grader, Bredde_min, Bredde_sek, Bredde_100_dele_sek, "
                           "Sektion, Område, CHR, Adreese FROM Slag ORDER BY Kodenr";

// Covers new lofts and an update of loft 8, with lengths just below and at the points where
// coordinates (45) and the section, area and CHR fields (62) begin to count.
TEST_F(SectionedFileTest, LoftRecordsByLength)
{
    // An existing loft 8 with an address, a marking and coordinates.
    club.exec("INSERT INTO Slag (Kodenr, Navn, Markering, Temp, Adreese, Længde_grader, Længde_100_dele_sek, Sektion, Område, CHR) "
              "VALUES (8, 'Gammel', 'J', True, 'Duevej 1', 1, 99, '03', 'Nord', 'X1')");
    // Eight three-digit fields, degrees to hundredths of a second, first for Længde and then for
    // Bredde. Each value differs, so a swapped field would show.
    const QString coords = "010020030040050060070080"; // 22-45
    const QString text = kar({
        "[SLAG]",
        "07" + pad("Nordlyset", 17) + "PB",                                      // 21: no coordinates
        "08" + pad("  Sydpolen", 17) + "5b" + coords.left(23),                    // 44: coordinates not yet read
        "09" + pad("Ærø", 17) + " x" + coords,                                    // 45: coordinates
        "10" + pad("Tiende", 17) + "JB" + "010020030   050060070080" + "  " + " 12  " + pad("", 10), // 62
        "11" + pad("Elleve", 17) + "P " + coords + "15" + "  A  " + " DK123    ",  // 62 with values
        "12" + pad("Tolv", 17) + "P " + coords + "1",                             // 46: section not yet read
    });
    store(text);
    // Loft 8 keeps its address, coordinates and area because its record is too short to carry
    // them, and keeps marking J because the record's 5 is not taken as one. Its Temp flag is
    // cleared. The character after the marking sets Begynder for B or b, not for a blank or x.
    // Loft 10 shows that blank fields become NULL, and that the area " 12  " is stored as "12".
    const Rows expected = {
        {"7", "Nordlyset", "P", "True", "False", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
        {"8", "Sydpolen", "J", "True", "False", "1", "NULL", "NULL", "99", "NULL", "NULL", "NULL", "NULL", "03", "Nord", "X1", "Duevej 1"},
        {"9", "Ærø", " ", "False", "False", "10", "20", "30", "40", "50", "60", "70", "80", "NULL", "NULL", "NULL", "NULL"},
        {"10", "Tiende", "J", "True", "False", "10", "20", "30", "NULL", "50", "60", "70", "80", "NULL", "12", "NULL", "NULL"},
        {"11", "Elleve", "P", "False", "False", "10", "20", "30", "40", "50", "60", "70", "80", "15", "A", "DK123", "NULL"},
        {"12", "Tolv", "P", "False", "False", "10", "20", "30", "40", "50", "60", "70", "80", "NULL", "NULL", "NULL", "NULL"},
    };
    EXPECT_EQ(rows(kLoftColumns), expected);
}

TEST_F(SectionedFileTest, SkippedLoftLinesAndHeaders)
{
    // Just one line here yields a loft. An unknown header switches storing off until a known one
    // follows, while the empty line inside [slag] does not end the section. Loft number 00,
    // letters in place of a number and a record without a name are dropped without an error.
    const QString text = kar({
        "07" + pad("Før overskrift", 17), // before the first header
        "[SLAG] ",                         // names "SLAG]": unknown
        "07" + pad("Ukendt", 17),
        "[slag]",
        "00" + pad("Nul", 17),
        "ab" + pad("Bogstaver", 17),
        "05",                               // no name
        "",
        "06" + pad("Seks", 17),
        "[NOGET]",
        "08" + pad("Otte", 17),
    });
    const MainPassResult r = store(text);
    // Lines skipped in this way are not reported; passedOver names lofts that could not be saved.
    EXPECT_TRUE(r.passedOver.isEmpty());
    EXPECT_EQ(rows("SELECT Kodenr, Navn FROM Slag"), (Rows{{"6", "Seks"}}));
}

TEST_F(SectionedFileTest, ClubRecord)
{
    // Number 99 in [SLAG] is the club itself and goes to Generelt, not to Slag. After the
    // 17-character name come the club number in 20-22, the section in 23-24 and the version in 25.
    // Unlike a loft's name, the club's name keeps its padding.
    store(kar({"[SLAG]", "99" + pad("Solbakken", 17) + "123" + "15" + "2"}));
    EXPECT_EQ(rows("SELECT Navn, Forening, Sektion, KelvorVersion FROM Generelt"),
              (Rows{{"Solbakken        ", "123", "15", "2"}}));

    // Values that differ from the first record's, so the next store can prove that a record ending
    // at position 22 leaves both columns alone.
    club.exec("UPDATE Generelt SET Sektion = '04', KelvorVersion = 1");
    store(kar({"[SLAG]", "99" + pad("Vestbyen", 17) + "456"}));
    EXPECT_EQ(rows("SELECT Navn, Forening, Sektion, KelvorVersion FROM Generelt"),
              (Rows{{"Vestbyen         ", "456", "04", "1"}}));

    // With 24 characters the section is present but the version is not. "4567x" splits into club
    // 456 and section "7x", which shows that the section is stored as text and need not be a
    // number.
    store(kar({"[SLAG]", "99" + pad("Vestbyen", 17) + "4567x"}));
    EXPECT_EQ(rows("SELECT Sektion, KelvorVersion FROM Generelt"), (Rows{{"7x", "1"}}));
}

TEST_F(SectionedFileTest, LoftThatClashesWithALocalNameIsPassedOverAndNamed)
{
    // Loft 5 was entered locally, as its Temp flag says, and already holds the name that loft 12
    // brings.
    club.exec("INSERT INTO Slag (Kodenr, Navn, Temp) VALUES (5, 'Vestervang', True)");
    // The refusal of loft 12 does not stop the pass: loft 13 comes after it and is still stored.
    const MainPassResult r = store(kar({"[SLAG]", "12" + pad("Vestervang", 17), "13" + pad("Tretten", 17)}));
    EXPECT_EQ(rows("SELECT Kodenr, Navn FROM Slag ORDER BY Kodenr"), (Rows{{"5", "Vestervang"}, {"13", "Tretten"}}));
    ASSERT_EQ(r.passedOver.size(), 1);
    // Only the start is compared, because the reason that follows the colon is not fixed here.
    EXPECT_TRUE(r.passedOver.first().startsWith(QStringLiteral("Slag 12 (Vestervang) blev ikke gemt: ")));
    EXPECT_TRUE(completionText(r).startsWith(QStringLiteral("Importen er færdig\r\n\r\n")));
    EXPECT_EQ(completionText({}), QStringLiteral("Importen er færdig"));
}

// ---- [AFSTANDE], [STATIONER], [NATTIDER], [KM-FAKTORER] -----------------------------------------

TEST_F(SectionedFileTest, TableSectionsReplaceTheirTables)
{
    // Old rows in three of the tables. None of them may survive, since the header of a section
    // empties its table before the new records go in.
    club.exec("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (1, '001', 5)");
    club.exec("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('999', 'Gammel')");
    club.exec("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (1, 1, 1, 1)");
    // A distance record is loft (2), station (3) and distance (7), the last counted in
    // thousandths: 0123456 becomes 123.456. A KM record is 4 digits of KM and 7 of factor, so 0100
    // and 0001500 give 100 and 1.5. A station's coordinates fill 21-44 and are read when the
    // record reaches 44 characters; at 41 they are all left NULL.
    const QString text = kar({
        "[AFSTANDE]",
        "07A120123456",
        "00A120123456", // loft 00: skipped
        " 8B010000500",
        "[STATIONER]",
        "A12" + pad("Hamburg", 17) + "010020030040050060070",             // 41: number and name only
        "B01" + pad("Lübeck", 17) + "010020030   050060070080",         // 44: coordinates but one
        "C1",                                                         // skipped
        "[NATTIDER]",
        "23" + QStringLiteral("1290") + "300" + "450",
        "24",                                                         // skipped
        "[KM-FAKTORER]",
        "01000001500",
        "02000002000",
    });
    store(text);
    EXPECT_EQ(rows("SELECT SlagRef, Stationsnr, Afstand FROM Afstandsliste"),
              (Rows{{"7", "A12", "123.456"}, {"8", "B01", "0.5"}}));
    EXPECT_EQ(rows("SELECT * FROM Stationer ORDER BY Stationsnr"),
              (Rows{{"A12", "Hamburg          ", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "False"},
                    {"B01", "Lübeck           ", "10", "20", "30", "NULL", "50", "60", "70", "80", "False"}}));
    EXPECT_EQ(rows("SELECT * FROM Nattid"), (Rows{{"23", "1290", "300", "450"}}));
    EXPECT_EQ(rows("SELECT * FROM KM_faktorer ORDER BY KM"), (Rows{{"100", "1.5"}, {"200", "2"}}));
}

TEST_F(SectionedFileTest, RepeatedHeaderEmptiesAgainAndMissingSectionLeavesTheTable)
{
    club.exec("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (1, 1, 1, 1)");
    // The second header empties the table again, so the record for loft 1 is lost and loft 2 alone
    // remains.
    store(kar({"[AFSTANDE]", "01A010000100", "[AFSTANDE]", "02A020000200"}));
    EXPECT_EQ(rows("SELECT SlagRef FROM Afstandsliste"), (Rows{{"2"}}));
    // The text has no [NATTIDER] header, so the old row stays.
    EXPECT_EQ(rows("SELECT Uge FROM Nattid"), (Rows{{"1"}}));
    // A header with no records after it is enough to clear the table.
    store(kar({"[AFSTANDE]"}));
    EXPECT_TRUE(rows("SELECT * FROM Afstandsliste").isEmpty());
}

TEST_F(SectionedFileTest, MalformedFieldsNameLineAndField)
{
    struct Case {
        QString text;
        QString message;
    } cases[] = {
        {kar({"[SLAG]", "07" + pad("Syv", 17), "[AFSTANDE]", "01A010000100", "  A010000100"}),
         "Linje 5, [AFSTANDE]: feltet SlagRef (pos. 1-2) er ikke et tal."},
        {kar({"[AFSTANDE]", "01A01000x100"}), "Linje 2, [AFSTANDE]: feltet Afstand (pos. 6-12) er ikke et tal."},
        {kar({"[KM-FAKTORER]", "01000001500", ""}), "Linje 3, [KM-FAKTORER]: feltet KM (pos. 1-4) er ikke et tal."},
        {kar({"[NATTIDER]", "2a1290300450"}), "Linje 2, [NATTIDER]: feltet Uge (pos. 1-2) er ikke et tal."},
        {kar({"[KAPFLYVNINGER]", "x588001  0001"}), "Linje 2, [KAPFLYVNINGER]: feltet Uge (pos. 1-2) er ikke et tal."},
        {kar({"[SLAG]", "["}), "Linje 2: overskriften \"[\" angiver ingen sektion."},
    };
    for (const Case& c : cases) {
        // Taken anew for each case. The first case stores a loft and a distance before its bad
        // line, so equality afterwards proves that the whole pass was rolled back, not just the
        // last record.
        const auto before = test::wholeDatabase(club.db);
        EXPECT_EQ(failure(c.text), c.message);
        EXPECT_EQ(test::wholeDatabase(club.db), before) << c.message.toStdString();
    }
}

// In a loft record a field the column will not take is skipped and named; the loft and its other
// fields are stored.
TEST_F(SectionedFileTest, UnreadableLoftFieldsAreSkippedAndNamed)
{
    // Loft 7 has 24 x characters where its eight coordinate fields belong. Loft 8 has one bad
    // field, 0A4, followed by seven good ones.
    const MainPassResult result = store(kar({"[SLAG]", "07" + pad("Syv", 17) + "  " + QString(24, 'x'),
                                             "08" + pad("Otte", 17) + "  0A4012013014055030040050"}));
    // Eight fields from loft 7 and one from loft 8, reported in file order.
    EXPECT_EQ(result.skippedFields.size(), 9);
    EXPECT_EQ(result.skippedFields.first(), "Linje 2, [SLAG]: feltet Længde_grader (pos. 22-24) er ikke et tal.");
    EXPECT_EQ(result.skippedFields.last(), "Linje 3, [SLAG]: feltet Længde_grader (pos. 22-24) er ikke et tal.");
    // A bad field does not stop the ones after it: loft 8 still gets 12 from 012 and 50 from 050.
    EXPECT_EQ(rows("SELECT Kodenr, Navn, Længde_grader, Længde_min, Bredde_100_dele_sek FROM Slag ORDER BY Kodenr"),
              (Rows{{"7", "Syv", "NULL", "NULL", "NULL"}, {"8", "Otte", "NULL", "12", "50"}}));
    EXPECT_TRUE(skippedFieldsText(result).startsWith("Følgende felter kunne ikke indlæses og er sprunget over:\r\nLinje 2, "));
    EXPECT_EQ(skippedFieldsText(MainPassResult{}), "");
}

TEST_F(SectionedFileTest, DatabaseRefusalNamesTheLine)
{
    const QString message = failure(kar({"[STATIONER]", "A12" + pad("En", 17), "A12" + pad("To", 17)}));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Linje 3, [STATIONER]: "))) << message.toStdString();
    // The first A12 had been accepted, so the empty table shows that the refusal undid it as well.
    EXPECT_TRUE(rows("SELECT * FROM Stationer").isEmpty());
}

// ---- [INDSKUD] ---------------------------------------------------------------------------------

const char* kStakeColumns = "SELECT A_Klasse1, B_Klasse6, KL_P, KL_E, Slagspil, KL_Z, KL_R FROM Indskud WHERE Regi = '%1'";
// An [INDSKUD] record can carry limits as well as stakes. These go to Markering, so they are read
// back separately.
const char* kLimitColumns = "SELECT Sport_Qvn_L, Sport_Qvn_M, Sport_Qvn, Max_DM_marathon, Max_DM_lang, Max_DM_mellem, "
                            "Hastighed_9192, Hastighed_Andre FROM Markering";

TEST_F(SectionedFileTest, FederationStakesByLength)
{
    // Twelve two-digit stakes, A_Klasse1 first and B_Klasse6 last.
    const QString classes = "010203040506070809101112"; // 1-24
    club.exec("UPDATE Indskud SET KL_Z = 7, KL_R = 8");
    club.exec("UPDATE Markering SET Sport_Qvn = 1, Max_DM_lang = 9, Hastighed_9192 = 1");
    // Up to 35 characters, the three stakes after the classes have two digits each, so 111222333
    // is read as 11, 12 and 22. From 36 they have three digits and give 111, 222 and 333. KL_Z and
    // KL_R are written only when the record reaches 39; at 38 the old 7 and 8 remain. No length
    // here reaches the limits.
    struct Case {
        QString record;
        QStringList stakes;
        QStringList limits;
    } cases[] = {
        {classes + "112233" + "     ", {"1", "12", "11", "22", "33", "7", "8"}, {"NULL", "NULL", "1", "0", "9", "0", "1", "NULL"}}, // 35
        {classes + "111222333" + "  ", {"1", "12", "11", "12", "22", "7", "8"}, {"NULL", "NULL", "1", "0", "9", "0", "1", "NULL"}}, // 35: short
        {classes + "111222333" + "444", {"1", "12", "111", "222", "333", "7", "8"}, {"NULL", "NULL", "1", "0", "9", "0", "1", "NULL"}}, // 36
        {classes + "111222333" + "44455", {"1", "12", "111", "222", "333", "7", "8"}, {"NULL", "NULL", "1", "0", "9", "0", "1", "NULL"}}, // 38
        {classes + "111222333" + "444555", {"1", "12", "111", "222", "333", "444", "555"}, {"NULL", "NULL", "1", "0", "9", "0", "1", "NULL"}}, // 39
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.size());
        // Restores the values for each case, so the cases do not depend on their order.
        club.exec("UPDATE Indskud SET KL_Z = 7, KL_R = 8");
        store(kar({"[INDSKUD]", c.record}));
        EXPECT_EQ(rows(QString::fromUtf8(kStakeColumns).arg("Qvn")), (Rows{c.stakes}));
        EXPECT_EQ(rows(kLimitColumns), (Rows{c.limits}));
    }
}

TEST_F(SectionedFileTest, FederationLimitsByLength)
{
    // 39 characters, the part that holds stakes. The limits start at position 40.
    const QString stakes = QString(24, '1') + QString(15, '2'); // 39
    // Marks a Max_DM column so that a write by the shorter layouts would be seen.
    club.exec("UPDATE Markering SET Max_DM_lang = 9");
    store(kar({"[INDSKUD]", stakes + "0102"}));                        // 43: no limits
    EXPECT_EQ(rows(kLimitColumns), (Rows{{"NULL", "NULL", "NULL", "0", "9", "0", "NULL", "NULL"}}));
    // 39 + 6 + 7 + 6 = 58 characters, one short of the length at which limits are read.
    store(kar({"[INDSKUD]", stakes + "010203" + "1100000" + "123456"}));  // 58: still no limits
    EXPECT_EQ(rows(kLimitColumns), (Rows{{"NULL", "NULL", "NULL", "0", "9", "0", "NULL", "NULL"}}));
    // From 59 to 64 characters there are three two-digit Sport limits in 40-45 and two speeds in
    // 46-52 and 53-59. The speeds count thousandths, so 1200000 is 1200. The Max_DM columns are
    // not touched, and the five digits at the end are ignored.
    store(kar({"[INDSKUD]", stakes + "070809" + "1200000" + "0800000" + "12345"})); // 64: short limit layout
    EXPECT_EQ(rows(kLimitColumns), (Rows{{"7", "8", "9", "0", "9", "0", "1200", "800"}}));
    // A blank speed is stored as 0; it neither keeps the earlier 800 nor becomes NULL.
    store(kar({"[INDSKUD]", stakes + "010203" + "1100000" + "       "})); // 59: short limit layout
    EXPECT_EQ(rows(kLimitColumns), (Rows{{"1", "2", "3", "0", "9", "0", "1100", "0"}}));
    // The limits keep their decimals: 950.5 m/min is not 950.
    store(kar({"[INDSKUD]", stakes + "040506" + "070809" + "0950500" + "1000250"})); // 65
    // At 65 characters three Max_DM limits come between the Sport limits and the speeds, which
    // moves the speeds to 52-58 and 59-65.
    EXPECT_EQ(rows(kLimitColumns), (Rows{{"4", "5", "6", "7", "8", "9", "950.5", "1000.25"}}));
}

TEST_F(SectionedFileTest, SectionStakesNeverTouchTheFederationOrTheLimits)
{
    // With the row gone, the pass has to create it and not just update it.
    club.exec("DELETE FROM Indskud WHERE Regi = 'Sektion'");
    const auto qvnBefore = rows(QString::fromUtf8(kStakeColumns).arg("Qvn"));
    const auto limitsBefore = rows(kLimitColumns);
    // The record is 69 characters long, enough for a federation record to bring limits. The nines
    // stand where those would be, so any that were read would show in Markering. The empty line
    // before the record is skipped.
    store(kar({"[INDSKUD]", "", QString(24, '1') + "222333444555666" + QString(30, '9')}), true);
    EXPECT_EQ(rows(QString::fromUtf8(kStakeColumns).arg("Sektion")), (Rows{{"11", "11", "222", "333", "444", "555", "666"}}));
    EXPECT_EQ(rows(QString::fromUtf8(kStakeColumns).arg("Qvn")), qvnBefore);
    EXPECT_EQ(rows(kLimitColumns), limitsBefore);
    // A section record shorter than 39 characters misses stake fields.
    EXPECT_EQ(failure(kar({"[INDSKUD]", QString(24, '1') + "222333444"}), true),
              "Linje 2, [INDSKUD]: feltet KL_Z (pos. 34-36) er ikke et tal.");
}

// ---- [KAPFLYVNINGER] ---------------------------------------------------------------------------

const char* kRaceColumns = "SELECT Uge, Farvekode, Regi, Station, Gebyr, LMU, Kl_P, Kl_E, Kl_Z, Kl_R, Slagspil_S, Slagspil_A, "
                           "Slagspil_U, Slagspil_X, MaxAntDuer, MaxAntSport, MaxAntMark, MaxAntDM, GebyrSlag, "
                           "Tillæg_Fast, Tillæg_Due, Kun_en_kontpræmie_pr_slag FROM Kapflyvninger ORDER BY RecordCounter";

TEST_F(SectionedFileTest, RacesAreFoundByWeekAndCodeOrCreatedWithTemplatePrizes)
{
    // Defaults that a newly created race takes over. The existing race of week 5 must keep its
    // own.
    club.exec("UPDATE Markering SET Fast_tillæg = 500, Tillæg_per_due = 25, Kun_en_kontpræmie_pr_slag = True");
    club.exec("INSERT INTO KontantPræmieInit (Række, Antal, Værdi) VALUES (1, 3, 50)");
    club.exec("INSERT INTO KontantPræmieInit (Række, Antal, Værdi) VALUES (2, 5, 20)");
    club.exec("INSERT INTO SlagPræmieInit (Række, Antal, Værdi) VALUES (1, 1, 100)");
    // The week and the number at the start of Farvekode identify a race. The text after the number
    // plays no part in the match and is rewritten by the import, here to '88 - QVN'.
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, LMU, Tillæg_Fast, MaxAntDuer) VALUES (5, '88 - gammel', 'M', 7, 4)");
    // A record is week (2), code (2), station (3), fee (5) and kind (1), followed by the flags
    // from position 14. In the first record kind 5 leaves the LMU value M as it was; in the last
    // one kind 3 gives U. The last record also fills the limits from 22 and the loft fee in 34-38.
    const QString text = kar({
        "[KAPFLYVNINGER]",
        "0588A1200150510" + QStringLiteral("1010") + "  ",      // 21: existing race, kind 5, long flags
        "0686B0200100" + QStringLiteral(" 2") + "11011",          // 19: new, code 86, short flags
        "0686B0200200" + QStringLiteral("5") + "1",               // again: same race, no more prizes
        "0791C01000503" + QStringLiteral("11111111") + "   " + "005" + "010" + "012" + "00250", // 38
    });
    store(text);
    // Week 6 appears once with the fee of its second record, 200, so the repeat updated the race.
    // Its Kl_Z and Kl_R are NULL because records that short do not write them, while the other
    // absent flags become False. Code 86 has no text and is stored as the bare number.
    EXPECT_EQ(rows(kRaceColumns), (Rows{
        {"5", "88 - QVN", "Qvn", "A12", "150", "M", "True", "False", "True", "False", "True", "False", "False", "False", "4", "NULL", "NULL", "NULL", "0", "7", "NULL", "False"},
        {"6", "86", "Qvn", "B02", "200", "NULL", "True", "False", "NULL", "NULL", "False", "False", "False", "False", "NULL", "NULL", "NULL", "NULL", "0", "500", "25", "True"},
        {"7", "91 - Orange skema", "Qvn", "C01", "50", "U", "True", "True", "True", "True", "True", "True", "True", "True", "NULL", "5", "10", "12", "250", "500", "25", "True"},
    }));
    // Races 6 and 7 each get one copy of the template rows. Race 5 existed before and gets none,
    // and the repeated record for week 6 adds none.
    EXPECT_EQ(rows("SELECT k.Uge, p.Række, p.Antal, p.Værdi FROM KontantPræmier p INNER JOIN Kapflyvninger k ON p.KapRef = k.RecordCounter ORDER BY k.Uge, p.Række"),
              (Rows{{"6", "1", "3", "50"}, {"6", "2", "5", "20"}, {"7", "1", "3", "50"}, {"7", "2", "5", "20"}}));
    EXPECT_EQ(rows("SELECT k.Uge, p.Række FROM SlagPræmier p INNER JOIN Kapflyvninger k ON p.KapRef = k.RecordCounter ORDER BY k.Uge"),
              (Rows{{"6", "1"}, {"7", "1"}}));
}

TEST_F(SectionedFileTest, RaceTailsByLength)
{
    // The starting values 3, 1 and 6 differ from those the tails bring, so a column that is kept
    // can be told from one that is written.
    club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, MaxAntDM, GebyrSlag, MaxAntDuer) VALUES (9, '90 - Sport', 3, 1, 6)");
    const QString head = "0990S0100100100000000"; // 21
    // MaxAntDuer in 22-24 is not read at 24 characters but is at 27. Positions 31 onwards change
    // meaning with length: at 33 they hold a three-digit MaxAntDM, at 35 a five-digit GebyrSlag,
    // and at 38 both in that order. So 00777 gives the fee 777 and leaves MaxAntDM at 4.
    struct Case {
        QString tail; // from 22
        QStringList expected; // MaxAntDuer, MaxAntDM, GebyrSlag
    } cases[] = {
        {"   ", {"6", "3", "1"}},                          // 24: limits not yet present
        {"   005", {"NULL", "3", "1"}},                    // 27: three blanks empty MaxAntDuer
        {"001002003" + QStringLiteral("004"), {"1", "4", "1"}},   // 33: MaxAntDM
        {"001002003" + QStringLiteral("00777"), {"1", "4", "777"}}, // 35: GebyrSlag, MaxAntDM kept
        {"001002003" + QStringLiteral("00500888"), {"1", "5", "888"}}, // 38
    };
    // The cases update one race in turn, so their order matters: the 4 expected at 35 characters
    // was written by the case before it.
    for (const Case& c : cases) {
        store(kar({"[KAPFLYVNINGER]", head + c.tail}));
        // Selecting without a condition also proves that no second race was created.
        EXPECT_EQ(rows("SELECT MaxAntDuer, MaxAntDM, GebyrSlag FROM Kapflyvninger"), (Rows{c.expected})) << c.tail.size();
    }
}

TEST_F(SectionedFileTest, SectionDataMarksItsRacesAndFederationMarksThemBack)
{
    // The same week and code are imported twice. One row is expected each time, so Regi is not
    // part of what identifies a race, and the latest import decides its value.
    store(kar({"[KAPFLYVNINGER]", "1288A0100100"}), true);
    EXPECT_EQ(rows("SELECT Regi FROM Kapflyvninger"), (Rows{{"Sektion"}}));
    store(kar({"[KAPFLYVNINGER]", "1288A0100100"}));
    EXPECT_EQ(rows("SELECT Regi FROM Kapflyvninger"), (Rows{{"Qvn"}}));
}

TEST_F(SectionedFileTest, LoneLineEndsStayInsideTheLineAndTheLastLineNeedsNoCrLf)
{
    // A lone LF inside a station name is part of the name; the last line has no CR LF.
    store(QStringLiteral("[STATIONER]\r\nA12Ham\nburg\r\nB01Lübeck"));
    // The second name comes from a record that ends early and is stored without padding: the
    // blanks seen in other tests come from the file and are not added.
    EXPECT_EQ(rows("SELECT Stationsnr, Navn FROM Stationer ORDER BY Stationsnr"),
              (Rows{{"A12", "Ham\nburg"}, {"B01", "Lübeck"}}));
    // A lone CR makes the loft number's field no number: the line is named.
    EXPECT_EQ(failure(QStringLiteral("[AFSTANDE]\r\n0\r1A010000100\r\n")),
              QStringLiteral("Linje 2, [AFSTANDE]: feltet SlagRef (pos. 1-2) er ikke et tal."));
}

TEST_F(SectionedFileTest, TextWithoutHeadersStoresNothing)
{
    const auto before = test::wholeDatabase(club.db);
    // The [SLAG] here follows a lone LF, so it lies inside the second line and is no header. Both
    // lines therefore belong to no section and are ignored, even though they begin like loft and
    // club records.
    store(QStringLiteral("07Syv\r\n99Klub\n[SLAG]x"));
    EXPECT_EQ(test::wholeDatabase(club.db), before);
}

} // namespace
} // namespace pv::fedimport
