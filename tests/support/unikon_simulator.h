#pragma once

#include "tests/support/pseudo_terminal.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace pv::test {

// A Unikon club unit on the far side of a pseudo-terminal pair. The program under test opens
// devicePath() as its serial port and sends the read request; the unit answers it as scripted
// and then hands out one frame for every ACK it receives, each frame in the chunks and with the
// pauses given, and EOT after the last.
class UnikonSimulator {
public:
    enum class Answer { Ack, NakThenAck, NakTwice, Silence, AckWithFrameBytes };

    UnikonSimulator();
    ~UnikonSimulator();
    UnikonSimulator(const UnikonSimulator&) = delete;
    UnikonSimulator& operator=(const UnikonSimulator&) = delete;

    bool ok() const { return terminal_.ok(); }
    QString error() const { return terminal_.error(); }
    QString devicePath() const { return terminal_.devicePath(); }

    // Set up before start().
    void answer(Answer a) { answer_ = a; }
    // A frame as bytes (see timing::unikonFrame), cut into pieces of `chunk` bytes (0: whole)
    // with `pauseMs` after each piece.
    void addFrame(const QByteArray& bytes, int chunk = 0, int pauseMs = 0) { frames_ << Frame{bytes, chunk, pauseMs}; }
    // Whether EOT follows the last frame (else the unit falls silent).
    void endWithEot(bool eot) { eot_ = eot; }

    void start();
    void stop();
    QByteArray received() const;

private:
    struct Frame {
        QByteArray bytes;
        int chunk = 0;
        int pauseMs = 0;
    };
    void run();
    bool writeAll(const QByteArray& bytes);
    void sendFrame(const Frame& frame);

    PseudoTerminal terminal_;
    Answer answer_ = Answer::Ack;
    QList<Frame> frames_;
    bool eot_ = true;

    mutable std::mutex mutex_;
    QByteArray received_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace pv::test
