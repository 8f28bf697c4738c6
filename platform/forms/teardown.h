#pragma once

class QWidget;

namespace pv::forms {

// Makes a widget tree that is about to be destroyed quiet: no signal of a widget or object in it
// reaches a slot any more, and the focus leaves it without a focus event. A window's members die
// before its children (Qt deletes those in ~QWidget), so a child's last signal (a combo's
// `activated` or a box's `editingFinished` when the focus goes) or a filter on its last focus
// event would otherwise run a window's slot in a half-destroyed window.
void quietForDestruction(QWidget* root);

// The application's filter that quiets every widget tree before a deferred delete destroys it
// (deleteLater, a window closed with WA_DeleteOnClose, unloadForm). Installed once, by loadForm.
void installTeardownGuard();

} // namespace pv::forms
