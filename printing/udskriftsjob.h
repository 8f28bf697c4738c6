#pragma once

#include "core/print_request.h"

namespace pv::printing {

using pv::RequestParam;
using pv::Udskriftsjob;

// The session's print request (the one the session state holds).
Udskriftsjob& udskriftsjob();

} // namespace pv::printing
