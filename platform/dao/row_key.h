#pragma once

#include "platform/dao/recordset.h"

#include <QList>

#include <cstdint>

namespace pv::dao {

// The current row's identity that outlives a reading of its recordset (a bookmark does not): the
// row ids of its base rows, then each base row's identity as first read (its key fields' values;
// 0 where the row is gone), the same in every recordset that reads them; a row id SQLite gave
// again to another record makes another key. Empty for a snapshot's rows, which have none. 3021
// without a current row.
QList<std::int64_t> rowKey(const Recordset& recordset);

} // namespace pv::dao
