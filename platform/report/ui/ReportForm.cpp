/*
 * Shows a laid-out report one page at a time in a window, with buttons to page, zoom, print and
 * save as PDF. The report is rendered once, in the constructor, and the screen, the printer and
 * the PDF writer are all fed from that one document. Paging and zooming change the page number or
 * the scale and then call refresh, which draws the page image and brings the label and buttons
 * into line. showReport creates the window, titles it and has it shown.
 */
#include "platform/report/ui/ReportForm.h"

#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/report/report_painter.h"
#include "platform/report/ui/printer_output.h"
#include "platform/value/errors.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

namespace pv::report {

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default and Enter would click it; this keeps that off
    // whatever the parent is.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The report must not be null, since render() is called on it here. report_ is declared before
// document_ and so is ready first; the parameter itself is empty after the move.
ReportForm::ReportForm(std::shared_ptr<Report> report, QWidget* parent)
    : QWidget(parent), report_(std::move(report)), document_(report_->render())
{
    setObjectName(QStringLiteral("ReportForm"));
    // Closing the window deletes it, so it must live on the heap, and a pointer kept to it dangles
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rapport"));

    viewer_ = new QWidget(this);
    viewer_->setObjectName(QStringLiteral("CR"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(viewer_);

    auto* bar = new QHBoxLayout;
    first_ = button(QStringLiteral("cmdFoerste"), QStringLiteral("|<"), viewer_);
    previous_ = button(QStringLiteral("cmdForrige"), QStringLiteral("<"), viewer_);
    pageLabel_ = new QLabel(viewer_);
    pageLabel_->setObjectName(QStringLiteral("lblSide"));
    next_ = button(QStringLiteral("cmdNaeste"), QStringLiteral(">"), viewer_);
    last_ = button(QStringLiteral("cmdSidste"), QStringLiteral(">|"), viewer_);
    zoomBox_ = new QComboBox(viewer_);
    zoomBox_->setObjectName(QStringLiteral("cboZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoomBox_->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    // Entry 2 is 100 %, matching the initial zoom_ of 1.0. The box is not connected yet, so this
    // does not start a redraw before the image label exists.
    zoomBox_->setCurrentIndex(2);
    auto* print = button(QStringLiteral("cmdUdskriv"), QStringLiteral("&Udskriv..."), viewer_);
    auto* pdf = button(QStringLiteral("cmdGemPdf"), QStringLiteral("&Gem som PDF..."), viewer_);
    for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(previous_),
                       static_cast<QWidget*>(pageLabel_), static_cast<QWidget*>(next_),
                       static_cast<QWidget*>(last_), static_cast<QWidget*>(zoomBox_)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(print);
    bar->addWidget(pdf);

    scroll_ = new QScrollArea(viewer_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("imgSide"));
    // The label was made without a parent; the scroll area takes ownership of it here.
    scroll_->setWidget(image_);

    auto* inner = new QVBoxLayout(viewer_);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->addLayout(bar);
    inner->addWidget(scroll_, 1);

    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { showPage(pageCount() - 1); });
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    connect(print, &QPushButton::clicked, this, &ReportForm::printReport);
    connect(pdf, &QPushButton::clicked, this, &ReportForm::saveAsPdf);
    refresh();
}

void ReportForm::showPage(int page)
{
    // The buttons may ask for a page outside the document: with 5 pages, showPage(7) gives page 4.
    // The inner qMax keeps the upper bound at 0 when there are no pages.
    page_ = qBound(0, page, qMax(0, pageCount() - 1));
    refresh();
}

void ReportForm::setZoom(double zoom)
{
    zoom_ = qBound(0.1, zoom, 8.0);
    const int i = zoomBox_->findData(zoom_);
    if (i >= 0 && i != zoomBox_->currentIndex()) {
        // Without the blocker the box's change signal would call setZoom again and the page would
        // be drawn twice.
        const QSignalBlocker block(zoomBox_);
        zoomBox_->setCurrentIndex(i);
    }
    refresh();
}

void ReportForm::refresh()
{
    const int n = pageCount();
    // Page numbers are 0-based inside and 1-based on screen; an empty document reads "Side 0 af
    // 0".
    pageLabel_->setText(QStringLiteral("Side %1 af %2").arg(n ? page_ + 1 : 0).arg(n));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < n);
    last_->setEnabled(page_ + 1 < n);
    if (n == 0) {
        image_->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Device pixels per millimetre. At 100 %, 96 dpi and a ratio of 2 this is 96 / 25.4 * 2, about
    // 7.56, so paper 210 mm wide needs some 1587 pixels.
    const double pxPerMm = zoom_ * logicalDpiX() / 25.4 * ratio;
    QImage img = pageImage(document_, page_, pxPerMm);
    // With the ratio set, Qt shows the image at its logical size, here about 794 wide, with full
    // sharpness. The label is resized by the same ratio, as the scroll area does not resize it.
    img.setDevicePixelRatio(ratio);
    image_->setPixmap(QPixmap::fromImage(img));
    image_->resize(img.size() / ratio);
}

void ReportForm::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!interaction().printerSetup(&printer))
        return;
    try {
        printDocument(document_, printer);
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

void ReportForm::saveAsPdf()
{
    QString name = document_.title.isEmpty() ? QStringLiteral("Rapport") : document_.title;
    // Characters that file names may not hold on common systems become underscores: "Liste 1/2" is
    // suggested as "Liste 1_2.pdf".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    const auto path = interaction().saveFile(
        FileRequest{QStringLiteral("Gem som PDF"),
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                    name + QStringLiteral(".pdf"), QStringLiteral("PDF-filer (*.pdf)")});
    if (!path)
        return;
    try {
        writePdf(document_, *path);
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

ReportForm* showReport(std::shared_ptr<Report> report)
{
    // The title is read first because the next line moves the report away.
    const QString title = report->reportTitle();
    // The unique_ptr deletes the form if showing it raises. Once it is shown, ownership is
    // released and the window deletes itself on closing.
    auto form = std::make_unique<ReportForm>(std::move(report));
    form->setWindowTitle(title);
    forms::showChildWindow(form.get()); // a child of the main window, or none (it raises)
    forms::MaximizeChild(form.get());
    return form.release();
}

} // namespace pv::report
