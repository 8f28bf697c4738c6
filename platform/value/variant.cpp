/*
 * Holds the out-of-line parts of Variant, each of which uses the type tag to decide what the
 * stored value means. The tag must be consulted before the union is read, because whole numbers
 * and Currency live in its integer member, Double and Date in its floating-point one. Text sits in
 * a separate string outside the union.
 */
#include "platform/value/variant.h"

namespace pv {

bool Variant::isNumber() const
{
    switch (type_) {
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Double:
    case VarType::Currency:
        return true;
    default:
        return false;
    }
}

// Currency is left out although it is stored as an integer, since its units are ten-thousandths
// and may carry a fraction.
bool Variant::isIntegral() const
{
    switch (type_) {
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return true;
    default:
        return false;
    }
}

double Variant::numberValue() const
{
    switch (type_) {
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
        return static_cast<double>(num_.i);
    case VarType::Currency:
        // 125000 units give 12.5.
        return static_cast<double>(num_.i) / 10000.0;
    case VarType::Double:
    case VarType::Date:
        return num_.d;
    default:
        return 0.0;
    }
}

// Called by identical() once the types agree and the quick check for shared text has failed.
bool Variant::identicalText(const Variant& o) const
{
    return text_ == o.text_;
}

QString Variant::debugString() const
{
    switch (type_) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Boolean: return num_.i ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Byte: return QStringLiteral("Byte(%1)").arg(num_.i);
    case VarType::Integer: return QStringLiteral("Integer(%1)").arg(num_.i);
    case VarType::Long: return QStringLiteral("Long(%1)").arg(num_.i);
    // Seventeen significant digits are enough to tell any two different doubles apart.
    case VarType::Double: return QStringLiteral("Double(%1)").arg(num_.d, 0, 'g', 17);
    case VarType::Currency: return QStringLiteral("Currency(%1)").arg(numberValue(), 0, 'f', 4);
    case VarType::Date: return QStringLiteral("Date(%1)").arg(num_.d, 0, 'g', 17);
    case VarType::Text: return QStringLiteral("Text(\"%1\")").arg(text_);
    }
    return {};
}

} // namespace pv
