#pragma once

#include <QString>

namespace pv {

// The session's last error text: the ring-number check, the entry calculation and the web call
// return a result and leave their message here for the caller to show.
QString& FejlTekst();

} // namespace pv
