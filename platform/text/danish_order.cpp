#include "platform/text/danish_order.h"

#include <QString>

#include <algorithm>
#include <array>

namespace pv::text {

namespace {

std::uint32_t weightOf(QChar c)
{
    constexpr std::uint32_t kLetters = 0x10000; // above every code point that is not a letter
    const char16_t lower = c.toLower().unicode();
    switch (lower) {
    case u'æ': case u'ä': return kLetters + 26;
    case u'ø': case u'ö': return kLetters + 27;
    case u'å': return kLetters + 28;
    default: break;
    }
    if (lower >= u'a' && lower <= u'z')
        return kLetters + (lower - u'a');
    if (lower >= 0xC0) {
        // é, ü, ... sort with their base letter.
        const QString decomposed = QString(QChar(lower)).normalized(QString::NormalizationForm_D);
        const char16_t base = decomposed.isEmpty() ? lower : decomposed.at(0).toLower().unicode();
        if (base >= u'a' && base <= u'z')
            return kLetters + (base - u'a');
    }
    return lower;
}

} // namespace

std::uint32_t danishWeight(QChar c)
{
    // The Latin letters are weighed once: sorting and the database's comparisons ask for them
    // millions of times.
    static const auto latin = [] {
        std::array<std::uint32_t, 0x250> weights{};
        for (std::size_t u = 0; u < weights.size(); ++u)
            weights[u] = weightOf(QChar(char16_t(u)));
        return weights;
    }();
    return c.unicode() < latin.size() ? latin[c.unicode()] : weightOf(c);
}

int compareDanish(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint32_t wa = danishWeight(a[i]);
        const std::uint32_t wb = danishWeight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

} // namespace pv::text
