#include "platform/dao/collation.h"

#include "platform/text/danish_order.h"

#include <QString>

#include <algorithm>

#include <sqlite3.h>

namespace pv::dao {

namespace {

// The weight of an ASCII character, as text::danishWeight gives it.
inline std::uint32_t asciiWeight(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return 0x10000 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 0x10000 + (c - 'a');
    return c;
}

} // namespace

int jetCollate(void*, int lenA, const void* a, int lenB, const void* b)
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

int jetCompare(QStringView a, QStringView b)
{
    return text::compareDanish(a, b);
}

void registerJetCollation(sqlite3* db)
{
    sqlite3_create_collation(db, kJetCollation, SQLITE_UTF8, nullptr, &jetCollate);
}

} // namespace pv::dao
