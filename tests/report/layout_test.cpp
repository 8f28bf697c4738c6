/*
 * Turns small report templates and in-memory tables into pages and checks the text, order and
 * position of what comes out. A test builds one or two `ReportTable`s, writes the template as a
 * string and hands both to `dump`, or to `parseTemplate` and `layoutReport` directly when it needs
 * item rectangles or the error itself. In the dumped text a `--- Side n ---` line heads each page,
 * and texts standing side by side are joined with ` | `. Positions are in millimetres and follow
 * from paper, margins and band heights, so changing a number in a template means working out its
 * expected pages again. The tests share only the constant paged template and the `lofts` builder,
 * so they can run in any order.
 */
#include "report_test_support.h"

#include "platform/report/report_document.h"
#include "platform/value/errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::report;
using namespace pv::report::test;

namespace {

// A list with a repeated page header and a footer: a page holds 100 - 20 - 10 - 10 = 60 mm of
// rows, so six rows of 10 mm.
const char* const kPagedList = R"T([report]
paper = 100 x 100
margins = 0 10 0 10
sort = Kodenr

[page-header]
height = 10
text x=0 y=0 w=50 h=5 "{@title}"
text x=50 y=0 w=50 h=5 align=right "Nr. og navn"

[detail]
height = 10
text x=0 y=0 w=10 h=5 "{Kodenr|000}"
text x=10 y=0 w=50 h=5 "{Navn}"

[report-footer]
height = 10
text x=0 y=0 w=100 h=5 "I alt {@count} slag"

[page-footer]
height = 10
text x=0 y=0 w=50 h=5 "{@date}"
text x=50 y=0 w=50 h=5 "Side {@page} af {@pages}"
)T";

// Builds n rows numbered n down to 1, so a template must really sort by `Kodenr` to print them
// rising. With n = 0 the loop is skipped, but the columns are still set, so the fields a template
// names can be found in a table without rows.
ReportTable lofts(int n)
{
    ReportTable t;
    t.columns = QStringList{"Kodenr", "Navn"};
    // Counting down is deliberate: with rising input the paging tests would pass even if `sort =
    // Kodenr` did nothing.
    for (int i = n; i >= 1; --i)
        t.rows << QList<Variant>{Variant(i), Variant(QStringLiteral("Slag %1").arg(i))};
    return t;
}

} // namespace

// Seven rows are one more than a page holds, so row 7 goes to page 2 under a second page header.
// The first page's footer already says `af 2`, so the page count must be known before that text is
// final. The report footer follows the last row, and the page footer stands below it.
TEST(ReportLayout, BreaksPagesRepeatsTheHeaderAndNumbersThePages)
{
    EXPECT_EQ(dump(kPagedList, lofts(7), nullptr, QString::fromUtf8("Medlemsliste")).toStdString(),
              QString::fromUtf8("--- Side 1 ---\n"
                                "Medlemsliste | Nr. og navn\n"
                                "001 | Slag 1\n002 | Slag 2\n003 | Slag 3\n004 | Slag 4\n005 | Slag 5\n006 | Slag 6\n"
                                "14-05-2026 | Side 1 af 2\n"
                                "--- Side 2 ---\n"
                                "Medlemsliste | Nr. og navn\n"
                                "007 | Slag 7\n"
                                "I alt 7 slag\n"
                                "14-05-2026 | Side 2 af 2\n")
                  .toStdString());
}

// Six rows use up the 60 mm exactly, leaving nothing for the 10 mm report footer. It must then
// open page 2, with the page header above it, and not run into the page footer. Since no title is
// passed here, `{@title}` prints as `Liste`.
TEST(ReportLayout, FooterThatNoLongerFitsMovesToANewPage)
{
    const QString d = dump(kPagedList, lofts(6));
    EXPECT_TRUE(d.contains("--- Side 2 ---\nListe | Nr. og navn\nI alt 6 slag\n")) << d.toStdString();
}

// An empty table must not give an empty document: page header, report footer and page footer still
// print once, with `{@count}` as 0 and `{@pages}` as 1.
TEST(ReportLayout, NoRowsStillGivesOnePageWithHeadersAndFooters)
{
    EXPECT_EQ(dump(kPagedList, lofts(0)).toStdString(),
              "--- Side 1 ---\nListe | Nr. og navn\nI alt 0 slag\n14-05-2026 | Side 1 af 1\n");
}

// The rows are chosen so that a plain character-code sort fails. `anker` comes before `Zink`
// although capital Z has the lower code, and Æ, ø and å follow Z in that order. The null name
// sorts ahead of them all and prints as nothing, leaving `/3`.
TEST(ReportLayout, SortsInDanishOrderWithBlanksFirst)
{
    const ReportTable t = table({"Navn", "Nr"}, {{"ågård", 1}, {"Zink", 2}, {Variant::null(), 3}, {"Ærø", 4},
                                                 {"øster", 5}, {"anker", 6}, {"Zink", 0}});
    // The minus sign makes the second key descending, and it decides only between equal names:
    // `Zink/2` comes before `Zink/0`, though the table is otherwise sorted rising.
    const char* const tpl = "[report]\nsort = Navn, -Nr\n[detail]\nheight=5\ntext x=0 y=0 w=40 h=5 \"{Navn}/{Nr}\"\n";
    EXPECT_EQ(dump(tpl, t).toStdString(),
              QString::fromUtf8("--- Side 1 ---\n/3\nanker/6\nZink/2\nZink/0\nÆrø/4\nøster/5\någård/1\n").toStdString());
}

