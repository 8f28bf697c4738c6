#pragma once

#include <QCache>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class QTextLayout;

namespace pv::report {

// Draws texts in boxes exactly as QPainter::drawText(rect, flags, text) does, but keeps the lines
// it laid out for each text, font, flags and box size: a report repeats the same few texts (a
// loft, a station, a placing) thousands of times, and shaping them anew is most of the painting.
// One instance serves one painter's device (the fonts' metrics are the device's); the least
// recently drawn texts make room once `capacity` are kept.
class TextBlocks {
public:
    explicit TextBlocks(int capacity = 4000);
    ~TextBlocks();
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;

    // Draws `text` in `rect` with the painter's font and pen; `flags` as QPainter::drawText takes
    // them. Flags and fonts the block does not lay out itself (mnemonics, tabs expanded, justified,
    // not clipped, right-to-left, underlined) go to QPainter::drawText unchanged.
    void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

private:
    struct Key {
        QString text;
        QFont font;
        int flags;
        Qt::LayoutDirection direction;
        double width;
        double height;
        bool operator==(const Key& o) const
        {
            return flags == o.flags && direction == o.direction && width == o.width && height == o.height && text == o.text && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.text, k.font, k.flags, int(k.direction), k.width, k.height);
        }
    };
    struct Block;

    static std::unique_ptr<Block> layOut(const QFont& font, Qt::LayoutDirection direction, const QRectF& rect,
                                         int flags, const QString& text);

    QCache<Key, Block> blocks_;
};

} // namespace pv::report
