#include "platform/system/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pv {

namespace {
struct ClockState {
    bool fixed = false;
    QDateTime fixedNow;
    std::int64_t fixedTicks = 0;
};

ClockState& state()
{
    static ClockState s;
    return s;
}

QElapsedTimer& monotonic()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

std::int64_t Clock::ticks()
{
    return state().fixed ? state().fixedTicks : monotonic().elapsed();
}

QDateTime Clock::now()
{
    return state().fixed ? state().fixedNow : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::sleepMs(int ms)
{
    if (state().fixed) {
        advanceMs(ms);
        return;
    }
    QThread::msleep(static_cast<unsigned long>(ms));
}

void Clock::setFixed(const QDateTime& now)
{
    state().fixed = true;
    state().fixedNow = now;
}

void Clock::advanceMs(std::int64_t ms)
{
    state().fixedTicks += ms;
    state().fixedNow = state().fixedNow.addMSecs(ms);
}

void Clock::reset()
{
    state() = ClockState{};
}

bool Clock::isFixed()
{
    return state().fixed;
}

} // namespace pv
