#include "platform/report/report_document.h"

#include <algorithm>
#include <cmath>

namespace pv::report {

namespace {

// Items whose tops lie within a tenth of a millimetre share a row.
long rowOf(const DocItem* d) { return std::lround(d->rect.top() * 10); }

// The text items of a page in reading order; with `withEmpty` also those left empty.
QList<const DocItem*> readingOrder(const DocPage& page, bool withEmpty)
{
    QList<const DocItem*> texts;
    for (const DocItem& d : page.items)
        if (d.kind == Item::Kind::Text && (withEmpty || !d.text.isEmpty()))
            texts << &d;
    std::stable_sort(texts.begin(), texts.end(), [](const DocItem* a, const DocItem* b) {
        return rowOf(a) != rowOf(b) ? rowOf(a) < rowOf(b) : a->rect.left() < b->rect.left();
    });
    return texts;
}

QString mm(double v) { return QString::number(v, 'f', 1); }

QString cell(const DocItem& d)
{
    QString anchor;
    if (d.align & Qt::AlignRight)
        anchor = QLatin1Char('>') + mm(d.rect.right());
    else if (d.align & Qt::AlignHCenter)
        anchor = QLatin1Char('^') + mm(d.rect.center().x());
    else
        anchor = QLatin1Char('<') + mm(d.rect.left());
    QString text = d.text;
    text.replace(QLatin1Char('\n'), QStringLiteral("⏎"));
    return anchor + QLatin1Char(' ') + (text.isEmpty() ? QStringLiteral("∅") : text);
}

// Every page's text items row by row; `columns` keeps empty cells, puts each row's top first and
// shows each cell's anchor.
QString dumpPages(const Document& document, bool columns)
{
    QString out;
    for (int p = 0; p < document.pages.size(); ++p) {
        out += QStringLiteral("--- Side %1 ---\n").arg(p + 1);
        const QList<const DocItem*> texts = readingOrder(document.pages[p], columns);
        for (int i = 0; i < texts.size(); ++i) {
            const bool newRow = i == 0 || rowOf(texts[i]) != rowOf(texts[i - 1]);
            if (i > 0)
                out += newRow ? QStringLiteral("\n") : QStringLiteral(" | ");
            if (newRow && columns)
                out += mm(texts[i]->rect.top()) + QStringLiteral(": ");
            out += columns ? cell(*texts[i]) : texts[i]->text;
        }
        if (!texts.isEmpty())
            out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString dumpColumns(const Document& document) { return dumpPages(document, true); }

QString dumpText(const Document& document) { return dumpPages(document, false); }

} // namespace pv::report
