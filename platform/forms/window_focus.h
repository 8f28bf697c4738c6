#pragma once

class QWidget;

namespace pv::forms {

// Where the keyboard goes in a window that comes to the front.

// Makes `window` the active child of the main window (or raises and activates it when it stands
// on its own), and the keyboard goes to it: to the control inside it that has the focus already,
// else the one it had last, else its first control. The window itself never holds the focus,
// where keys would go nowhere.
void bringToFront(QWidget* window);
// The first control of `window` that Tab stops at (a box, a grid, a button), visible and enabled;
// never a tab control's row of tabs, which heads the chain but takes no typing. nullptr when
// there is none.
QWidget* firstControl(QWidget* window);

} // namespace pv::forms
