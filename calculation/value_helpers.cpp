#include "calculation/value_helpers.h"

#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"

namespace pv::calc::detail {

bool isBlank(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty());
}

bool isTrue(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return false;
    if (v.isText()) {
        // A text that is no yes/no value is not a true one; the calculation does not fail on it.
        try {
            return CBool(v);
        } catch (const RuntimeError&) {
            return false;
        }
    }
    return v.numberValue() != 0;
}

double number(const Variant& v)
{
    return CDbl(v);
}

int secs(const Variant& v)
{
    return serialSecondOfDay(CDate(v).rawDouble());
}

std::int64_t dayNumber(const Variant& v)
{
    return serialDayNumber(CDate(v).rawDouble());
}

std::int32_t roundLong(double v)
{
    return CLng(Variant(v));
}

} // namespace pv::calc::detail
