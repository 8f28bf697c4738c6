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

// Reads UTF-8 as the UTF-16 units QString::fromUtf8 gives for it, without building the string;
// a sequence that is not valid UTF-8 stops the reader (`bad`), as Qt replaces it in its own way.
class Utf16Reader {
public:
    Utf16Reader(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}

    bool atEnd() const { return low_ == 0 && p_ == end_; }
    bool bad() const { return bad_; }

    char16_t next()
    {
        if (low_) {
            const char16_t c = low_;
            low_ = 0;
            return c;
        }
        const unsigned char b = *p_;
        if (b < 0x80) {
            ++p_;
            return b;
        }
        int more = 0;
        char32_t cp = 0;
        unsigned char min = 0x80, max = 0xBF; // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                min = 0xA0; // not overlong
            if (b == 0xED)
                max = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                min = 0x90;
            if (b == 0xF4)
                max = 0x8F;
        } else {
            return fail();
        }
        if (end_ - p_ <= more)
            return fail();
        for (int k = 1; k <= more; ++k) {
            const unsigned char c = p_[k];
            if (c < (k == 1 ? min : 0x80) || c > (k == 1 ? max : 0xBF))
                return fail();
            cp = (cp << 6) | (c & 0x3F);
        }
        p_ += more + 1;
        if (cp < 0x10000)
            return char16_t(cp);
        low_ = QChar::lowSurrogate(cp);
        return QChar::highSurrogate(cp);
    }

private:
    char16_t fail()
    {
        bad_ = true;
        p_ = end_;
        return 0;
    }

    const unsigned char* p_;
    const unsigned char* end_;
    char16_t low_ = 0; // the second half of a character beyond the BMP
    bool bad_ = false;
};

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
    // A byte order mark at the start is left to Qt's own reading.
    const bool mark = i == 0 && ((lenA >= 3 && pa[0] == 0xEF) || (lenB >= 3 && pb[0] == 0xEF));
    if (!mark) {
        Utf16Reader ra(pa + i, pa + lenA), rb(pb + i, pb + lenB);
        for (;;) {
            if (ra.atEnd() || rb.atEnd())
                return int(!ra.atEnd()) - int(!rb.atEnd());
            const std::uint32_t wa = text::danishWeight(QChar(ra.next()));
            const std::uint32_t wb = text::danishWeight(QChar(rb.next()));
            if (ra.bad() || rb.bad())
                break;
            if (wa != wb)
                return wa < wb ? -1 : 1;
        }
    }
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
