#include "platform/report/report_painter.h"

#include "platform/files/atomic_write.h"
#include "platform/report/pdf_join.h"
#include "platform/report/text_blocks.h"
#include "platform/value/errors.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>

#include <future>
#include <optional>
#include <vector>

namespace pv::report {

namespace {

class PagePainter {
public:
    PagePainter(QPainter& p, double pxPerMm) : p_(p), scale_(pxPerMm) {}

    void paint(const DocPage& page)
    {
        p_.save();
        // A pen or font set again unchanged still makes the PDF engine write its state for the
        // item, so only changes are set; the device starts each page afresh.
        pen_.reset();
        font_.reset();
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setRenderHint(QPainter::TextAntialiasing, true);
        p_.setBrush(Qt::NoBrush);
        for (const DocItem& d : page.items) {
            const QRectF r(d.rect.x() * scale_, d.rect.y() * scale_, d.rect.width() * scale_,
                           d.rect.height() * scale_);
            switch (d.kind) {
            case Item::Kind::Line:
                setPen(d.pen);
                p_.drawLine(r.topLeft(), r.bottomRight());
                break;
            case Item::Kind::Box:
                setPen(d.pen);
                p_.drawRect(r);
                break;
            case Item::Kind::Text:
                if (d.border) {
                    setPen(d.pen);
                    p_.drawRect(r);
                }
                if (!d.text.isEmpty()) {
                    usePen(black_);
                    useFont(d.font);
                    texts_.draw(p_, r, d.align | (d.wrap ? Qt::TextWordWrap : Qt::TextSingleLine), d.text);
                }
                break;
            }
        }
        p_.restore();
    }

private:
    void setPen(double mm)
    {
        QPen pen(Qt::black);
        pen.setWidthF(qMax(0.5, mm * scale_));
        usePen(pen);
    }

    void usePen(const QPen& pen)
    {
        if (pen_ && *pen_ == pen)
            return;
        p_.setPen(pen);
        pen_ = pen;
    }

    void useFont(const FontSpec& f)
    {
        if (font_ && font_->family == f.family && font_->size == f.size && font_->bold == f.bold
            && font_->italic == f.italic && font_->underline == f.underline)
            return;
        p_.setFont(font(f));
        font_ = f;
    }

    const QFont& font(const FontSpec& f)
    {
        const QString key = QStringLiteral("%1/%2/%3%4%5").arg(f.family).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            QFont q(f.family);
            // Sizes go by pixels of the device so that every device shows the same layout.
            q.setPixelSize(qMax(1, qRound(f.size * 25.4 / 72.0 * scale_)));
            q.setBold(f.bold);
            q.setItalic(f.italic);
            q.setUnderline(f.underline);
            it = fonts_.insert(key, q);
        }
        return *it;
    }

    QPainter& p_;
    double scale_;
    QHash<QString, QFont> fonts_;
    const QPen black_{Qt::black};
    TextBlocks texts_;
    std::optional<QPen> pen_;      // as set on the painter for this page
    std::optional<FontSpec> font_; // likewise
};

} // namespace

QPageLayout pageLayoutOf(const Document& document)
{
    // The paper is kept as printed; the page size is given upright with the orientation.
    const QSizeF upright(qMin(document.paper.width(), document.paper.height()),
                         qMax(document.paper.width(), document.paper.height()));
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       document.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

void outputError(const QString& text)
{
    throw RuntimeError(err::ReportOutput, text);
}

void paintPage(QPainter& painter, const Document& document, int page, double pxPerMm)
{
    if (page < 0 || page >= document.pages.size())
        return;
    PagePainter(painter, pxPerMm).paint(document.pages[page]);
}

QImage pageImage(const Document& document, int page, double pxPerMm)
{
    const QSize size(qMax(1, qRound(document.paper.width() * pxPerMm)),
                     qMax(1, qRound(document.paper.height() * pxPerMm)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, document, page, pxPerMm);
    return image;
}

namespace {

// Pages [from, to) of the document as a PDF file of their own.
QByteArray pdfOfPages(const Document& document, int from, int to)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Pelvarik"));
        writer.setResolution(600);
        writer.setPageLayout(pageLayoutOf(document));
        QPainter p;
        if (!p.begin(&writer))
            return QByteArray();
        PagePainter pages(p, writer.resolution() / 25.4);
        for (int i = from; i < to; ++i) {
            if (i > from && !writer.newPage())
                return QByteArray();
            pages.paint(document.pages[i]);
        }
        p.end();
    }
    return buffer.data();
}

// Painting and compressing the pages of a long document are most of its PDF's time: parts of
// it are written side by side and joined.
constexpr int kPagesPerPart = 40;

QByteArray pdfOf(const Document& document)
{
    const int count = int(document.pages.size());
    const int parts = qBound(1, count / kPagesPerPart, qMax(1, QThread::idealThreadCount()));
    if (parts > 1) {
        std::vector<std::future<QByteArray>> written;
        for (int k = 0; k < parts; ++k)
            written.push_back(std::async(std::launch::async, pdfOfPages, std::cref(document), count * k / parts,
                                         count * (k + 1) / parts));
        QList<QByteArray> files;
        for (auto& part : written)
            files << part.get();
        if (!files.contains(QByteArray()))
            if (const std::optional<QByteArray> joined = joinPdfs(files))
                return *joined;
    }
    // A short document, or parts that could not be joined: one file in one go.
    return pdfOfPages(document, 0, count);
}

} // namespace

void writePdf(const Document& document, const QString& path)
{
    const QByteArray pdf = pdfOf(document);
    if (pdf.isEmpty())
        outputError(QStringLiteral("Filen \"%1\" kan ikke skrives.").arg(path));
    // Whole or not at all: a full disk is told, and an older file stays as it was.
    QString error;
    if (!files::writeFileAtomic(path, pdf, &error))
        outputError(error);
}

int paintPages(QPainter& painter, const Document& document, double pxPerMm, QPagedPaintDevice& device)
{
    PagePainter pages(painter, pxPerMm);
    for (int i = 0; i < document.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            return i + 1;
        pages.paint(document.pages[i]);
    }
    return 0;
}

} // namespace pv::report
