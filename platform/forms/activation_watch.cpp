#include "platform/forms/activation_watch.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace pv::forms {

ActivationWatch::ActivationWatch(QWidget* window, std::function<void()> activated)
    : QObject(window), window_(window), activated_(std::move(activated))
{
    window->installEventFilter(this);
}

bool ActivationWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    if (event->type() == QEvent::Show) {
        activated_();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()); sub && !watchingArea_) {
            watchingArea_ = true;
            connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
                if (active == sub)
                    activated_();
            });
        }
    }
    return false;
}

} // namespace pv::forms
