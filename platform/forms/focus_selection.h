#pragma once

// The rules this unit keeps, case by case.
//
// a box the window gives the focus itself (a tab page opening, a refused entry kept, `setFocus()`,
// a window's first box as the window first opens) has its text selected as after Tab, so typing
// replaces it, also when the window was not active as it did so (on a desktop the box hears of it
// only as the activation returns); clicks, the activation coming back to where it was and grid
// cell editors keep their cursor, and a box or a grid cell's editor whose window's frame takes the
// keyboard for a moment (a click on the window's title, or on a part of it that takes no focus,
// which the frame hands straight back) keeps its cursor and selection as they were, so a return to
// the program by the title leaves an open cell's selected text to be typed over. One rule selects
// (`forms::selectWholeText`: a line edit, an editable combo box, a spin box, never a read-only
// one), here and for a refused box held

class QWidget;

namespace pv::forms {

// A box that a window gives the focus itself (a tab page opening, a refused entry kept for
// correction, a window's first box as the window opens) has its text selected, as after Tab: what
// the person types then replaces it rather than joining it. A click still places the cursor, and a
// window that gets the activation back keeps the selection it had; so does a box, or a grid cell's
// editor, whose window's frame took the keyboard for a moment (a click on the window's title, or on
// a part of it that takes no focus). Cell editors of grids are otherwise left to their grid.
// Installed once, for the whole application.
void installFocusSelection();

// Selects the whole text of `box` (a line edit, an editable combo box's, a spin box), so that the
// next key replaces it; a read-only box, and any other control, is left as it is. The one way a
// box is selected as the program gives it the keyboard: the rule above, and a refused box held
// for correction (holdRefusedBox).
void selectWholeText(QWidget* box);

} // namespace pv::forms
