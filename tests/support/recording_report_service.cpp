/*
 * Gives the code under test reports that note what is done with them. openReport makes a Record,
 * keeps it in records_ and shares it with the report it returns, so it can still be read after the
 * report is gone. The constructor installs the service and the destructor puts the previous one
 * back.
 */
#include "tests/support/recording_report_service.h"

#include "platform/report/report_template.h"
#include "platform/value/errors.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace pv::test {

namespace {

class RecordingReport : public report::Report {
public:
    explicit RecordingReport(std::shared_ptr<RecordingReportService::Record> r) : r_(std::move(r)) {}

    QString fileName() const override { return r_->fileName; }
    // Table 2 fills table2 and every other number table1; a repeated call replaces the earlier
    // rows.
    void setDataSource(report::RowSource& rows, int table) override
    {
        (table == 2 ? r_->table2 : r_->table1) = report::ReportTable::readAll(rows);
    }
    void setReportTitle(const QString& title) override { r_->title = title; }
    QString reportTitle() const override { return r_->title; }
    void printOutEx(int copies) override
    {
        r_->output = RecordingReportService::Output::PrintedEx;
        r_->copies = copies;
    }
    void printOut() override { r_->output = RecordingReportService::Output::PrintedDefault; }
    report::Document render() override
    {
        r_->output = RecordingReportService::Output::Rendered;
        report::Document d;
        d.title = r_->title;
        return d;
    }

private:
    std::shared_ptr<RecordingReportService::Record> r_;
};

} // namespace

QString RecordingReportService::Record::templateName() const
{
    return QFileInfo(fileName).fileName();
}

RecordingReportService::RecordingReportService()
{
    previous_ = report::setReportService(this);
}

RecordingReportService::~RecordingReportService()
{
    // Nested services must be destroyed in reverse order, since each puts back the one it
    // replaced.
    report::setReportService(previous_);
}

const RecordingReportService::Record& RecordingReportService::last() const
{
    // Static, so the returned reference stays valid; ADD_FAILURE marks the test failed but lets it
    // run on.
    static const Record none;
    if (records_.isEmpty()) {
        ADD_FAILURE() << "no report was opened";
        return none;
    }
    return *records_.last();
}

std::shared_ptr<report::Report> RecordingReportService::openReport(const QString& path)
{
    // Throws before a record is made, so a failed open leaves records_ unchanged.
    if (requireTemplates && !QFileInfo::exists(path))
        throw RuntimeError(report::err::ReportFile,
                           QStringLiteral("Rapporten \"%1\" findes ikke.").arg(QFileInfo(path).fileName()));
    auto r = std::make_shared<Record>();
    r->fileName = path;
    records_ << r;
    return std::make_shared<RecordingReport>(r);
}

} // namespace pv::test
