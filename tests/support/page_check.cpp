#include "tests/support/page_check.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>

namespace pv::test {

namespace {

constexpr double kPxPerMm = 20; // fine enough that rounding the font's pixel size hardly matters
constexpr double kScreenPxPerMm = 96 / 25.4; // the report viewer at 100 % on a 96 dpi screen

struct Drawn {
    const report::DocItem* item;
    double left;
    double right;
};

QFont fontOf(const report::FontSpec& f, double pxPerMm = kPxPerMm)
{
    // As the report painter makes it: sized in device pixels.
    QFont q(f.family);
    q.setPixelSize(qMax(1, qRound(f.size * 25.4 / 72.0 * pxPerMm)));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

QString quoted(const QString& s) { return QStringLiteral("\"%1\"").arg(s); }

} // namespace

QStringList crowdedTexts(const report::Document& document, double minGapMm)
{
    QStringList out;
    const QSizeF paper = document.paper; // already turned for landscape
    for (int p = 0; p < document.pages.size(); ++p) {
        const QString page = QStringLiteral("Side %1: ").arg(p + 1);
        QList<Drawn> lines;
        for (const report::DocItem& d : document.pages[p].items) {
            if (d.rect.left() < -0.01 || d.rect.top() < -0.01 || d.rect.right() > paper.width() + 0.01
                || d.rect.bottom() > paper.height() + 0.01)
                out << page + QStringLiteral("outside the paper ") + quoted(d.text);
            if (d.kind != report::Item::Kind::Text || d.text.isEmpty())
                continue;
            const QFontMetricsF fm(fontOf(d.font));
            const double w = d.rect.width() * kPxPerMm;
            const double h = d.rect.height() * kPxPerMm;
            double textWidth = 0;
            if (d.wrap) {
                QString lines = d.text;
                lines.remove(QLatin1Char('\r')); // a CR LF breaks the line once
                const QRectF need = fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap | d.align, lines);
                if (need.height() > h + 0.3 * kPxPerMm)
                    out << page + QStringLiteral("cut (too tall) ") + quoted(d.text);
                // A word wider than the box is cut even when the lines are wrapped.
                textWidth = need.width() / kPxPerMm;
            } else {
                textWidth = fm.horizontalAdvance(d.text) / kPxPerMm;
                // The viewer at 100 % rounds the font to whole screen pixels, which can make a
                // text wider than the page says.
                const QFontMetricsF screen(fontOf(d.font, kScreenPxPerMm));
                textWidth = std::max(textWidth, screen.horizontalAdvance(d.text) / kScreenPxPerMm);
            }
            if (textWidth > d.rect.width() + 0.05)
                out << page + QStringLiteral("cut (too wide, %1 of %2 mm) ").arg(textWidth, 0, 'f', 1).arg(d.rect.width(), 0, 'f', 1)
                           + quoted(d.text);
            if (!d.wrap && fm.height() > h + 0.3 * kPxPerMm)
                out << page + QStringLiteral("cut (too tall) ") + quoted(d.text);
            double left = d.rect.left();
            if (d.align & Qt::AlignRight)
                left = d.rect.right() - textWidth;
            else if (d.align & Qt::AlignHCenter)
                left = d.rect.center().x() - textWidth / 2;
            left = std::max(left, d.rect.left());
            lines << Drawn{&d, left, std::min(left + textWidth, d.rect.right())};
        }
        for (int i = 0; i < lines.size(); ++i)
            for (int j = i + 1; j < lines.size(); ++j) {
                const QRectF& a = lines[i].item->rect;
                const QRectF& b = lines[j].item->rect;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height()))
                    continue;
                const Drawn& l = lines[i].left <= lines[j].left ? lines[i] : lines[j];
                const Drawn& r = lines[i].left <= lines[j].left ? lines[j] : lines[i];
                if (r.left - l.right < minGapMm)
                    out << page + quoted(l.item->text) + QStringLiteral(" touches ") + quoted(r.item->text);
            }
    }
    return out;
}

} // namespace pv::test