// The template sorts by `Navn` alone, yet section 01 prints before 02: the group field orders the
// rows first, and the sort keys apply inside each group. Without that, the mixed input would split
// a section into several groups.
TEST(ReportLayout, GroupsWithSumsCountsAndANewPagePerGroup)
{
    // Åse has no points. Her row still counts in `(3)` and takes number 3, but her amount is left
    // out of the line and adds nothing to the sum: 1.5 + 3 = 4.5.
    const ReportTable t = table({"Sektion", "Navn", "Point"},
                                {{"02", "Bo", 1.5}, {"01", "Ane", 10}, {"02", "Åse", Variant::null()},
                                 {"01", "Cai", 2}, {"02", "Eli", 3}});
    // The same `@sum Point` covers the band it stands in: 12 and 4.5 in the group footers, 16.5 in
    // the report header and footer. The header prints above the rows, so its totals must come from
    // the whole table and not from a running count.
    const char* const tpl = R"T([report]
sort = Navn
[report-header]
height = 5
text x=0 y=0 w=90 h=5 "{@title}: {@count} slag, {@sum Point|0.0} point"
[group-header Sektion]
height = 5
new-page = before
text x=0 y=0 w=90 h=5 "Sektion {Sektion} ({@count})"
[detail]
height = 5
text x=0 y=0 w=10 h=5 "{@row}."
text x=10 y=0 w=40 h=5 "{Navn}"
text x=50 y=0 w=40 h=5 align=right "{Point|#,##0.00}"
[group-footer Sektion]
height = 5
text x=0 y=0 w=90 h=5 "Sum {@sum Point|#,##0.00}, højst {@max Point}, mindst {@min Navn}"
[report-footer]
height = 5
text x=0 y=0 w=90 h=5 "Total {@sum Point|#,##0.00}"
)T";
    // `new-page = before` gives no break ahead of the first group, so section 01 shares page 1
    // with the report header. `{@row}` starts again at 1 in section 02, and the report footer
    // stays on the last group's page.
    EXPECT_EQ(dump(tpl, t, nullptr, "Point").toStdString(),
              QString::fromUtf8("--- Side 1 ---\n"
                                "Point: 5 slag, 16,5 point\n"
                                "Sektion 01 (2)\n"
                                "1. | Ane | 10,00\n"
                                "2. | Cai | 2,00\n"
                                "Sum 12,00, højst 10, mindst Ane\n"
                                "--- Side 2 ---\n"
                                "Sektion 02 (3)\n"
                                "1. | Bo | 1,50\n"
                                "2. | Eli | 3,00\n"
                                "3. | Åse\n"
                                "Sum 4,50, højst 3, mindst Bo\n"
                                "Total 16,50\n")
                  .toStdString());
}

// Group a takes 20 of the 30 mm. The header of b would end exactly at 30 with its row on the next
// page, so header and row move together.
TEST(ReportLayout, GroupHeaderIsKeptWithItsFirstRow)
{
    // Room for three 10 mm bands: the second group's header would fit alone at the bottom.
    const ReportTable t = table({"G", "N"}, {{"a", 1}, {"b", 2}});
    // With zero margins the whole 30 mm is available for bands, which keeps the sum at 10 + 10 +
    // 10.
    const char* const tpl = "[report]\npaper = 50 x 30\nmargins = 0 0 0 0\n"
                            "[group-header G]\nheight=10\ntext x=0 y=0 w=40 h=5 \"G {G}\"\n"
                            "[detail]\nheight=10\ntext x=0 y=0 w=40 h=5 \"{N}\"\n";
    EXPECT_EQ(dump(tpl, t).toStdString(), "--- Side 1 ---\nG a\n1\n--- Side 2 ---\nG b\n2\n");
}

// Each row of the first table is followed by the rows of the second whose `SlagRef` matches its
// `Navn`. A loft without matches prints neither sublist header nor sublist footer, as Cai shows,
// but its own line still prints with a sum of 0. A row of the second table that matches nobody,
// such as Eva's, appears nowhere and is in no sum.
TEST(ReportLayout, SublistListsTheJoinedRowsOfTheSecondTable)
{
    const ReportTable slag = table({"Kodenr", "Navn"}, {{2, "Bo"}, {1, "Ane"}, {3, "Cai"}});
    // `ane` and `Ane` differ in case on purpose: both must join the loft Ane, giving 4 + 5 = 9
    // points and two pigeons.
    const ReportTable duer = table({"SlagRef", "Ring", "Point"},
                                   {{"ane", "DK-1", 4}, {"Bo", "DK-3", 1}, {"Ane", "DK-2", 5}, {"Eva", "DK-9", 9}});
    // Inside the sublist bands a bare field name reads the second table, and `1.` reaches back to
    // the row of the first. In the detail band it is the other way round: `2.Point` sums the
    // joined rows of the current row only. `sort = -Ring` orders each loft's own rows, so DK-2
    // comes before DK-1 and `{@row}` starts at 1 for every loft.
    const char* const tpl = R"T([report]
sort = Kodenr
[detail]
height = 5
text x=0 y=0 w=50 h=5 "{Kodenr} {Navn}"
text x=50 y=0 w=50 h=5 "{@sum 2.Point} point"
[sublist-header]
height = 5
text x=5 y=0 w=50 h=5 "Ringe for {1.Navn}:"
[sublist]
height = 5
join = Navn = SlagRef
sort = -Ring
text x=5 y=0 w=50 h=5 "{@row}. {Ring}"
[sublist-footer]
height = 5
text x=5 y=0 w=50 h=5 "{@count} duer, {@sum Point} point"
)T";
    EXPECT_EQ(dump(tpl, slag, &duer).toStdString(),
              QString::fromUtf8("--- Side 1 ---\n"
                                "1 Ane | 9 point\n"
                                "Ringe for Ane:\n1. DK-2\n2. DK-1\n2 duer, 9 point\n"
                                "2 Bo | 1 point\n"
                                "Ringe for Bo:\n1. DK-3\n1 duer, 1 point\n"
                                "3 Cai | 0 point\n")
                  .toStdString());
}

