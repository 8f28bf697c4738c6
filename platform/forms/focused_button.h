#pragma once

class QEvent;
class QObject;
class QWidget;

namespace pv::forms {

// Enter presses the button that has the keyboard, as on every Windows-style desktop: a push
// button with the focus takes Enter (on the main keyboard or the keypad, without Shift, Ctrl or
// Alt) and is pressed once, at the key's press. A window's default button (setDefaultButton) is
// pressed by Enter only while no button has the keyboard; the default never moves to the button
// focused last. Installed once for the program (the core's install); setDefaultButton and
// EnterAsTab put it in too, for the dialogs that rely on it.
void installFocusedButtonTakesEnter();

// The control a person's plain Enter (on the main keyboard or the keypad, without Shift, Ctrl or
// Alt) is pressed on, when `event` is that press as it first comes to the focused control;
// nullptr for any other event, and for the same key on its way on to the control's parents.
QWidget* plainEnterTo(QObject* watched, QEvent* event);

} // namespace pv::forms
