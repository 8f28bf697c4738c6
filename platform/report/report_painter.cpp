#include "platform/report/report_painter.h"

#include "platform/report/text_blocks.h"
#include "platform/value/errors.h"

#include <QFileInfo>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <optional>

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

void writePdf(const Document& document, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        outputError(QStringLiteral("Filen \"%1\" kan ikke skrives: %2").arg(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(document.title);
        writer.setCreator(QStringLiteral("Pelvarik"));
        writer.setResolution(600);
        writer.setPageLayout(pageLayoutOf(document));
        QPainter p;
        if (!p.begin(&writer))
            outputError(QStringLiteral("Filen \"%1\" kan ikke skrives.").arg(path));
        paintPages(p, document, writer.resolution() / 25.4, writer);
        p.end();
    }
    if (!file.commit())
        outputError(QStringLiteral("Filen \"%1\" kan ikke skrives: %2").arg(path, file.errorString()));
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
