/*
 * Connects opened templates with layout and printing. An EngineReport keeps its own copy of the
 * tables and lays the pages out afresh at each render or print, so a later title or table takes
 * effect. Printing goes through one output function, and opening through one service, both shared
 * by the whole program and replaceable.
 */
#include "platform/report/report_engine.h"

#include "platform/report/report_layout.h"
#include "platform/report/report_painter.h"
#include "platform/report/report_template.h"
#include "platform/system/clock.h"
#include "platform/value/errors.h"

#include <stdexcept>

#include <optional>

namespace pv::report {

Report::~Report() = default;
ReportService::~ReportService() = default;

namespace {

// Built at first use, so it can be set whatever the order in which static objects start.
PrinterOutput& printerOutput()
{
    static PrinterOutput output;
    return output;
}

class EngineReport : public Report {
public:
    EngineReport(QString path, Template t) : path_(std::move(path)), template_(std::move(t)) {}

    QString fileName() const override { return path_; }

    void setDataSource(RowSource& rows, int table) override
    {
        (table == 2 ? table2_ : table1_) = ReportTable::readAll(rows);
    }

    void setReportTitle(const QString& title) override { title_ = title; }
    QString reportTitle() const override { return title_; }

    void printOutEx(int copies) override { print(copies); }
    void printOut() override { print(1); }

    Document render() override
    {
        // A missing first table is laid out as an empty one, while a missing second is passed as
        // null, which the layout tells apart from a table without rows.
        static const ReportTable none;
        return layoutReport(template_, table1_ ? *table1_ : none, table2_ ? &*table2_ : nullptr, title_,
                            Clock::today());
    }

private:
    void print(int copies)
    {
        const Document document = render();
        const PrinterOutput& output = printerOutput();
        if (!output)
            throw std::logic_error("No printer output is installed");
        // Zero or negative copies still print one.
        output(document, qMax(1, copies));
    }

    QString path_;
    Template template_;
    std::optional<ReportTable> table1_;
    std::optional<ReportTable> table2_;
    QString title_;
};

EngineReportService& engine()
{
    static EngineReportService service;
    return service;
}

// Not owned; null means the engine.
ReportService* current = nullptr;

} // namespace

void setPrinterOutput(PrinterOutput output)
{
    printerOutput() = std::move(output);
}

std::shared_ptr<Report> EngineReportService::openReport(const QString& path)
{
    return std::make_shared<EngineReport>(path, loadTemplate(path));
}

ReportService& reportService()
{
    return current ? *current : engine();
}

ReportService* setReportService(ReportService* service)
{
    // Never null, so passing the result back later restores the former service.
    ReportService* old = current ? current : &engine();
    current = service;
    return old;
}

} // namespace pv::report
