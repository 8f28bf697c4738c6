#pragma once

#include "platform/dao/dao_types.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pv::dao {

class DatabaseImpl;
struct FieldData;
struct IndexData;
struct TableDefData;
struct QueryDefData;
class Recordset;

// A field definition. Made by TableDef::createField and appended to its table; a field fetched
// from an appended table changes the database at once when a property is set (a changed default
// rebuilds the table, keeping its rows, indexes and order of fields). Copies share one field.
class Field {
public:
    Field();

    QString name() const;
    void setName(const QString& name); // renames the field of an appended table
    FieldType type() const;
    int size() const;                  // characters of Text; bytes of the other types
    int attributes() const;            // dbAutoIncrField, ...
    void setAttributes(int attributes); // before append only
    bool isAutoIncrement() const { return (attributes() & dbAutoIncrField) != 0; }
    int ordinalPosition() const;

    // The default as the file's metadata keeps it: an expression text such as "0", "\"\"",
    // "True", "=Date()"; empty for none.
    QString defaultValue() const;
    void setDefaultValue(const QString& expression);
    bool required() const;
    void setRequired(bool required);
    bool allowZeroLength() const;
    void setAllowZeroLength(bool allow);
    // A Jet expression whose left operand is the field's value: ">=1 And <=53",
    // "Between 1 And 53", "Is Null Or >0", "In (\"A\",\"B\")".
    QString validationRule() const;
    void setValidationRule(const QString& rule);
    QString validationText() const;
    void setValidationText(const QString& text);

    bool isValid() const { return d_ != nullptr; }

private:
    friend class TableDef;
    friend class DatabaseImpl;
    explicit Field(std::shared_ptr<FieldData> d) : d_(std::move(d)) {}
    std::shared_ptr<FieldData> d_;
};

// An index definition: named per table, its fields in order, Primary / Unique / Required.
class Index {
public:
    Index();

    QString name() const;
    // Field names in order; a leading "-" marks a descending field.
    QStringList fields() const;
    // Adds a field before the index is appended.
    void addField(const QString& fieldName, bool descending = false);
    bool primary() const;
    void setPrimary(bool primary);
    bool unique() const;
    void setUnique(bool unique);
    bool required() const;
    void setRequired(bool required);
    bool ignoreNulls() const;
    void setIgnoreNulls(bool ignore);

    bool isValid() const { return d_ != nullptr; }

private:
    friend class TableDef;
    friend class DatabaseImpl;
    explicit Index(std::shared_ptr<IndexData> d) : d_(std::move(d)) {}
    std::shared_ptr<IndexData> d_;
};

// A table definition. Database::createTableDef makes one in memory; appendTableDef stores it.
// On an appended table, appendField/deleteField/appendIndex/deleteIndex change the database at
// once. Errors: 3191 field defined twice, 3265 not found, 3283 primary key exists, 3284 index
// exists, 3280 field is part of an index.
class TableDef {
public:
    TableDef();

    QString name() const;
    void setName(const QString& name); // renames an appended table (3010 when the name is taken)
    bool isAppended() const;

    Field createField(const QString& name, FieldType type, int size = 0) const;
    void appendField(const Field& field);
    void deleteField(const QString& name);
    Field field(const QString& name) const; // 3265 when missing
    Field field(int index) const;
    bool hasField(const QString& name) const;
    int fieldCount() const;
    QStringList fieldNames() const;

    Index createIndex(const QString& name) const;
    void appendIndex(const Index& index);
    void deleteIndex(const QString& name);
    Index index(const QString& name) const; // 3265 when missing
    bool hasIndex(const QString& name) const;
    QStringList indexNames() const;

    bool isValid() const { return d_ != nullptr; }

private:
    friend class Database;
    friend class DatabaseImpl;
    explicit TableDef(std::shared_ptr<TableDefData> d) : d_(std::move(d)) {}
    std::shared_ptr<TableDefData> d_;
};

// A saved query (or a temporary one, without a name, never stored).
class QueryDef {
public:
    QueryDef();

    QString name() const;
    QString sql() const;
    void setSql(const QString& jetSql); // stored at once for a saved query

    // Parameter values for execute and openRecordset.
    void setParameter(const QString& name, const Variant& value);
    void clearParameters();

    void execute(int options = 0);
    long long recordsAffected() const;
    Recordset openRecordset(RecordsetType type = RecordsetType::Dynaset, int options = 0);

    bool isValid() const { return d_ != nullptr; }

private:
    friend class Database;
    friend class DatabaseImpl;
    explicit QueryDef(std::shared_ptr<QueryDefData> d) : d_(std::move(d)) {}
    std::shared_ptr<QueryDefData> d_;
};

} // namespace pv::dao
