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

// A read that met the damage of a club file opened read-only for it (dao::isDamagedRead): the
// handler that read it cannot go on, and no retry would read it. The first such read in `window`'s
// form is told (titled "Fejl", once the event is done); later ones there are quiet, as the person
// knows by then and every way out of the window still works. False for any other error.
bool tellDamagedRead(QWidget* window, const RuntimeError& e);

} // namespace pv::forms