// With no sublist and no join, `2.` fields read the first row of the second table for every detail
// row, which suits a table holding one set of general data. Both tables have a `Navn`, and the
// bare name must still mean the first table's. `new-page=after` leaves no blank page behind the
// last row.
TEST(ReportLayout, SecondTableWithoutJoinGivesEveryRowItsFirstRow)
{
    const ReportTable slag = table({"Navn"}, {{"Ane"}, {"Bo"}});
    const ReportTable generelt = table({"Forening", "Navn"}, {{"123", QString::fromUtf8("Ørnen")}});
    const char* const tpl = "[detail]\nheight=5\nnew-page=after\n"
                            "text x=0 y=0 w=90 h=5 \"{Navn} i {2.Navn} ({2.Forening})\"\n";
    EXPECT_EQ(dump(tpl, slag, &generelt).toStdString(),
              QString::fromUtf8("--- Side 1 ---\nAne i Ørnen (123)\n--- Side 2 ---\nBo i Ørnen (123)\n").toStdString());
}

// Two columns of 20 mm labels on a sheet 40 mm high make four labels a sheet, filled across before
// down. The fifth opens a second sheet.
TEST(ReportLayout, LabelsFillColumnsRowByRowAndBreakWhenTheSheetIsFull)
{
    ReportTable t;
    t.columns = QStringList{"Nr"};
    for (int i = 1; i <= 5; ++i)
        t.rows << QList<Variant>{Variant(i)};
    const char* const tpl = "[report]\npaper = 100 x 40\nmargins = 0 0 0 0\ncolumns = 2\ncolumn-gap = 10\n"
                            "[detail]\nheight = 20\ntext x=1 y=2 w=20 h=5 \"L{Nr}\"\n"
                            "[report-footer]\nheight=5\ntext x=0 y=0 w=50 h=5 \"slut\"\n";
    // The document is laid out directly, without `dump`, because the checks below need the
    // rectangles of the items.
    const Document d = layoutReport(parseTemplate(tpl, "l.rpt"), t, nullptr, "L", kPrintDate);
    // `L1 | L2` on one line shows that the labels run across. Filling down the columns would give
    // `L1 | L3`.
    EXPECT_EQ(dumpText(d).toStdString(),
              "--- Side 1 ---\nL1 | L2\nL3 | L4\n--- Side 2 ---\nL5\nslut\n");
    // Column two starts after one label width (45 mm) and the gap.
    EXPECT_EQ(d.pages[0].items[1].rect, QRectF(56, 2, 20, 5));
    // The third label is the first of the second row: 20 mm of label above it plus its own y of 2
    // gives 22.
    EXPECT_EQ(d.pages[0].items[2].rect, QRectF(1, 22, 20, 5));
    EXPECT_EQ(d.pages[1].items[1].rect.top(), 20); // the footer goes under the last label row
}

// A detail band as high as the printable area works as a form, with one page to a row. 237 is the
// 297 mm of an A4 sheet less the top and bottom margins of 30.
TEST(ReportLayout, FormsPlaceItemsFreelyOnePagePerRow)
{
    // Day number 46156 is 14 May 2026. The second row has no date, so its page shows the name
    // alone.
    const ReportTable t = table({"Navn", "Dato"}, {{QString::fromUtf8("Søren"), Variant::date(46156)},
                                                   {"Bo", Variant::null()}});
    const char* const tpl = "[report]\nmargins = 20 30 20 30\n[detail]\nheight = 237\nnew-page = after\n"
                            "box x=0 y=0 w=170 h=237\n"
                            "text x=10 y=200 w=100 h=10 font=\"bold 20\" align=center \"{Navn|>}\"\n"
                            "text x=10 y=20 w=100 h=10 \"{Dato|d. mmmm yyyy}\"\n";
    const Document d = layoutReport(parseTemplate(tpl, "f.rpt"), t, nullptr, "F", kPrintDate);
    ASSERT_EQ(d.pages.size(), 2);
    // The text comes out by position on the page: the date at y=20 precedes the name at y=200,
    // although the template lists the name first.
    EXPECT_EQ(dumpText(d).toStdString(),
              QString::fromUtf8("--- Side 1 ---\n14. maj 2026\nSØREN\n--- Side 2 ---\nBO\n").toStdString());
    // Items keep the template's order, so the box is item 0 and the name item 1. Its place is
    // margin plus offset: 20 + 10 = 30 across and 30 + 200 = 230 down.
    EXPECT_EQ(d.pages[0].items[1].rect, QRectF(30, 230, 100, 10));
    EXPECT_EQ(d.pages[0].items[1].font.size, 20);
    EXPECT_TRUE(d.pages[0].items[1].font.bold);
}

