/*
 * Places texts at known positions on one page and checks that crowdedTexts reports those that are
 * cut, leave the paper or run into a neighbour, and leaves the others alone.
 */
#include "tests/support/page_check.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::report;

namespace {

DocItem text(double x, double y, double w, const char* s, int align = Qt::AlignLeft)
{
    DocItem d;
    d.rect = QRectF(x, y, w, 5);
    d.text = QString::fromUtf8(s);
    d.font.family = QStringLiteral("DejaVu Sans");
    d.font.size = 9;
    d.align = align;
    return d;
}

} // namespace

TEST(PageCheck, FindsTouchingCutAndStrayTexts)
{
    // "Hun" is right-aligned and ends at 9, only 1 mm before "Sek A 1-6" at 10. "Side 1" reaches
    // from 195 to 225, past the paper's edge. "Slag" and "Navn" share a line but start 50 mm
    // apart, so they must not be reported.
    Document d;
    d.pages.append(DocPage{{text(0, 0, 9, "Hun", Qt::AlignRight), text(10, 0, 30, "Sek A 1-6"),
                            text(0, 10, 8, "Kodenr"), text(0, 20, 30, "Slag"), text(50, 20, 30, "Navn"),
                            text(195, 290, 30, "Side 1")}});
    // The measured width depends on the font's version; the finding does not.
    QString found = test::crowdedTexts(d).join(QLatin1Char('\n'));
    found.replace(QRegularExpression(QStringLiteral("too wide, [0-9.]+ of")), QStringLiteral("too wide, _ of"));
    EXPECT_EQ(found.toStdString(), "Side 1: cut (too wide, _ of 8.0 mm) \"Kodenr\"\n"
                                   "Side 1: outside the paper \"Side 1\"\n"
                                   "Side 1: \"Hun\" touches \"Sek A 1-6\"");
}
