#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <optional>

namespace pv::test {

// The close box in the frame of a child window, where a person's click finds it.

// A frame learns where its title bar's controls lie a moment after it changed size (Qt's frame:
// 200 ms); a press before then acts on the title bar of its old size, where the new close box may
// lie in what was the bar to move it by. A person's pointer takes longer than that to get there
// (the margin: a timer fires late on a loaded machine).
inline constexpr int kFrameSettleMs = 300;

namespace detail {

inline QElapsedTimer& lastFrameResize()
{
    static QElapsedTimer timer;
    return timer;
}

class FrameResizeWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && qobject_cast<QMdiSubWindow*>(watched))
            lastFrameResize().start();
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

// Waits until a frame resized a moment ago has placed its title bar's controls for its new size,
// as a person's pointer gets there only after that.
inline void waitForFramesToSettle()
{
    const QElapsedTimer& last = detail::lastFrameResize();
    if (last.isValid() && !last.hasExpired(kFrameSettleMs))
        QTest::qWait(int(kFrameSettleMs - last.elapsed()));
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
