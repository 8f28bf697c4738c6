#pragma once

#include "tests/support/event_wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QList>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace pv::test {

// The close box in the frame of a child window, where a person's click finds it.

// A frame learns where its title bar's controls lie a moment after it changed size while shown:
// it restarts a 200 ms timer at each resize and places them when the timer fires (or at once when
// its activation changes, which stops the timer). A press before then acts on the title bar of its
// old size, where the new close box may lie in what was the bar to move it by. A person's pointer
// takes longer than that to get there. The frame runs no other timer of that length.
inline constexpr int kFramePlacesControlsAfterMs = 200;

// Whether `frame` has yet to place its title bar's controls for its size.
inline bool placesControlsLater(const QMdiSubWindow* frame)
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(frame->thread());
    if (!dispatcher)
        return false;
    const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(const_cast<QMdiSubWindow*>(frame));
    return std::any_of(timers.begin(), timers.end(), [](const QAbstractEventDispatcher::TimerInfo& timer) {
        return timer.interval == kFramePlacesControlsAfterMs;
    });
}

// Waits until every child window's frame has placed its title bar's controls for its size, as a
// person's pointer gets there only after that: ends as the last frame's timer fires, at once when
// none runs. Fails the test when one never fires.
inline void waitForFramesToSettle()
{
    const auto settled = [] {
        const QWidgetList widgets = QApplication::allWidgets();
        return std::none_of(widgets.begin(), widgets.end(), [](QWidget* w) {
            auto* frame = qobject_cast<QMdiSubWindow*>(w);
            return frame && placesControlsLater(frame);
        });
    };
    if (!waitForEvent(settled))
        ADD_FAILURE() << "a window's frame never placed its title bar's controls";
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
