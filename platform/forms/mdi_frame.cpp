#include "platform/forms/mdi_frame.h"

#include "platform/forms/data_grid.h"
#include "platform/forms/event_rules.h"
#include "platform/forms/flag_guard.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pv::forms {

namespace {
QPointer<MdiFrame>& first()
{
    static QPointer<MdiFrame> frame;
    return frame;
}

// The main window's client area. Qt decides whether the area needs a scroll bar from its child
// windows as they lie scrolled: scrolled at all, a child reaches past the area's left or top edge,
// so the bars stay. Grown back to where the children fit only without the bars (a list opened as
// wide as the area), or left with such children when a larger one closes, the bars take the room
// the children need and keep the offset, and the offset keeps the bars: the title bars stay half
// hidden under the menu bar. Once every child fits the whole area unscrolled, the area goes back
// to its start and its bars go.
class ClientArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QMdiArea::resizeEvent(event);
        unscrollWhereAllFit();
    }
    bool viewportEvent(QEvent* event) override
    {
        const bool taken = QMdiArea::viewportEvent(event);
        if (event->type() == QEvent::ChildRemoved)
            unscrollWhereAllFit();
        return taken;
    }

private:
    void unscrollWhereAllFit()
    {
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        if (offset.isNull() || layoutDirection() != Qt::LeftToRight)
            return;
        // Where the children lie unscrolled; minimised ones keep to the area's bottom edge.
        QRect lying;
        for (const QMdiSubWindow* sub : subWindowList())
            if (sub->isVisible() && !sub->isMinimized())
                lying |= sub->geometry().translated(offset);
        if (!QRect(QPoint(0, 0), maximumViewportSize()).contains(lying))
            return;
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        // Qt sets its bars only on a change of the area or a child: once more, as for the area's
        // own size, with the children back in place.
        QResizeEvent same(viewport()->size(), viewport()->size());
        QMdiArea::resizeEvent(&same);
    }
};

} // namespace

class MdiFrame::KeysRule : public EventRule {
public:
    explicit KeysRule(MdiFrame* frame) : frame_(frame) {}
    bool filter(QObject* watched, QEvent* event) override { return frame_->filterKeys(watched, event); }

private:
    MdiFrame* frame_;
};

MdiFrame::MdiFrame(QWidget* parent) : QMainWindow(parent), area_(new ClientArea(this))
{
    area_->setObjectName(QStringLiteral("MDIClient"));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A closed window gives way to the one the user was in before it, as the window under it.
    area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(area_);
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub)
            lastActive_ = sub;
    });
    rule_ = new KeysRule(this);
    addEventRule(RulePlace::MdiKeys, rule_);
    putEventRulesFirst(); // before the area's own Ctrl+Tab
    if (!first())
        first() = this;
}

MdiFrame::~MdiFrame()
{
    removeEventRule(rule_);
}

MdiFrame* MdiFrame::instance()
{
    return first().data();
}

QMdiSubWindow* MdiFrame::addChild(QWidget* child)
{
    return addMdiChild(area_, child);
}

QMdiArea* mainMdiArea()
{
    MdiFrame* frame = MdiFrame::instance();
    return frame ? frame->mdiArea() : nullptr;
}

namespace {

// The size `window` needs to show every column of its grids and every tab of its tab controls,
// on whatever tab page they lie: asked of the window's layout with the grids held at their full
// width and the tab bars without scroll arrows, which are then given back.
QSize sizeShowingContents(QWidget* window)
{
    QList<QPair<QWidget*, int>> widths;
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->model())
            continue;
        widenColumns(grid);
        const QHeaderView* rows = grid->verticalHeader();
        const int full = 2 * grid->frameWidth() + (rows->isHidden() ? 0 : rows->sizeHint().width())
            + grid->horizontalHeader()->length() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        widths.append({grid, grid->minimumWidth()});
        grid->setMinimumWidth(std::max(grid->minimumWidth(), full));
    }
    QList<QTabWidget*> arrows;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (tabs->usesScrollButtons()) {
            arrows.append(tabs);
            tabs->setUsesScrollButtons(false);
        }
    }
    if (window->layout())
        window->layout()->invalidate();
    const QSize needed = window->minimumSizeHint();
    for (const auto& [w, width] : widths)
        w->setMinimumWidth(width);
    for (QTabWidget* tabs : arrows)
        tabs->setUsesScrollButtons(true);
    if (window->layout())
        window->layout()->invalidate();
    return needed;
}

