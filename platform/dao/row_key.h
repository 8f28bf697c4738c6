#pragma once

#include "platform/dao/recordset.h"

#include <QList>

#include <cstdint>

namespace pv::dao {

// The current row's identity that outlives a reading of its recordset (a bookmark does not): the
// row ids of its base rows, the same in every recordset that reads them; empty for a snapshot's
// rows, which have none. 3021 without a current row.
QList<std::int64_t> rowKey(const Recordset& recordset);

} // namespace pv::dao
