#pragma once

#include "platform/value/variant.h"

#include <QStringList>

#include <functional>

namespace pv::lofts {

// The ring-number chooser that the race dialog's entry by serial uses when several active
// pigeons of a loft carry the typed serial: the candidate rings in, in the order to show them;
// the chosen ring (a text) or Null out. The answer is also left in the session's
// ValgtRingnummer. The lofts' install registers it as a host.
struct RingNumberChooser {
    std::function<Variant(const QStringList& candidates)> choose;
};

} // namespace pv::lofts
