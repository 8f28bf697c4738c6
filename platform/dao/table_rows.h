#pragma once

#include "platform/dao/database.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace pv::dao {

class TableRowsImpl;

// The rows of one stored table, for work that reads many of them and changes a few fields of
// each (the race calculation). It reads only the fields it names, straight from the table and
// typed as the fields are, and writes a row's changed fields through one prepared statement per
// set of fields, keyed by the row it read. Written values are converted and checked as a
// recordset's edits are, with the same errors in the same order.
class TableRows {
public:
    // 3265 when the table or a field is missing.
    TableRows(Database& db, const QString& table, const QStringList& fields);
    ~TableRows();
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    // Reads the rows whose `field` equals `value`, in the order of the table's index on it.
    void select(const QString& field, const Variant& value);
    // How many rows `select` with the same field and value reads (from the index alone), so a
    // caller can size its lists once.
    std::int64_t count(const QString& field, const Variant& value);
    // For work that reads its rows and then writes them back: the connection's page cache holds
    // the pages of up to `rows` rows (a page each at most) while this object lasts, so the
    // writes find the pages the reads brought in instead of reading them from the file again.
    // The cache returns to its size when the object goes; it never shrinks here.
    void keepPagesFor(std::int64_t rows);
    // Reads the first row whose `fields` equal `values` in the order of those fields, as a seek on
    // an index of them finds it; false when there is none (also for a value the field cannot hold).
    // With no fields, the first row in the table's own order.
    bool selectFirst(const QStringList& fields, const QList<Variant>& values);
    // Moves to the next row read; false after the last.
    bool next();
    std::int64_t rowId() const;
    // The value of a named field (by its number in the list given) in the current row.
    Variant value(int field) const;
    // A Text or Memo field's value as UTF-8, the text `value` gives, without making a QString:
    // a null view for Null, an empty one for an empty text; 3421 for a field of another type. The
    // bytes last until the next row is read or this is asked again. For work that keeps a text
    // apart and makes it a QString only where it is needed.
    QByteArrayView utf8(int field) const;
    // Whether that value is Null, without reading it.
    bool isNull(int field) const;
    // The same for `count` fields (up to 64) from `first` at once: bit n is set when field
    // first + n is Null.
    std::uint64_t nullFields(int first, int count) const;

    // Writes `values` into the fields numbered `fields` of the row `rowId` (3167 when it is gone);
    // value i goes to field i, and values past the fields are not looked at.
    void update(std::int64_t rowId, const std::vector<int>& fields, const std::vector<Variant>& values);

private:
    std::unique_ptr<TableRowsImpl> d_;
};

// Whether a stored value and a new one are the same to the table, which leaves such a field
// alone: Null only as Null, text exactly, numbers by value whatever their sub-type.
bool sameStored(const Variant& stored, const Variant& value);

} // namespace pv::dao
