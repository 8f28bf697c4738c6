#pragma once

namespace pv::lofts {

// Makes the lofts' windows known to the program: the loft list, the loft dialog, the station
// list, the ring series and the ring-number chooser.
void installLofts();

} // namespace pv::lofts
