#pragma once

namespace pv::forms {

// A modal window that closes while it has the activation (or while none of the program's windows
// has it) hands the activation to the window under it: the next modal window, else its parent's
// window. Left to itself, a window manager may lose the keyboard when two stacked modal windows
// close at once (a dialog that ends with a message box): openbox finds the dialog on its way out
// and its parent still blocked by it, and focuses nothing. Installed once, for the whole
// application.
void installActivationHandBack();

} // namespace pv::forms
