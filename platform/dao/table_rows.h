#pragma once

// The rules this unit keeps, case by case.
//
// walk many rows of one table and write the few fields that changed, by row (one prepared
// statement per set of fields, checked as a recordset edit is: the values are converted to the
// fields' types, then only the fields with a check a converted value can still break, a required
// value, an empty text or a rule, are checked again; so its writes, like a run of recordset edits,
// go without the rule triggers, which come back before any other write); which fields of a row are
// Null without reading them, one by one or a run of them at once; a text field's stored bytes
// without making a text of them (the race keeps its rings so, and makes a text only of those the
// ranking asks for, where it finds speeds tied: `calc::RingOf` in `calculation/race_ranking.h`);
// how many rows a walk will read (from the index alone, so a caller sizes its lists once; the race
// counts only a large one, once its reading has come that far); the pages of the rows a caller
// reads and then writes kept in the connection's cache while it lasts (the cache grows for it and
// returns to its size after, so the writes do not read the pages from the file again); the first
// row for key fields, or in the table's own order without them (the race reads its race row and
// the class settings so, a few fields, not every column). A text a field repeats from the row
// before is shared, not made again; a writer binds only the values that differ from what its
// statement held on its last run (SQLite keeps bindings from run to run; the statement keeps what
// it was given, texts bound in place from its own copy), so a race's count, a loft's size and most
// prizes are neither converted nor bound again, and a value the field stores as it is given (its
// own type, a text within its size, a whole number within the field's range: one question,
// `storedAsGiven` in `platform/dao/engine_p.h`, which the field's conversion asks first too) is
// bound as it stands, without a converted copy. A dynaset or table recordset reads only row keys
// when opened and each field when first asked for, so walking one is cheap too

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
