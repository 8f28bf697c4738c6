#include "platform/forms/window_helpers.h"

#include "platform/forms/event_rules.h"
#include "platform/forms/focused_button.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace pv::forms {

namespace {

// Height of the drop-down list: 1815 twips at 15 twips a pixel.
constexpr int kDropDownHeight = 121;

struct Stroke {
    int key = 0;
    QString text;
    Qt::KeyboardModifiers modifiers;
};

int namedKey(const QString& name)
{
    static const QHash<QString, int> keys = {
        {QStringLiteral("DOWN"), Qt::Key_Down},      {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("LEFT"), Qt::Key_Left},      {QStringLiteral("RIGHT"), Qt::Key_Right},
        {QStringLiteral("TAB"), Qt::Key_Tab},        {QStringLiteral("ENTER"), Qt::Key_Return},
        {QStringLiteral("ESC"), Qt::Key_Escape},     {QStringLiteral("ESCAPE"), Qt::Key_Escape},
        {QStringLiteral("HOME"), Qt::Key_Home},      {QStringLiteral("END"), Qt::Key_End},
        {QStringLiteral("PGUP"), Qt::Key_PageUp},    {QStringLiteral("PGDN"), Qt::Key_PageDown},
        {QStringLiteral("DEL"), Qt::Key_Delete},     {QStringLiteral("DELETE"), Qt::Key_Delete},
        {QStringLiteral("BS"), Qt::Key_Backspace},   {QStringLiteral("BACKSPACE"), Qt::Key_Backspace},
        {QStringLiteral("INSERT"), Qt::Key_Insert},  {QStringLiteral("NUMLOCK"), Qt::Key_NumLock},
    };
    const QString upper = name.toUpper();
    if (upper.size() >= 2 && upper[0] == u'F') {
        bool ok = false;
        const int n = upper.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 16)
            return Qt::Key_F1 + n - 1;
    }
    return keys.value(upper, 0);
}

QList<Stroke> parseKeys(const QString& keys)
{
    QList<Stroke> strokes;
    Qt::KeyboardModifiers pending;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys[i];
        if (c == u'+') { pending |= Qt::ShiftModifier; continue; }
        if (c == u'^') { pending |= Qt::ControlModifier; continue; }
        if (c == u'%') { pending |= Qt::AltModifier; continue; }
        Stroke s;
        s.modifiers = pending;
        pending = {};
        if (c == u'~') {
            s.key = Qt::Key_Return;
            s.text = QStringLiteral("\r");
        } else if (c == u'{') {
            const qsizetype close = keys.indexOf(u'}', i + 2); // "{}}" names the brace itself
            if (close < 0)
                break;
            const QString name = keys.mid(i + 1, close - i - 1);
            i = close;
            if (name.size() == 1) {
                s.key = name[0].toUpper().unicode();
                s.text = name;
            } else {
                s.key = namedKey(name);
                if (s.key == 0)
                    continue;
                if (s.key == Qt::Key_Return)
                    s.text = QStringLiteral("\r");
                else if (s.key == Qt::Key_Tab)
                    s.text = QStringLiteral("\t");
            }
        } else {
            s.key = c.toUpper().unicode();
            s.text = c;
        }
        if (s.key == Qt::Key_Tab && (s.modifiers & Qt::ShiftModifier))
            s.key = Qt::Key_Backtab;
        strokes.append(s);
    }
    return strokes;
}

} // namespace

void installBusyCursor()
{
    shell::setBusyIndicator([](bool shown) {
        if (shown)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

namespace {

class FixedDialogFrames : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Before the window is mapped: a window manager reads the size hints once, when it
            // decorates the frame.
            if (w->isWindow() && (w->windowFlags() & Qt::MSWindowsFixedSizeDialogHint)) {
                // A frame narrower than its title cuts the title: as wide as titleBarWidth asks,
                // where the window may be.
                w->resize(std::max(w->width(), titleBarWidth(w)), w->height());
                w->setFixedSize(w->size());
            }
        }
        return false;
    }
};

} // namespace

int titleBarWidth(const QWidget* window)
{
    // The title bar's font is the window manager's: the window's font in bold is the wider guess.
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle())
        + 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

void installFixedDialogFrames()
{
    addEventRuleOnce<FixedDialogFrames>(RulePlace::FixedDialogFrames);
}

void lockBox(QLineEdit* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    box->setPalette(palette);
}

