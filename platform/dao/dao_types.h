#pragma once

#include "platform/value/variant.h"

#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

namespace pv::dao {

// Field data types, with the numbers a club file's metadata (MSysFields.Type) stores.
enum class FieldType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,
    Long = 4,
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// Field attributes (bit flags).
inline constexpr int dbFixedField = 0x1;
inline constexpr int dbVariableField = 0x2;
inline constexpr int dbAutoIncrField = 0x10;

enum class RecordsetType : int {
    Table = 1,
    Dynaset = 2,
    Snapshot = 4,
};

// Options of Execute and OpenRecordset.
inline constexpr int dbReadOnly = 4;
inline constexpr int dbFailOnError = 128;
inline constexpr int dbSeeChanges = 512;

// The size a Text field gets when none is given.
inline constexpr int kDefaultTextSize = 50;

// Values for the parameters of a statement: by name ("[Uge]" or "Uge") or by position (the
// order of the placeholders in the text). Names are matched without regard to case.
class Parameters {
public:
    Parameters() = default;
    Parameters(std::initializer_list<Variant> positional) : positional_(positional) {}

    Parameters& set(const QString& name, const Variant& value)
    {
        named_.append({name, value});
        return *this;
    }
    Parameters& add(const Variant& value)
    {
        positional_.append(value);
        return *this;
    }

    bool isEmpty() const { return named_.isEmpty() && positional_.isEmpty(); }
    const QList<QPair<QString, Variant>>& named() const { return named_; }
    const QList<Variant>& positional() const { return positional_; }

private:
    QList<QPair<QString, Variant>> named_;
    QList<Variant> positional_;
};

} // namespace pv::dao
