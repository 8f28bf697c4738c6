#pragma once

namespace pv::forms {
struct ColUpdateEvent;
}

namespace pv::lofts {

// A ring typed into a ring cell of any of the loft window's grids passes the pigeon list's rule:
// nine digits (dashes and the serial's leading zeros may be left out), then the ring rule. Taken,
// the cell gets the ring written whole; refused, the cell edit is cancelled, why is told, and false.
bool takeTypedRing(forms::ColUpdateEvent& event);

} // namespace pv::lofts