void setDefaultButton(QWidget* dialog, QPushButton* button)
{
    installFocusedButtonTakesEnter();
    // No auto-default: Qt's moves the default along with the keyboard. A focused button's own
    // Enter is the rule's.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(b == button);
    }
}

bool frameIsWhole(const QRect& frame, const QRect& window, bool decorated)
{
    // While the frame is still being put together it can be smaller than the window, and the
    // margins read then are negative: a window centred with them lands far from the middle.
    if (!frame.contains(window))
        return false;
    // A decorated window whose frame reads as the window itself is not framed yet.
    return frame != window || !decorated;
}

namespace {

// Whether the frame the window manager puts round a top-level window is whole.
bool frameReady(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    const bool decorated = window->isWindow() && QGuiApplication::platformName() == QLatin1String("xcb")
                           && !(window->windowFlags() & Qt::FramelessWindowHint)
                           && (type == Qt::Window || type == Qt::Dialog);
    return frameIsWhole(window->frameGeometry(), window->geometry(), decorated);
}

// Centres `window` as it stands: an MDI child in its area's visible part, a top-level window on the
// available part of its screen. A top-level window larger than the screen is made to fit, so that
// its caption and buttons can always be reached. A child keeps its size, as shrinking it would cut
// its controls off: larger than the area, it lies with its caption in view, and the area's scroll
// bars reach the rest.
void placeInCentre(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        const QWidget* area = sub->mdiArea() ? sub->mdiArea()->viewport() : sub->parentWidget();
        if (area) {
            const QSize free = area->size() - sub->size();
            sub->move(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
        }
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect s = screen->availableGeometry();
    const QSize margins = frameReady(window) ? window->frameGeometry().size() - window->size() : QSize();
    const QSize inner = window->size().boundedTo(s.size() - margins);
    if (inner != window->size())
        window->resize(inner);
    // A window that cannot shrink that far keeps its caption on the screen.
    const QSize outer = window->size() + margins;
    window->move(s.x() + std::max(0, (s.width() - outer.width()) / 2),
                 s.y() + std::max(0, (s.height() - outer.height()) / 2));
}

// Centres a window when it is first shown, with the size its layout gave it then; once the window
// (or its MDI area) has finished opening, it is placed again with the size it ended with. On a
// desktop the window manager puts its frame round the window only after it is shown: the first
// time the window is painted, its frame is there, and the window is placed once more with it: a tall
// window's buttons would otherwise end below the screen by the height of its title bar.
class CentreWhenShown : public QObject {
public:
    explicit CentreWhenShown(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("centreWhenShown"));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show: {
            margins_ = frameReady(window_) ? frameMargins() : QSize();
            placeInCentre(window_);
            shown_ = true;
            QPointer<QWidget> window = window_;
            QTimer::singleShot(0, window, [window] {
                if (window)
                    placeInCentre(window);
            });
            // A window in the main window, or one without a frame of its own, is done.
            if (!window_->isWindow())
                done();
            return false;
        }
        case QEvent::Paint:
        case QEvent::Move:
        case QEvent::Resize:
            // Painted, the window is on the screen in its frame; a frame still being put together
            // is waited out (it moves or resizes the window once it is whole).
            if (shown_ && (event->type() == QEvent::Paint || painted_)) {
                painted_ = true;
                if (!frameReady(window_)) {
                    if (event->type() == QEvent::Paint)
                        askForTheFrame();
                    return false;
                }
                placeWithItsFrame();
            }
            return false;
        case QEvent::Hide:
            done();
            return false;
        default:
            return false;
        }
    }

private:
    QSize frameMargins() const { return window_->frameGeometry().size() - window_->size(); }
    void placeWithItsFrame()
    {
        if (frameMargins() != margins_)
            placeInCentre(window_);
        done();
    }
    // The frame read while the window manager was still building it (none yet, or a pixel's)
    // stays as read until the window is configured again, which the finished frame need not do:
    // a pixel's move down and back, for at most two seconds, has it read once more.
    void askForTheFrame()
    {
        if (asking_)
            return;
        asking_ = true;
        QTimer::singleShot(50, this, [this] {
            asking_ = false;
            if (frameReady(window_)) {
                placeWithItsFrame();
                return;
            }
            if (nudges_ >= 40)
                return;
            ++nudges_;
            window_->move(window_->pos() + QPoint(0, nudges_ % 2 ? 1 : -1));
            askForTheFrame();
        });
    }
    void done()
    {
        window_->removeEventFilter(this);
        deleteLater();
    }

