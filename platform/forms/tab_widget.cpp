#include "platform/forms/tab_widget.h"

#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabBar>

#include <utility>

namespace pv::forms {

namespace {

bool within(const QWidget* container, const QWidget* w)
{
    return w && container && (w == container || container->isAncestorOf(w));
}

} // namespace

TabWidget::TabWidget(QWidget* parent) : QTabWidget(parent)
{
    // The tab bar's change is heard here before the tab widget's own handling of it hides the
    // page shown: a bar of the same make, whose signal is connected here first.
    auto* bar = new QTabBar(this);
    bar->setObjectName(tabBar()->objectName());
    bar->setDrawBase(tabBar()->drawBase());
    connect(bar, &QTabBar::currentChanged, this, &TabWidget::leavingPage);
    setTabBar(bar);
    connect(this, &QTabWidget::currentChanged, this, &TabWidget::onCurrentChanged);
}

void TabWidget::leavingPage(int index)
{
    if (reverting_ || leaving_)
        return;
    keyboardLeft_ = false;
    refused_ = false;
    left_.clear();
    held_.clear();
    QWidget* page = currentWidget(); // the page shown still, about to be hidden
    if (!page || indexOf(page) == index)
        return;
    QWidget* top = window();
    const QPointer<QWidget> from = top->focusWidget();
    if (!within(page, from))
        return;
    const QPointer<TabWidget> alive(this);
    {
        // Where the page's hide would send the keyboard, with the page still in view: the control
        // left runs its check as on any move, and a refusal takes the keyboard back into the page.
        const QScopedValueRollback<bool> leaving(leaving_, true);
        tabBar()->setFocus(Qt::TabFocusReason);
    }
    if (!alive)
        return;
    if (QWidget* now = top->focusWidget(); within(page, now)) {
        // Refused: parked where no check runs while the change is undone, then given back.
        refused_ = true;
        held_ = now;
        tabBar()->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    keyboardLeft_ = true;
    left_ = from;
}

void TabWidget::onCurrentChanged(int index)
{
    if (reverting_)
        return;
    if (shown_ < 0 || index < 0) {
        // The first tab added, or the last one removed: nothing to refuse.
        shown_ = index;
        return;
    }
    if (index != currentIndex()) {
        // Late word of a change that the leave of the page overtook: a step of that leave chose a
        // tab itself (a race read anew, whose page was shown and whose events ran), or a refusal
        // turned back to the page it holds. The page of the tab named comes back, with the
        // keyboard as that leave put it.
        showNamedPage();
        return;
    }
    if (index == shown_)
        return;
    if (refused_) {
        // The leave of the page was refused: the page stays, with the keyboard where the refusal
        // put it, and the dialog hears of no change.
        const QPointer<QWidget> held = held_;
        {
            const QScopedValueRollback<bool> back(reverting_, true);
            setCurrentIndex(shown_);
        }
        refused_ = false;
        held_.clear();
        if (held)
            held->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (std::exchange(keyboardLeft_, false))
        keyboardIntoPage(left_);
    TabChangeEvent e;
    e.from = shown_;
    e.to = index;
    emit beforeTabChange(e);
    if (currentIndex() != index) {
        // The handler selected another tab itself; that change has run its own events.
        return;
    }
    if (e.cancel) {
        reverting_ = true;
        setCurrentIndex(shown_);
        reverting_ = false;
        return;
    }
    previous_ = shown_;
    shown_ = index;
    emit tabChanged(previous_);
}

void TabWidget::showNamedPage()
{
    QWidget* named = widget(currentIndex());
    if (auto* stack = named ? qobject_cast<QStackedWidget*>(named->parentWidget()) : nullptr) {
        const QScopedValueRollback<bool> back(reverting_, true);
        stack->setCurrentWidget(named);
    }
    shown_ = currentIndex();
    const QPointer<QWidget> held = held_;
    const QPointer<QWidget> left = left_;
    const bool keyboardLeft = std::exchange(keyboardLeft_, false);
    refused_ = false;
    held_.clear();
    if (held && within(named, held))
        held->setFocus(Qt::ActiveWindowFocusReason);
    else if (keyboardLeft)
        keyboardIntoPage(left);
}

void TabWidget::keyboardIntoPage(QWidget* left)
{
    // As the page's hide would: to the control last used on the page, else the first that Tab
    // stops at after the one left, else the page. One that went elsewhere meanwhile stays. The
    // control last used may lie on a page of an inner tab widget that another tab has replaced
    // since: the keyboard goes with the page shown, never to a control out of view.
    QWidget* page = currentWidget();
    if (!page || window()->focusWidget() != tabBar())
        return;
    if (QWidget* last = page->focusWidget(); last && within(page, last) && last->isVisibleTo(page)) {
        last->setFocus();
        return;
    }
    QWidget* from = left ? left : tabBar();
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(page)
            && w->isEnabled() && page->isAncestorOf(w)) {
            w->setFocus();
            return;
        }
    }
    page->setFocus();
}

void TabWidget::returnTo(int index)
{
    // A refusal met as the page shown is left (a row the file refused, held once its message is
    // answered) turns the row of tabs back here; the change under way then comes as late word and
    // shows this page again.
    if (index < 0 || index == currentIndex())
        return;
    // The controls of the page hidden are not left by the person: none of them runs its check.
    if (within(currentWidget(), window()->focusWidget()))
        tabBar()->setFocus(Qt::ActiveWindowFocusReason);
    {
        const QScopedValueRollback<bool> back(reverting_, true);
        setCurrentIndex(index);
    }
    shown_ = index;
}

QList<QPair<QPointer<QTabWidget>, QPointer<QWidget>>> tabPagesAbove(QWidget* w)
{
    QList<QPair<QPointer<QTabWidget>, QPointer<QWidget>>> path;
    for (QWidget* page = w; page && !page->isWindow(); page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            path.prepend({tabs, page});
    }
    return path;
}

bool showPagesHolding(QWidget* control)
{
    for (const auto& [tabs, page] : tabPagesAbove(control)) {
        if (!tabs || !page)
            return false;
        if (auto* ours = qobject_cast<TabWidget*>(tabs.data()))
            ours->returnTo(ours->indexOf(page));
        else if (tabs->currentWidget() != page)
            tabs->setCurrentWidget(page); // no checks of its own to pass by; its handlers may let events run
        if (!tabs || !page || tabs->currentWidget() != page)
            return false;
    }
    return true;
}

} // namespace pv::forms
