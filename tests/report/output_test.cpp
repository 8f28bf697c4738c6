/*
 * Follows reports from opened template to finished output: a PDF file, a printer or the viewer
 * window. The MemberReport fixture fixes the clock, installs the printer output and shows a main
 * window. Its open method binds a template to the club's rows, and each test then renders, prints
 * or shows that report. Pages are counted in the written PDF itself, so the count does not rest on
 * the code that wrote it. The tests that must do without the main window, or have no need of it,
 * stand outside the fixture.
 */
#include "report_test_support.h"

#include "platform/forms/mdi_frame.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/report/ui/printer_output.h"
#include "platform/system/clock.h"
#include "platform/value/errors.h"
#include "tests/support/club_fixture.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pv;
using namespace pv::report;
using namespace pv::report::test;

namespace {

// Counts page objects in the raw bytes, and returns -1 for a file that cannot be opened or lacks
// the PDF signature, so neither passes for an empty document. The character after "/Page" is part
// of each pattern because a bare "/Type /Page" would also match the "/Type /Pages" nodes of the
// page tree.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF"))
        return -1;
    return pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ")
           + pdf.count("/Type /Page/");
}

class MemberReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is global to the process, so TearDown has to reset it or later tests would run
        // at this fixed time.
        pv::test::TestClock::setFixed(QDateTime(kPrintDate, QTime(10, 0)));
        installPrinterOutput();
        frame.show();
    }
    void TearDown() override { pv::test::TestClock::reset(); }

    pv::forms::MdiFrame frame; // the main window, whose children the viewers are

    std::shared_ptr<Report> open(const QString& name, const QString& title)
    {
        auto r = reportService().openReport(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name);
        const pv::test::ClubFixture club = pv::test::memberListFixture();
        TableRowSource rows(ReportTable{club.columns, club.rows});
        r->setDataSource(rows);
        r->setReportTitle(title);
        return r;
    }
};

} // namespace

TEST_F(MemberReport, EngineWritesTheDetailedListAsPdf)
{
    auto r = open("Medllst2.rpt", "Medlemsliste");
    const Document d = r->render();
    ASSERT_EQ(d.pages.size(), 4);
    EXPECT_EQ(d.title, "Medlemsliste");
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8("Medlemsliste Ørnen.pdf"));
    writePdf(d, path);
    EXPECT_EQ(pdfPageCount(path), 4);
}

