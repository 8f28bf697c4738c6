#pragma once

#include "platform/dao/stored_record.h"
#include "platform/value/variant.h"

#include <QString>

#include <optional>

class QWidget;

namespace pv::forms {

class DataControl;

// The current row's value of `field` as `control` read it, the row as its grid or list shows it
// (another writer may have put another record in the row's place since), or as the recordset
// gives it for a row not among those read; none without a current row or such a field.
std::optional<Variant> currentValueAsRead(DataControl* control, const QString& field);

// The gate of a command that acts on `control`'s current record as the view showed it (`record`:
// the fields that name it, with their values as read): true while the file still holds that
// record. Where it went, or another record took its key, the control's current record is gone
// (DataControl::currentWent: no row is current and none takes its place), told once near `where`,
// and false is returned. Raises the file's error when the look fails.
bool currentRecordAsRead(DataControl* control, QWidget* where, const dao::RecordAsRead& record);

} // namespace pv::forms
