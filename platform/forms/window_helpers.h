#pragma once

// The rules this unit keeps, case by case.
//
// a handler that lets pending events run before it goes on (repaints, queued signals, posted keys,
// timers): the user's own keys and clicks wait until it has ended, so they never enter it again
// from inside itself; a handler that events can still reach again (an activation brought about
// anew, a refresh) guards itself; no code but this helper, long work's own yield and the
// start-up's splash calls Qt's `processEvents` (the test
// `EventRuns.NoHandlerLetsEventsRunPastTheProgramsHelper`); a handler that goes on after them
// checks that its object still stands (`letPendingEventsRun(this)` is false when an event that ran
// destroyed it) and does nothing more for a window those events closed. A message box or a dialog
// is modal: while its loop runs the person's keys and clicks reach no other window, so only what
// code queued (a close the program posted, a timer) can close a window there. Held across one, by
// `QPointer`: the grid and the data control across every signal they emit to a handler that may
// show one (`beforeColUpdate`, `afterColUpdate`, `beforeUpdate`, `afterUpdate`, `beforeInsert`,
// `beforeDelete`, `keyDown`, `keyPress`, the typed text's `change`, `validate`): gone, they touch
// nothing of themselves and stop as at a refusal (false, or `kCancelledByBoundControl` from a row
// write), so their callers stop too; a grid's row save says which it was (`forms::RowSave`:
// stored, refused or gone, also after the read-only message), and so does a window's store of its
// pending rows (`storePendingRows`), while the loops over a window's data controls
// (`CloseDataControls`, `StoreDataControls`, `CloseDataControlsOrDiscard`) answer false and stop
// at the first control whose message's events deleted the window; a refused row held for mending
// is one step (`DataGrid::saveRowOrHold`); and the window handlers that read their window after a
// message such a close can meet: the race window's switch of week or colour code after
// `InitKapflyvning`'s error, its close after a failed store, its header's refusals of a shown row,
// the arrivals grid's clock dialog, the entries' refusal of a stale list, the loft window's change
// of a loft's code. Any other handler reads its window after its message unchecked. No events run
// inside a signal or event that code is delivering and goes on after: while a data control shows a
// row (its bound controls' change signals, `reposition`) or a window's activation callback runs
// (`forms::ActivationWatch`), letting them run is a programming error (a message box's loop opened
// there is a run of its own): the tests throw `std::logic_error` there; the running program
// (`forms::skipForbiddenPumps`, set in `app/main.cpp`) logs it and lets no event run, as no
// exception may pass through Qt's delivery of a signal or an event; a step that must come after
// the waiting events is queued as a step of its own

#include "platform/shell/busy.h"
#include "platform/value/variant.h"

#include <QString>

class QKeyEvent;
class QLineEdit;
class QObject;
class QPushButton;
class QRect;
class QTableView;
class QWidget;

