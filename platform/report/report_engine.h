#pragma once

#include "platform/report/report_data.h"
#include "platform/report/report_document.h"

#include <QString>

#include <functional>
#include <memory>

namespace pv::report {

// A report opened from a template: the print box gives it its tables and title and prints it or
// hands it to the viewer. Errors (a missing field, a printer that fails) raise RuntimeError with
// a Danish text the caller shows as it is.
class Report {
public:
    virtual ~Report();

    // The template's path as it was opened.
    virtual QString fileName() const = 0;
    // Reads every row of `rows` as the report's first (1) or second (2) table.
    virtual void setDataSource(RowSource& rows, int table = 1) = 0;
    virtual void setReportTitle(const QString& title) = 0;
    virtual QString reportTitle() const = 0;
    // Prints `copies` copies on the default printer without a dialog.
    virtual void printOutEx(int copies) = 0;
    // Prints with the engine's defaults: one copy on the default printer.
    virtual void printOut() = 0;
    // The pages as laid out now (the viewer and PDF export use this).
    virtual Document render() = 0;
};

// Opens reports; one per session.
class ReportService {
public:
    virtual ~ReportService();
    // Raises RuntimeError when the template is missing, unreadable or faulty.
    virtual std::shared_ptr<Report> openReport(const QString& path) = 0;
};

// The service in use: the one installed last, else the engine.
ReportService& reportService();
// Installs `service` (nullptr: the engine again) and returns the one it replaces. The caller
// keeps ownership.
ReportService* setReportService(ReportService* service);

// Where the engine's printOut and printOutEx send the document, with the copies (at least 1): the
// printer, installed by the windows layer (installPrinterOutput in platform/report/ui). Printing
// without one raises std::logic_error.
using PrinterOutput = std::function<void(const Document& document, int copies)>;
void setPrinterOutput(PrinterOutput output);

// Our engine: templates of reports/README.md, laid out by layoutReport and painted by
// report_painter.
class EngineReportService : public ReportService {
public:
    std::shared_ptr<Report> openReport(const QString& path) override;
};

} // namespace pv::report
