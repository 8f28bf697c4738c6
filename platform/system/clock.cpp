/*
 * Answers from the set Source when there is one, otherwise from the system.
 */
#include "platform/system/clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace pv {

namespace {
QElapsedTimer& monotonic()
{
    // Starts on first use, so system ticks count from the first ticks() call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Clock::Source*& Clock::source()
{
    static Source* set = nullptr;
    return set;
}

std::int64_t Clock::ticks()
{
    return source() ? source()->ticks() : monotonic().elapsed();
}

QDateTime Clock::now()
{
    return source() ? source()->now() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    // Goes through now() so the date follows a set source too.
    return now().date();
}

void Clock::sleepMs(int ms)
{
    if (source()) {
        source()->sleepMs(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

} // namespace pv
