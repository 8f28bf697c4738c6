#pragma once

#include "platform/report/report_document.h"
#include "platform/report/report_engine.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace pv::report {

// The report viewer: a child window of the main window, captioned with the report's title. It
// owns its report (and so the report's rows) for as long as it is open: page through, zoom,
// print with the printer dialog, save as PDF.
class ReportForm : public QWidget {
    Q_OBJECT
public:
    // Lays the report out at once; raises the report's error when it cannot be laid out.
    explicit ReportForm(std::shared_ptr<Report> report, QWidget* parent = nullptr);

    int pageCount() const { return document_.pages.size(); }
    int currentPage() const { return page_; } // 0-based
    double zoom() const { return zoom_; }
    const Document& document() const { return document_; }

    void showPage(int page);
    void setZoom(double zoom); // 1.0 = 100 %
    // The viewer's print button: the printer dialog, then every page on the chosen printer.
    void printReport();
    // The viewer's export button: asks for a file name and writes the report as PDF.
    void saveAsPdf();

private:
    void refresh();

    std::shared_ptr<Report> report_;
    Document document_;
    int page_ = 0;
    double zoom_ = 1.0;
    QWidget* viewer_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* last_ = nullptr;
};

// A new viewer window for `report`, captioned with its title: a child of the main window that
// fills it (MaximizeChild).
ReportForm* showReport(std::shared_ptr<Report> report);

} // namespace pv::report
