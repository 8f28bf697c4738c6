#pragma once

namespace pv::forms {

// Alt with a letter (or any key that would type) is a command key, never text: a button's or a
// menu's shortcut when one carries that letter, and nothing at all when none does. Left to
// itself, Qt hands an Alt+letter that no shortcut takes to the focused box, which types the
// letter (Alt+L put "l" into an empty date box, whose check then refused every way out). The
// open menus keep Alt+letter for their entries. A button pressed by its letter acts at once, before
// the next key is read. Installed once, for the whole application.
void installAltLettersNeverType();

} // namespace pv::forms
