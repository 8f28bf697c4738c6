#pragma once

#include "tests/support/pseudo_terminal.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace pv::test {

// A Kelvor club unit on the far side of a pseudo-terminal pair. The program under test opens
// devicePath() as its serial port; once the unit has received the request ">4" it answers as
// set up: the whole reply, only its first bytes, or nothing.
class KelvorSimulator {
public:
    KelvorSimulator();
    ~KelvorSimulator();
    KelvorSimulator(const KelvorSimulator&) = delete;
    KelvorSimulator& operator=(const KelvorSimulator&) = delete;

    // False when no pseudo-terminal could be had; error() says why.
    bool ok() const { return terminal_.ok(); }
    QString error() const { return terminal_.error(); }
    QString devicePath() const { return terminal_.devicePath(); }

    // Choose the behaviour before start().
    void answer(const QByteArray& reply) { reply_ = reply; sendBytes_ = reply.size(); }
    void answerPartly(const QByteArray& reply, qsizetype bytes) { reply_ = reply; sendBytes_ = bytes; }
    void staySilent() { reply_.clear(); sendBytes_ = 0; }
    // Pause this long after every `bytes` bytes of the answer, like a slow unit (0: no pauses).
    void pauseEvery(qsizetype bytes, int ms) { pauseEvery_ = bytes; pauseMs_ = ms; }

    // start() begins a fresh session (what was received before is forgotten); stop() ends it.
    void start();
    void stop();

    // Everything the unit has received in this session.
    QByteArray received() const;

    // The bytes of a reply: ">", the 24 header bytes, the record count (high byte first), the 15
    // clock bytes, the records of 31 bytes each and the closing ">".
    static QByteArray reply(const QByteArray& header, int count, const QByteArray& clock,
        const QByteArray& records);

private:
    void run();

    PseudoTerminal terminal_;
    QByteArray reply_;
    qsizetype sendBytes_ = 0;
    qsizetype pauseEvery_ = 0;
    int pauseMs_ = 0;

    mutable std::mutex mutex_;
    QByteArray received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace pv::test
