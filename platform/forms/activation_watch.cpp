#include "platform/forms/activation_watch.h"

#include "platform/forms/modal_wait.h"
#include "platform/forms/window_helpers.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

namespace {

// The callback runs inside Qt's show or activation of the window, which goes on afterwards: it
// lets no events run. It may still close the window, and this watch with it: the callback is
// called from a copy, and nothing of the watch is read after it.
int activations = 0;

void runActivated(std::function<void()> activated)
{
    const NoEventsRunHere activating("a window's activation callback runs");
    struct Counted {
        Counted() { ++activations; }
        ~Counted() { --activations; }
    } counted;
    activated();
}

} // namespace

bool ActivationWatch::underWay()
{
    return activations > 0;
}

ActivationWatch::ActivationWatch(QWidget* window, std::function<void()> activated)
    : QObject(window), window_(window), activated_(std::move(activated))
{
    window->installEventFilter(this);
}

bool ActivationWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::Show)
        return false;
    // Shown again by the window system (the main window restored from its minimised state): no
    // window was activated, the active child stays the one it was, with its keyboard and typing
    // as they were. Only the area's activation of another child (below) runs the callback again.
    if (shown_ && event->spontaneous())
        return false;
    // Shown again under a modal window: as an activation then, it does nothing.
    if (shown_ && modalWindowAbove(window_))
        return false;
    shown_ = true;
    const QPointer<ActivationWatch> alive(this);
    runActivated(activated_);
    // A guard: the callback lets no events run, so nothing known deletes the window inside its
    // own activation; should something, the window takes its show no further.
    if (!alive)
        return true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()); sub && !watchingArea_) {
        watchingArea_ = true;
        active_ = sub->mdiArea()->activeSubWindow() == sub;
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            // The area tells "none" as the program loses the keyboard (to another program) and
            // this window again as it comes back: the same child active all along is no
            // activation, and reads nothing again.
            if (!active)
                return;
            const bool again = active == sub && !active_;
            active_ = active == sub;
            // An activation that comes while a message waits for its answer (the program got the
            // keyboard back from another one by a click on the message, or on a window under it)
            // does nothing: the message is told once, and nothing under it writes or asks.
            if (again && !modalWindowAbove(window_))
                runActivated(activated_); // the last step
        });
    }
    return false;
}

} // namespace pv::forms
