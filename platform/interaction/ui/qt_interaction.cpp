#include "platform/interaction/ui/qt_interaction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace pv {

namespace {

QWidget* parentWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString titleOr(const QString& title)
{
    if (!title.isEmpty())
        return title;
    const QString app = QCoreApplication::applicationName();
    return app.isEmpty() ? QStringLiteral("Pelvarik") : app;
}

// Holds `box` at least as wide as its title with the frame's icon and buttons beside it, so a
// short message does not cut its title. The title bar's font is the window manager's: its bold
// is taken as the wider guess.
void widenToTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(box.windowTitle())
        + 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// The width the box's text may take. Qt grows a message box to its own limit and no further (the
// screen less 480 pixels, at most 1000; a small screen's whole width): a wider text is cut at the
// box's edge. The margins and the icon take their part of that.
int textWidthIn(const QMessageBox& box)
{
    const QWidget* over = box.parentWidget() ? box.parentWidget() : &box;
    const QScreen* screen = over->screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    int width = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    if (const auto* grid = qobject_cast<const QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        width -= margins.left() + margins.right() + 2 * qMax(grid->horizontalSpacing(), 0);
    }
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")); icon && !icon->pixmap().isNull())
        width -= icon->sizeHint().width();
    return qMax(width, 100);
}

constexpr QChar kBreakChance(0x200B); // zero-width space

// A run of characters without a space wider than half the box (a reply of one long line, a long
// address) cannot wrap at a word, and the box would cut it at its edge: such a run gets a break
// chance after each character and wraps where the box ends. Words wrap as words.
QString breakableText(const QString& text, const QFontMetrics& metrics, int width)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        const QStringView run = QStringView(text).mid(start, end - start);
        if (run.size() < 2 || metrics.horizontalAdvance(run.toString()) <= width / 2) {
            out += run;
            return;
        }
        for (qsizetype i = 0; i < run.size(); ++i) {
            out += run.at(i);
            if (!run.at(i).isHighSurrogate() && i + 1 < run.size())
                out += kBreakChance;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) {
            flush(i);
            out += text.at(i);
            start = i + 1;
        }
    }
    flush(text.size());
    return out;
}

// A text taller than the screen leaves the box's buttons below its edge: such a text scrolls in
// a part of the box as high as the screen allows, and the title, the buttons and the rest of the
// box stay in view. The box's own label (Qt names it) moves into the scrolling part, so the box
// keeps its text as it is.
void fitToScreen(QMessageBox& box, int textWidth)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QWidget* over = box.parentWidget() ? box.parentWidget() : &box;
    const QScreen* screen = over->screen();
    if (!grid || !label || !screen)
        return;
    const QRect available = screen->availableGeometry();
    const int titleBar = 2 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int textHeight = label->fontMetrics().boundingRect(QRect(0, 0, textWidth, 0), Qt::TextWordWrap, label->text()).height();
    label->setWordWrap(true);
    const int rest = box.sizeHint().height() - label->sizeHint().height();
    const int room = available.height() - titleBar - qMax(rest, 0);
    if (textHeight + qMax(rest, 0) + titleBar <= available.height() || room <= 0)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("msgTextScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(label);
    scroll->setFixedHeight(room);
    // As wide as its longest line, up to the width the box may take; the box's own sizing then
    // wraps what is wider.
    const int longest = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 0), 0, label->text()).width();
    scroll->setMinimumWidth(qMin(longest + scroll->verticalScrollBar()->sizeHint().width(), textWidth));
    grid->addWidget(scroll, row, column, rows, columns);
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::ButtonRole roleOf(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::YesRole;
    case Answer::No:
        return QMessageBox::NoRole;
    case Answer::Cancel:
    case Answer::Abort:
        return QMessageBox::RejectRole;
    case Answer::Ok:
    case Answer::Retry:
    case Answer::Ignore:
        break;
    }
    return QMessageBox::AcceptRole;
}

// Shows a question asking for the keyboard itself: a window manager may map a new window without
// giving it the keyboard (the first question at the start, before any window of the program had
// it), and Return and Esc would then answer nothing until a click.
void showWithKeyboard(QDialog& dialog)
{
    dialog.setWindowModality(Qt::ApplicationModal); // as exec() would show it
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

QString startPath(const FileRequest& request)
{
    return request.fileName.isEmpty() ? request.folder : QDir(request.folder).filePath(request.fileName);
}

// A file dialog's answer: the empty path means cancelled.
std::optional<QString> chosen(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace

QString QtInteraction::buttonText(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QStringLiteral("OK");
    case Answer::Cancel:
        return QStringLiteral("Annuller");
    case Answer::Abort:
        return QStringLiteral("Afbryd");
    case Answer::Retry:
        return QStringLiteral("Prøv igen");
    case Answer::Ignore:
        return QStringLiteral("Ignorer");
    case Answer::Yes:
        return QStringLiteral("Ja");
    case Answer::No:
        return QStringLiteral("Nej");
    }
    return {};
}

Answer QtInteraction::message(const Message& message)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(titleOr(message.title));
    box.setIcon(qtIcon(message.icon));
    box.setTextFormat(Qt::PlainText);
    const int textWidth = textWidthIn(box);
    box.setText(breakableText(message.text, box.fontMetrics(), textWidth));

    const QList<Answer> answers = buttonsOf(message.buttons);
    QList<QAbstractButton*> buttons;
    for (Answer a : answers)
        buttons.append(box.addButton(buttonText(a), roleOf(a)));
    const int index = message.defaultButton >= 1 && message.defaultButton <= answers.size() ? message.defaultButton - 1 : 0;
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.at(index)));
    // Esc and the close box give Cancel where there is one, and OK when it is the only button.
    if (const qsizetype cancel = answers.indexOf(Answer::Cancel); cancel >= 0)
        box.setEscapeButton(buttons.at(cancel));
    else if (answers.size() == 1)
        box.setEscapeButton(buttons.first());
    widenToTitle(box);
    fitToScreen(box, textWidth);

    showWithKeyboard(box);
    box.exec();
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    if (clicked >= 0)
        return answers.at(clicked);
    return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.last();
}

std::optional<QString> QtInteraction::input(const InputRequest& request)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(titleOr(request.title));
    dialog.setLabelText(request.prompt);
    // A long prompt wraps as a message box's text does; on one line the box outgrows the screen.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setWordWrap(true);
    dialog.setTextValue(request.defaultText);
    dialog.setTextEchoMode(request.hidden ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(buttonText(Answer::Ok));
    dialog.setCancelButtonText(buttonText(Answer::Cancel));
    showWithKeyboard(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtInteraction::openFile(const FileRequest& request)
{
    return chosen(QFileDialog::getOpenFileName(parentWindow(), titleOr(request.title), startPath(request), request.filter));
}

std::optional<QString> QtInteraction::saveFile(const FileRequest& request)
{
    return chosen(QFileDialog::getSaveFileName(parentWindow(), titleOr(request.title), startPath(request), request.filter));
}

std::optional<QString> QtInteraction::folder(const FolderRequest& request)
{
    return chosen(QFileDialog::getExistingDirectory(parentWindow(), titleOr(request.title), request.folder));
}

bool QtInteraction::printerSetup(QPrinter* printer)
{
    // The program's own printer settings when the caller has no printer; kept for the session.
    static QPrinter* const shared = new QPrinter;
    QPrintDialog dialog(printer ? printer : shared, parentWindow());
    return dialog.exec() == QDialog::Accepted;
}

void installQtInteraction()
{
    static QtInteraction qt;
    setInteraction(&qt);
}

} // namespace pv
