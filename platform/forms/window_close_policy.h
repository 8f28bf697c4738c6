#pragma once

#include <QList>

class QWidget;

namespace pv::forms {

// What a window's close must pass besides its own close handler: its grids' pending rows.

// Stores the pending row of every grid in `window` through the grid's checks, as leaving the row
// does: the cell being edited is committed, then the row written. False when a check refused or
// the write failed: that grid has said why and keeps the row, and the grids after it are not
// tried. A row the file refuses because it cannot be written (read-only) is dropped after its
// message: no later try could store it.
bool storePendingRows(QWidget* window);

// The rule (event_rules.h) that stores a loaded window's pending grid rows as it closes, whatever
// closes it (its frame's close box, Ctrl+F4, its own "Luk" or Esc, the program's end); a row
// refused keeps the window open. Installed once, by loadForm, which hands it the loaded windows.
void installPendingRowsGuard(QList<QWidget*> (*loadedWindows)());
// The window whose close the guard is storing the pending rows of now, else nullptr: a grid check
// that refuses without a word (the grid's own editing shows why) says there what keeps it open.
QWidget* windowClosingWithPendingRows();

} // namespace pv::forms
