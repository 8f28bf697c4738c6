/*
 * Checks that Jet SQL, translated to SQLite, gives the rows, column names, counts and errors
 * expected of Jet. Each test starts from the same six small tables, made anew by SetUp; a Jet text
 * goes through translate and is run by select or execute, and the rows come back as one string
 * that is compared whole. Tests that call translate directly look at what the statement reports
 * about itself, such as its kind, parameters and columns. Most rules are kept as tables of cases,
 * so a new rule is usually one more line.
 */
#include "dialect_fixture.h"

#include "platform/value/errors.h"

#include <gtest/gtest.h>

using dialect_test::FixtureDb;
using Kind = pv::dao::TranslatedStatement::Kind;

namespace {

// A small club: lofts, stations, races, entries, pigeons.
class Dialect : public ::testing::Test {
protected:
    // The rows are chosen for their edge cases, and the expected results below are counted from
    // them, so a row added here changes many counts and sums.
    void SetUp() override
    {
        // One row, so that an expression selected from it is evaluated once and gives exactly one
        // value.
        db.table("One", "X LONG");
        db.rows("One", "(1)");
        db.table("Slag", "Kodenr LONG, Navn TEXT, Begynder BOOLEAN");
        // The numbers do not follow the alphabet, so a sort by Navn cannot be mistaken for one by
        // Kodenr. Zack, Ærø and Åse together test that the Danish letters come after z.
        db.rows("Slag", "(1, 'Bo', True), (2, 'Åse', False), (3, 'Zack', False), (4, 'Ærø', True)");
        db.table("Stationer", "Stationsnr LONG, Navn TEXT, Skjul BOOLEAN");
        db.rows("Stationer", "(10, 'Tønder', False), (20, 'Hamburg', True)");
        db.table("Kapflyvninger", "RecordCounter LONG, Uge INTEGER, Farvekode TEXT, Regi TEXT, Station LONG, "
                                  "SlipDato DATETIME, Beregn BOOLEAN");
        // Qvn and QVN differ only in case and must count as one registry. Race 102 has no ' - ' in
        // its colour code and no date, for the tests of InStr without a match and of Nz.
        db.rows("Kapflyvninger", "(100, 20, '91 - Sprint Øst', 'Qvn', 10, #5/17/2025#, False), "
                                 "(101, 21, '95 - Mellem', 'QVN', 20, #5/24/2025#, False), "
                                 "(102, 22, '97', 'Privat', 10, Null, False)");
        db.table("Deltagere", "[Ring nummer] TEXT, KapflyvningREF LONG, SlagRef TEXT, Køn TEXT, "
                              "[Meter / min] DOUBLE, Placering LONG");
        // The loft is written 'Bo' and 'bo' to test joins and groups without regard to case.
        // 'Gone' has no row in Slag, for the outer joins, and its Null speed must be left out of
        // sums.
        db.rows("Deltagere", "('DK-001-25-0001', 100, 'Bo', 'A', 1234.5, 1), ('DK-001-25-0002', 100, 'bo', 'U', 1100, 2), "
                             "('DK-001-25-0003', 101, 'Åse', 'A', 990.25, 1), ('DK-001-25-0004', 100, 'Gone', 'U', Null, 0)");
        db.table("Duebestand", "[Ring nummer] TEXT, SlagRef TEXT, Køn TEXT, Aktiv TEXT");
        db.rows("Duebestand", "('DK-001-25-0001', 'Bo', 'A', 'X'), ('DK-001-25-0002', 'Bo', 'U', Null), "
                              "('DK-001-25-0003', 'Åse', 'A', 'X')");
    }

