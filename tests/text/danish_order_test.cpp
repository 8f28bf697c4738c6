/*
 * Pins down the Danish sort order with one sorted list and a few direct comparisons for equality,
 * prefixes and sign.
 */
#include "platform/text/danish_order.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace pv::text {
namespace {

TEST(DanishOrder, SortsAListAsADanishClubExpects)
{
    // Blanks, digits and punctuation first; case and accents ignored; Æ/Ä, Ø/Ö, Å after Z.
    const QStringList sorted = {
        QStringLiteral(" Slag"), QStringLiteral("12"),     QStringLiteral("_x"),
        QStringLiteral("abe"),   QStringLiteral("Émile"),  QStringLiteral("Eva"),
        QStringLiteral("zulu"),  QStringLiteral("Ærø"),    QStringLiteral("Ølby"),
        QStringLiteral("ørn"),   QStringLiteral("åen"),    QStringLiteral("Ålborg"),
    };
    QStringList shuffled = sorted;
    std::reverse(shuffled.begin(), shuffled.end());
    // A stable sort leaves equal elements in their input order. As the input is reversed, two
    // neighbours that wrongly compare equal stay swapped and fail the test.
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const QString& a, const QString& b) { return compareDanish(a, b) < 0; });
    EXPECT_EQ(shuffled, sorted);
}

TEST(DanishOrder, EqualityAndPrefixes)
{
    EXPECT_EQ(compareDanish(u"ÆBLE", u"æble"), 0);
    EXPECT_EQ(compareDanish(u"Ä", u"æ"), 0);
    EXPECT_EQ(compareDanish(u"é", u"E"), 0);
    // The shorter text comes first when it is a prefix, whatever the case; the swapped call checks
    // that the sign turns round.
    EXPECT_LT(compareDanish(u"Slag", u"slag 1"), 0);
    EXPECT_GT(compareDanish(u"slag 1", u"Slag"), 0);
    EXPECT_EQ(compareDanish(u"", u""), 0);
}

} // namespace
} // namespace pv::text
