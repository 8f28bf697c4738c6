#pragma once

#include <QIcon>

namespace pv {

// The program's icon, drawn here: a pigeon in flight on the federation's blue. Every window of
// the program carries it (the main window, the dialogs and the child windows' frames).
QIcon programIcon();

} // namespace pv
