/*
 * Draws and runs the start-up window, whose contents are stacked in one vertical layout and then
 * frozen at a fixed size. The caller drives it from outside: it pushes elapsed milliseconds into
 * the bar and a waiting text into the line below, and the window keeps no timer for progress.
 * Close requests and minimising are countered in the event handlers, so the window goes away when
 * its owner hides or destroys it.
 */
#include "core/ui/Splash.h"

#include "core/startup.h"
#include "platform/forms/window_helpers.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pv {

QPixmap builtInSplashPicture()
{
    // A new pixmap has undefined content; the gradient fill below covers all of it before anything
    // else is drawn.
    QPixmap pixmap(330, 250);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(190, 215, 240));
    p.fillRect(pixmap.rect(), sky);
    // A pigeon in flight: body and two raised wings.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 250));
    // Three separate outlines in one path. None is closed explicitly: filling joins the end of
    // each to its start by a straight line, as from (185,128) back to (150,132) for the first
    // wing.
    QPainterPath bird;
    bird.moveTo(110, 140);
    bird.cubicTo(140, 120, 200, 120, 230, 135);
    bird.cubicTo(200, 150, 150, 155, 110, 140);
    bird.moveTo(150, 132);
    bird.cubicTo(140, 90, 120, 60, 90, 45);
    bird.cubicTo(140, 60, 175, 95, 185, 128);
    bird.moveTo(175, 130);
    bird.cubicTo(200, 95, 230, 70, 270, 60);
    bird.cubicTo(240, 85, 215, 110, 200, 132);
    p.drawPath(bird);
    // The bird was drawn without a pen, but text is drawn with the pen, so one has to be set
    // again.
    p.setPen(QColor(255, 255, 255));
    QFont font(QStringLiteral("Sans Serif"), 20, QFont::Bold);
    p.setFont(font);
    p.drawText(QRect(0, 180, 330, 50), Qt::AlignCenter, QStringLiteral("Vuvuvuvirorazavo"));
    return pixmap;
}

// A splash window: the window manager gives it no control box, no minimise or maximise button and no
// way to close it (a window manager that only reads the buttons asked for gets none asked for).
Splash::Splash(const QString& land, const QString& picturePath, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Splash"));
    setWindowTitle(QStringLiteral("Vuvuvuvirorazavo"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1); // room for its single border
    layout->setSpacing(4);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    // The built-in picture is the fallback: a file that can't be read or decoded gives a null
    // image and leaves it in place.
    QPixmap picture = builtInSplashPicture();
    if (!picturePath.isEmpty()) {
        QImageReader reader(picturePath);
        const QImage image = reader.read();
        if (!image.isNull())
            picture = QPixmap::fromImage(image);
    }
    Image1->setPixmap(picture);
    layout->addWidget(Image1);

    lblForbund = new QLabel(federationName(land), this);
    lblForbund->setObjectName(QStringLiteral("lblForbund"));
    lblForbund->setAlignment(Qt::AlignCenter);
    QFont bold = lblForbund->font();
    bold.setPointSize(12);
    bold.setBold(true);
    lblForbund->setFont(bold);
    layout->addWidget(lblForbund);

    auto* versionRow = new QHBoxLayout;
    versionRow->setContentsMargins(4, 0, 4, 0);
    auto* label2 = new QLabel(QStringLiteral("Version 4.8"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("Frigivet d. 13-05-2025"), this);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    versionRow->addWidget(label2);
    versionRow->addWidget(label3);
    layout->addLayout(versionRow);

    auto* label4 = new QLabel(QString::fromUtf8("Klubprogram for forbundets foreninger."), this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(label4);

    Status = new QProgressBar(this);
    Status->setObjectName(QStringLiteral("Status"));
    // The range is in milliseconds, so elapsed time goes in unconverted; half of kSplashMillis
    // shows a half-full bar.
    Status->setRange(0, kSplashMillis);
    Status->setValue(0);
    Status->setTextVisible(false);
    layout->addWidget(Status);

    // Empty but a line high from the start, so the fixed window has room for what it waits for.
    lblVenter = new QLabel(this);
    lblVenter->setObjectName(QStringLiteral("lblVenter"));
    lblVenter->setContentsMargins(4, 0, 4, 4);
    lblVenter->setWordWrap(true);
    // Two text lines plus the 4 pixel bottom margin: a line spacing of 16 gives 36.
    lblVenter->setMinimumHeight(2 * lblVenter->fontMetrics().lineSpacing() + 4);
    layout->addWidget(lblVenter);

    // Must follow the last addWidget, as the hint covers the whole layout, and precede the
    // centring, which needs the final size. A larger picture widens the window: the built-in one
    // needs 330 + 2 pixels of margin, already more than 328.
    setFixedSize(sizeHint().expandedTo(QSize(328, 362)));
    forms::CenterForm(this);
}

void Splash::setProgress(int elapsedMs)
{
    // QProgressBar ignores a value outside its range, so a time beyond kSplashMillis leaves the
    // bar where it was.
    Status->setValue(elapsedMs);
}

void Splash::setStatus(const QString& text)
{
    lblVenter->setText(text);
    // Paints at once instead of waiting for the event loop, so the text appears even when the
    // caller goes straight on to blocking work.
    lblVenter->repaint();
}

QString Splash::status() const
{
    return lblVenter->text();
}

int Splash::progress() const
{
    return Status->value();
}

void Splash::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Its fixed single border: the window manager draws none round a splash.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline extends one pixel past the rectangle's width and height; without the -1
    // the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Splash::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void Splash::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Undone once the window manager has finished its own change.
    QTimer::singleShot(0, this, [this] {
        // The state is read again because the window may have been restored in the meantime. With
        // `this` as the timer's context, the call is dropped if the splash is destroyed first.
        if (!(windowState() & Qt::WindowMinimized))
            return;
        // Clears the minimised bit alone and keeps the other state flags.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
    });
}

QString Splash::forbund() const
{
    return lblForbund->text();
}

} // namespace pv