// The frame of a child window, which knows whether its own close (its close box, Ctrl+F4, the
// program's end) is running: the child it closes hides inside it, and the frame goes by that
// close, once the close and whatever handled the click or key that asked for it are done.
class ChildFrame : public QMdiSubWindow {
public:
    explicit ChildFrame(QWidget* parent) : QMdiSubWindow(parent) {}
    bool closing() const { return closing_; }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        const FlagGuard during(closing_, this);
        QMdiSubWindow::closeEvent(event);
    }

private:
    bool closing_ = false;
};

// A child window that closes or hides itself ("Luk", Esc, its own close()) takes its frame with it:
// no empty frame stays behind, and the record it showed is no longer counted as open. The frame
// goes once the child's own close has finished; a frame that minimises or shades hides its child
// without going.
class ChildWatch : public QObject {
public:
    ChildWatch(ChildFrame* sub, QWidget* child)
        : QObject(sub), sub_(sub), child_(child), designed_(child->testAttribute(Qt::WA_Resized) ? child->size() : QSize())
    {
        child->installEventFilter(this);
        sub->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, &ChildWatch::keyboardStaysOnTitleClick);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == sub_ && event->type() == QEvent::FocusIn) {
            titleTook_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            // Where the person left the keyboard in the window, before the frame passes it on.
            left_ = titleTook_ && child_ ? lastKeyboardPlace(child_) : nullptr;
        }
        if (watched == sub_ && event->type() == QEvent::MouseButtonPress)
            pointAt(static_cast<QMouseEvent*>(event));
        if (watched == child_ && event->type() == QEvent::Show && !opened_) {
            opened_ = true;
            openAtFullSize();
        }
        if (watched == child_ && event->type() == QEvent::HideToParent && sub_->isVisible()
            && !sub_->isMinimized() && !sub_->isShaded()) {
            markFrameGoing(sub_, true);
            // Closed by its frame, which then goes by its own close. A question that close lets
            // come (the window activated next asks one) runs its loop inside the frame's handler
            // of the click, and a timer fires in that loop: the frame would be freed under it.
            if (sub_->closing())
                return false;
            QTimer::singleShot(0, sub_, [sub = sub_, child = child_] {
                if ((child && !child->isHidden()) || sub->isMinimized() || sub->isShaded()) {
                    markFrameGoing(sub, false); // shown again: it stays
                    return;
                }
                sub->hide();
                sub->deleteLater();
            });
        }
        return false;
    }

private:
    // A click on the frame's title takes the keyboard to the frame, which passes it on to the
    // control it noted when the window last lost the activation to another child window: a click
    // into the window since (on an entry's cell, with the print form that the race window's
    // "Udskriv" opened in front) does not replace that note, and the keyboard would land on
    // "Udskriv"; where the control has gone since (a grid cell's editor, closed as the window was
    // left), on the row of tabs heading its chain. A click on the title leaves the keyboard where
    // the person left it in the window (lastKeyboardPlace: for a closed cell, its grid).
    void keyboardStaysOnTitleClick(QWidget* old, QWidget* now)
    {
        if (old != sub_ || !std::exchange(titleTook_, false))
            return;
        const QPointer<QWidget> left = std::exchange(left_, nullptr);
        if (now && child_ && child_->isAncestorOf(now) && left && left != now) {
            // Not a move of the person's keyboard: no control's leave check runs for it.
            left->setFocus(Qt::ActiveWindowFocusReason);
        }
    }

    // The frame acts on a press by the button of its title bar it last saw the pointer over, which
    // it learns only from a move: after a message box (a refused close among them) the pointer
    // may come back to the close box without one, and the first click would do nothing. Each press
    // tells it first where the pointer is.
    void pointAt(const QMouseEvent* press)
    {
        QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(), Qt::NoButton,
                         Qt::NoButton, press->modifiers(), press->pointingDevice());
        QCoreApplication::sendEvent(sub_, &move);
    }

    // A child window opens at the size it was made with, or larger where its columns and tabs
    // need it and the client area has room, its caption inside the area. It is never squeezed
    // below the size it was made with (or holds fixed): one larger than the area reaches past its
    // edge, and the area's scroll bars bring the rest into view.
    void openAtFullSize()
    {
        QMdiArea* area = sub_->mdiArea();
        if (!area)
            return;
        const QSize margins = sub_->size() - child_->size();
        const QSize room = area->viewport()->size() - margins;
        const QSize made = designed_.expandedTo(child_->minimumSize());
        const QSize inner =
            designed_.expandedTo(child_->size()).expandedTo(sizeShowingContents(child_)).boundedTo(room).expandedTo(made);
        if (inner != child_->size())
            sub_->resize(inner + margins);
        const QSize free = area->viewport()->size() - sub_->size();
        sub_->move(std::clamp(sub_->x(), 0, std::max(0, free.width())), std::clamp(sub_->y(), 0, std::max(0, free.height())));
    }

    ChildFrame* sub_;
    QPointer<QWidget> child_;
    QSize designed_;
    bool opened_ = false;
    bool titleTook_ = false;    // the frame took the keyboard by a click on it
    QPointer<QWidget> left_;    // the control of the window that had the keyboard as it did
};

} // namespace

