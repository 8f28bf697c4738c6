#include "platform/forms/window_focus.h"

#include "platform/forms/event_rules.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <stdexcept>

namespace pv::forms {

namespace {

constexpr const char* kMarkName = "pvFirstFocus";

// What a window said about its first focus, hung on the window (it goes with it).
class FirstFocusMark : public QObject {
public:
    explicit FirstFocusMark(QWidget* window) : QObject(window) { setObjectName(QLatin1String(kMarkName)); }

    QPointer<QWidget> named; // the control it named, if any
    bool pending = true;     // its first focus is still to come
    // The control that last had the keyboard in the window and those round it, up to the window.
    QList<QPointer<QWidget>> lastWay;
};

FirstFocusMark* markOf(const QWidget* window)
{
    // No meta-object of its own: found by its name.
    return dynamic_cast<FirstFocusMark*>(window->findChild<QObject*>(QLatin1String(kMarkName), Qt::FindDirectChildrenOnly));
}

FirstFocusMark* markFor(QWidget* window)
{
    if (FirstFocusMark* mark = markOf(window))
        return mark;
    return new FirstFocusMark(window);
}

// The window round `focus` whose first focus is still to come, or nullptr: `focus` itself, its
// frame in the main window, or a control inside it. Never a window beyond a window's edge (a
// message box is its own window).
QWidget* openingWindowOf(QWidget* focus)
{
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (FirstFocusMark* mark = markOf(w); mark && mark->pending)
            return w;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget()) {
            if (FirstFocusMark* mark = markOf(sub->widget()); mark && mark->pending)
                return sub->widget();
        }
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// A row of tabs, or a part of one: the scroll arrows of a row too wide for its window are
// buttons of their own in the chain.
bool inRowOfTabs(const QWidget* w)
{
    return w && (qobject_cast<const QTabBar*>(w) || qobject_cast<const QTabBar*>(w->parentWidget()));
}

QWidget* firstInTabChain(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || w->focusProxy() || inRowOfTabs(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    }
    return nullptr;
}

bool within(const QWidget* control, const QWidget* w)
{
    return control && (w == control || control->isAncestorOf(w));
}

// Where an activation puts the keyboard by itself in a window that has not chosen: the window or
// its frame, a tab widget's row of tabs (its focus proxy), or the first control of its tab chain.
bool activationsOwnPlace(QWidget* window, QWidget* focus)
{
    return focus == window || focus == qobject_cast<QMdiSubWindow*>(window->parentWidget())
        || qobject_cast<QTabBar*>(focus) || qobject_cast<QTabWidget*>(focus) || within(firstInTabChain(window), focus);
}

// A person's own move: a click, Tab, a shortcut.
bool personsMove(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace

bool keyboardMoves(Qt::FocusReason reason)
{
    return reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason && reason != Qt::ActiveWindowFocusReason;
}

namespace {

// The keyboard's first way into a window that named its first control or was opened on it: the
// activation hands it to the window, whenever that arrives (on a desktop later than the show),
// and this rule passes it on to the first control unless the window or the person chose one. It
// acts on the focus-in itself, so no timer has to guess when the activation is through.
class FirstFocus : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* focus = static_cast<QWidget*>(watched);
        QWidget* window = openingWindowOf(focus);
        if (!window)
            return false;
        markOf(window)->pending = false;
        if (personsMove(static_cast<QFocusEvent*>(event)->reason()) || !activationsOwnPlace(window, focus))
            return false;
        QWidget* first = firstControl(window);
        if (!first || within(first, focus))
            return false;
        // The place the activation chose never hears of the focus it is given for a moment.
        first->setFocus();
        return true;
    }
};

// Notes in each marked window the way to the control that takes the keyboard in it.
void noteKeyboardPlace(QWidget* now)
{
    QWidget* window = formOf(now);
    FirstFocusMark* mark = window && window != now ? markOf(window) : nullptr;
    if (!mark)
        return;
    mark->lastWay.clear();
    for (QWidget* w = now; w && w != window; w = w->parentWidget())
        mark->lastWay.append(w);
}

void installFirstFocus()
{
    static bool watching = false;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()); app && !watching) {
        watching = true;
        QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
            if (now)
                noteKeyboardPlace(now);
        });
    }
    addEventRuleOnce<FirstFocus>(RulePlace::FirstFocus);
}

} // namespace

QRect closeBoxOf(const QMdiSubWindow* frame)
{
    if (!frame || frame->isMaximized())
        return {};
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
    return frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame);
}

