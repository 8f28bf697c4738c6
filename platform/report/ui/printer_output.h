#pragma once

#include "platform/report/report_document.h"

class QPrinter;

namespace pv::report {

// Prints every page on `printer` as it is set up (copies, printer name); the paper size and
// orientation come from the document. Raises err::ReportOutput when the printer cannot start.
void printDocument(const Document& document, QPrinter& printer);

// Makes the system's default printer the engine's printer output (setPrinterOutput); with no
// printer at all, printing fails with "Der er ingen printer at udskrive på.".
void installPrinterOutput();

} // namespace pv::report
