#include "platform/report/report_document.h"

#include <algorithm>
#include <cmath>

namespace pv::report {

QString dumpText(const Document& document)
{
    QString out;
    for (int p = 0; p < document.pages.size(); ++p) {
        out += QStringLiteral("--- Side %1 ---\n").arg(p + 1);
        QList<const DocItem*> texts;
        for (const DocItem& d : document.pages[p].items)
            if (d.kind == Item::Kind::Text && !d.text.isEmpty())
                texts << &d;
        // Items whose tops lie within a tenth of a millimetre share a row.
        auto row = [](const DocItem* d) { return std::lround(d->rect.top() * 10); };
        std::stable_sort(texts.begin(), texts.end(), [&](const DocItem* a, const DocItem* b) {
            return row(a) != row(b) ? row(a) < row(b) : a->rect.left() < b->rect.left();
        });
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0)
                out += row(texts[i]) == row(texts[i - 1]) ? QStringLiteral(" | ") : QStringLiteral("\n");
            out += texts[i]->text;
        }
        if (!texts.isEmpty())
            out += QLatin1Char('\n');
    }
    return out;
}

} // namespace pv::report