QWidget* formOf(QWidget* widget)
{
    QWidget* w = widget;
    while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

void setFirstControl(QWidget* window, QWidget* control)
{
    installFirstFocus();
    markFor(window)->named = control;
}

void openOnFirstControl(QWidget* window)
{
    installFirstFocus();
    markFor(window);
}

QWidget* firstControl(QWidget* window)
{
    if (const FirstFocusMark* mark = markOf(window)) {
        QWidget* named = mark->named;
        if (named && window->isAncestorOf(named) && named->isVisible() && named->isEnabled())
            return named;
    }
    return firstInTabChain(window);
}

QWidget* lastKeyboardPlace(QWidget* window)
{
    QWidget* had = window->focusWidget();
    if (had == window)
        had = nullptr;
    if (had && window->isAncestorOf(had) && had->isVisible() && had->isEnabled())
        return had;
    const FirstFocusMark* mark = markOf(window);
    if (!mark || mark->lastWay.isEmpty() || (had && had != mark->lastWay.first()))
        return nullptr;
    // Gone since, or hidden as it closed: the nearest control round it that takes the keyboard,
    // while that is still shown (not on a page another tab has replaced).
    for (qsizetype i = 1; i < mark->lastWay.size(); ++i) {
        QWidget* w = mark->lastWay[i];
        if (!w || !w->isVisible() || !window->isAncestorOf(w))
            return nullptr;
        if (w->focusPolicy() != Qt::NoFocus)
            return w->isEnabled() ? w : nullptr;
    }
    return nullptr;
}

namespace {

QMdiSubWindow* frameOf(QWidget* window)
{
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    if (!sub)
        throw std::logic_error("bringToFront: the window is no child window of the main window");
    return sub;
}

void activateFrame(QMdiSubWindow* sub)
{
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->raise();
}

// The control the keyboard goes to in `window`: the one inside it that had it last, else its
// first control.
QWidget* controlToTake(QWidget* window)
{
    QWidget* to = lastKeyboardPlace(window);
    return to ? to : firstControl(window);
}

// Moves the keyboard into `window` before its frame is activated, so the control it leaves hears
// of the move as the move it is (`reason`) while its own window is still the active one: a check
// that refuses takes the keyboard back there, and its window is never left. Qt's activation would
// first deactivate the window left, which drops the keyboard on the way, and then go on to the
// other window whatever that drop's check decided. False when the keyboard stayed outside.
bool keyboardInto(QWidget* window, Qt::FocusReason reason)
{
    QWidget* top = window->window();
    if (within(window, top->focusWidget()) || within(window, QApplication::focusWidget()))
        return true;
    QWidget* to = controlToTake(window);
    if (!to)
        return true;
    const QPointer<QWidget> alive(window);
    to->setFocus(reason);
    // The main window's own focus: on a desktop a refusal's message box still holds the activation.
    return alive && within(window, top->focusWidget());
}

} // namespace

void bringToFront(QWidget* window)
{
    QMdiSubWindow* sub = frameOf(window);
    const QPointer<QMdiSubWindow> alive(sub);
    if (!keyboardInto(window, Qt::OtherFocusReason)) {
        // Refused: the window that took the keyboard back stays in front, where it points.
        QWidget* holder = window && alive ? formOf(window->window()->focusWidget()) : nullptr;
        if (auto* held = holder ? qobject_cast<QMdiSubWindow*>(holder->parentWidget()) : nullptr)
            activateFrame(held);
        return;
    }
    if (!alive)
        return;
    activateFrame(sub);
    // The activation may have placed the focus already (a list puts it on its grid).
    if (QWidget* now = QApplication::focusWidget(); now && window->isAncestorOf(now))
        return;
    // As the activation coming back: a box keeps its cursor.
    if (QWidget* to = controlToTake(window))
        to->setFocus(Qt::ActiveWindowFocusReason);
}

void openAnotherWindow(QWidget* mainWindow, const std::function<void()>& open)
{
    QMdiArea* area = mainWindow ? mainWindow->findChild<QMdiArea*>() : nullptr;
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    QWidget* child = sub ? sub->widget() : nullptr;
    QWidget* from = nullptr;
    if (child) {
        // A look into the menu bar holds the keyboard for a while; the control it came from is left.
        QWidget* top = child->window();
        from = within(child, top->focusWidget()) ? top->focusWidget() : child->focusWidget();
    }
    if (!from || from == child || !child->isAncestorOf(from) || !from->isVisible()) {
        open();
        return;
    }
    // Kept from the control up: a leave that passes may close what it left (a grid's cell).
    QList<QPointer<QWidget>> way;
    for (QWidget* w = from; w && w != child; w = w->parentWidget())
        way.append(w);
    const QPointer<QWidget> top = child->window();
    if (top->focusWidget() != from)
        from->setFocus(Qt::MenuBarFocusReason); // as the menu bar hands it back
    // The leave's check may show a message, whose events may delete the child: then nothing
    // opens, as at a refusal.
    const QPointer<QWidget> left(child);
    top->setFocus(Qt::OtherFocusReason);
    if (!top || !left || within(left, top->focusWidget()))
        return;
    struct Back {
        const QPointer<QWidget>& top;
        const QList<QPointer<QWidget>>& way;
        ~Back()
        {
            if (!top || top->focusWidget() != top)
                return;
            for (const QPointer<QWidget>& w : way) {
                if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                    w->setFocus(Qt::ActiveWindowFocusReason);
                    return;
                }
            }
        }
    } back{top, way};
    open();
}

void bringForwardToAsk(QWidget* window)
{
    QMdiSubWindow* sub = frameOf(window);
    const QPointer<QMdiSubWindow> alive(sub);
    // A move that is no leave: no control's check runs as the keyboard goes.
    keyboardInto(window, Qt::ActiveWindowFocusReason);
    if (alive)
        activateFrame(sub);
}

} // namespace pv::forms
