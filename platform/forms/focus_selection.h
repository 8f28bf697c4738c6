#pragma once

namespace pv::forms {

// A box that a window gives the focus itself (a tab page opening, a refused entry kept for
// correction, a window's first box as the window opens) has its text selected, as after Tab: what
// the person types then replaces it rather than joining it. A click still places the cursor, and a
// window that gets the activation back keeps the selection it had. Cell editors of grids are left
// to their grid. Installed once, for the whole application.
void installFocusSelection();

} // namespace pv::forms
