#pragma once

#include "printing/udskriftsjob.h"

class QWidget;

namespace pv::printing {

// A request field that reads `control` when the print box evaluates it: a check box gives 0 or
// 1, a text box or combo box its text, an option button -1 or 0. A control that is gone reads as
// Empty.
RequestParam controlParam(QWidget* control);

} // namespace pv::printing
