#pragma once

#include "platform/dao/recordset.h"
#include "platform/report/report_data.h"

namespace pv::report {

// A report table read from a database recordset, from its current row to its end.
class RecordsetRows : public RowSource {
public:
    explicit RecordsetRows(dao::Recordset recordset) : rs_(std::move(recordset)) {}
    QStringList columns() const override;
    bool next(QList<Variant>& row) override;

private:
    dao::Recordset rs_;
    bool started_ = false;
};

} // namespace pv::report
