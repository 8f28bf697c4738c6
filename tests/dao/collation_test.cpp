#include "platform/dao/collation.h"
#include "platform/text/danish_order.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

int collate(const QByteArray& a, const QByteArray& b)
{
    return sign(pv::dao::jetCollate(nullptr, int(a.size()), a.constData(), int(b.size()), b.constData()));
}

// The database's text order is the program's: the collation reads the stored UTF-8 as Qt reads
// it, also where it is not valid UTF-8, beyond the BMP or starts with a byte order mark.
TEST(JetCollation, OrdersStoredTextAsTheProgramDoes)
{
    const QList<QPair<QByteArray, QByteArray>> pairs = {
        {"Slag 2", "slag 10"},
        {"abc", "ABC"},
        {"abc", "abcd"},
        {"", "a"},
        {"S\xC3\xB8ren \xC3\x98sterg\xC3\xA5rd 2", "s\xC3\xB8ren \xC3\xB8sterg\xC3\xA5rd 10"},
        {"\xC3\x86r\xC3\xB8", "Zulu"},
        {"\xC3\x84" "ble", "\xC3\xA6" "ble"},
        {"\xC3\xA9mile", "Eva"},
        {"\xC3\x98", "\xC3\x98" "b"},
        {"\xC3\xA5" "en", "\xC3\x85LBORG"},
        {"a\xF0\x9D\x84\x9E", "a\xEF\xBF\xBF"}, // a surrogate pair sorts before U+FFFF, as in UTF-16
        {"\xF0\x9D\x84\x9E" "a", "\xF0\x9D\x84\x9E" "B"},
        {"\xE2\x82\xAC 5", "\xE2\x82\xAC 40"},
        {"\xC3", "\xC3\xA5"},              // cut short
        {"x\xFF", "x\xC3\xB8"},            // not UTF-8 at all
        {"\xC0\xAF", "/"},                 // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},  // an encoded surrogate
        {"\xC3\xB8\xFF", "\xC3\xB8\xFF"},  // equal, both faulty
        {"\xC3\xB8" "a\xFF", "\xC3\xB8" "b"}, // differs before the fault
        {"\xEF\xBB\xBF" "abc", "abc"},     // byte order mark
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.toHex(' ').toStdString() + " / " + b.toHex(' ').toStdString());
        const int expected = sign(pv::text::compareDanish(QString::fromUtf8(a), QString::fromUtf8(b)));
        EXPECT_EQ(collate(a, b), expected);
        EXPECT_EQ(collate(b, a), -expected);
    }
}

} // namespace