// A field name is looked up wherever a template can use one: in a text, a sort key, a group, a
// join or a sum. A wrong name must stop the report with the `ReportField` error and not print as
// blank.
TEST(ReportLayout, MissingFieldNamesTheTemplateAndTheField)
{
    const ReportTable t = table({"Kodenr", "Navn"}, {{1, "Ane"}});
    const ReportTable two = table({"SlagRef"}, {{"Ane"}});
    // `message` need only be part of the error text. The first case spells out the whole sentence,
    // including the template line; the shorter ones check just the part that tells them apart.
    const struct {
        const char* text;
        const ReportTable* second;
        const char* message;
    } cases[] = {
        {"[detail]\nheight=5\ntext x=0 y=0 w=9 h=5 \"{Adresse}\"",
         nullptr, "Rapporten \"m.rpt\" bruger feltet \"Adresse\", som ikke findes i rapportens første tabel (linje 3)."},
        {"[report]\nsort = Postnr\n[detail]\nheight=5", nullptr, "bruger feltet \"Postnr\""},
        {"[group-header By]\nheight=5\n[detail]\nheight=5", nullptr, "bruger feltet \"By\""},
        {"[detail]\nheight=5\n[sublist]\nheight=5\njoin = Navn = Slag\n", &two,
         "bruger feltet \"Slag\", som ikke findes i rapportens anden tabel"},
        {"[detail]\nheight=5\ntext x=0 y=0 w=9 h=5 \"{@sum Point}\"", nullptr, "bruger feltet \"Point\""},
        {"[detail]\nheight=5\ntext x=0 y=0 w=9 h=5 \"{2.Navn}\"", nullptr,
         "Rapporten \"m.rpt\" læser feltet \"Navn\" fra en anden tabel, som ikke er givet."},
    };
    // Parsing and layout are both inside the `try`, so a case passes whichever of the two raises
    // the error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            layoutReport(parseTemplate(c.text, "m.rpt"), t, c.second, "T", kPrintDate);
            // Without this line a template that is wrongly accepted would pass unnoticed, since
            // the checks stand in the `catch`.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), report::err::ReportField);
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

// Numbers print with a decimal comma and a dot between thousands, but the dot appears only when
// the picture asks for it: 1234.5 without a picture is `1234,5`. In a date picture `mm` is the
// month and `nn` the minutes, and the half day in 46156.5 is 12:00. With three sections, true
// takes the second, the one for negative numbers, and false the third, the one for zero.
TEST(ReportLayout, ValuesShowThroughTheirFormatPictures)
{
    const struct {
        Variant value;
        const char* picture;
        const char* text;
    } cases[] = {
        {Variant(7), "000", "007"},
        {Variant(1234.5), "#,##0.00", "1.234,50"},
        {Variant(1234.5), "", "1234,5"},
        {Variant::date(46156.5), "dd-mm-yyyy hh:nn", "14-05-2026 12:00"},
        {Variant(true), "\"\";\"Begynder\";\"\"", "Begynder"},
        {Variant(false), "\"\";\"Begynder\";\"\"", ""},
        {Variant::null(), "", ""},
        {Variant(QString::fromUtf8("æble")), ">", "ÆBLE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(valueText(c.value, QString::fromUtf8(c.picture)).toStdString(), c.text) << c.picture;
}

// A label belongs to the values after it and is left out with them; text after the last value
// is its unit; values of the report itself are never empty.
TEST(ReportLayout, ALabelIsLeftOutWithItsEmptyValues)
{
    // The row holds the three kinds of nothing that must be told apart: null and a single blank
    // count as empty, while the number 0 is a value and prints.
    const ReportTable t = table({"Nr", "Sek", "Navn", "Antal", "Tid"}, {{"123", Variant::null(), "Ørnen", 0, " "}});
    // Text made only of blanks does not start a new label. In `Forening {Sek} {Navn}` the label
    // therefore covers both values and stays as long as one of them shows, and the blank on each
    // side of the empty `Sek` leaves two in the result. In `{Nr} km  Tid {Tid}` the words between
    // the values belong to `Tid`, so `km` goes with it.
    const struct {
        const char* text;
        const char* printed;
    } cases[] = {
        {"Forening {Nr}  Sektion {Sek}", "Forening 123"},
        {"Sektion {Sek}  Forening {Nr}", "Forening 123"},
        {"Forening {Sek} {Navn}", "Forening  Ørnen"},
        {"Sektion {Sek}", ""},
        {"Fax {Tid}", ""},
        {"{Sek} m/min", ""},
        {"{Nr} m/min", "123 m/min"},
        // Text between two values is the label of the second.
        {"{Nr} km  Tid {Tid}", "123"},
        {"{Sek}/{Nr}", "/123"},
        {"Duer: {Antal}", "Duer: 0"},
        {"Side {@page}  Sektion {Sek}", "Side 1"},
        {"{@title} uge {Sek}", "Liste"},
        {"Sektion:", "Sektion:"},
    };
    for (const auto& c : cases) {
        const QString tpl = QStringLiteral("[detail]\nheight=5\ntext x=0 y=0 w=80 h=5 \"%1\"\n").arg(QString::fromUtf8(c.text));
        // A text that ends up empty prints no line at all, so the newline is expected only when
        // `printed` is not empty.
        EXPECT_EQ(dump(tpl, t).toStdString(),
                  "--- Side 1 ---\n" + std::string(c.printed) + (*c.printed ? "\n" : ""))
            << c.text;
    }
}

// A 40 mm band never fits on a 30 mm page. Moving it to a fresh page must happen at most once for
// each row; a layout that kept looking for room would never end.
TEST(ReportLayout, BandTallerThanThePageIsCutNotRepeatedForever)
{
    const ReportTable t = table({"N"}, {{1}, {2}});
    const char* const tpl = "[report]\npaper = 50 x 30\nmargins = 0 0 0 0\n"
                            "[detail]\nheight=40\ntext x=0 y=0 w=40 h=5 \"{N}\"\n";
    EXPECT_EQ(dump(tpl, t).toStdString(), "--- Side 1 ---\n1\n--- Side 2 ---\n2\n");
}

TEST(ReportLayout, ConditionalItemsPrintOnlyWhenTheirFieldMeetsTheCondition)
{
    // `K` holds 1, 2 and 10 so that number and text order differ: `K>2` must find 10, which as
    // text comes before 2. `Navn` and `M` each have one null, for the rules on empty fields.
    const ReportTable t = table({"K", "Navn", "M"}, {{1, "Åse", 0}, {2, Variant::null(), 2}, {10, "bo", Variant::null()}});
    // A field name alone asks whether the field holds something, and `!` asks the opposite. Text
    // compares without regard to case and in Danish order, so `Navn>b` finds both `bo` and `Åse`.
    // A null name is unequal to `Bo`, and so row 2 is printed for `Navn<>Bo`. For `K>{M}` the rows
    // compare 1 with 0, 2 with 2 and 10 with null, which leaves 1 and 10.
    const struct {
        const char* condition;
        const char* printed; // rows whose K shows, in order
    } cases[] = {
        {"K=2", "2"},         {"K<>2", "1 10"},   {"K<2", "1"},        {"K<=2", "1 2"},
        {"K>2", "10"},        {"K>=2", "2 10"},   {"Navn", "1 10"},    {"!Navn", "2"},
        {"Navn=åse", "1"},    {"Navn>b", "1 10"}, {"Navn<>Bo", "1 2"}, {"K=10", "10"},
        // Against another field of the row; an empty one comes first.
        {"K>{M}", "1 10"},    {"K<={M}", "2"},    {"K={M}", "2"},      {"M<{K}", "1 10"},
    };
    for (const auto& c : cases) {
        const QString tpl = QStringLiteral("[report]\nsort = K\n[detail]\nheight=5\n"
                                           "text x=0 y=0 w=30 h=5 if=%1 \"{K}\"\n")
                                .arg(QString::fromUtf8(c.condition));
        // A row whose only text is held back gives no line, so the lines left are exactly the rows
        // that met the condition.
        QStringList shown = dump(tpl, t).split('\n', Qt::SkipEmptyParts);
        shown.removeFirst(); // the page line
        EXPECT_EQ(shown.join(' ').toStdString(), c.printed) << c.condition;
    }
    // A condition on a missing field is reported, and so is one without a field.
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=3 h=5 if=Mangler \"x\"\n", t), RuntimeError);
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=3 h=5 if==2 \"x\"\n", t), RuntimeError);
    // The field in braces on the right is checked like the one on the left, and empty braces are
    // refused too.
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=3 h=5 if=K>{Mangler} \"x\"\n", t), RuntimeError);
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=3 h=5 if=K>{} \"x\"\n", t), RuntimeError);
}

