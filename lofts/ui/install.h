#pragma once

namespace pv::lofts {

// Makes the lofts' windows known to the program: the loft list, the loft dialog and the station
// list.
void installLofts();

} // namespace pv::lofts
