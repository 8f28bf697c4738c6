#pragma once

#include "tests/support/pseudo_terminal.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace pv::test {

// A club unit on the far side of a pseudo-terminal pair, answering on a thread of its own. The
// program under test opens devicePath() as its serial port. A unit derives from it, gives run()
// and calls stop() in its own destructor, so the thread ends before the unit's members do.
class UnitSimulator {
public:
    virtual ~UnitSimulator();
    UnitSimulator(const UnitSimulator&) = delete;
    UnitSimulator& operator=(const UnitSimulator&) = delete;

    // False when no pseudo-terminal could be had; error() says why.
    bool ok() const { return terminal_.ok(); }
    QString error() const { return terminal_.error(); }
    QString devicePath() const { return terminal_.devicePath(); }

    // start() begins a fresh session (what was received before is forgotten); stop() ends it.
    void start();
    void stop();

    // Everything the unit has received in this session.
    QByteArray received() const;

protected:
    UnitSimulator() = default;

    // The unit's side of the session, until stop_ is set.
    virtual void run() = 0;
    // Adds bytes the unit read to what it received; gives all it received so far.
    QByteArray receive(const QByteArray& bytes);

    PseudoTerminal terminal_;
    std::atomic<bool> stop_{false};

private:
    mutable std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

} // namespace pv::test