// `lines = 3` fixes the number of detail lines under each group heading: longer groups continue on
// a new page, and shorter ones are filled up with blank lines. The paper has room for many more
// lines, so the breaks here come from `lines` alone. The group footer prints only after the
// group's last page, and its `{@count}` leaves out the blank lines.
TEST(ReportLayout, FixedLinesFillEachPageOfAGroupUnderItsRepeatedHeading)
{
    // Three lines a page; a blank line shows as "_" (an item of its own: a label printed without
    // its value, as on a form filled in by hand).
    const char* const tpl = "[report]\npaper = 100 x 100\nmargins = 0 0 0 0\nsort = N\n"
                            "[page-header]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Side {@page}\"\n"
                            "[group-header G]\nlines = 3\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Gruppe {G}\"\n"
                            "[detail]\nheight = 5\ntext x=0 y=0 w=2 h=5 \"_\"\ntext x=2 y=0 w=8 h=5 \"{N}\"\n"
                            "[group-footer G]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"{@count} linjer\"\n";
    // Groups of 3 and 6 rows are the edge cases: they fill their pages exactly and must not add a
    // page of blank lines. With 4 rows the second page holds one row and two blanks.
    const struct {
        int a, b; // rows of groups A and B
        const char* pages;
    } cases[] = {
        {1, 0, "Side 1|Gruppe A|_1|_|_|1 linjer"},
        {3, 0, "Side 1|Gruppe A|_1|_2|_3|3 linjer"},
        {4, 0, "Side 1|Gruppe A|_1|_2|_3/Side 2|Gruppe A|_4|_|_|4 linjer"},
        {2, 1, "Side 1|Gruppe A|_1|_2|_|2 linjer/Side 2|Gruppe B|_11|_|_|1 linjer"},
        {6, 3, "Side 1|Gruppe A|_1|_2|_3/Side 2|Gruppe A|_4|_5|_6|6 linjer/Side 3|Gruppe B|_11|_12|_13|3 linjer"},
    };
    for (const auto& c : cases) {
        ReportTable t;
        t.columns = QStringList{"G", "N"};
        for (int i = 1; i <= c.a; ++i)
            t.rows << QList<Variant>{Variant("A"), Variant(i)};
        // Group B starts at 11, so a row printed under the wrong group can be seen in the result.
        for (int i = 1; i <= c.b; ++i)
            t.rows << QList<Variant>{Variant("B"), Variant(10 + i)};
        // The dump is folded into one line to keep the table of cases readable: pages are parted
        // by `/` and lines by `|`, and `_ | 1` becomes `_1`. Trimming first removes the last
        // newline, which would otherwise leave a `|` at the end.
        QString pages = dump(tpl, t).trimmed();
        pages.replace(QRegularExpression("--- Side \\d+ ---\n"), "/").replace('\n', '|');
        pages.replace("|/", "/").replace("_ | ", "_");
        // `mid(1)` drops the `/` that the first page heading turned into.
        EXPECT_EQ(pages.mid(1).toStdString(), c.pages) << c.a << " " << c.b;
    }
    EXPECT_THROW(dump("[group-header G]\nlines = 0\nheight = 5\n[detail]\nheight=5\n", table({"G"}, {{1}})),
                 RuntimeError);
}

