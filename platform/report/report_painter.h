#pragma once

#include "platform/report/report_document.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace pv::report {

// Paints one page with the paper's top left corner at the painter's origin, at `pxPerMm`
// device pixels per millimetre.
void paintPage(QPainter& painter, const Document& document, int page, double pxPerMm);

// One page as an image (the viewer), white paper.
QImage pageImage(const Document& document, int page, double pxPerMm);

// Writes every page to a PDF file, replacing the file only when the whole document is written.
// Raises RuntimeError err::ReportOutput when the file cannot be written.
void writePdf(const Document& document, const QString& path);

// Prints every page on `printer` as it is set up (copies, printer name); the paper size and
// orientation come from the document. Raises err::ReportOutput when the printer cannot start.
void printDocument(const Document& document, QPrinter& printer);

} // namespace pv::report