QMdiSubWindow* addMdiChild(QMdiArea* area, QWidget* child)
{
    if (!area)
        return nullptr;
    child->setAttribute(Qt::WA_DeleteOnClose);
    auto* sub = new ChildFrame(area->viewport());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWidget(child);
    area->addSubWindow(sub);
    new ChildWatch(sub, child);
    // Left to the frame, the activation hands the keyboard to the first control taking any focus:
    // the row of tabs heading a record dialog, where typing goes nowhere.
    openOnFirstControl(child);
    loadForm(child);
    return sub;
}

void showChildWindow(QWidget* window)
{
    // A child window standing alone is a shape a person never has: its keys, focus and closing
    // differ from a child of the main window's.
    if (!addMdiChild(mainMdiArea(), window))
        throw std::logic_error("showChildWindow: there is no main window to hold the child window");
    window->show();
}

QWidget* MdiFrame::activeChild() const
{
    QMdiSubWindow* sub = area_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<QWidget*> MdiFrame::children() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->widget())
            out.append(sub->widget());
    }
    return out;
}

namespace {

// The program's own window keys, the same on every platform (Qt binds them by the platform's key
// scheme: X11 has no Ctrl+F4 and no Ctrl+F6). A person who learnt this kind of window closes the
// active child by Ctrl+F4 (or Ctrl+W) and moves on by Ctrl+F6 (or Ctrl+Tab), Shift back.
enum class ChildKey { None, Close, Next, Previous };

ChildKey childKey(const QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_F4:
    case Qt::Key_W:
        return mods == Qt::ControlModifier ? ChildKey::Close : ChildKey::None;
    case Qt::Key_F6:
    case Qt::Key_Tab:
        if (mods == Qt::ControlModifier)
            return ChildKey::Next;
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? ChildKey::Previous : ChildKey::None;
    case Qt::Key_Backtab:
        return mods == (Qt::ControlModifier | Qt::ShiftModifier) ? ChildKey::Previous : ChildKey::None;
    default:
        return ChildKey::None;
    }
}

} // namespace

bool MdiFrame::handleChildKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const ChildKey what = childKey(key);
    if (what == ChildKey::None)
        return false;
    // No shortcut (the sub-window's own, by the platform's scheme) takes the key first.
    key->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    switch (what) {
    case ChildKey::Close:
        // As its frame's close box: the child's close checks run.
        if (QMdiSubWindow* sub = area_->activeSubWindow())
            sub->close();
        break;
    case ChildKey::Next:
    case ChildKey::Previous:
        activateNeighbour(what == ChildKey::Next ? 1 : -1);
        break;
    case ChildKey::None:
        break;
    }
    return true;
}

void MdiFrame::activateNeighbour(int step)
{
    // Round the windows in the order they were opened, so that repeated presses visit each one;
    // the area's own order is the activation history, where going back would only swap two.
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && sub->widget())
            shown.append(sub);
    if (shown.isEmpty())
        return;
    const qsizetype at = shown.indexOf(area_->activeSubWindow());
    const qsizetype count = shown.size();
    const qsizetype to = at < 0 ? 0 : ((at + step) % count + count) % count;
    if (shown[to] != area_->activeSubWindow())
        bringToFront(shown[to]->widget());
}

