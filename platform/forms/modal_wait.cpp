/*
 * Puts a step off until no modal window stands above its context. Each try runs from a zero timer;
 * where a modal window blocks it, a ModalWait watches that window and, once it hides or is
 * destroyed, starts a new try, so successive modal windows are waited out one by one.
 */
#include "platform/forms/modal_wait.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace pv::forms {

namespace {

// Waits for the modal window it watches to go, then tries the step again (another modal window
// may stand there by then). A child of the step's owner, so that it goes with it.
class ModalWait : public QObject {
public:
    ModalWait(QObject* owner, QWidget* modal, std::function<void()> again)
        : QObject(owner), modal_(modal), again_(std::move(again))
    {
        modal->installEventFilter(this);
        connect(modal, &QObject::destroyed, this, &ModalWait::gone);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == modal_ && event->type() == QEvent::Hide)
            gone();
        return false;
    }

private:
    void gone()
    {
        // Hiding and destruction can both report the same window; done_ lets the step be queued
        // once only.
        if (done_)
            return;
        done_ = true;
        if (modal_)
            modal_->removeEventFilter(this);
        // Called from inside the hide event, this only queues another zero timer; the step does
        // not run here.
        again_();
        deleteLater();
    }

    QPointer<QWidget> modal_;
    std::function<void()> again_;
    bool done_ = false;
};

} // namespace

bool modalWindowAbove(const QWidget* w)
{
    QWidget* modal = QApplication::activeModalWidget();
    // isAncestorOf stops at window borders, so a separate window parented to the modal one still
    // counts as beneath it.
    return modal && !(w && (modal == w || modal->isAncestorOf(w)));
}

void afterModalWindowsAbove(QObject* context, std::function<void()> step)
{
    if (!context)
        return;
    QTimer::singleShot(0, context, [context, step = std::move(step)]() mutable {
        if (modalWindowAbove(qobject_cast<QWidget*>(context)))
            new ModalWait(context, QApplication::activeModalWidget(),
                          [context, step = std::move(step)]() mutable { afterModalWindowsAbove(context, std::move(step)); });
        else
            step();
    });
}

void afterModalWindowsAboveKept(const QPointer<QWidget>& window, std::function<void()> step)
{
    // With qApp as context the timer outlives the window, whose pointer then reads null.
    QTimer::singleShot(0, qApp, [window, step = std::move(step)]() mutable {
        if (modalWindowAbove(window.data()))
            new ModalWait(qApp, QApplication::activeModalWidget(),
                          [window, step = std::move(step)]() mutable { afterModalWindowsAboveKept(window, std::move(step)); });
        else
            step();
    });
}

} // namespace pv::forms
