#pragma once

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
    bool ok() const { return master_ >= 0; }
    QString error() const { return error_; }
    QString devicePath() const { return devicePath_; }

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
    bool writeAll(const char* data, qsizetype size);

    int master_ = -1;
    int slave_ = -1; // kept open so the master never sees the line hang up between openings
    QString devicePath_;
    QString error_;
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