namespace {

// The row of tabs Ctrl+PgDn and Ctrl+PgUp change for a key sent to `to` in a child window: the
// innermost tab control round it, else the window's outermost one.
QTabWidget* tabsFor(QWidget* to)
{
    QTabWidget* inner = nullptr;
    QWidget* window = nullptr;
    for (QWidget* w = to; w && !w->isWindow(); w = w->parentWidget()) {
        if (!inner)
            inner = qobject_cast<QTabWidget*>(w);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->widget() == w)
            window = w;
    }
    if (!window)
        return nullptr;
    if (inner)
        return inner;
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        bool outermost = true;
        for (QWidget* w = tabs->parentWidget(); w && w != window; w = w->parentWidget())
            outermost = outermost && !qobject_cast<QTabWidget*>(w);
        if (outermost && tabs->isVisible())
            return tabs;
    }
    return nullptr;
}

// The keyboard goes into the page `tabs` shows as it opens, as when it was on the page that was
// left: to the control last used there, else the page's first. Qt moves it only from the page
// left, so from anywhere else ("Luk", the row of tabs) typing would go nowhere the page shows.
void keyboardIntoPage(QTabWidget* tabs)
{
    QWidget* page = tabs->currentWidget();
    const QWidget* now = QApplication::focusWidget();
    if (!page || (now && page->isAncestorOf(now)))
        return;
    QWidget* to = page->focusWidget();
    if (!to || !page->isAncestorOf(to) || !to->isVisible() || !to->isEnabled())
        to = firstControl(page);
    if (to)
        to->setFocus();
}

} // namespace

bool MdiFrame::handleTabKey(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_PageDown && key->key() != Qt::Key_PageUp)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    QTabWidget* tabs = tabsFor(static_cast<QWidget*>(watched));
    if (!tabs)
        return false;
    // Before a grid's own PgDn and any shortcut.
    key->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    const int step = key->key() == Qt::Key_PageDown ? 1 : -1;
    const int count = tabs->count();
    for (int to = tabs->currentIndex() + step, left = count - 1; left > 0; to += step, --left) {
        to = (to + count) % count;
        if (tabs->isTabEnabled(to) && tabs->isTabVisible(to)) {
            // As a click on the tab: the tab bar chooses it, and the window's tab checks run. The
            // keyboard is in the page before they do, so a check that sends it elsewhere has the
            // last word.
            QMetaObject::Connection shown;
            if (auto* pages = qobject_cast<QStackedWidget*>(tabs->widget(to)->parentWidget()))
                shown = connect(pages, &QStackedWidget::currentChanged, tabs, [tabs, &shown] {
                    QObject::disconnect(shown);
                    // A page whose leave was refused is shown again at once, with the keyboard
                    // where the refusal put it.
                    if (auto* own = qobject_cast<TabWidget*>(tabs); !own || !own->leaveRefused())
                        keyboardIntoPage(tabs);
                });
            tabs->tabBar()->setCurrentIndex(to);
            QObject::disconnect(shown);
            break;
        }
    }
    return true;
}

bool MdiFrame::filterKeys(QObject* watched, QEvent* event)
{
    if (handleChildKey(watched, event) || handleTabKey(watched, event))
        return true;
    // An Alt+letter that a menu and a button of the active window both carry is the button's:
    // the user is in that window. Qt takes such a key in turns, opening the menu or only focusing
    // the button.
    if (event->type() == QEvent::Shortcut) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (watched == menuBar() || (button && static_cast<QShortcutEvent*>(event)->isAmbiguous())) {
            if (QAbstractButton* own = activeChildButton(static_cast<QShortcutEvent*>(event)->key())) {
                own->click();
                return true;
            }
        }
    }
    return false;
}

QAbstractButton* MdiFrame::activeChildButton(const QKeySequence& key) const
{
    QWidget* child = activeChild();
    if (!child)
        return nullptr;
    for (QAbstractButton* button : child->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && QKeySequence::mnemonic(button->text()) == key)
            return button;
    return nullptr;
}

void MdiFrame::activate(QWidget* child)
{
    bringToFront(child);
}

void MdiFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restored from its minimised state, the frame comes back active with no active child: Qt's
    // area gives up its active child as the window goes and names none as it comes back. The
    // child that was active comes back active, its keyboard where it was (Qt hands the focus back
    // to it itself).
    if ((event->type() != QEvent::ActivationChange && event->type() != QEvent::WindowStateChange) || !isActiveWindow()
        || isMinimized() || area_->activeSubWindow())
        return;
    if (lastActive_ && lastActive_->isVisible() && lastActive_->mdiArea() == area_)
        area_->setActiveSubWindow(lastActive_);
}

} // namespace pv::forms
