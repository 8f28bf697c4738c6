#pragma once

#include "tests/support/unit_simulator.h"

#include <QByteArray>
#include <QList>

namespace pv::test {

// A Unikon club unit on the far side of a pseudo-terminal pair. The program under test sends the read request; the unit answers it as scripted
// and then hands out one frame for every ACK it receives, each frame in the chunks and with the
// pauses given, and EOT after the last.
class UnikonSimulator : public UnitSimulator {
public:
    enum class Answer { Ack, NakThenAck, NakTwice, Silence, AckWithFrameBytes };

    UnikonSimulator();
    ~UnikonSimulator() override;

    // Set up before start().
    void answer(Answer a) { answer_ = a; }
    // A frame as bytes (see timing::unikonFrame), cut into pieces of `chunk` bytes (0: whole)
    // with `pauseMs` after each piece.
    void addFrame(const QByteArray& bytes, int chunk = 0, int pauseMs = 0) { frames_ << Frame{bytes, chunk, pauseMs}; }
    // Whether EOT follows the last frame (else the unit falls silent).
    void endWithEot(bool eot) { eot_ = eot; }

private:
    struct Frame {
        QByteArray bytes;
        int chunk = 0;
        int pauseMs = 0;
    };
    void run() override;
    bool writeAll(const QByteArray& bytes);
    void sendFrame(const Frame& frame);

    Answer answer_ = Answer::Ack;
    QList<Frame> frames_;
    bool eot_ = true;
};

} // namespace pv::test
