#pragma once

// The rules this unit keeps, case by case.
//
// a window's pending grid rows stored as it closes, by any way out (its frame's close box,
// Ctrl+F4, "Luk", Esc, the program's end): the cell being edited and the row go through the grid's
// own checks (none for a window whose record went: its close drops and names what is typed,
// `forms::closesForGoneRecord`); a refusal keeps the window, the grid showing why (a check whose
// refusal says nothing while editing, the arrival grid's clock asked for, says at a close what lets the window go:
// `forms::windowClosingWithPendingRows()`); the keyboard goes back to the refused cell's open
// editor, so that leaving the window asks again as every leave of that cell does (a grid left
// while its cell's editor is open, from the editor or the grid itself, commits the cell through
// its check, and only a taken cell goes on to the row's `lostFocus`; a cell refused there keeps
// its cursor and selection as its check left them, as the editor's own handling of that leave
// comes after the refusal took the keyboard back). A press on another grid whose keyboard a
// refused cell or row took back does nothing more there: no second leave of the refused cell, no
// move of that grid's cursor. A typed cell stays until it is stored through its check or undone
// (Esc): a data control's write takes a cell a bound grid holds open through its check first
// (`BoundControl::holdsTyping`, `takeTyping`), and its `refresh` (a window's re-read on activation
// among them) reads, writes and drops nothing while one is open; an open cell's editor gets the
// stored text only as it opens, so nothing announced over the cell later (its column locked again,
// its row read again) writes into it, and a column locked as it was announces nothing. The
// program's end asks every shown window what its close asks, closing none
// (`forms::checkBeforeClose`: its focused box's check and its pending rows through the close's own
// rules, then its `forms::CloseChecks`: the race window's sport-pigeon check and row, the loft
// window's edits, the championship's row, the stakes window's question and stores, each writing
// what its close writes), and closes them only when all passed: a refusal leaves every window as
// it was, and an answer given for that end is forgotten (`CloseChecks::closeNotComing`). A click
// on a row's selector makes that row current; only the press moves the cursor, through the grid's
// own move (its checks, the window's column rules, the scroll into view, which every move of the
// cursor ends with, also where a column was widened while the grid stood scrolled to its end and
// its scroll bar's value did not change): a pointer that moves with the button down selects
// nothing and moves nothing; Tab past a grid's last cell goes on to the window's next control, and
// a grid entered by Tab (Shift+Tab) from another control starts on its current row at the first
// (last) column a person can type in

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

// The close of `window` (any way: its "Luk", its frame's close box, the keys, the program's end)
// where `window` stands for a record the file no longer holds (recordOfWindowGone, own_record.h):
// nothing of the window can be stored, so the close runs no check of a box or a pending grid row.
// What is typed and not stored is dropped and named in the one "Posten er slettet." told for the
// window: its data controls' edits, its grids' open cells, and the box the keyboard is in (or left
// for the close) where the window's code stores it (stored_into.h); nothing is told where nothing
// was typed. True then: the close goes on. False, and nothing done, for any other window. The
// guard below asks it of every close.
bool closesForGoneRecord(QWidget* window);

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
