#pragma once

#include <QList>
#include <QPoint>

#include <memory>

class QMdiSubWindow;
class QRect;
class QWidget;

namespace pv::forms {

// A person's press on a window that a modal window blocks reaches no control: Qt drops it without
// an event, also when the modal window has not come on the screen yet and the person saw nothing
// in the way. A handler that opens a modal dialog and must learn what the person asked for
// meanwhile (a close, by the window's "Luk" or its frame's close box) watches such presses while
// the dialog is up, and carries the request out once the dialog is answered.
// The presses are read from the window system's own events, on the X11 platform the program runs
// on; elsewhere none is seen.
class BlockedPresses {
public:
    // Watches from now until destroyed.
    BlockedPresses();
    ~BlockedPresses();
    BlockedPresses(const BlockedPresses&) = delete;
    BlockedPresses& operator=(const BlockedPresses&) = delete;

    // Whether a press of the left button made while a modal window was up landed on `control`, as
    // it is shown now, in a window that modal window blocked.
    bool landedOn(const QWidget* control) const;
    // Whether one landed on the close box of `frame`'s title bar.
    bool landedOnCloseBox(const QMdiSubWindow* frame) const;

private:
    struct Press {
        unsigned long long window = 0; // the native window the press went to
        QPoint at;                     // on the screen, in device-independent pixels
    };
    class Filter;
    bool landedIn(const QWidget* inWindow, const QRect& onScreen) const;

    std::unique_ptr<Filter> filter_;
};

} // namespace pv::forms