    FixtureDb db;
};

// An expression in Jet SQL and the text select gives for its value. Comparing texts also tells
// Null from an empty text, and shows numbers to 15 significant digits.
struct ValueCase {
    const char* expr;
    const char* expected;
};

// Literals and operators, each evaluated in a one-row SELECT.
TEST_F(Dialect, LiteralsAndOperators)
{
    const ValueCase cases[] = {
        {"300 * (2 - 1) / 7", "42.8571428571429"}, // / is always floating point
        {"6 / 3", "2"},
        {"7 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"7 Mod 3", "1"},
        {"60 - 3 Mod 60", "57"}, // Mod binds tighter than -
        {"2 ^ 3", "8"},
        {"-2 ^ 2", "-4"},       // ^ binds tighter than unary minus
        {"'a' & Null & 5", "a5"},
        {"Null & Null", "Null"},
        {"1.5 & ''", "1,5"},     // & writes numbers in the region's way
        {"'a' + 'b'", "ab"},
        {"'a' + Null", "Null"},
        {"'2' + 3", "5"},
        {"True", "-1"},
        {"False", "0"},
        {"\"Navn\"", "Navn"},   // double quotes make a text, never a name
        {"'It''s'", "It's"},
        {"#12/31/2024#", "45657"},
        {"#1/2/2025 18:00#", "45659.75"},
        {"1 < 2", "-1"},
        {"Not (1 < 2)", "0"},
        {"Not 0", "-1"},
        {"'Æble' = 'æBLE'", "-1"},
        {"'å' > 'z'", "-1"},    // Danish order: æ, ø, å after z
        {"'b' < 'B'", "0"},
        {"5 Between 1 And 10", "-1"},
        {"'b' Not Between 'A' And 'C'", "0"},
        {"3 In (1, 2, 3)", "-1"},
        {"'X' In ('x', 'y')", "-1"},
        {"3 Not In (1, 2)", "-1"},
        {"Null Is Null", "-1"},
        {"1 Is Not Null", "-1"},
        {"'Abc' Like 'a*'", "-1"},
        {"'A1' Like '?#'", "-1"},
        {"'AB' Like '?#'", "0"},
        {"'b' Like '[a-c]'", "-1"},
        {"'d' Like '[!a-c]'", "-1"},
        {"'Ærø' Like 'æ*'", "-1"},
        {"'12 - Sprint' Like '## - Sprint'", "-1"},
        {"'1 - Sprint' Like '## - Sprint'", "0"},
        {"Null Like 'a'", "Null"},
        {"IIf(1 > 2, 'x', 'y')", "y"},
        {"IIf(Null, 'x', 'y')", "y"},
        {"Nz(Null, 5)", "5"},
        {"IsNull(Null)", "-1"},
        {"IsNull(0)", "0"},
        {"1 < 2 And 2 < 3", "-1"},
        {"1 > 2 Or 2 < 3", "-1"},
        {"True Xor True", "0"},
    };
    // EXPECT_EQ lets the loop go on after a wrong value, and the expression is printed with it,
    // since the line number is the same for all the cases.
    for (const ValueCase& c : cases)
        EXPECT_EQ(db.select(QStringLiteral("SELECT %1 FROM One").arg(QString::fromUtf8(c.expr))), std::string(c.expected))
            << c.expr;
}

// The value functions run as SQL functions with the runtime's rules.
TEST_F(Dialect, ValueFunctions)
{
    // Round and CLng take a half to the even number, so 2.5 gives 2 and 3.5 gives 4, but Format
    // rounds 2.675 up to 2,68. Int goes down and Fix toward zero: -3 and -2 for -2.5. InStr counts
    // from 1 and ignores case. CDbl reads the region's decimal comma, Val reads a point and stops
    // at the first letter. Weekday counts from Sunday as 1, so Wednesday 5 March 2025 is 4. Str
    // leaves a space where a minus sign would stand.
    const ValueCase cases[] = {
        {"Left('Sprint Øst', 6)", "Sprint"},
        {"Right('DK-001-25-0001', 4)", "0001"},
        {"Right('ab', 0)", ""},
        {"Mid('DK-001-25-0001', 8, 2)", "25"},
        {"Mid('abc', 5)", ""},
        {"InStr('91 - Sprint', ' - ')", "3"},
        {"InStr('abc', 'B')", "2"},
        {"Len('Ærø')", "3"},
        {"Trim('  a b  ')", "a b"},
        {"UCase('ærø')", "ÆRØ"},
        {"Format(5, '000')", "005"},
        {"Format(2.675, '0.00')", "2,68"},
        {"Format(#5/17/2025#, 'dd\\/mm yyyy')", "17/05 2025"},
        {"Format(#5/17/2025 14:03:09#, 'hh\\:nn\\:ss')", "14:03:09"},
        {"Val('12.5abc')", "12.5"},
        {"CDbl('2,5')", "2.5"},
        {"CLng(2.5)", "2"},
        {"CLng(3.5)", "4"},
        {"CStr(12)", "12"},
        {"Year(#3/5/2025#)", "2025"},
        {"Month(#3/5/2025#)", "3"},
        {"Day(#3/5/2025#)", "5"},
        {"DateSerial(2025, 3, 5)", "45721"},
        {"DateAdd('d', 1, #3/5/2025#)", "45722"},
        {"DateDiff('d', #3/5/2025#, #3/15/2025#)", "10"},
        {"Weekday(#3/5/2025#)", "4"},
        {"CVDate(Null)", "Null"},
        {"Chr(65)", "A"},
        {"Str(5)", " 5"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"Round(2.5)", "2"},
        {"Abs(-3)", "3"},
        {"Sgn(-3)", "-1"},
        {"Sqr(9)", "3"},
        {"Format(Null)", "Null"},
        {"Replace('12-25-0001', '-', '')", "12250001"},
        {"StrComp('abc', 'ABC')", "0"},
    };
    // An empty expected text stands for a result of length zero; a Null would come back as the
    // word Null.
    for (const ValueCase& c : cases)
        EXPECT_EQ(db.select(QStringLiteral("SELECT %1 FROM One").arg(QString::fromUtf8(c.expr))), std::string(c.expected))
            << c.expr;
}

// A stored date reaches the functions as a date.
TEST_F(Dialect, StoredDatesAreDatesInFunctions)
{
    // SQLite has no date type of its own, so the translation has to take from the catalog's field
    // type that SlipDato is a date. As a bare number, 45794 would give Format nothing to recognise
    // as a year.
    EXPECT_EQ(db.select("SELECT Format(SlipDato, 'yyyy'), Year(SlipDato) FROM Kapflyvninger WHERE RecordCounter = 100"),
              "2025|2025");
}

// A whole statement and its rows, with '|' between fields and ';' between rows.
struct StatementCase {
    const char* jet;
    const char* expected;
};

// TOP keeps rows that tie with the last one: Bo has 2 entries, Gone and Åse 1 each, so TOP 2 by
// count gives three rows, and only the added SlagRef in the ORDER BY cuts it to two. An alias may
// be used before it is defined: for Kodenr 2, A is 20 and B, which stands first, is 21.
TEST_F(Dialect, Statements)
{
    // Because True is -1, Sum over a condition is negative and needs the minus sign: two cocks
    // give -(-2) = 2. Aggregates skip Null, so the speeds add up to 3324.75 from three rows. StDev
    // and Var divide by n - 1: the placings 1, 2, 1, 0 have mean 1 and squares summing to 2, and 2
    // / 3 is 0.667. DISTINCT and UNION ignore case too, which is why 'BO' adds no fifth row to the
    // four lofts.
    const StatementCase cases[] = {
        // Names without regard to case, Danish letters included; brackets with spaces and slashes.
        {"SELECT [KØN] FROM duebestand WHERE [ring NUMMER] = 'DK-001-25-0003'", "A"},
        {"SELECT [Meter / min] FROM Deltagere WHERE Placering = 1 ORDER BY [Meter / min]", "990.25;1234.5"},
        {"SELECT deltagere.[ring nummer] FROM DELTAGERE WHERE KapflyvningRef = 101", "DK-001-25-0003"},
        // Text compares and sorts without regard to case, in Danish order.
        {"SELECT Navn FROM Slag ORDER BY Navn", "Bo;Zack;Ærø;Åse"},
        {"SELECT Navn FROM Slag ORDER BY Navn DESC", "Åse;Ærø;Zack;Bo"},
        {"SELECT DISTINCT Regi FROM Kapflyvninger WHERE Regi <> 'Privat'", "Qvn"},
        {"SELECT SlagRef, Count(*) FROM Deltagere GROUP BY SlagRef ORDER BY SlagRef", "Bo|2;Gone|1;Åse|1"},
        {"SELECT Count(*) FROM Kapflyvninger WHERE Regi = \"QVN\"", "2"},
        {"SELECT Navn FROM Slag WHERE Navn > 'z' ORDER BY Navn", "Zack;Ærø;Åse"},
        // Boolean fields as conditions, True = -1 when counted.
        {"SELECT Navn FROM Slag WHERE Begynder ORDER BY Kodenr", "Bo;Ærø"},
        {"SELECT Navn FROM Stationer WHERE Not Skjul", "Tønder"},
        {"SELECT -Sum(Køn = 'a'), Sum(IIf(Køn = 'U', 1, 0)) FROM Deltagere", "2|2"},
        {"SELECT Begynder FROM Slag WHERE Kodenr = 1", "-1"},
        {"SELECT Kodenr = 1 FROM Slag WHERE Kodenr < 3 ORDER BY Kodenr", "-1;0"},
        // TOP, DISTINCTROW, aliases used later in the list (also before they are defined).
        {"SELECT Nz(SlipDato) + 1, Nz(Farvekode) & '.' FROM Kapflyvninger WHERE RecordCounter = 102", "1|97."},
        {"SELECT TOP 2 Kodenr FROM Slag ORDER BY Kodenr DESC", "4;3"},
        {"SELECT Count(*) FROM (SELECT TOP 2 SlagRef FROM Deltagere GROUP BY SlagRef ORDER BY Count(*) DESC) AS t", "3"},
        {"SELECT TOP 2 SlagRef FROM Deltagere GROUP BY SlagRef ORDER BY Count(*) DESC, SlagRef", "Bo;Gone"},
        {"SELECT InStr(Farvekode, ' - ') AS P1, IIf(P1 = 0, Farvekode, Mid(Farvekode, P1 + 3)) AS Navn2 "
         "FROM Kapflyvninger ORDER BY Uge", "3|Sprint Øst;3|Mellem;0|97"},
        {"SELECT A + 1 AS B, Kodenr * 10 AS A FROM Slag WHERE Kodenr = 2", "21|20"},
        {"SELECT DISTINCTROW Slag.Navn FROM Slag INNER JOIN Deltagere ON Slag.Navn = Deltagere.SlagRef ORDER BY Slag.Navn",
         "Bo;Åse"},
        // Joins in Jet's nesting, IIf in ON, RIGHT and LEFT joins.
        {"SELECT Deltagere.[Ring nummer], Stationer.Navn FROM Stationer INNER JOIN (Kapflyvninger INNER JOIN Deltagere "
         "ON Kapflyvninger.RecordCounter = Deltagere.KapflyvningREF) ON Stationer.Stationsnr = Kapflyvninger.Station "
         "WHERE Deltagere.Placering = 1 ORDER BY Stationer.Navn", "DK-001-25-0003|Hamburg;DK-001-25-0001|Tønder"},
        {"SELECT Slag.Navn, Count([Ring nummer]) FROM Duebestand RIGHT JOIN Slag ON Duebestand.SlagRef = Slag.Navn "
         "GROUP BY Slag.Navn ORDER BY Slag.Navn", "Bo|2;Zack|0;Ærø|0;Åse|1"},
        {"SELECT Deltagere.SlagRef FROM Deltagere LEFT JOIN Slag ON Deltagere.SlagRef = Slag.Navn WHERE Slag.Navn Is Null",
         "Gone"},
        {"SELECT Count(*) FROM Kapflyvninger INNER JOIN Stationer ON IIf(Kapflyvninger.Regi = 'Privat', 10, "
         "Kapflyvninger.Station) = Stationer.Stationsnr WHERE Stationer.Navn = 'Tønder'", "2"},
        {"SELECT Slag.Navn FROM Slag, Stationer WHERE Slag.Kodenr = 1 AND Stationer.Stationsnr = 10", "Bo"},
        // Subqueries.
        {"SELECT Navn FROM Slag WHERE Navn In (SELECT SlagRef FROM Deltagere) ORDER BY Navn", "Bo;Åse"},
        {"SELECT Navn FROM Slag WHERE Not Exists (SELECT * FROM Duebestand WHERE SlagRef = Slag.Navn) ORDER BY Navn",
         "Zack;Ærø"},
        {"SELECT Navn, (SELECT Count(*) FROM Duebestand WHERE SlagRef = Slag.Navn) AS Duer FROM Slag WHERE Kodenr < 3 "
         "ORDER BY Kodenr", "Bo|2;Åse|1"},
        {"SELECT Count(*) FROM (SELECT DISTINCT SlagRef FROM Deltagere) AS D", "3"},
        // Aggregates.
        {"SELECT Sum([Meter / min]), Min(SlagRef), Max(SlagRef), Avg(Placering) FROM Deltagere",
         "3324.75|Bo|Åse|1"},
        {"SELECT First(Navn), Last(Navn) FROM (SELECT Navn FROM Slag ORDER BY Kodenr) AS S", "Bo|Ærø"},
        {"SELECT StDev(Placering), Var(Placering), DMin('Navn', 'Slag') FROM Deltagere",
         "0.816496580927726|0.666666666666667|Bo"},
        // A stored date is a date to & and to Format.
        {"SELECT Uge & ': ' & SlipDato FROM Kapflyvninger WHERE RecordCounter = 100", "20: 17-05-2025"},
        {"SELECT SlagRef FROM Deltagere GROUP BY SlagRef HAVING Count(*) > 1", "Bo"},
        // UNION with ORDER BY on the result's names.
        {"SELECT Navn AS N FROM Slag WHERE Kodenr < 3 UNION SELECT Navn FROM Stationer ORDER BY N DESC",
         "Åse;Tønder;Hamburg;Bo"},
        {"SELECT Count(*) FROM (SELECT Navn FROM Slag UNION SELECT 'BO' FROM One) AS U", "4"},
        {"SELECT Kodenr FROM Slag WHERE Kodenr < 3 UNION ALL SELECT Kodenr FROM Slag WHERE Kodenr < 2 ORDER BY Kodenr DESC",
         "2;1;1"},
        // Domain functions, with a fixed criteria and one made per row.
        {"SELECT DCount('*', 'Deltagere', 'KapflyvningREF = 100'), DSum('Placering', 'Deltagere'), "
         "DMax('Navn', 'Slag'), DLookup('Navn', 'Stationer', 'Stationsnr = 20') FROM One", "3|4|Åse|Hamburg"},
        {"SELECT Navn, DCount('*', 'Duebestand', 'SlagRef = ''' & Navn & '''') FROM Slag WHERE Kodenr < 4 ORDER BY Kodenr",
         "Bo|2;Åse|1;Zack|0"},
        {"SELECT DFirst('Navn', 'Stationer', 'Skjul') FROM One", "Hamburg"},
        {"SELECT DCount('*', 'Kapflyvninger', 'SlipDato < #5/20/2025#') FROM One", "1"},
    };
    // The exception is caught per case, so a statement that cannot be translated is reported with
    // its text and the remaining ones still run.
    for (const StatementCase& c : cases) {
        try {
            EXPECT_EQ(db.select(QString::fromUtf8(c.jet)), std::string(c.expected)) << c.jet;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.jet << ": " << e.what();
        }
    }
}

// The result columns carry the names Jet gave them.
TEST_F(Dialect, ResultColumnNames)
{
    // A field name that occurs twice in the result is given with its table, as both Navn columns
    // are here. An expression without an alias is named after its place, counted from 0 and added
    // to 1000: the fourth column is Expr1003 and the sixth Expr1005.
    const auto t = db.translate(
        "SELECT Slag.Navn, Stationer.Navn, Kodenr, Kodenr + 1, Stationsnr AS Nr, Count(*) FROM Slag, Stationer "
        "GROUP BY Slag.Navn, Stationer.Navn, Kodenr, Stationsnr");
    EXPECT_EQ(t.columnNames, QStringList({"Slag.Navn", "Stationer.Navn", "Kodenr", "Expr1003", "Nr", "Expr1005"}));
    // The numbers are DAO field types: 10 is text and 4 is a long. The sum and the count have
    // types of their own, though no field lies behind them.
    EXPECT_EQ(t.columnTypes, QList<int>({10, 10, 4, 4, 4, 4}));
    EXPECT_EQ(t.kind, Kind::Select);

    // The star is spread out before names are compared, so the Navn it brings in clashes with
    // Stationer.Navn and both are qualified, while Kodenr and Begynder keep their short names.
    const auto star = db.translate("SELECT Slag.*, Stationer.Navn FROM Slag, Stationer");
    EXPECT_EQ(star.columnNames, QStringList({"Kodenr", "Slag.Navn", "Begynder", "Stationer.Navn"}));
}

// Saved queries stand in for tables, also nested and under other names, with their Jet column names.
TEST_F(Dialect, SavedQueriesAsTables)
{
    // Groups the four entries as Bo 2, Gone 1 and Åse 1. The outer query joins this to Slag, where
    // Gone has no row and falls away.
    db.query("Q_Indre", "SELECT SlagRef, Count(*) AS Antal FROM Deltagere GROUP BY SlagRef");
    // Names the inner query as Q_INDRE in the field list and as Q_Indre in the join, which must be
    // taken as the same source.
    db.query("Q_Ydre", "SELECT Slag.Navn, Stationer.Navn, Q_INDRE.Antal FROM (Slag INNER JOIN Q_Indre "
                       "ON Slag.Navn = Q_Indre.SlagRef), Stationer WHERE Stationer.Stationsnr = 10");
    EXPECT_EQ(db.select("SELECT * FROM q_ydre ORDER BY Antal"), "Åse|Tønder|1;Bo|Tønder|2");
    // Antal occurs once and loses its Q_INDRE prefix; the two Navn columns keep theirs.
    EXPECT_EQ(db.translate("SELECT * FROM Q_Ydre").columnNames, QStringList({"Slag.Navn", "Stationer.Navn", "Antal"}));
    // A duplicate column keeps its qualified name outside the query.
    EXPECT_EQ(db.select("SELECT Antal FROM Q_Ydre WHERE Slag.Navn = 'BO'"), "2");
    // Both queries are read under aliases. Antal 1 belongs to both Gone and Åse in the inner
    // query, so the condition on I.SlagRef is what leaves a single row.
    EXPECT_EQ(db.select("SELECT Y.Antal FROM Q_Ydre AS Y INNER JOIN Q_Indre AS I ON Y.Antal = I.Antal "
                        "WHERE I.SlagRef = 'Åse'"), "1");
}

// A saved query that only picks rows and columns is read through its own tables.
TEST_F(Dialect, PlainSavedQueryIsMergedIntoItsReader)
{
    // Has a condition, a calculated column and a sort order, each of which must survive when the
    // query is merged into the statement that reads it.
    db.query("Q_Plain", "SELECT Navn, Kodenr * 10 AS Ti FROM Slag WHERE Kodenr > 1 ORDER BY Navn DESC");
    const auto t = db.translate("SELECT * FROM Q_Plain WHERE Ti < 40");
    // A subquery in the SQL would mean that the saved query was not merged, even though the rows
    // could still be right.
    EXPECT_FALSE(t.sql.contains("(SELECT")) << t.sql.toStdString();
    // Ti is not a stored field, so the outer condition has to be applied to Kodenr * 10. Lofts 2
    // and 3 pass with 20 and 30, loft 4 gives 40 and does not. The descending Navn order comes
    // from the saved query.
    EXPECT_EQ(db.select("SELECT * FROM Q_Plain WHERE Ti < 40"), "Åse|20;Zack|30");
    // The reader's own ORDER BY decides here, over the order given in the saved query.
    EXPECT_EQ(db.select("SELECT Ti FROM Q_Plain ORDER BY Ti"), "20;30;40");
    // The aggregates take in the three rows that pass the saved query's own condition, Kodenr 2 to
    // 4.
    EXPECT_EQ(db.select("SELECT Count(*), Max(Ti) FROM Q_Plain"), "3|40");
    // Read beside another source it stays a subquery.
    EXPECT_TRUE(db.translate("SELECT Ti FROM Q_Plain, One").sql.contains("(SELECT"));
}

TEST_F(Dialect, Parameters)
{
    // One parameter is declared and the other is just a name that no field matches. [UGE NR] is
    // the first one again in other letters.
    const auto t = db.translate("PARAMETERS [Uge nr] Short; SELECT Farvekode FROM Kapflyvninger "
                                "WHERE Uge = [Uge nr] OR Regi = [Hvilken regi] OR Uge = [UGE NR]");
    // Each parameter is listed once, in the spelling and order of its first appearance.
    EXPECT_EQ(t.parameterNames, QStringList({"Uge nr", "Hvilken regi"}));
    EXPECT_FALSE(t.sql.contains("Privat"));
    // The same parameters work without a PARAMETERS clause. Week 20 finds race 100, and 'privat'
    // finds the registry Privat, so values passed in also compare without regard to case.
    EXPECT_EQ(db.select("SELECT Farvekode FROM Kapflyvninger WHERE Uge = [Uge nr] OR Regi = [Hvilken regi] "
                        "ORDER BY Uge", {{"Uge nr", 20}, {"Hvilken regi", "privat"}}),
              "91 - Sprint Øst;97");
    // Question marks have no names, so each becomes a parameter of its own, numbered from 1 in the
    // order they stand. The values are then passed under the keys "1" and "2".
    const auto positional = db.translate("SELECT Navn FROM Slag WHERE Kodenr = ? OR Navn = ?");
    EXPECT_EQ(positional.parameterNames, QStringList({"1", "2"}));
    EXPECT_EQ(db.select("SELECT Navn FROM Slag WHERE Kodenr = ? OR Navn = ? ORDER BY Navn", {{"1", 1}, {"2", "zack"}}),
              "Bo;Zack");
}

// Values written into a saved query's text come back as the same values.
TEST_F(Dialect, LiteralsForStoredQueryTexts)
{
    // The value, the Jet text expected for it, and what select gives when that text is read back.
    struct Case {
        pv::Variant value;
        const char* literal;
        const char* read;
    };
    // Literals do not follow the region: the decimal sign is a point and dates put the month
    // first. An apostrophe is doubled, since it would otherwise end the text. The time is written
    // only when the day number has a fraction: 45794.5 is noon on 17 May 2025, and 45794 is the
    // date alone.
    const Case cases[] = {
        {pv::Variant("O'Brien \"Øst\""), "'O''Brien \"Øst\"'", "O'Brien \"Øst\""},
        {pv::Variant::null(), "Null", "Null"},
        {pv::Variant(true), "True", "-1"},
        {pv::Variant::longValue(-12), "-12", "-12"},
        {pv::Variant(1234.5678), "1234.5678", "1234.5678"},
        {pv::Variant::date(45794.5), "#05/17/2025 12:00:00#", "45794.5"},
        {pv::Variant::date(45794), "#05/17/2025#", "45794"},
    };
    for (const Case& c : cases) {
        const QString literal = pv::dao::jetLiteral(c.value);
        EXPECT_EQ(literal.toStdString(), c.literal);
        // Checking the literal's text is not enough; it must also pass through the translation and
        // give the value back.
        EXPECT_EQ(db.select("SELECT " + literal + " FROM One"), c.read) << c.literal;
    }
}

// The statements run in turn on the same tables, and later counts rest on earlier changes, so they
// cannot be reordered or removed one by one.
TEST_F(Dialect, ActionStatements)
{
    // A loft called "Navn" is a text, not the column: only that loft goes.
    EXPECT_EQ(db.execute("DELETE FROM Slag WHERE Navn = \"Navn\""), 0);
    // The count is of rows matched, not of rows whose value became different: Trim alters none of
    // these names, and all 4 are still counted.
    EXPECT_EQ(db.execute("UPDATE Deltagere SET SlagRef = Trim(SlagRef) WHERE Not IsNull(SlagRef)"), 4);
    EXPECT_EQ(db.execute("UPDATE Kapflyvninger SET Beregn = True WHERE Left(Farvekode, 2) = '91'"), 1);
    // Only race 100 has a colour code starting with 91, so the other two stay at 0.
    EXPECT_EQ(db.select("SELECT RecordCounter, Beregn FROM Kapflyvninger ORDER BY RecordCounter"), "100|-1;101|0;102|0");
    // Over joins.
    EXPECT_EQ(db.execute("UPDATE Kapflyvninger INNER JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr "
                         "SET Kapflyvninger.Beregn = Stationer.Skjul WHERE Stationer.Navn = 'hamburg'"), 1);
    // Race 101 starts from Hamburg, which is hidden, so Beregn takes over True from the joined
    // table and reads as -1.
    EXPECT_EQ(db.select("SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = 101"), "-1");
    // Of the joined tables only Deltagere loses rows. The entry for 'Gone' is the one without a
    // loft; 'bo' matches Bo and must stay.
    EXPECT_EQ(db.execute("DELETE DISTINCTROW Deltagere.* FROM Deltagere LEFT JOIN Slag ON Deltagere.SlagRef = Slag.Navn "
                         "WHERE Slag.Navn Is Null"), 1);
    EXPECT_EQ(db.select("SELECT Count(*) FROM Deltagere"), "3");
    // Inserts.
    EXPECT_EQ(db.execute("INSERT INTO Stationer (Stationsnr, Navn, Skjul) VALUES (30, \"Kassel\", False)"), 1);
    // Picks Hamburg and the station inserted just above, hence 2 rows. Begynder is not in the
    // field list and is not given a value.
    EXPECT_EQ(db.execute("Insert Into Slag (Kodenr, Navn) SELECT Stationsnr, Navn FROM Stationer WHERE Stationsnr > 10"), 2);
    EXPECT_EQ(db.select("SELECT Kodenr, Navn FROM Slag WHERE Kodenr > 10 ORDER BY Kodenr"), "20|Hamburg;30|Kassel");
    // Only translated, not run. The target table is reported separately in intoTable.
    const auto into = db.translate("SELECT Navn, Kodenr INTO [Ny tabel] FROM Slag");
    EXPECT_EQ(into.kind, Kind::SelectInto);
    EXPECT_EQ(into.intoTable, "Ny tabel");
    EXPECT_EQ(into.columnNames, QStringList({"Navn", "Kodenr"}));
    // Translating must not touch the data; these two check that the kind is found whatever the
    // case of the keywords.
    EXPECT_EQ(db.translate("Delete From Slag").kind, Kind::Delete);
    EXPECT_EQ(db.translate("update slag set navn = 'x'").kind, Kind::Update);
}

TEST_F(Dialect, Crosstabs)
{
    // Loft 2 has two distances to station 10, so the aggregates can be told apart: Max gives 130,
    // Count gives 2 and First gives 120. It has none to station 20, which leaves an empty cell.
    db.table("Afstandsliste", "SlagRef LONG, Stationsnr LONG, Afstand DOUBLE");
    db.rows("Afstandsliste", "(1, 10, 100.5), (1, 20, 300), (2, 10, 120), (2, 10, 130)");
    const auto withIn = db.translate(
        "TRANSFORM Max(Afstand) AS M SELECT SlagRef FROM Afstandsliste GROUP BY SlagRef PIVOT Stationsnr In (20, 10, 30)");
    // The In list sets both the columns and their order. Station 30 has no rows and still gets its
    // column.
    EXPECT_EQ(withIn.columnNames, QStringList({"SlagRef", "20", "10", "30"}));
    // With the columns fixed in the text, the translation does not depend on the rows and can be
    // kept for later use.
    EXPECT_TRUE(withIn.cacheable);
    EXPECT_EQ(db.select("TRANSFORM Max(Afstand) AS M SELECT SlagRef FROM Afstandsliste GROUP BY SlagRef "
                        "PIVOT Stationsnr In (20, 10, 30)"),
              "1|300|100.5|Null;2|Null|130|Null");
    // Rows for values outside the list are not counted: loft 1 has two distances but gets 1.
    EXPECT_EQ(db.select("TRANSFORM Count(*) SELECT SlagRef FROM Afstandsliste GROUP BY SlagRef PIVOT Stationsnr In (10)"),
              "1|1;2|2");
    // Without In: one column per value found, in order.
    const auto dynamic = db.translate("TRANSFORM First(Afstand) SELECT SlagRef FROM Afstandsliste "
                                      "GROUP BY SlagRef PIVOT 'S' & Stationsnr");
    // The headings are the values of the PIVOT expression, here 'S' and the station number, and
    // not the field itself.
    EXPECT_EQ(dynamic.columnNames, QStringList({"SlagRef", "S10", "S20"}));
    // A row for a new station would add a column, so this translation holds only for the data it
    // was made from.
    EXPECT_FALSE(dynamic.cacheable);
    // A combination without rows gives Null, as for loft 2 and station 20.
    EXPECT_EQ(db.select("TRANSFORM First(Afstand) SELECT SlagRef FROM Afstandsliste GROUP BY SlagRef "
                        "PIVOT 'S' & Stationsnr"),
              "1|100.5|300;2|120|Null");
    // Dates head their columns as dates.
    EXPECT_EQ(db.translate("TRANSFORM Count(*) SELECT Regi FROM Kapflyvninger WHERE SlipDato Is Not Null "
                           "GROUP BY Regi PIVOT SlipDato").columnNames,
              QStringList({"Regi", "17-05-2025", "24-05-2025"}));
}

// An error must carry the right number, which calling code can test for, and name the part of the
// statement that caused it, so that the user can find it.
TEST_F(Dialect, UntranslatableStatementsFailNamingTheConstruct)
{
    // The last field is a piece of text that must occur somewhere in the message; the rest of the
    // wording is left open.
    struct ErrorCase {
        const char* jet;
        int number;
        const char* named;
    };
    // Navn exists in both Slag and Stationer, so without a table name it is ambiguous and gives
    // 3079. Aliases may refer to each other in the field list, which makes a circle possible: B
    // needs A and A needs B, and this must end in 3103 and not in endless expansion. A statement
    // that stops after WHERE is reported as an error at its end.
    const ErrorCase cases[] = {
        {"SELECT Foo(Navn) FROM Slag", 3085, "Foo"},
        {"SELECT Navn FROM Hønsehus", 3078, "Hønsehus"},
        {"SELECT Navn FROM Slag WHERE", 3075, "slutningen"},
        {"SELECT Navn FROM Slag WHERE Kodenr = 1 Eqv Kodenr = 2", 3075, "EQV"},
        {"SELECT TOP 10 PERCENT Navn FROM Slag", 3075, "PERCENT"},
        {"SELECT Navn FROM Slag, Stationer", 3079, "Navn"},
        {"SELECT A AS B, B AS A FROM Slag", 3103, "A"},
        {"CREATE TABLE X (Y TEXT)", 3129, "SELECT"},
        {"SELECT 'abc FROM Slag", 3075, "anførselstegn"},
    };
    for (const ErrorCase& c : cases) {
        try {
            db.translate(QString::fromUtf8(c.jet));
            // Reached only if translate returns normally. Without it, a statement that is wrongly
            // accepted would pass in silence.
            ADD_FAILURE() << "no error for " << c.jet;
        } catch (const pv::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.jet;
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.named))) << c.jet << ": " << e.text().toStdString();
        }
    }
}

} // namespace
