#pragma once

#include "platform/value/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pv::report {

// The rows a report reads: a forward walk over named columns. A database recordset, a fixture
// or a work list can feed a report through this; the report copies the rows when it is given
// them, so the source may close afterwards.
class RowSource {
public:
    virtual ~RowSource();
    virtual QStringList columns() const = 0;
    // The next row, one value per column; false at the end.
    virtual bool next(QList<Variant>& row) = 0;
};

// The rows of one report table, held in memory.
struct ReportTable {
    QStringList columns;
    QList<QList<Variant>> rows;

    // The position of a column, found without regard to case; -1 when missing.
    int column(const QString& name) const;
    bool isEmpty() const { return rows.isEmpty(); }

    static ReportTable readAll(RowSource& source);
};

// A RowSource over rows in memory (fixtures, work lists).
class TableRowSource : public RowSource {
public:
    explicit TableRowSource(ReportTable table) : table_(std::move(table)) {}
    QStringList columns() const override { return table_.columns; }
    bool next(QList<Variant>& row) override;

private:
    ReportTable table_;
    int at_ = 0;
};

} // namespace pv::report
