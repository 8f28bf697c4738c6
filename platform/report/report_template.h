#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace pv::report {

// A report template: a banded layout read from a text file of our own format (reports/README.md
// describes it). Lengths are millimetres; band item positions are relative to the band's top
// left corner inside the page margins.

struct FontSpec {
    QString family;
    double size = 9; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// One piece of a text item's content: literal text, a field of a table, or a value of the
// report (title, print date, page numbers, sums and counts).
// One step of a computed value ({= [Spil] + [Tillæg]}), in postfix order.
struct ExprToken {
    enum class Type { Number, Field, Add, Sub, Mul, Div };
    Type type = Type::Number;
    double number = 0;
    int field = 0; // index into the piece's exprFields
};

struct Piece {
    enum class Kind { Literal, Field, Kroner, Expr, Title, Date, Page, Pages, Row, Sum, Count, Min, Max };
    Kind kind = Kind::Literal;
    QString text;    // the literal, or the field name
    QString picture; // format picture ("000", "#,##0.00", "dd-mm-yyyy"); empty: the plain text
    int table = 0;   // 1 or 2 for a field; 0: the table of the band it stands in
    QStringList plus; // {@sum F + G}: fields of the band's row added once to the sum
    QList<ExprToken> expr;   // {= ...} and {@sum = ...}: the computation
    QStringList exprFields;  // the fields it reads
};

// A condition on a field of the row an item is printed for: the item prints only when it holds.
struct Condition {
    enum class Op { NotBlank, Blank, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    Piece field;   // a Field piece: its name and table
    Op op = Op::NotBlank;
    QString value; // compared as a number when both sides are numbers, else as text
    // A value written "{Field}": the field of the same row, compared as the sort compares.
    std::optional<Piece> against;
};

struct Item {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QRectF rect;              // relative to the band
    int align = 0;            // Qt::Alignment flags
    std::optional<FontSpec> font; // overrides of the report's font, already merged
    bool wrap = false;
    bool border = false;
    double pen = 0.25;        // line width of lines, boxes and borders
    QList<Piece> content;
    std::optional<Condition> condition; // printed only when it holds
    int line = 0;             // line in the template file, for messages
};

enum class BandKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    SublistHeader,
    Sublist,
    SublistFooter,
    GroupFooter,
    ReportFooter,
    PageFooter,
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0;
    double width = 0;          // detail in columns (labels): width of one column; 0 = fill
    bool newPageBefore = false;
    bool newPageAfter = false;
    int lines = 0;             // group header: the group's detail fills pages of exactly this many lines
    bool shrink = false;       // the strips of items left out by their condition close up
    bool repeat = false;       // group header: printed again at the top of each page the group runs onto
    QList<Item> items;
    int line = 0;
};

struct Group {
    QString field;
    std::optional<Band> header;
    std::optional<Band> footer;
};

struct SortKey {
    QString field;
    bool descending = false;
};

struct Template {
    QString name; // the file name, for messages ("Medllist.rpt")
    QSizeF paper{210, 297}; // as printed, after orientation
    bool landscape = false;
    QMarginsF margins{15, 12, 15, 12};
    FontSpec font{QStringLiteral("DejaVu Sans"), 9};
    QList<SortKey> sort;
    int columns = 1;
    double columnGap = 0;

    std::optional<Band> reportHeader;
    std::optional<Band> pageHeader;
    QList<Group> groups; // outermost first
    std::optional<Band> detail;
    // The second table, listed under each row of the first: rows whose joinField2 equals the
    // row's joinField1 (every row of the second table when no join is given).
    std::optional<Band> sublistHeader;
    std::optional<Band> sublist;
    std::optional<Band> sublistFooter;
    QString joinField1;
    QString joinField2;
    QList<SortKey> sublistSort;
    std::optional<Band> reportFooter;
    std::optional<Band> pageFooter;

    double contentWidth() const { return paper.width() - margins.left() - margins.right(); }
    // Every band, in template order, for checks that go over all of them.
    QList<const Band*> bands() const;
};

// Reads a template from its text. Raises RuntimeError (number err::ReportTemplate) with a Danish
// message naming the template and the line on any fault.
Template parseTemplate(const QString& text, const QString& name);
// Reads the template file at `path` (UTF-8). A missing or unreadable file raises
// err::ReportFile naming the file.
Template loadTemplate(const QString& path);

namespace err {
inline constexpr int ReportFile = 20500;      // template missing or unreadable
inline constexpr int ReportTemplate = 20501;  // fault in a template's text
inline constexpr int ReportField = 20502;     // a field the data does not have
inline constexpr int ReportOutput = 20503;    // printer or file could not be written
} // namespace err

} // namespace pv::report