    QWidget* window_;
    QSize margins_;
    bool shown_ = false;
    bool painted_ = false;
    int nudges_ = 0;
    bool asking_ = false;
};

} // namespace

void CenterForm(QWidget* window)
{
    if (!window)
        return;
    // Before it is shown a window does not have its size yet: it is centred as it appears.
    QWidget* shown = window;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        shown = sub;
    if (shown->isVisible())
        placeInCentre(window);
    else if (!window->findChild<QObject*>(QStringLiteral("centreWhenShown"), Qt::FindDirectChildrenOnly))
        new CentreWhenShown(window);
}

void MaximizeChild(QWidget* window)
{
    if (!window)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    if (!sub)
        sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QSize inner = sub->mdiArea()->viewport()->size();
    sub->move(0, 0);
    sub->resize(inner);
}

void ShowDropDownList(QWidget* list, QTableView* grid, int xOffset, int yOffset)
{
    QWidget* holder = list->parentWidget();
    const QPoint gridPos = holder ? grid->mapTo(holder, QPoint(0, 0)) : grid->pos();
    const int innerHeight = holder ? holder->height() : list->height();
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    const int frame = grid->frameWidth();
    const int headerHeight = grid->horizontalHeader()->isVisible() ? grid->horizontalHeader()->height() : 0;
    const int headerWidth = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;

    int height = kDropDownHeight;
    int top = gridPos.y() + yOffset + frame + headerHeight + grid->rowViewportPosition(row) +
              grid->rowHeight(row);
    if (height > innerHeight)
        height = innerHeight;
    if (top + height > innerHeight)
        top = innerHeight - height;
    const int left = frame + headerWidth + grid->columnViewportPosition(column) + gridPos.x() + xOffset;
    // A list is at least as wide as its longest item, so that no name is cut.
    int width = list->width();
    if (auto* items = qobject_cast<QAbstractItemView*>(list)) {
        const int widest = items->sizeHintForColumn(0);
        if (widest > 0)
            width = std::max(width, widest + 2 * items->frameWidth()
                                        + items->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    }
    list->setGeometry(left, top, width, height);
    list->show();
    list->raise();
    list->setFocus();
}

namespace {
// The keys SendKeys makes, told apart from a person's (and a test's) by their type.
class SentKeyEvent : public QKeyEvent {
public:
    using QKeyEvent::QKeyEvent;
};
} // namespace

void SendKeys(const QString& keys, bool wait)
{
    for (const Stroke& s : parseKeys(keys)) {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return;
        if (wait) {
            SentKeyEvent press(QEvent::KeyPress, s.key, s.modifiers, s.text);
            QApplication::sendEvent(target, &press);
            SentKeyEvent release(QEvent::KeyRelease, s.key, s.modifiers, s.text);
            QApplication::sendEvent(target, &release);
        } else {
            QApplication::postEvent(target, new SentKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
            QApplication::postEvent(target, new SentKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
        }
    }
}

bool isSentKey(const QKeyEvent* event)
{
    return dynamic_cast<const SentKeyEvent*>(event) != nullptr;
}

namespace {
NoEventsRunHere* innermostHold = nullptr;
bool skipsForbiddenPumps = false;
} // namespace

void skipForbiddenPumps(bool skip)
{
    skipsForbiddenPumps = skip;
}

NoEventsRunHere::NoEventsRunHere(const char* what)
    : what_(what), loopLevel_(QThread::currentThread()->loopLevel()), outer_(innermostHold)
{
    innermostHold = this;
}

NoEventsRunHere::~NoEventsRunHere()
{
    innermostHold = outer_;
}

void letPendingEventsRun()
{
    // A message box's loop opened inside the hold runs events of its own, among them handlers
    // that may let events run.
    if (innermostHold && innermostHold->loopLevel_ == QThread::currentThread()->loopLevel()) {
        const std::string error = std::string("letPendingEventsRun: no events may run while ") + innermostHold->what_;
        if (!skipsForbiddenPumps)
            throw std::logic_error(error);
        qWarning("%s; the events wait until it is done", error.c_str());
        return;
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool letPendingEventsRun(const QObject* owner)
{
    const QPointer<const QObject> alive(owner);
    letPendingEventsRun();
    return !alive.isNull();
}

void SendKeysNumLock(const QString& keys)
{
    try {
        SendKeys(keys, true);
    } catch (const std::exception&) {
        // Ends quietly, as the callers expect.
    }
}

Variant KeyDownHook(int)
{
    return Variant();
}

} // namespace pv::forms