namespace pv::forms {

// The busy pointer (shell/busy.h). SetBusy(true) enters a busy section and SetBusy(false) leaves
// one; the hourglass shows from the first entry until the count is back at 0, once
// installBusyCursor() made the override cursor its indicator. A release without a matching entry
// is ignored, so the count never goes below zero. BusySection pairs them on every way out.
inline void SetBusy(bool busy) { shell::setBusy(busy); }
inline int busyCount() { return shell::busyCount(); }
using shell::BusySection;
void installBusyCursor();

// A top-level window with a fixed dialog frame (Qt::MSWindowsFixedSizeDialogHint) is held at the
// size it shows with, so a window manager offers no resize handle along its edge and no maximise
// button; one narrower than its title is first widened to titleBarWidth, where its maximum width
// allows. Installed once for the program (the core's install).
void installFixedDialogFrames();
// The width a window's frame needs to show its whole title beside the frame's icon and buttons.
int titleBarWidth(const QWidget* window);

// Gives a control its name (its objectName, by which tests and the window's own code find it)
// and returns it: `Uge = named(new QComboBox, "Uge");`.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// Makes `box` one the user cannot change: read-only, no tab stop (a click still selects its text
// for copying) and drawn on the window's colour, so that nobody types into it in vain.
void lockBox(QLineEdit* box);

// Makes `button` the button of `dialog` that Enter presses while no button has the keyboard; with
// nullptr Enter presses none then. A button with the keyboard takes Enter itself
// (focused_button.h); the default never moves to the button focused last. Called once the
// dialog's buttons exist.
void setDefaultButton(QWidget* dialog, QPushButton* button);

// Places a top-level window in the middle of the available part of its screen, and an MDI child
// in the middle of the main window's client area, shrunk to fit there when larger. A window not
// shown yet is placed when it is first shown, with the size it has then.
void CenterForm(QWidget* window);

// Whether the frame a window manager reports round a top-level window (`frame`, the window itself
// at `window`) is whole, so that a window centred with it lands in the middle: never while it is
// smaller than the window or beside it (still being put together), nor while a window the window
// manager decorates (`decorated`: a framed window or dialog on a desktop) reads as its own frame.
// CenterForm places a window again once its frame is whole.
bool frameIsWhole(const QRect& frame, const QRect& window, bool decorated);

// Makes an MDI child fill the main window's client area (without the maximised state). Ends
// quietly when the window is not an MDI child.
void MaximizeChild(QWidget* window);

// Shows `list` as a drop-down under the current cell of `grid`, both children of the same
// window: at the left edge of the current column and just below the current row (offsets in
// pixels), 121 pixels high but never taller than the window, moved up so that it ends at the
// window's bottom edge when it would pass it. A list of items is made at least as wide as its
// longest item; the width is not kept inside the window. The list is shown, raised and given the
// focus.
void ShowDropDownList(QWidget* list, QTableView* grid, int xOffset, int yOffset);

// Lets the events waiting in the queue run (repaints, queued signals, posted keys, timers), as a
// handler does before it goes on. The user's own keys and clicks wait until the handler has
// ended: they are handled in their order and never enter the handler again from inside itself.
// While a NoEventsRunHere stands it throws std::logic_error, a programming error; in the running
// program (skipForbiddenPumps) it logs the error and lets no event run there.
void letPendingEventsRun();
// The same, for a handler of `owner` that goes on afterwards: false when `owner` was destroyed
// by an event that ran (its window closed and deleted), and the handler then returns at once,
// touching nothing of it.
[[nodiscard]] bool letPendingEventsRun(const QObject* owner);

// Held by code that others' code is inside of as it runs (a data control showing a row: the
// handlers of its controls' signals; a window's activation callback: Qt's show or activation),
// for as long as it runs: the code it returns to goes on with what it had, so the events it
// lets run must not close or delete their window meanwhile. While one stands, a handler that
// lets events run is a programming error (letPendingEventsRun throws): such a step runs after,
// as a step of its own. A modal loop opened meanwhile (a message box) is a run of its own.
// The running program's way with a pump where no events may run: logged and skipped, the handler
// going on without them. Qt carries no exception through its delivery of a signal or an event,
// so the program never throws one there; the tests keep the throw, which fails the test.
void skipForbiddenPumps(bool skip = true);

class NoEventsRunHere {
public:
    // `what` names the code for the error: "a data control shows a row".
    explicit NoEventsRunHere(const char* what);
    ~NoEventsRunHere();
    NoEventsRunHere(const NoEventsRunHere&) = delete;
    NoEventsRunHere& operator=(const NoEventsRunHere&) = delete;

private:
    friend void letPendingEventsRun();
    const char* what_;
    int loopLevel_;
    NoEventsRunHere* outer_;
};

// Sends keystrokes in the send-keys notation ("{Down}", "{Tab}", "{Enter}" or "~", "{Esc}",
// "{F4}", "+{Tab}" for Shift, "^" Ctrl, "%" Alt, plain characters) to the focused widget. With
// `wait` the keys are delivered before the call returns; without it they are queued and arrive
// as ordinary key events later.
void SendKeys(const QString& keys, bool wait = false);

// Whether `event` is a key SendKeys sent: the program's own (a typing aid's move on), no person's.
bool isSentKey(const QKeyEvent* event);

// Sends keystrokes to the focused widget and returns after they were handled. The Num Lock state
// is not touched by key sending on this platform, so there is nothing to restore. Errors end the
// call quietly.
void SendKeysNumLock(const QString& keys);

// Takes the key code of a key event and returns Empty; it has no effect.
Variant KeyDownHook(int keyCode);

} // namespace pv::forms
