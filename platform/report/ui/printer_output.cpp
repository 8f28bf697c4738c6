/*
 * Paints a laid-out document on a printer and registers that as the engine's printer output.
 * printDocument sets up the page, starts the painter, moves the origin to the paper's corner and
 * paints, with each failing step reported through outputError. The registered function makes a new
 * printer for every call.
 */
#include "platform/report/ui/printer_output.h"

#include "platform/report/report_engine.h"
#include "platform/report/report_painter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace pv::report {

void printDocument(const Document& document, QPrinter& printer)
{
    printer.setFullPage(true);
    // The layout has to be in place before the painter begins, so that the first page gets the
    // document's paper size.
    printer.setPageLayout(pageLayoutOf(document));
    printer.setDocName(document.title);
    QPainter p;
    if (!p.begin(&printer))
        outputError(printer.printerName().isEmpty()
                        ? QStringLiteral("Der er ingen printer at udskrive på.")
                        : QStringLiteral("Printeren \"%1\" kan ikke udskrive.").arg(printer.printerName()));
    // Paint relative to the paper's corner, whatever the printer's own margins are.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    p.translate(paper.left() - page.left(), paper.top() - page.top());
    // The scale is dots per millimetre: 600 dpi gives about 23.6. A result of 0 means that the
    // painting was not stopped; another value is the page named in the message.
    if (const int stopped = paintPages(p, document, printer.resolution() / 25.4, printer))
        outputError(QStringLiteral("Printeren stoppede ved side %1.").arg(stopped));
    if (!p.end())
        outputError(QStringLiteral("Udskriften kunne ikke afsluttes."));
}

void installPrinterOutput()
{
    setPrinterOutput([](const Document& document, int copies) {
        if (QPrinterInfo::availablePrinters().isEmpty())
            outputError(QStringLiteral("Der er ingen printer at udskrive på."));
        QPrinter printer(QPrinter::HighResolution);
        printer.setCopyCount(copies);
        printDocument(document, printer);
    });
}

} // namespace pv::report
