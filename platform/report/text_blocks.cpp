#include "platform/report/text_blocks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace pv::report {

// The lines of one text laid out in a box of one size, the box's place left open.
struct TextBlocks::Block {
    QTextLayout layout;
    qreal width = 0;  // of the widest line
    qreal height = 0; // of all lines
    bool byPainter = false; // a text QPainter::drawText lays out itself
    Block(const QString& text, const QFont& font) : layout(text, font) {}
};

namespace {

// What QPainter::drawText leaves to flags and fonts a block does not lay out itself.
constexpr int kOwnLayoutFlags = Qt::TextShowMnemonic | Qt::TextHideMnemonic | Qt::TextExpandTabs
                                | Qt::TextDontClip | Qt::TextWrapAnywhere | Qt::TextJustificationForced
                                | Qt::TextForceLeftToRight | Qt::TextForceRightToLeft | Qt::AlignJustify
                                | Qt::AlignAbsolute | Qt::TextDontPrint;

bool drawnByPainter(const QPainter& p, int flags)
{
    const QFont& f = p.font();
    return (flags & kOwnLayoutFlags) || p.layoutDirection() == Qt::RightToLeft || f.underline() || f.strikeOut()
           || f.overline();
}

bool drawnByPainter(Qt::LayoutDirection direction, const QString& text)
{
    return (direction == Qt::LayoutDirectionAuto && text.isRightToLeft())
           || text.contains(QChar(0x9c)); // a text of several length variants
}

} // namespace

TextBlocks::TextBlocks(int capacity) : blocks_(qMax(1, capacity)) {}

TextBlocks::~TextBlocks() = default;

// The steps of QPainter::drawText for a left-to-right text without mnemonics or tab stops, kept
// in step with it so that a block draws what drawText would (but for a line too wide for its box,
// see draw).
std::unique_ptr<TextBlocks::Block> TextBlocks::layOut(const QFont& font, Qt::LayoutDirection direction,
                                                      const QRectF& rect, int flags, const QString& text)
{
    const bool wordWrap = flags & Qt::TextWordWrap;
    const bool singleLine = flags & Qt::TextSingleLine;
    QString shown = text;
    for (QChar& c : shown) {
        if (c == u'\r' || c == u'\t' || (singleLine && c == u'\n'))
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    auto block = std::make_unique<Block>(shown, font);
    block->byPainter = drawnByPainter(direction, text);
    if (block->byPainter)
        return block;
    QTextLayout& layout = block->layout;
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft); // the lines are aligned when drawn
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const qreal lineWidth = wordWrap ? qMax<qreal>(0, rect.width()) : 0x01000000;
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        height += leading;
        height = std::ceil(height); // lines stand on whole pixels
        line.setPosition(QPointF(0., height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
        if (height >= rect.height())
            break;
    }
    layout.endLayout();
    block->width = width;
    block->height = height;
    return block;
}

void TextBlocks::draw(QPainter& p, const QRectF& r, int flags, const QString& text)
{
    if (text.isEmpty() || p.pen().style() == Qt::NoPen)
        return;
    const Block* block = nullptr;
    if (!drawnByPainter(p, flags)) {
        Key key{text, p.font(), flags, p.layoutDirection(), r.width(), r.height()};
        block = blocks_.object(key);
        if (!block) {
            std::unique_ptr<Block> laidOut = layOut(p.font(), p.layoutDirection(), r, flags, text);
            block = laidOut.get();
            blocks_.insert(std::move(key), laidOut.release()); // keeps it: the capacity is at least 1
        }
    }
    if (!block || block->byPainter) {
        p.drawText(r, flags, text);
        return;
    }
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - block->height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - block->height) / 2;
    // A line wider than its box shows its start, cut at its end, whatever its alignment ("Rendsb"
    // rather than "endsburg" in a right-aligned heading).
    qreal xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = qMax<qreal>(0, r.width() - block->width);
    else if (flags & Qt::AlignHCenter)
        xoff = qMax<qreal>(0, (r.width() - block->width) / 2);
    const bool clip = !r.contains(QRectF(r.x() + xoff, r.y() + yoff, block->width, block->height));
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    const QTextLayout& layout = block->layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal advance = line.horizontalAdvance();
        qreal x = 0;
        if (flags & Qt::AlignRight)
            x = qMax<qreal>(0, r.width() - advance);
        else if (flags & Qt::AlignHCenter)
            x = qMax<qreal>(0, (r.width() - advance) / 2);
        line.draw(&p, QPointF(r.x() + x, r.y() + yoff));
    }
    if (clip)
        p.restore();
}

} // namespace pv::report
