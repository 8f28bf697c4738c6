#pragma once

namespace pv::races {

// Registers the race list, the race dialog and the new-race dialog with the program.
void installRaces();

} // namespace pv::races
