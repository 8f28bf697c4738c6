#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace pv::forms {

// The program's loaded windows, by name (the window's objectName), in the order they were loaded.
// A window is loaded from loadForm() until unloadForm() or its destruction, whether or not it is
// visible: a dialog that closes by hiding stays loaded.

// Adds `window` to the loaded windows (once; its objectName is its name).
void loadForm(QWidget* window);
// Closes `window` (an MDI child closes with its sub-window) and, unless its close handler
// refused, removes it from the loaded windows at once and deletes it later. Returns false when
// the close was refused; a window that is not loaded is only closed. After a refusal the focus
// leaves the button that asked for the close ("Luk") for the control it came from.
bool unloadForm(QWidget* window);
// Marks the frame of a child window that closed or hid itself by its own way ("Luk", Esc, the
// frame's close box) as going: it is deleted at the next turn of events. Unloading the window
// meanwhile (the program's end in the same turn) closes nothing a second time, as its close
// handler would run again inside the frame's own close and could let the frame's deletion run.
void markFrameGoing(QWidget* frame, bool going);
// The loaded windows in load order.
QList<QWidget*> loadedForms();
// The first loaded window whose name equals `name` exactly (case-sensitive), or nullptr.
QWidget* findForm(const QString& name);
// True when a loaded window's name equals `name` exactly (case-sensitive).
bool IsFormLoaded(const QString& name);

} // namespace pv::forms
