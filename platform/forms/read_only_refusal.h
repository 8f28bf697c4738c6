#pragma once

class QWidget;

namespace pv {
class RuntimeError;
}

namespace pv::forms {

// A write refused because the club file is open read-only (damaged or write-protected): no retry
// could store it, so no window keeps the edits or stays open for one, and the caller drops them.
// The first such refusal in `window` is told (titled "Fejl"); later ones there are quiet, as the
// person knows by then that nothing is stored. False, and nothing shown, for any other error.
bool tellReadOnlyRefusal(QWidget* window, const RuntimeError& e);

} // namespace pv::forms
