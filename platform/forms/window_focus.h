#pragma once

// The rules this unit keeps, case by case.
//
// a window brought forward (a list shown again by its "Vis" entry or shortcut, an open record,
// Ctrl+F6 and Ctrl+Tab, the "Vindue" menu's list) takes the keyboard: the control inside it that
// had it last (where that has gone since, a grid cell's editor closed as the window was left, the
// control round it that takes the keyboard: the grid, on the cell left;
// `forms::lastKeyboardPlace`), else its first control; the window itself never holds the focus.
// The keyboard moves before the frame is activated, so the control left hears of it while its
// window is still in front: a leave check or grid cell that refuses takes the keyboard back there,
// and the refusing window stays in front with the keyboard where the refusal points (Qt's own
// activation would drop the keyboard on the way and go on to the other window). The program's end
// brings each window forward as it asks it, leaving no control (`forms::bringForwardToAsk`), so a
// question or refusal is seen in its window

#include <Qt>

#include <functional>

class QMdiSubWindow;
class QRect;
class QWidget;

namespace pv::forms {

// Where the keyboard goes in a window that opens or comes to the front.

// The window `widget` is part of: its child window in the main window's frame, or its own
// top-level window. nullptr for nullptr.
QWidget* formOf(QWidget* widget);

// The close box of `frame`'s title bar, in the frame's coordinates, as its style draws it; empty
// while the frame is maximised (its close is then the main window's).
QRect closeBoxOf(const QMdiSubWindow* frame);

// Names `control` as the control `window` opens with. On the window's first activation, whenever
// it arrives, the keyboard goes there instead of where the activation would put it (the window's
// frame, its row of tabs, the first control of its tab chain); a control the window or the person
// chose first keeps it. The event rule FirstFocus (event_rules.h).
void setFirstControl(QWidget* window, QWidget* control);
// `window` opens with the keyboard in its first control (the one it named, else the first of its
// tab chain), as setFirstControl. The main window's children open so (addMdiChild).
void openOnFirstControl(QWidget* window);
// The first control of `window`: the one it named when that is visible and enabled, else the first
// control that Tab stops at (a box, a grid, a button), visible and enabled; never a tab control's
// row of tabs, which heads the chain but takes no typing. nullptr when there is none.
QWidget* firstControl(QWidget* window);

// The control inside `window` that had the keyboard last; where that one has gone since or is no
// longer shown (a grid cell's editor, closed as the keyboard left the window), the nearest control
// round it that takes the keyboard (the grid). nullptr when there is none. Noted for the windows
// that named their first control or were opened on it (every child window of the main window).
QWidget* lastKeyboardPlace(QWidget* window);

// Whether a focus-out or focus-in with `reason` is the keyboard moving between controls or
// windows (Tab, a click, a shortcut, Ctrl+F6, the program's own setFocus), which runs a box's
// leave check. A look into a menu (the menu bar taking the keyboard, a menu or a dropped list
// popping up) and the activation going to a message box or another program and coming back are
// not: the person never left the box.
bool keyboardMoves(Qt::FocusReason reason);

// Makes `window`, a child window of the main window, the active one (any other window raises
// std::logic_error), and the keyboard goes to it: to the control inside it that has the focus
// already, else the one it had last, else its first control. The window itself never holds the
// focus, where keys would go nowhere. The keyboard goes first, as a move of the person's: the
// control it leaves in the window in front runs its leave check there, and a refusal keeps that
// window in front with the keyboard where the refusal put it (`window` is not activated).
void bringToFront(QWidget* window);
// Brings `window` forward as bringToFront does, as the program's end asks it what its close asks:
// no control is left by that, so no leave check runs on the way.
void bringForwardToAsk(QWidget* window);

// Runs `open`, which opens another window over `mainWindow`'s active child window (a menu entry,
// its key), once the control the keyboard is in there has been left as by a move of the person's,
// so its check runs; a refusal keeps the keyboard in the child and nothing opens, nor when the
// events of the refusal's message deleted the child. When no window
// took the keyboard (a dialog that has closed, a command that opened nothing), it goes back where
// it was, as no control was left by the person.
void openAnotherWindow(QWidget* mainWindow, const std::function<void()>& open);

} // namespace pv::forms