// In `@sum B + S` only the first field is added up over the rows; S is added once for the group.
// Group 1 gives 10 + 2.5 + 50 = 62.5, not 112.5, and in group 2 the null S adds nothing. S is the
// same in both rows of group 1, so the test does not settle which row it is read from.
TEST(ReportLayout, SumPlusFieldsAddsTheRowsValuesOnce)
{
    const ReportTable t = table({"G", "B", "S"}, {{1, 10, 50}, {1, 2.5, 50}, {2, 4, Variant::null()}});
    // A detail band of height 0 prints nothing, so the dump holds the group footers alone.
    const char* const tpl = "[group-footer G]\nheight=5\ntext x=0 y=0 w=50 h=5 \"{@sum B + S|0.00}\"\n"
                            "[detail]\nheight=0\n";
    EXPECT_EQ(dump(tpl, t).toStdString(), "--- Side 1 ---\n62,50\n4,00\n");
    // Amounts in øre show in kroner.
    EXPECT_EQ(dump("[detail]\nheight=5\ntext x=0 y=0 w=20 h=5 \"{@kroner S|0.00}\"\n", t).toStdString(),
              "--- Side 1 ---\n0,50\n0,50\n");
    // The `+` form belongs to `@sum`: `@max` refuses it, and so does a sum whose last field name
    // is missing.
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=5 h=5 \"{@max B + S}\"\n", t), RuntimeError);
    EXPECT_THROW(dump("[detail]\nheight=5\ntext x=0 y=0 w=5 h=5 \"{@sum B + }\"\n", t), RuntimeError);
}

// Expressions follow the usual precedence and brackets: 50 - 1 * 10 + 1 is 41, and 50 * (1 + 1) is
// 100. A null field counts as 0 in the arithmetic, so half of the missing meter figure prints as
// `0,00`. A division by 0 has no result, and its row prints nothing.
TEST(ReportLayout, ComputedValuesAndTheirSums)
{
    // The last column has blanks and a slash in its name, so an expression must put it in square
    // brackets; bare, the slash would be a division.
    const ReportTable t = table({"G", "Stake", "TS", "TA", "Meter / min"},
                                {{1, 50, 1, 1, 1000.5}, {1, 50, 0, 1, Variant::null()}, {2, 20, 0, 0, 900}});
    const struct {
        const char* piece;
        const char* shown;
    } cases[] = {
        {"{= Stake * (TS + TA)}", "100|50|0"},
        {"{= [Meter / min] / 2|0.00}", "500,25|0,00|450,00"},
        {"{= Stake - TS * 10 + 1}", "41|51|21"},
        {"{= Stake / TS}", "50"}, // nothing for a division by 0
    };
    for (const auto& c : cases) {
        const QString tpl = QStringLiteral("[detail]\nheight=5\ntext x=0 y=0 w=30 h=5 \"%1\"\n").arg(c.piece);
        // The first line is the page heading, and the last is the empty piece after the final
        // newline. What remains is one line for each row that printed something.
        QStringList lines = dump(tpl, t).split('\n');
        lines.removeFirst();
        lines.removeLast();
        EXPECT_EQ(lines.join('|').toStdString(), c.shown) << c.piece;
    }
    // Here the expression is worked out for each row and then summed, unlike `@sum B + S` above:
    // 100 + 50 = 150 for group 1 and 0 for group 2. A sum of 0 is a value and still prints.
    const char* const sums = "[group-footer G]\nheight=5\ntext x=0 y=0 w=50 h=5 \"{@sum = Stake * (TS + TA)}\"\n"
                             "[report-footer]\nheight=5\ntext x=0 y=0 w=50 h=5 \"{@sum = Stake * (TS + TA)}\"\n"
                             "[detail]\nheight=0\n";
    EXPECT_EQ(dump(sums, t).toStdString(), "--- Side 1 ---\n150\n0\n150\n");
    // In order: an operator without its right side, an open bracket, a character that is no
    // operator, an unclosed field name and an unknown field.
    for (const char* bad : {"{= Stake *}", "{= (Stake + 1}", "{= Stake $ 2}", "{= [Stake}", "{= Mangler + 1}"})
        EXPECT_THROW(dump(QStringLiteral("[detail]\nheight=5\ntext x=0 y=0 w=5 h=5 \"%1\"\n").arg(bad), t),
                     RuntimeError)
            << bad;
}

