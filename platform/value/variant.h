#pragma once

#include <QString>

#include <cstdint>

namespace pv {

// The value type of the program: what a club file's fields and the program's variables hold, with
// Empty and Null distinct from each other and from "" and 0.
enum class VarType : std::uint8_t {
    Empty,
    Null,
    Boolean,  // True is -1
    Byte,     // 0..255
    Integer,  // 16-bit
    Long,     // 32-bit
    Double,
    Currency, // fixed point, 4 decimals, kept as units of 1/10000
    Date,     // days since 30-12-1899, time as the fraction
    Text,
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool b) : type_(VarType::Boolean) { num_.i = b ? -1 : 0; }
    Variant(int v) : type_(VarType::Long) { num_.i = v; }
    Variant(double v) : type_(VarType::Double) { num_.d = v; }
    Variant(const QString& s) : type_(VarType::Text), text_(s) {}
    Variant(const char* s) : type_(VarType::Text), text_(QString::fromUtf8(s)) {}

    static Variant null() { Variant v; v.type_ = VarType::Null; return v; }
    static Variant empty() { return Variant(); }
    static Variant byte(std::uint8_t v) { Variant r; r.type_ = VarType::Byte; r.num_.i = v; return r; }
    static Variant integer(std::int16_t v) { Variant r; r.type_ = VarType::Integer; r.num_.i = v; return r; }
    static Variant longValue(std::int32_t v) { Variant r; r.type_ = VarType::Long; r.num_.i = v; return r; }
    static Variant currencyUnits(std::int64_t units) { Variant r; r.type_ = VarType::Currency; r.num_.i = units; return r; }
    static Variant date(double serial) { Variant r; r.type_ = VarType::Date; r.num_.d = serial; return r; }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isText() const { return type_ == VarType::Text; }
    bool isDate() const { return type_ == VarType::Date; }
    bool isBoolean() const { return type_ == VarType::Boolean; }
    // Boolean, Byte, Integer, Long, Double, Currency (not Date, not Text)
    bool isNumber() const;
    bool isIntegral() const;

    // The stored value without conversion rules of the runtime; valid only for the matching types.
    std::int64_t rawInt() const { return num_.i; }      // Boolean, Byte, Integer, Long, Currency units
    double rawDouble() const { return num_.d; }          // Double, Date
    const QString& rawText() const { return text_; }     // Text

    // The numeric value of a number, date or Boolean (Currency as its decimal value). Text, Null
    // and Empty give 0: callers that must refuse them use the conversions of value_functions.h.
    double numberValue() const;

    // Exact identity (same type and same stored value): for tests and containers, not the
    // runtime's comparison, which lives in value_functions.h.
    bool identical(const Variant& o) const
    {
        // Inline for numbers, which most callers compare row after row.
        if (type_ != o.type_)
            return false;
        switch (type_) {
        case VarType::Empty:
        case VarType::Null:
            return true;
        case VarType::Text:
            // Shared text (a row's value kept from the row before) is the same without a look.
            return (text_.constData() == o.text_.constData() && text_.size() == o.text_.size()) || identicalText(o);
        case VarType::Double:
        case VarType::Date:
            return num_.d == o.num_.d;
        default:
            return num_.i == o.num_.i;
        }
    }

    // A debugging picture such as Long(3) or Text("Slag 1").
    QString debugString() const;

private:
    bool identicalText(const Variant& o) const;

    VarType type_ = VarType::Empty;
    union {
        std::int64_t i;
        double d;
    } num_{0};
    QString text_;
};

} // namespace pv
