#pragma once

#include "platform/report/report_document.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace pv::report {

// Paints one page with the paper's top left corner at the painter's origin, at `pxPerMm`
// device pixels per millimetre.
void paintPage(QPainter& painter, const Document& document, int page, double pxPerMm);

// One page as an image (the viewer), white paper.
QImage pageImage(const Document& document, int page, double pxPerMm);

// Writes every page to a PDF file, replacing the file only when the whole document is written.
// Raises RuntimeError err::ReportOutput when the file cannot be written.
void writePdf(const Document& document, const QString& path);

// Paints every page on a paged device (a PDF writer, a printer) that `painter` has begun, starting
// each next page on the device. Returns 0, or the number of the page the device would not start.
int paintPages(QPainter& painter, const Document& document, double pxPerMm, QPagedPaintDevice& device);

// The paper size and orientation of the document, for a device before it begins.
QPageLayout pageLayoutOf(const Document& document);

// Raises RuntimeError err::ReportOutput with `text`.
[[noreturn]] void outputError(const QString& text);

} // namespace pv::report
