#pragma once

#include "tests/support/unit_simulator.h"

#include <QByteArray>

namespace pv::test {

// A Kelvor club unit on the far side of a pseudo-terminal pair: once the unit has received the request ">4" it answers as
// set up: the whole reply, only its first bytes, or nothing.
class KelvorSimulator : public UnitSimulator {
public:
    KelvorSimulator();
    ~KelvorSimulator() override;

    // Choose the behaviour before start().
    void answer(const QByteArray& reply) { reply_ = reply; sendBytes_ = reply.size(); }
    void answerPartly(const QByteArray& reply, qsizetype bytes) { reply_ = reply; sendBytes_ = bytes; }
    void staySilent() { reply_.clear(); sendBytes_ = 0; }
    // Pause this long after every `bytes` bytes of the answer, like a slow unit (0: no pauses).
    void pauseEvery(qsizetype bytes, int ms) { pauseEvery_ = bytes; pauseMs_ = ms; }

    // The bytes of a reply: ">", the 24 header bytes, the record count (high byte first), the 15
    // clock bytes, the records of 31 bytes each and the closing ">".
    static QByteArray reply(const QByteArray& header, int count, const QByteArray& clock,
        const QByteArray& records);

private:
    void run() override;

    QByteArray reply_;
    qsizetype sendBytes_ = 0;
    qsizetype pauseEvery_ = 0;
    int pauseMs_ = 0;
};

} // namespace pv::test
