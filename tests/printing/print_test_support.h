#pragma once

#include "print_fixture.h"

#include "platform/forms/mdi_frame.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/report/report_document.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "printing/print_kinds.h"
#include "tests/support/page_check.h"
#include "tests/support/recording_report_service.h"
#include "tests/support/system_fakes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pv::test {

// The print kinds over the fixture's race week, the clock on 18 May 2026, printed to a recording
// report service.
class RaceWeekPrints : public ::testing::Test {
protected:
    void SetUp() override
    {
        pv::test::TestClock::setFixed(QDateTime(QDate(2026, 5, 18), QTime(9, 30)));
        fx.addRaceWeek();
    }
    void TearDown() override { pv::test::TestClock::reset(); }

    // Prints through the kind's branch and gives the record.
    const RecordingReportService::Record& print(const Udskriftsjob& j)
    {
        printing::preparePrintOut(j, fx.db);
        return reports.last();
    }

    PrintFixture fx;
    RecordingReportService reports;
};

// A print request of a kind with its main choice and first two options.
inline Udskriftsjob printRequest(const char* kind, const QString& valg, const Variant& p1 = {}, const Variant& p2 = {})
{
    Udskriftsjob j;
    j.Rapporttype = QString::fromUtf8(kind);
    j.Valg = valg;
    j.Param1 = p1;
    j.Param2 = p2;
    return j;
}

// The values of a column of a report table, one text per row.
inline QStringList columnTexts(const report::ReportTable& t, const char* name)
{
    QStringList out;
    for (const auto& row : t.rows)
        out << CStr(row[t.column(QString::fromUtf8(name))]);
    return out;
}

// Compares a page dump with tests/printing/golden/<name>; PEL_WRITE_GOLDEN=1 writes the file
// instead.
inline void expectGolden(const QString& dump, const QString& name)
{
    QFile f(QStringLiteral(PEL_SOURCE_DIR "/tests/printing/golden/") + name);
    if (qEnvironmentVariableIsSet("PEL_WRITE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    EXPECT_EQ(dump.toStdString(), QString::fromUtf8(f.readAll()).toStdString()) << name.toStdString();
}

// The request's pages as the report engine lays them out, whatever service is installed.
inline report::Document renderedPages(const Udskriftsjob& job, PrintFixture& fx)
{
    report::ReportService* previous = report::setReportService(nullptr);
    const auto report = printing::preparePrintOut(job, fx.db);
    report::setReportService(previous);
    return report ? report->render() : report::Document{};
}

// Prints the request through the report engine (whatever service is installed): its pages match
// the golden file column by column, no text on them is cut or crowds another, it writes a PDF, and
// it shows in the viewer with the same pages.
inline void expectPrintsAsGolden(const Udskriftsjob& job, PrintFixture& fx, const QString& golden)
{
    SCOPED_TRACE(golden.toStdString());
    report::ReportService* previous = report::setReportService(nullptr);
    const auto report = printing::preparePrintOut(job, fx.db);
    report::setReportService(previous);
    ASSERT_TRUE(report);
    const report::Document d = report->render();
    expectGolden(report::dumpColumns(d), golden);
    EXPECT_EQ(crowdedTexts(d).join(QLatin1Char('\n')).toStdString(), "");
    const QString pdf = fx.folder.filePath(golden + ".pdf");
    report::writePdf(d, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(4) == "%PDF");
    forms::MdiFrame frame;
    report::ReportForm* viewer = report::showReport(report);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), report->reportTitle());
    EXPECT_EQ(viewer->pageCount(), d.pages.size());
}

} // namespace pv::test
