#pragma once

namespace pv::forms {

// A group of option buttons is one stop of the tab chain, its chosen option, as on every
// Windows-style desktop: Tab or Shift+Tab into the group lands on the option that is chosen, and
// the arrows move within the group, choosing as they go (Qt's own arrows, which choose only from
// the chosen option). Qt by itself keeps the stop on the option focused last, or on the first
// while none was, whatever the program chose meanwhile; Up there did nothing. A group is the
// exclusive button group an option is in, or else its auto-exclusive siblings; a group whose
// chosen option is disabled or hidden keeps Qt's way. Installed once for the program (the core's
// install).
void installOptionGroupStops();

} // namespace pv::forms
