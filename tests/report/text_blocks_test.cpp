/*
 * Holds TextBlocks to what QPainter::drawText puts on an image, pixel for pixel. A case is painted
 * on fresh white paper, once by the painter and once through a TextBlocks, and the whole images
 * are compared. One TextBlocks serves all the cases of a test, so lines laid out for an earlier
 * case are in play when a later one is drawn.
 */
#include "platform/report/text_blocks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pv::report;

namespace {

struct Case {
    const char* name;
    QString text;
    int flags;
    QSizeF box; // in pixels
    bool bold = false;
    bool underline = false;
    // Zero can stand for "same as flags" because the overrides in the table all carry
    // TextSingleLine or TextWordWrap and so are not 0.
    int drawnAs = 0; // the flags the painter draws it with, when not `flags`
};

QImage paper()
{
    // A new QImage has undefined pixels, so it is filled before use; otherwise two images could
    // differ where nothing was drawn. The size holds the largest boxes at the farther position:
    // 41.75 + 300 is under 420 wide, and 19.125 + 120 is under 160 high.
    QImage image(420, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// White paper with the case's font and a black pen, drawn on by `draw`.
template <typename Draw>
QImage drawn(const Case& c, Draw draw)
{
    QImage image = paper();
    QPainter p(&image);
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the image's dots per inch, so the box widths chosen to
    // clip or wrap the text keep their effect.
    f.setPixelSize(17);
    f.setBold(c.bold);
    f.setUnderline(c.underline);
    p.setFont(f);
    p.setPen(Qt::black);
    draw(p);
    return image;
}

// A box is drawn where the painter would draw it, and so is the same box again elsewhere from
// the kept lines.
TEST(TextBlocks, DrawWhatThePainterDraws)
{
    const int single = Qt::TextSingleLine | Qt::AlignVCenter;
    const int wrap = Qt::TextWordWrap | Qt::AlignTop;
    const QList<Case> cases = {
        {"left", QStringLiteral("Station 3"), single | Qt::AlignLeft, {200, 24}},
        {"right", QStringLiteral("1.234,56"), single | Qt::AlignRight, {200, 24}},
        {"centred", QStringLiteral("Uge 18"), single | Qt::AlignHCenter, {200, 24}},
        {"bold", QStringLiteral("Forening"), single | Qt::AlignRight, {200, 24}, true},
        {"danish letters", QString::fromUtf8("Søren Østergård, Æbelø Å"), single | Qt::AlignLeft, {300, 24}},
        {"clipped", QString::fromUtf8("Kapflyvningsregnskab for hele sæsonen"), single | Qt::AlignLeft, {120, 24}},
        // Too wide for its box, a line shows its start whatever its alignment.
        {"clipped right", QString::fromUtf8("Kapflyvningsregnskab for hele sæsonen"), single | Qt::AlignRight,
         {120, 24}, false, false, single | Qt::AlignLeft},
        {"clipped centred", QString::fromUtf8("Kapflyvningsregnskab for hele sæsonen"), single | Qt::AlignHCenter,
         {120, 24}, false, false, single | Qt::AlignLeft},
        {"word wider than a right-aligned box", QStringLiteral("Rendsburg"), wrap | Qt::AlignRight,
         {60, 120}, false, false, wrap | Qt::AlignLeft},
        {"too low", QStringLiteral("Point"), single | Qt::AlignLeft, {200, 10}},
        {"wrapped", QString::fromUtf8("Søren Østergård og sønner, Kirkevej 12, Ådal"), wrap | Qt::AlignLeft,
         {160, 120}},
        {"wrapped right", QStringLiteral("Antal duer i alt pr. slag"), wrap | Qt::AlignRight, {110, 120}},
        {"wrapped and cut off", QStringLiteral("en to tre fire fem seks syv otte ni ti elleve tolv"),
         wrap | Qt::AlignLeft, {90, 45}},
        {"word wider than the box", QStringLiteral("Præmieudbetalingsliste"), wrap | Qt::AlignLeft, {60, 120}},
        {"line breaks", QStringLiteral("første linje\nanden\rtredje\tfjerde"), wrap | Qt::AlignLeft, {300, 120}},
        {"line breaks on one line", QStringLiteral("første\nanden\ttredje"), single | Qt::AlignLeft, {300, 24}},
        {"spaces around", QStringLiteral("  12  "), single | Qt::AlignRight, {100, 24}},
        {"underlined, left to the painter", QStringLiteral("Side 1 af 3"), single | Qt::AlignLeft, {200, 24},
         false, true},
    };
    TextBlocks blocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF box(QPointF(13.25, 7.5), c.box);
        // The move is 28.5 across and 11.625 down. With a fraction in both, kept lines that are
        // shifted by whole pixels would not match the painter.
        const QRectF elsewhere(QPointF(41.75, 19.125), c.box);
        // For "clipped right" the painter is given AlignLeft while the blocks are given
        // AlignRight, so the expected image shows the start of the text.
        const int as = c.drawnAs ? c.drawnAs : c.flags;
        const QImage expected = drawn(c, [&](QPainter& p) { p.drawText(box, as, c.text); });
        const QImage movedExpected = drawn(c, [&](QPainter& p) { p.drawText(elsewhere, as, c.text); });
        const QImage first = drawn(c, [&](QPainter& p) { blocks.draw(p, box, c.flags, c.text); });
        const QImage again = drawn(c, [&](QPainter& p) { blocks.draw(p, elsewhere, c.flags, c.text); });
        // Two blank images would compare equal, so the expected one must differ from empty paper
        // before the comparisons below mean anything.
        EXPECT_NE(expected, paper()) << "nothing was drawn";
        EXPECT_EQ(first, expected);
        EXPECT_EQ(again, movedExpected);
    }
}

// The same text in another font or box is laid out anew, not taken from the first.
TEST(TextBlocks, KeepsEachFontAndBoxApart)
{
    const QString text = QStringLiteral("Forening 12");
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter | Qt::AlignRight;
    TextBlocks blocks(2);
    // The first and last variants are the same, with two others drawn in between. A match on text
    // alone would draw the bold one plain, and a match that ignores the box would put the
    // right-aligned text 60 pixels off in the wider box.
    const QList<Case> variants = {
        {"plain", text, flags, {200, 24}},
        {"bold", text, flags, {200, 24}, true},
        {"wider box", text, flags, {260, 24}},
        {"plain again", text, flags, {200, 24}},
    };
    for (const Case& c : variants) {
        SCOPED_TRACE(c.name);
        const QRectF box(QPointF(5, 5), c.box);
        const QImage expected = drawn(c, [&](QPainter& p) { p.drawText(box, c.flags, c.text); });
        const QImage kept = drawn(c, [&](QPainter& p) { blocks.draw(p, box, c.flags, c.text); });
        EXPECT_EQ(kept, expected);
    }
}

} // namespace
