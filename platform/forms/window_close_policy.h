#pragma once

#include "platform/forms/data_grid.h"

#include <QList>

class QWidget;

namespace pv::forms {

// What a window's close must pass besides its own close handler: its grids' pending rows.

// Stores the pending row of every grid in `window` through the grid's checks, as leaving the row
// does: the cell being edited is committed, then the row written. Refused when a check refused or
// the write failed: that grid has said why and keeps the row, and the grids after it are not
// tried. A row the file refuses because it cannot be written (read-only) is dropped after its
// message: no later try could store it. Gone when the events of a message deleted the window:
// nothing more of it is touched, and its close goes no further.
[[nodiscard]] RowSave storePendingRows(QWidget* window);

// A window whose close runs checks of its own besides its boxes' and its grids' (a question, a
// save that can fail): the program's end asks them of every window before it closes any.
class CloseChecks {
public:
    virtual ~CloseChecks() = default;
    // Runs the checks the window's close runs and stores what it would store, closing nothing;
    // false when one refused (it has said why, and the window stays as it is, its typing in it).
    virtual bool passCloseChecks() = 0;
    // The close these checks were asked for does not come (another window refused the end): an
    // answer given for it is forgotten, and the next close asks again.
    virtual void closeNotComing() {}
};

// Asks `window` everything its close asks, closing nothing: the check of the box the keyboard is
// in, its pending grid rows (stored through their checks) and its own CloseChecks. False when one
// refused. True as well when the checks' events closed the window.
bool checkBeforeClose(QWidget* window);

// The rule (event_rules.h) that stores a loaded window's pending grid rows as it closes, whatever
// closes it (its frame's close box, Ctrl+F4, its own "Luk" or Esc, the program's end); a row
// refused keeps the window open. Installed once, by loadForm, which hands it the loaded windows.
void installPendingRowsGuard(QList<QWidget*> (*loadedWindows)());
// The window whose close the guard is storing the pending rows of now, else nullptr: a grid check
// that refuses without a word (the grid's own editing shows why) says there what keeps it open.
QWidget* windowClosingWithPendingRows();

} // namespace pv::forms
