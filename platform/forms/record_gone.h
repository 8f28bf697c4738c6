#pragma once

#include <QString>

class QWidget;

namespace pv::forms {

// "Posten er slettet.", titled "Fejl" as every refusal of a gone record is, told once the key or
// press under way is done and no message is up above `where`; `lost` names what was typed for the
// gone record and is stored nowhere.
void tellCurrentRecordGone(QWidget* where, const QString& lost = {});

} // namespace pv::forms
