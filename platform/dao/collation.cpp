#include "platform/dao/collation.h"

#include <QString>

#include <algorithm>

#include <sqlite3.h>

namespace pv::dao {

namespace {

// Primary weight of one character: letters fold case and accents onto their base letter, and the
// Danish letters follow z. Other characters keep their code point, which puts spaces, digits and
// punctuation before letters as the original order did.
std::uint32_t weight(QChar c)
{
    const char16_t lower = c.toLower().unicode();
    switch (lower) {
    case u'æ': case u'ä': return 0x10000 + 26;
    case u'ø': case u'ö': return 0x10000 + 27;
    case u'å': return 0x10000 + 28;
    default: break;
    }
    if (lower >= u'a' && lower <= u'z')
        return 0x10000 + (lower - u'a');
    if (lower >= 0xC0) {
        // é, ü, ... sort with their base letter.
        const QString decomposed = QString(QChar(lower)).normalized(QString::NormalizationForm_D);
        const char16_t base = decomposed.isEmpty() ? lower : decomposed.at(0).toLower().unicode();
        if (base >= u'a' && base <= u'z')
            return 0x10000 + (base - u'a');
    }
    return lower;
}

// The weight of an ASCII character, as weight() gives it.
inline std::uint32_t asciiWeight(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return 0x10000 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 0x10000 + (c - 'a');
    return c;
}

int collate(void*, int lenA, const void* a, int lenB, const void* b)
{
    // Most keys are ASCII: compare those bytes directly and decode only from the first
    // non-ASCII character on (the characters before it weigh the same on both sides).
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    const int n = std::min(lenA, lenB);
    int i = 0;
    for (; i < n; ++i) {
        if (pa[i] >= 0x80 || pb[i] >= 0x80)
            break;
        const auto wa = asciiWeight(pa[i]);
        const auto wb = asciiWeight(pb[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i == n && (i == lenA || pa[i] < 0x80) && (i == lenB || pb[i] < 0x80))
        return lenA == lenB ? 0 : (lenA < lenB ? -1 : 1);
    const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(pa + i), lenA - i);
    const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(pb + i), lenB - i);
    return jetCompare(sa, sb);
}

} // namespace

int jetCompare(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto wa = weight(a[i]);
        const auto wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

void registerJetCollation(sqlite3* db)
{
    sqlite3_create_collation(db, kJetCollation, SQLITE_UTF8, nullptr, &collate);
}

} // namespace pv::dao
