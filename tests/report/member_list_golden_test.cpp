/*
 * Lays the real report templates out over the same 40-loft fixture and compares the result with
 * stored text dumps, so that a change in layout shows up as a text difference. Each test hands a
 * template, a title, a golden file and a page count to expectGolden, which checks the page count
 * and the crowded texts before it touches the golden file.
 */
#include "report_test_support.h"

#include "platform/report/report_document.h"
#include "tests/support/club_fixture.h"
#include "tests/support/page_check.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pv;
using namespace pv::report;
using namespace pv::report::test;

namespace {

// The member-list templates of reports/ laid out for the 40 lofts of the fixture club. Setting
// PEL_UPDATE_GOLDEN=1 writes the dumps as the new golden files.
QString goldenPath(const QString& name)
{
    return QStringLiteral(PEL_SOURCE_DIR "/tests/report/golden/") + name;
}

void expectGolden(const QString& templateName, const QString& title, const QString& golden, int pages)
{
    SCOPED_TRACE(templateName.toStdString());
    const pv::test::ClubFixture club = pv::test::memberListFixture();
    const ReportTable t{club.columns, club.rows};
    const Document d = layoutReport(loadTemplate(QStringLiteral(PEL_SOURCE_DIR "/reports/") + templateName), t,
                                    nullptr, title, kPrintDate);
    EXPECT_EQ(d.pages.size(), pages);
    EXPECT_EQ(pv::test::crowdedTexts(d).join(QLatin1Char('\n')).toStdString(), "");
    const QString text = dumpColumns(d);
    QFile f(goldenPath(golden));
    if (qEnvironmentVariableIntValue("PEL_UPDATE_GOLDEN") == 1) {
        // Update mode returns before the comparison, so such a run checks only the page count and
        // the crowding. WriteOnly creates the file but not its folder.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing golden file " << golden.toStdString();
    EXPECT_EQ(text.toStdString(), f.readAll().toStdString());
}

} // namespace

TEST(MemberListGolden, PlainList)
{
    expectGolden("Medllist.rpt", "Medlemsliste", "Medllist.txt", 1);
}

TEST(MemberListGolden, DetailedListRepeatsItsHeaderOnEveryPage)
{
    expectGolden("Medllst2.rpt", "Medlemsliste", "Medllst2.txt", 4);
}

TEST(MemberListGolden, LaserLabelsTwoByEightPerSheet)
{
    // Two across and eight down make 16 labels a sheet, so 40 lofts fill two sheets and put 8 on a
    // third.
    expectGolden("Labels1.rpt", "Labels", "Labels1.txt", 3);
}

TEST(MemberListGolden, ContinuousLabelsOnePerPage)
{
    expectGolden("Labels2.rpt", "Labels", "Labels2.txt", 40);
}