TEST(ReportLayout, TextJoinsMatchAsTheDatabaseCompares)
{
    // Loft names that the database holds equal (case, and the accents it folds) join.
    const ReportTable lofts = table({"Navn"}, {{QString::fromUtf8("Ærø Slag")}, {"Bo"}});
    // `BO` joins `Bo`, but `Bø` does not: ø is a letter of its own and is not folded to o. Ring 3
    // must therefore be missing from the pages.
    const ReportTable pigeons = table({"SlagRef", "Ring"}, {{QString::fromUtf8("ærø slag"), "1"}, {"BO", "2"}, {"Bø", "3"}});
    const char* const tpl = "[detail]\nheight=5\ntext x=0 y=0 w=30 h=5 \"{Navn}\"\n"
                            "[sublist]\nheight=5\njoin = Navn = SlagRef\ntext x=0 y=0 w=30 h=5 \"{Ring}\"\n";
    EXPECT_EQ(dump(tpl, lofts, &pigeons).toStdString(), QString::fromUtf8("--- Side 1 ---\nÆrø Slag\n1\nBo\n2\n").toStdString());
}

TEST(ReportLayout, ColumnDumpKeepsEachCellsPlaceAndEmptyCells)
{
    // A missing value and a value under another heading must change the dump, so both rows
    // differ from each other even though their plain texts would read alike.
    const ReportTable t = table({"Nr", "Navn", "Fax"}, {{1, "Ane", Variant::null()}, {2, Variant::null(), "Ane"}});
    // The number in front of a cell is the edge or middle that its alignment fixes, with the
    // margin included. The right-aligned `Nr` ends at 5 + 10 = 15, `Navn` starts at 5 + 15 = 20,
    // and the fax is centred on 5 + 50 + 20 = 75. The second row lies one band lower, at 5 + 6 =
    // 11.
    const char* const tpl = "[report]\npaper = 100 x 50\nmargins = 5 5 5 5\nsort = Nr\n"
                            "[detail]\nheight = 6\ntext x=0 y=0 w=10 h=5 align=right \"{Nr}\"\n"
                            "text x=15 y=0 w=30 h=5 \"{Navn}\"\n"
                            "text x=50 y=0 w=40 h=5 align=center \"Fax {Fax}\"\n";
    EXPECT_EQ(dumpWithColumns(tpl, t).toStdString(), "--- Side 1 ---\n"
                                            "5.0: >15.0 1 | <20.0 Ane | ^75.0 ∅\n"
                                            "11.0: >15.0 2 | <20.0 ∅ | ^75.0 Fax Ane\n");
    // The plain dump leaves the empty cells out, so it cannot show which column lost its value.
    EXPECT_EQ(dump(tpl, t).toStdString(), "--- Side 1 ---\n1 | Ane\n2 | Fax Ane\n");
}

TEST(ReportLayout, ShrinkingBandClosesTheStripsOfItemsLeftOut)
{
    // Row 1 plays no game: its footer keeps the count and the 3 mm gap only. Row 2 plays B alone:
    // B moves up into A's place and the total follows it.
    const ReportTable t = table({"Nr", "A", "B"}, {{1, Variant::null(), Variant::null()}, {2, Variant::null(), "x"}});
    // The footer of 23 mm is four strips of 5 mm and a gap of 3. Row 1 loses three strips, so its
    // footer is 8 mm high and the next group starts at 5 + 8 = 13. Row 2 loses only A's strip: its
    // footer starts at 18, B rises from 28 to 23 and the total from 33 to 28. The rule above B
    // shares its condition, since a line left behind would belong to nothing.
    const char* const tpl = "[report]\npaper = 100 x 100\nmargins = 0 0 0 0\nsort = Nr\n"
                            "[group-header Nr]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Nr {Nr}\"\n"
                            "[detail]\nheight = 0\n"
                            "[group-footer Nr]\nheight = 23\nshrink = yes\n"
                            "text x=0 y=0 w=50 h=5 \"I alt\"\n"
                            "text x=0 y=5 w=50 h=5 if=A \"A {A}\"\n"
                            "line x=0 y=10 w=50 h=0 if=B\n"
                            "text x=0 y=10 w=50 h=5 if=B \"B {B}\"\n"
                            "text x=0 y=15 w=50 h=5 if=B \"Total\"\n";
    // Items held back by `if` give no cell here, whereas an empty text without a condition shows
    // as `∅`.
    EXPECT_EQ(dumpWithColumns(tpl, t).toStdString(), "--- Side 1 ---\n"
                                            "0.0: <0.0 Nr 1\n"
                                            "5.0: <0.0 I alt\n"
                                            "13.0: <0.0 Nr 2\n"
                                            "18.0: <0.0 I alt\n"
                                            "23.0: <0.0 B x\n"
                                            "28.0: <0.0 Total\n");
    // `shrink` is refused for a page footer already when the template is parsed.
    EXPECT_THROW(parseTemplate("[page-footer]\nheight = 5\nshrink = yes\n", "p.rpt"), RuntimeError);
}

