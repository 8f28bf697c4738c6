#include "calculation/value_helpers.h"

#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"

#include <cmath>

namespace pv::calc::detail {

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

double numberOf(const Variant& v)
{
    return CDbl(v);
}

int secsOf(const Variant& v)
{
    return serialSecondOfDay(CDate(v).rawDouble());
}

std::int64_t dayNumberOf(const Variant& v)
{
    return serialDayNumber(CDate(v).rawDouble());
}

std::int32_t roundLong(double v)
{
    // CLng of a Double, half to even, without making a Variant for each of an entry's times;
    // CLng itself raises the overflow of a value outside the Long range.
    const double r = std::nearbyint(v);
    if (r >= -2147483648.0 && r <= 2147483647.0)
        return std::int32_t(r);
    return CLng(Variant(v));
}

} // namespace pv::calc::detail
