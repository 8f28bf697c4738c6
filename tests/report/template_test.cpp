/*
 * Checks the parser of the report templates from both sides: one large layout must come out with
 * every setting in its place, and a list of small faulty ones must each be refused with a message
 * that helps to find the fault. Templates are given as text to parseTemplate, apart from the last
 * test, which asks loadTemplate for a file that does not exist. Errors arrive as RuntimeError,
 * whose number tells a faulty template from a missing file.
 */
#include "platform/report/report_template.h"
#include "platform/value/errors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::report;

TEST(ReportTemplate, ReadsEveryPartOfALayout)
{
    const Template t = parseTemplate(QString::fromUtf8(R"T(# a comment
[report]
paper = A4
orientation = landscape
margins = 10 11 12 13
font = DejaVu Serif 11 bold
sort = Kodenr, -Navn
columns = 2
column-gap = 3.5

[group-header Sektion]
height = 8
new-page = before
text x=0 y=0 w=50 h=6 align=center font="14 italic" "Sektion {Sektion|00} – {{{@count}}}"

[detail]
height = 5
width = 100
text x=0 y=0 w=10 h=5 align=right "{Kodenr|000}"
line x=0 y=4 w=100 h=0 pen=0.3
box x=0 y=0 w=100 h=5

[sublist]
height = 4
join = Navn = SlagRef
sort = -Ring nummer
text x=5 y=0 w=30 h=4 wrap=yes border=yes "{Ring nummer} {1.Navn} \"x\""

[group-footer Sektion]
height = 6
text x=0 y=0 w=50 h=6 "I alt {@sum Point|#,##0.00}"
)T"),
                                     "t.rpt");
    // A4 is 210 by 297 mm, and landscape swaps the sides, so paper already holds the size as it is
    // used.
    EXPECT_EQ(t.paper, QSizeF(297, 210));
    EXPECT_TRUE(t.landscape);
    // The four numbers are read as left, top, right and bottom.
    EXPECT_EQ(t.margins, QMarginsF(10, 11, 12, 13));
    EXPECT_EQ(t.font.family, "DejaVu Serif");
    EXPECT_EQ(t.font.size, 11);
    EXPECT_TRUE(t.font.bold);
    ASSERT_EQ(t.sort.size(), 2);
    // The minus before a field means descending order and is not part of the name.
    EXPECT_EQ(t.sort[1].field, "Navn");
    EXPECT_TRUE(t.sort[1].descending);
    EXPECT_EQ(t.columns, 2);
    EXPECT_EQ(t.columnGap, 3.5);

    ASSERT_EQ(t.groups.size(), 1);
    const Band& gh = *t.groups[0].header;
    EXPECT_TRUE(gh.newPageBefore);
    const Item& title = gh.items[0];
    // The template asks only for centring across; the vertical centring is added by the parser.
    EXPECT_EQ(title.align, int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(title.font->size, 14);
    EXPECT_TRUE(title.font->italic);
    EXPECT_TRUE(title.font->bold); // inherited from the report's font
    // The pieces are "Sektion ", the field, " – {", the count and "}". A doubled brace stands for
    // a literal one, so in "{{{@count}}}" the outer pairs become text and the inner pair encloses
    // the value.
    ASSERT_EQ(title.content.size(), 5);
    EXPECT_EQ(title.content[1].kind, Piece::Kind::Field);
    EXPECT_EQ(title.content[1].picture, "00");
    EXPECT_EQ(title.content[2].text, QString::fromUtf8(" – {"));
    EXPECT_EQ(title.content[3].kind, Piece::Kind::Count);
    EXPECT_EQ(title.content[4].text, "}");
    EXPECT_EQ(t.groups[0].footer->items[0].content[1].kind, Piece::Kind::Sum);
    EXPECT_EQ(t.groups[0].footer->items[0].content[1].text, "Point");
    // Everything after the bar is the picture, including its comma and point.
    EXPECT_EQ(t.groups[0].footer->items[0].content[1].picture, "#,##0.00");

    EXPECT_EQ(t.detail->width, 100);
    ASSERT_EQ(t.detail->items.size(), 3);
    EXPECT_EQ(t.detail->items[1].kind, Item::Kind::Line);
    EXPECT_EQ(t.detail->items[1].pen, 0.3);
    EXPECT_EQ(t.detail->items[2].kind, Item::Kind::Box);

    // The join line holds two equals signs: the first ends the setting's name and the second
    // separates the field of the first table from that of the second.
    EXPECT_EQ(t.joinField1, "Navn");
    EXPECT_EQ(t.joinField2, "SlagRef");
    ASSERT_EQ(t.sublistSort.size(), 1);
    // Field names may contain spaces, so the name runs to the end of the entry.
    EXPECT_EQ(t.sublistSort[0].field, "Ring nummer");
    const Item& sub = t.sublist->items[0];
    EXPECT_TRUE(sub.wrap);
    EXPECT_TRUE(sub.border);
    EXPECT_EQ(sub.content[0].text, "Ring nummer");
    // The prefix "1." picks the table and is taken off the field name. The index is 2 because the
    // space between the two fields is a piece of its own.
    EXPECT_EQ(sub.content[2].table, 1);
    EXPECT_EQ(sub.content[2].text, "Navn");
    EXPECT_EQ(sub.content[3].text, " \"x\"");
}

TEST(ReportTemplate, PaperGivenAsASizeIsTakenAsWritten)
{
    const Template t = parseTemplate("[report]\npaper = 89 x 36\n[detail]\nheight=36\n", "l.rpt");
    // No orientation is given here. The size must not be turned, and landscape follows from the
    // width of 89 being greater than the height of 36.
    EXPECT_EQ(t.paper, QSizeF(89, 36));
    EXPECT_TRUE(t.landscape);
}

TEST(ReportTemplate, FaultsNameTheTemplateAndTheLine)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[detail]\nheight = 5\ntext x=0 y=0 w=10 h=5 \"{Navn\"", "linje 3: \"{\" er ikke lukket med \"}\""},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"Navn}\"", "linje 2: \"}\" uden \"{\""},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"{@sidetal}\"", "linje 2: ukendt værdi {@sidetal}"},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"{@sum}\"", "{@sum} skal have et feltnavn"},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"{@page Navn}\"", "{@page} tager intet feltnavn"},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"{}\"", "tomme klammer"},
        {"[detail]\ntext x=0 y=0 w=10 \"a\"", "linje 2: text skal have w og h"},
        {"[detail]\ntext x=0 y=0 w=10 h=5", "text mangler sit indhold"},
        {"[detail]\ntext x=0 y=0 w=10 h=5 colour=red \"a\"", "ukendt egenskab \"colour\" for text"},
        {"[detail]\ntext x=a y=0 w=10 h=5 \"a\"", "x skal være et tal i mm, ikke \"a\""},
        {"[detail]\ntext x=0 y=0 w=10 h=5 \"a", "et citationstegn er ikke lukket"},
        {"[detail]\ntext x=0 y=0 w=10 h=5 align=middle \"a\"", "align skal være left, center eller right"},
        {"[detail]\nhight = 5", "linje 2: ukendt indstilling \"hight\""},
        {"[detail]\n[detail]", "linje 2: afsnittet [detail] findes to gange"},
        {"[detaljer]", "linje 1: ukendt afsnit [detaljer]"},
        {"[group-header]\n[detail]", "[group-header] skal have et feltnavn"},
        {"height = 5\n[detail]", "linje 1: \"height\" står uden for et afsnit"},
        {"[report]\npaper = B7\n[detail]", "ukendt papir \"B7\""},
        {"[report]\nmargins = 10 10\n[detail]", "margins skal have fire tal"},
        {"[report]\nmargins = 110 10 110 10\n[detail]", "margenerne er større end papiret"},
        {"[report]\nfont = Sans 500\n[detail]", "skriftstørrelse 500 er uden for 2 til 200 punkter"},
        {"[report]\ncolumns = 0\n[detail]", "columns skal være et helt tal fra 1 til 20"},
        {"[page-header]\nnew-page = before\n[detail]", "new-page kan ikke bruges i sidehoved og sidefod"},
        {"[detail]\n[sublist]\njoin = Kodenr\n", "join skal have formen \"felt = felt\""},
        {"[report]\n", "rapporten har intet afsnit [detail]"},
        {"text x=0 y=0 w=1 h=1 \"a\"\n[detail]", "linje 1: elementet står uden for et afsnit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseTemplate(QString::fromUtf8(c.text), "fejl.rpt");
            // ADD_FAILURE records the fault and lets the loop go on, while FAIL would leave the
            // test and hide the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), report::err::ReportTemplate);
            EXPECT_TRUE(e.text().startsWith(QString::fromUtf8("Fejl i rapporten \"fejl.rpt\""))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.message))) << e.text().toStdString();
        }
    }
}

TEST(ReportTemplate, MissingFileNamesTheTemplate)
{
    QTemporaryDir dir;
    try {
        loadTemplate(dir.filePath("Medllist.rpt"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), report::err::ReportFile);
        // The message must begin with the bare file name, not the full path in the temporary
        // directory. What follows is left open.
        EXPECT_TRUE(e.text().startsWith("Rapporten \"Medllist.rpt\" findes ikke")) << e.text().toStdString();
    }
}