// A group that runs onto the next page heads it again with its own and its outer groups' headers
// that say `repeat`; a group that starts on the new page is headed once, and a header without
// `repeat` is not printed again.
TEST(ReportLayout, RepeatedGroupHeadersHeadEveryPageTheGroupRunsOnto)
{
    const ReportTable t = table({"Race", "Loft", "Nr"}, {{1, "A", 1}, {1, "A", 2}, {1, "A", 3}, {1, "B", 4}, {1, "B", 5}});
    // A page has room for the page header and five more bands of 5 mm. Race, Loft A and its three
    // rows fill page 1, so even the footer of Loft A alone makes page 2 repeat both headings above
    // it. `%1` switches `repeat` for the inner group only.
    const char* const tpl = "[report]\npaper = 100 x 30\nmargins = 0 0 0 0\nsort = Nr\n"
                            "[page-header]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Liste\"\n"
                            "[group-header Race]\nrepeat = yes\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Race {Race}\"\n"
                            "[group-header Loft]\nrepeat = %1\nheight = 5\ntext x=0 y=0 w=50 h=5 \"Loft {Loft}\"\n"
                            "[detail]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"{Nr}\"\n"
                            "[group-footer Loft]\nheight = 5\ntext x=0 y=0 w=50 h=5 \"I alt {Loft}\"\n";
    EXPECT_EQ(dumpWithColumns(QString(tpl).arg("yes"), t).toStdString(), "--- Side 1 ---\n"
                                                                         "0.0: <0.0 Liste\n"
                                                                         "5.0: <0.0 Race 1\n"
                                                                         "10.0: <0.0 Loft A\n"
                                                                         "15.0: <0.0 1\n"
                                                                         "20.0: <0.0 2\n"
                                                                         "25.0: <0.0 3\n"
                                                                         "--- Side 2 ---\n"
                                                                         "0.0: <0.0 Liste\n"
                                                                         "5.0: <0.0 Race 1\n"
                                                                         "10.0: <0.0 Loft A\n"
                                                                         "15.0: <0.0 I alt A\n"
                                                                         "20.0: <0.0 Loft B\n"
                                                                         "25.0: <0.0 4\n"
                                                                         "--- Side 3 ---\n"
                                                                         "0.0: <0.0 Liste\n"
                                                                         "5.0: <0.0 Race 1\n"
                                                                         "10.0: <0.0 Loft B\n"
                                                                         "15.0: <0.0 5\n"
                                                                         "20.0: <0.0 I alt B\n");
    // Without `repeat` on the inner group, `Loft A` appears just where the group starts. Race 1
    // still heads every page, which is checked against the number of page headings so that the
    // test does not depend on how many pages there are.
    const QString once = dumpWithColumns(QString(tpl).arg("no"), t);
    EXPECT_EQ(once.count("Loft A"), 1) << once.toStdString();
    EXPECT_EQ(once.count("Race 1"), once.count("--- Side")) << once.toStdString();
    EXPECT_THROW(parseTemplate("[detail]\nheight = 5\nrepeat = yes\n", "p.rpt"), RuntimeError);
}

TEST(ReportLayout, CentredAndRightAlignedTextsAreTrimmed)
{
    // The federation stores names padded with blanks; left-aligned text keeps what the field holds.
    const ReportTable t = table({"Navn"}, {{"Vejle B.F.       "}});
    // The third text ends in `|` to make the blanks kept by left alignment visible. Trimming
    // matters for the other two because the padding would otherwise count as width and push the
    // name off the centre or away from the right edge.
    const char* const tpl = "[report]\npaper = 100 x 50\nmargins = 0 0 0 0\n[detail]\nheight = 15\n"
                            "text x=0 y=0 w=100 h=5 align=center \"{Navn}\"\n"
                            "text x=0 y=5 w=100 h=5 align=right \"Forening {Navn}\"\n"
                            "text x=0 y=10 w=100 h=5 \"{Navn}|\"\n";
    EXPECT_EQ(dumpWithColumns(tpl, t).toStdString(), "--- Side 1 ---\n"
                                            "0.0: ^50.0 Vejle B.F.\n"
                                            "5.0: >100.0 Forening Vejle B.F.\n"
                                            "10.0: <0.0 Vejle B.F.       |\n");
    // The trimming applies to the laid-out text alone; the row in the table must keep its padding.
    EXPECT_EQ(t.rows[0][0].rawText(), "Vejle B.F.       ");
}
