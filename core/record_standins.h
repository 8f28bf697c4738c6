#pragma once

#include <QString>

class QWidget;

namespace pv {

// Small stand-ins for the list windows and record dialogs of the subsystems whose own windows
// are not installed: a list over the table with the buttons "&Rediger", "&Ny" and "&Slet", and a
// record dialog that shows which record it stands for. nullptr for an unknown name.
QWidget* createStandIn(const QString& name);

} // namespace pv
