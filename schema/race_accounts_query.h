#pragma once

#include <QString>

namespace pv::schema {

// The race accounts, one row per race and loft (the saved query Q_KapflyvningsregnskabF1), as
// the weekly report, the section export and the race-accounts print-out store it before reading
// Q_KapflyvningsregnskabF. `condition` (Jet text; values in it through dao::jetLiteral) limits
// the rows before they are grouped; empty for all.
QString kapflyvningsregnskabF1Sql(const QString& condition = {});

} // namespace pv::schema
