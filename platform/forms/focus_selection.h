#pragma once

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
