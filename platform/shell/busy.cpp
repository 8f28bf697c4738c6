/*
 * Counts nested busy sections in one process-wide state, calling the indicator only when the count
 * goes from 0 to 1 or back.
 */
#include "platform/shell/busy.h"

namespace pv::shell {

namespace {

struct Busy {
    int count = 0;
    std::function<void(bool)> indicator;
};

Busy& busy()
{
    static Busy b;
    return b;
}

} // namespace

void setBusy(bool on)
{
    Busy& b = busy();
    if (on) {
        if (++b.count == 1 && b.indicator)
            b.indicator(true);
    } else if (b.count > 0) {
        if (--b.count == 0 && b.indicator)
            b.indicator(false);
    }
}

int busyCount()
{
    return busy().count;
}

void setBusyIndicator(std::function<void(bool shown)> indicator)
{
    Busy& b = busy();
    // The old indicator is hidden first, since later calls reach only the new one.
    if (b.indicator && b.count > 0)
        b.indicator(false);
    b.indicator = std::move(indicator);
    if (b.indicator && b.count > 0)
        b.indicator(true);
}

} // namespace pv::shell
