#pragma once

#include "platform/report/report_engine.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pv::test {

// The report service of print tests. While it lives it is the current service: every report the
// code under test opens is recorded with its template, tables, title and output, and nothing is
// laid out or printed. Opening a template that is missing from its folder fails as the engine
// does, unless requireTemplates is off.
class RecordingReportService : public report::ReportService {
public:
    enum class Output { None, PrintedEx, PrintedDefault, Rendered };

    struct Record {
        QString fileName; // as opened (AppPath followed by the template's name)
        QString title;
        std::optional<report::ReportTable> table1;
        std::optional<report::ReportTable> table2;
        Output output = Output::None;
        int copies = 0; // of printOutEx

        QString templateName() const; // the file name without its folder
    };

    RecordingReportService();
    ~RecordingReportService() override;
    RecordingReportService(const RecordingReportService&) = delete;
    RecordingReportService& operator=(const RecordingReportService&) = delete;

    bool requireTemplates = true;

    // Every report opened, in order; a record changes while its report is used.
    const QList<std::shared_ptr<Record>>& records() const { return records_; }
    // The last report opened; fails the test when there was none.
    const Record& last() const;

    std::shared_ptr<report::Report> openReport(const QString& path) override;

private:
    QList<std::shared_ptr<Record>> records_;
    report::ReportService* previous_ = nullptr;
};

} // namespace pv::test
