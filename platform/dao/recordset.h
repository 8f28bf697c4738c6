#pragma once

#include "platform/dao/dao_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace pv::dao {

class Database;
class RecordsetImpl;

// A bookmark: identifies a row of one recordset until the recordset is read again (Requery);
// an older one is refused with 3159.
using Bookmark = std::int64_t;

// What a recordset knows of one of its columns.
struct ColumnInfo {
    QString name;        // as the query named it
    QString sourceTable; // base table, empty for a computed column
    QString sourceField; // base field, empty for a computed column
    FieldType type = FieldType::Double;
    int size = 0;
    bool updatable = false;
};

// The value a field of `type` (and, for text, `size`) stores for `value`, converted as a write
// converts it; raises what the write would: 3421 (no conversion), 3349 (out of the type's range)
// or 3163 (text too long). Lets a box refuse a text before its row is written.
Variant valueForField(const Variant& value, FieldType type, int size = 0);

// A recordset of the three kinds: table (rows of one table, optionally in the order of an index,
// with Seek), dynaset (the keys of a query's rows; each row is read from its base tables when it
// becomes current, and edits reach the base tables, also through joins) and snapshot (a copy).
// Copies share one recordset.
class Recordset {
public:
    Recordset();

    RecordsetType type() const;
    bool isOpen() const;
    void close();
    bool updatable() const;
    // The database it reads (Database::nothingCanBeStored: an edit can be made, but no update
    // stores it).
    Database database() const;

    // Position.
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows); // relative to the current row
    long recordCount() const;
    long absolutePosition() const; // 0-based; -1 without a current row
    void setAbsolutePosition(long position);
    Bookmark bookmark() const; // 3021 without a current row
    void setBookmark(Bookmark bookmark);
    Bookmark lastModified() const; // the row last added or changed through this recordset

    // Finds a row that meets a Jet criteria text ("[Uge] = 12 And [Farvekode] = 'A'"), from the
    // first row, after / before the current one, or from the last row. noMatch() tells the
    // outcome; without a match the current row stays.
    void findFirst(const QString& criteria, const Parameters& parameters = {});
    void findNext(const QString& criteria, const Parameters& parameters = {});
    void findPrevious(const QString& criteria, const Parameters& parameters = {});
    void findLast(const QString& criteria, const Parameters& parameters = {});
    bool noMatch() const;

    // Table recordsets: the current index by name ("PrimaryKey"), and Seek on it with one key
    // value per index field (or fewer) and one of "=", ">=", ">", "<=", "<".
    void setIndex(const QString& indexName);
    QString index() const;
    void seek(const QString& comparison, const QList<Variant>& keys);

    // Fields of the current row (or of the row being edited or added).
    int fieldCount() const;
    QString fieldName(int index) const;
    const ColumnInfo& columnInfo(int index) const;
    // The position of a field by name: case-insensitive, also "Table.Field"; -1 when missing.
    int fieldIndex(const QString& name) const;
    Variant value(const QString& name) const; // 3265 when there is no such field
    Variant value(int index) const;
    // Whether the current row is still stored: read again from its tables, whatever this
    // recordset read of it before, as another program writing the file may have deleted it since.
    // A row found gone is deleted from the recordset as at its first use. False without a current
    // row; not while editing.
    bool currentStillStored() const;
    void setValue(const QString& name, const Variant& value);
    void setValue(int index, const Variant& value);

    // Changes.
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void remove(); // Delete
    bool editing() const; // between addNew/edit and update/cancelUpdate

    void requery();

private:
    friend class DatabaseImpl;
    friend class Database;
    explicit Recordset(std::shared_ptr<RecordsetImpl> d) : d_(std::move(d)) {}
    RecordsetImpl& impl() const;
    std::shared_ptr<RecordsetImpl> d_;
};

} // namespace pv::dao
