#include "platform/forms/long_work_host.h"

#include "platform/forms/window_focus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>

namespace pv::forms {

namespace {

// The child window's frame in the main window's area that holds `w`, else nullptr.
QMdiSubWindow* frameOf(QWidget* w)
{
    QWidget* form = formOf(w);
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
}

} // namespace

LongWorkHost::LongWorkHost(QWidget* window, QLabel* status, QAbstractButton* cancel)
    : QObject(window)
    , window_(window->window())
    , form_(window)
    , status_(status)
    , cancelButton_(cancel)
{
    if (QMdiSubWindow* frame = frameOf(window)) {
        frame_ = frame;
        form_ = frame->widget();
    } else {
        form_ = window_;
    }
    if (cancel) {
        connect(cancel, &QAbstractButton::clicked, this, [this] {
            if (running_)
                requestCancel();
        });
    }
}

LongWorkHost::~LongWorkHost() = default;

bool LongWorkHost::run(const std::function<void(LongWork&)>& work)
{
    if (running_)
        return false;
    running_ = true;
    cancel_ = false;
    qApp->installEventFilter(this);
    struct Finish {
        LongWorkHost* host;
        ~Finish()
        {
            qApp->removeEventFilter(host);
            host->running_ = false;
        }
    } finish{this};
    work(*this);
    return true;
}

void LongWorkHost::requestCancel()
{
    cancel_ = true;
}

void LongWorkHost::setStatus(const QString& text)
{
    if (status_) {
        status_->setText(text);
        status_->repaint();
    }
}

void LongWorkHost::yield()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool LongWorkHost::inWindow(QObject* object) const
{
    if (!window_ || !object->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(object);
    return w == window_ || window_->isAncestorOf(w);
}

bool LongWorkHost::onCancelButton(QObject* object) const
{
    if (!cancelButton_ || !object->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(object);
    return w == cancelButton_ || cancelButton_->isAncestorOf(w);
}

// A close of the work's window, its frame, or the top-level window that holds them.
bool LongWorkHost::closesTheWork(QObject* object) const
{
    return object == window_ || object == form_ || (frame_ && object == frame_);
}

// A press on the close box of the child window's frame: the frame's other buttons, its title bar
// and its edges stay still.
bool LongWorkHost::onFrameCloseBox(QObject* object, QEvent* event) const
{
    if (!frame_ || object != frame_)
        return false;
    const QRect box = closeBoxOf(qobject_cast<QMdiSubWindow*>(frame_.data()));
    return box.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
}

bool LongWorkHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!running_ || !inWindow(watched))
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // The close box is a way out like the cancel button and Esc: it stops the work, and the
        // window stays to say how the work ended.
        if (closesTheWork(watched)) {
            requestCancel();
            event->ignore();
            return true;
        }
        return false;
    case QEvent::ShortcutOverride:
        // Esc is the window's own key while work runs: no shortcut takes it first.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            requestCancel();
            return true;
        }
        return !onCancelButton(watched);
    case QEvent::KeyRelease:
        return !onCancelButton(watched);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return !onCancelButton(watched) && !onFrameCloseBox(watched, event);
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return !onCancelButton(watched);
    default:
        return false;
    }
}

} // namespace pv::forms
