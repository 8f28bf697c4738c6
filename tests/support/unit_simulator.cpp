/*
 * Runs a unit's run() on its own thread between start() and stop(), with the received bytes behind
 * a mutex because a test may read them while that thread appends.
 */
#include "tests/support/unit_simulator.h"

namespace pv::test {

UnitSimulator::~UnitSimulator() { stop(); }

void UnitSimulator::start()
{
    // A thread not yet joined makes a second start() do nothing, so the session under way keeps
    // its bytes.
    if (!ok() || thread_.joinable())
        return;
    stop_ = false;
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    thread_ = std::thread([this] { run(); });
}

void UnitSimulator::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

QByteArray UnitSimulator::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

QByteArray UnitSimulator::receive(const QByteArray& bytes)
{
    std::lock_guard lock(mutex_);
    received_.append(bytes);
    return received_;
}

} // namespace pv::test