TEST_F(MemberReport, PdfThatCannotBeWrittenRaisesAnErrorAndLeavesNothing)
{
    QTemporaryDir dir;
    // The folder "mangler" is never created in the fresh temporary directory, so the file cannot
    // be opened for writing.
    const QString path = dir.filePath("mangler/liste.pdf");
    try {
        writePdf(open("Medllist.rpt", "Medlemsliste")->render(), path);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), report::err::ReportOutput);
        EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MemberReport, PrinterGetsEveryPageInItsCopies)
{
    // A printer that writes a file stands in for a real one.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("print.pdf"));
    printer.setCopyCount(2);
    printDocument(open("Labels1.rpt", "Labels")->render(), printer);
    // The 40 labels take 3 pages at 16 a sheet. Asking for two copies must not turn them into 6
    // pages in the file.
    EXPECT_EQ(pdfPageCount(dir.filePath("print.pdf")), 3);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

TEST_F(MemberReport, ViewerPagesThroughZoomsAndSavesAsPdf)
{
    pv::test::ScriptedInteraction ui;
    QTemporaryDir dir;
    ReportForm* form = showReport(open("Medllst2.rpt", "Medlemsliste"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Medlemsliste");
    EXPECT_NE(form->findChild<QWidget*>("CR"), nullptr);
    auto* label = form->findChild<QLabel*>("lblSide");
    auto* next = form->findChild<QPushButton*>("cmdNaeste");
    auto* last = form->findChild<QPushButton*>("cmdSidste");
    auto* previous = form->findChild<QPushButton*>("cmdForrige");
    EXPECT_EQ(label->text(), "Side 1 af 4");
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_EQ(label->text(), "Side 2 af 4");
    last->click();
    // currentPage counts from 0 while the label counts from 1, so the last of 4 pages is 3 here
    // and "Side 4 af 4" on screen.
    EXPECT_EQ(form->currentPage(), 3);
    EXPECT_FALSE(next->isEnabled());

    auto* image = form->findChild<QLabel*>("imgSide");
    const int width100 = image->width();
    form->findChild<QComboBox*>("cboZoom")->setCurrentText("200 %");
    EXPECT_EQ(form->zoom(), 2.0);
    // The image is a whole number of pixels wide at either zoom, so doubling may be off by the
    // rounding; hence the tolerance of 2.
    EXPECT_NEAR(image->width(), 2 * width100, 2);

    // The path must be set before the click, because the save dialog is asked for and answered
    // while click() runs.
    ui.setNextPath(dir.filePath("liste.pdf"));
    form->findChild<QPushButton*>("cmdGemPdf")->click();
    EXPECT_EQ(ui.last().kind, pv::test::ScriptedInteraction::Kind::SaveFile);
    EXPECT_EQ(ui.last().fileName, "Medlemsliste.pdf");
    EXPECT_EQ(pdfPageCount(dir.filePath("liste.pdf")), 4);

    ui.setNextPrinterAnswer(false); // printer dialog cancelled: nothing printed, no message
    form->findChild<QPushButton*>("cmdUdskriv")->click();
    // The save dialog was the first call and the printer dialog the second. A third would mean
    // that cancelling had brought up a message.
    EXPECT_EQ(ui.calls().size(), 2);
    delete form;
}

TEST_F(MemberReport, TwoViewersKeepTheirOwnReports)
{
    ReportForm* a = showReport(open("Medllist.rpt", "Medlemsliste"));
    ReportForm* b = showReport(open("Labels1.rpt", "Labels"));
    a->close(); // deletes itself
    // No event loop runs in the test, and processing ordinary events would not carry out a
    // deferred delete. Sending that event type explicitly makes the first viewer really go away
    // before the second is used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(b->windowTitle(), "Labels");
    b->findChild<QPushButton*>("cmdNaeste")->click();
    EXPECT_EQ(b->findChild<QLabel*>("lblSide")->text(), "Side 2 af 3");
    delete b;
}

// The viewer is a child of the main window; without one it is refused and nothing opens.
TEST(ReportViewer, OpensOnlyInTheMainWindow)
{
    // A plain TEST is needed here, since the MemberReport fixture would create the main window.
    // The assertion also stops the test if an earlier one left a frame behind.
    ASSERT_EQ(pv::forms::MdiFrame::instance(), nullptr);
    auto report = reportService().openReport(QStringLiteral(PEL_SOURCE_DIR "/reports/Medllist.rpt"));
    const pv::test::ClubFixture club = pv::test::memberListFixture();
    TableRowSource rows(ReportTable{club.columns, club.rows});
    report->setDataSource(rows);
    EXPECT_THROW(showReport(report), std::logic_error);
    // A viewer that was created without a parent would be a top-level widget, so a leftover one
    // would turn up in this list.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<ReportForm*>(w), nullptr) << "no viewer left";
}

TEST(ReportEngine, TemplateFaultsStopTheOpen)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[detail]\nheight = x\n");
    f.close();
    try {
        reportService().openReport(dir.filePath("bad.rpt"));
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.text().toStdString(),
                  "Fejl i rapporten \"bad.rpt\", linje 2: height skal være et tal i mm, ikke \"x\".");
    }
}

TEST_F(MemberReport, PrintingWithoutAnyPrinterFailsWithAMessage)
{
    // Without a printer the call must end in an error. With one it would use real paper, so the
    // test is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer; the test would print";
    auto r = open("Medllist.rpt", "Medlemsliste");
    try {
        r->printOutEx(2);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), report::err::ReportOutput);
        EXPECT_EQ(e.text().toStdString(), "Der er ingen printer at udskrive på.");
    }
}
