#pragma once

// The rules this unit keeps, case by case.
//
// a message is told once: while a modal window waits for its answer above a child window (a
// message box, also after another program had the keyboard and a click on the message or on a
// window under it brought the program back), that window's activation runs nothing (no re-read, no
// write, no message), and a step a refusal's message set going (the refused place taken back)
// waits until the message is answered; so do the messages told after their event: a box's refusal
// let go as the keyboard went to another window on a file that cannot be stored (waits for every
// message up), and a read that met a damaged file's damage (waits for one above the window that
// read, and is told also when that window went meanwhile: `forms::afterModalWindowsAboveKept`; a
// dialog that read tells it over itself). The box for an error a handler let out still comes on a
// plain timer, over whatever is up

#include <QObject>

#include <functional>

class QWidget;

namespace pv::forms {

// Runs `activated` whenever `window`, a child window of the main window, becomes the active
// window: when first shown and whenever its sub-window is activated after another child window
// was (a return from another program, the same child active all along, is none). It runs inside Qt's show
// or activation, so it lets no events run (letPendingEventsRun throws there): a step that must
// come after the waiting events is queued as a step of its own. An activation while a modal
// window waits above it (a message box the program took the keyboard back to) runs nothing.
class ActivationWatch : public QObject {
public:
    // Whether a window's activation callback runs now (what it reads again is read for the press
    // that activated the window, if one did).
    static bool underWay();

    ActivationWatch(QWidget* window, std::function<void()> activated);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> activated_;
    bool watchingArea_ = false;
    bool shown_ = false;
    bool active_ = false; // the active child window, the last the area named
};

} // namespace pv::forms
