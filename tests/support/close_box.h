#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <optional>

namespace pv::test {

// The close box in the frame of a child window, where a person's click finds it.

// A frame learns where its title bar's controls lie a moment after it changed size (Qt's frame
// restarts a 200 ms timer at each resize and places them when it fires); a press before then acts
// on the title bar of its old size, where the new close box may lie in what was the bar to move it
// by. A person's pointer takes longer than that to get there: the waits below last until each
// resized frame's timer has fired, however late a loaded machine fires it.
inline constexpr int kFrameSettleMs = 300;
// How long after the last resize the wait gives up on a frame's timer (a frame that placed its
// controls without one, or one late beyond any load): the press then shows what it met.
inline constexpr int kFrameSettleLimitMs = 2000;

namespace detail {

inline QElapsedTimer& lastFrameResize()
{
    static QElapsedTimer timer;
    return timer;
}

// The frames resized whose title bar has not been placed for the new size yet.
inline QList<QPointer<QMdiSubWindow>>& unsettledFrames()
{
    static QList<QPointer<QMdiSubWindow>> frames;
    return frames;
}

class FrameResizeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(watched);
        if (!frame)
            return false;
        if (event->type() == QEvent::Resize) {
            lastFrameResize().start();
            if (!unsettledFrames().contains(frame))
                unsettledFrames().append(frame);
        } else if (event->type() == QEvent::Timer && unsettledFrames().contains(frame)) {
            // The frame's own resize timer (the only one it runs 200 ms after a resize); one
            // that fires sooner is not it.
            if (!lastFrameResize().isValid() || lastFrameResize().elapsed() >= 190)
                QTimer::singleShot(0, qApp, [f = QPointer<QMdiSubWindow>(frame)] { unsettledFrames().removeAll(f); });
        }
        return false;
    }
};

} // namespace detail

// Notes each resize of a child window's frame from now on, for waitForFramesToSettle(); once per
// application. The fixtures that drive whole windows call it before the windows open.
inline void watchFrameResizes()
{
    static QPointer<QObject> watch;
    if (watch || !qApp)
        return;
    watch = new detail::FrameResizeWatch(qApp);
    qApp->installEventFilter(watch);
}

// Waits until every frame resized a moment ago has placed its title bar's controls for its new
// size, as a person's pointer gets there only after that.
inline void waitForFramesToSettle()
{
    const QElapsedTimer& last = detail::lastFrameResize();
    if (last.isValid() && !last.hasExpired(kFrameSettleMs))
        QTest::qWait(int(kFrameSettleMs - last.elapsed()));
    if (!last.isValid())
        return;
    (void)QTest::qWaitFor(
        [&last] {
            detail::unsettledFrames().removeAll(nullptr);
            return detail::unsettledFrames().isEmpty() || last.hasExpired(kFrameSettleLimitMs);
        },
        kFrameSettleLimitMs);
}

// The middle of the close box of the frame, in the frame's coordinates: nothing when the frame is
// too narrow to draw one a click reaches (many windows side by side), or when the frame has no
// title bar (maximised, minimised: then its close is the way).
inline std::optional<QPoint> closeBoxOf(QMdiSubWindow* frame)
{
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.state |= QStyle::State_Active;
    option.titleBarState |= QStyle::State_Active;
    option.text = frame->windowTitle();
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
    const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
    option.rect = QRect(border, border, frame->width() - 2 * border, height);
    const QRect box = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame);
    if (box.isEmpty() || !option.rect.contains(box)
        || frame->style()->hitTestComplexControl(QStyle::CC_TitleBar, &option, box.center(), frame)
               != QStyle::SC_TitleBarCloseButton)
        return std::nullopt;
    return box.center();
}

} // namespace pv::test
