#pragma once

// The rules this unit keeps, case by case.
//
// leave check that can refuse and keep the focus (not toward cancel/close); it runs only when the
// keyboard moves to another control or window (Tab, a click, a shortcut, Ctrl+F6), never for a
// look into a menu, a dropped list, a context menu or a message box (`forms::keyboardMoves`, which
// every control that watches its own focus-out asks too: grids and the race window's tabs; the
// loft window's number and name, the print form's and the export's boxes that act on a leave use
// the check itself; a grid is not left when a click on a control that takes no focus hands the
// keyboard to its child window's frame for a moment); a look into a menu that ends on another
// control is a leave of the box, and so is Tab or Shift+Tab in the menu bar the look left holding
// the keyboard (it goes on from the box, as if pressed there); a refusal the check told itself
// (`forms::toldRefusal()`) holds the box without a second message, the next control never getting
// the focus; the refused click is dropped, and when its release never comes back (it went to the
// message box) the next click on that control acts; a close that moves no focus (the program's
// end) runs the check of the box the user is in first, unless cancel/close are given, which let
// the window close freely (its frame's close box too). Every refusal holds its box one way
// (`forms::holdRefusedBox`: the keyboard back, the whole text selected), also after a close by the
// keys that never moved the focus. Where the box cannot be stored (the file it stores in has been
// opened read-only: `Database::nothingCanBeStored` of that open, never of the process; one
// registry, `forms::storesInto`, names the file of each box, and every question about a box reads
// it: its leave checks, its number check, its first edit. A bound box registers its data control's
// file by its binding, a box shown apart from its field by `forms::storesThrough`, a box the
// window's code writes its file once by `forms::tellAtFirstEdit`) a refusal still holds the focus
// within its window, but a move to another window is let go and told once the click or key that
// moved it has done its work (a message box in the middle of a click would take its release), and
// a close runs no check, whichever way out: the keys, the frame's close box, the program's end and
// the window's "Luk" (`forms::SetWayOut`). A window that stands for a record the file no longer
// holds (`forms::recordOfWindowGone`, asked as the keyboard goes to a way out or the window closes)
// closes the same way, whatever box or cell holds the keyboard, and its close drops and names what
// is typed once (`forms::closesForGoneRecord`). A box stored through nothing keeps its checks. The
// events a check lets run may delete its window: nothing of the box or its check is read after
// that, and the event goes no further

#include "platform/dao/dao_types.h"
#include "platform/interaction/interaction.h"

#include <QList>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace pv::forms {

// A check that runs when the focus leaves a box for another control of the same window. It may
// tidy the box's text; it returns the message that refuses the leave, or nothing to let the focus
// go.
using LeaveCheck = std::function<std::optional<Message>()>;

// Puts `check` on `box`. When it refuses, its message is shown once through the interaction
// service and the focus stays in the box: the control the user moved to (by Tab, Enter as Tab or
// a click) does not get it, and a click that moved it does not act.
// The check does not run when the focus goes to one of the `freePassage` controls (the dialog's
// cancel and close buttons), leaves the top-level window (another program, the check's own
// message box) or is no move of the keyboard at all (a look into a menu, a drop-down list, a
// context menu: forms::keyboardMoves). While one check runs no other does, so two refusing boxes never send the focus
// back and forth.
// Closing the window is one more way of leaving the box. With `freePassage` given the window
// closes freely, as by its close buttons: its frame's close box and the program's end included.
// Without, a close while the box has the focus runs the check first, however the close came (the
// frame's close box, the program's end, the keyboard), and a refusal keeps the window open.
void SetLeaveCheck(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage = {});

// Puts in the rule of the checks (the event rule LeaveChecks). SetLeaveCheck does so itself; the
// core's install does so for the boxes that watch their own focus-out: a look into a menu that
// ends on another control is a leave of the control the look began in, which then hears its
// focus-out (forms::keyboardMoves tells a look from a move).
void installLeaveChecks();

// A refusal the check has told already (its own message box, a question it asked): the box is
// held as by any refusal, with nothing shown a second time. The focus never reaches the control
// the person moved to.
Message toldRefusal();
bool isToldRefusal(const Message& refusal);

// Holds a refused box for correction, the one way every refusal does: the keyboard goes back to
// it and its whole text is selected, so the next key replaces what was refused rather than
// joining it, whether the focus had left it (Tab, a click) or never did (a close by the keys).
void holdRefusedBox(QWidget* box);

// Where the box's text cannot be stored (the file it stores in, stored_into.h, is open read-only:
// write-protected or damaged, dao::Database::nothingCanBeStored), a refusal guards nothing
// stored: it still holds the focus within its window (whose buttons may act on the box), but a
// move to another window is told and let go, and a close runs no check (the frame's close box,
// the keys, the program's end, the window's ways out), so a box that could never be stored keeps
// no one. A box stored in nothing (a print's, a search's) keeps its checks.

// `button` closes its window ("Luk"): where the window's boxes cannot be stored, leaving one for it
// runs no check.
void SetWayOut(QWidget* button);

// Whether the keyboard went from `from` (a box, a grid) to `next` to close `from`'s window (to one
// of its ways out, SetWayOut, or to its frame, for a press on the close box) while the window
// stands for a record the file no longer holds (recordOfWindowGone, asked now): no check of
// `from` runs then, as nothing of it could be stored; the close drops and names what it holds.
bool leftToCloseGoneRecord(QWidget* from, QWidget* next);

// Puts on `box`, whose text goes into a number field, the check its field's type makes: a text
// the field cannot take ("abc", a number beyond its range) is refused as the box is left, with
// the message its write would give ("Fejl ved konvertering af datatype.", titled "Fejl"), so the
// person learns which box is wrong; a blank text (empty or spaces) passes, and so does any text
// where nothing can be stored (its close says so once). `fieldType` gives the
// type when the check runs (none: nothing to check); dates and texts have checks of their own.
void SetNumberCheck(QLineEdit* box, std::function<std::optional<dao::FieldType>()> fieldType);

} // namespace pv::forms
