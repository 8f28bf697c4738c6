#pragma once

#include <QList>

class QWidget;

namespace pv::forms {

// Enter moves to the next field, for a whole dialog with one call: while `dialog` lives, Enter
// pressed without Shift, Ctrl or Alt (on the main keyboard or the keypad) on any of its controls
// is dropped and a Tab keystroke is delivered in its place, so the focus moves on in tab order.
// The key reaches the control unchanged where Enter has a meaning of its own:
//   - a grid (a table view and anything inside it, such as its cell editor);
//   - a multi-line box;
//   - a push or tool button with the focus: Enter presses it (focused_button.h);
//   - a combo box whose list is dropped down;
//   - the controls in `leaveAlone` and anything inside them.
// Check boxes, option buttons, one-line boxes, combo boxes and list boxes move on. Enter sent by
// the program (SendKeys "{Enter}") is treated as a typed one, so a box that is complete can move
// on by sending Enter.
void EnterAsTab(QWidget* dialog, const QList<QWidget*>& leaveAlone = {});

} // namespace pv::forms
