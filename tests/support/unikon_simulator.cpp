/*
 * Plays the club unit on the simulator's own thread: it reads from the terminal, looks for the
 * read request, answers it as scripted, and then trades one frame for each ACK. run() works
 * through a growing record of received bytes and tracks in seen how far it has got. The script is
 * read without a lock, so it has to be complete before start().
 */
#include "tests/support/unikon_simulator.h"

#include <chrono>

namespace pv::test {

namespace {
const QByteArray kRequest = QByteArray::fromHex("028157d88003");
}

UnikonSimulator::UnikonSimulator() = default;

UnikonSimulator::~UnikonSimulator() { stop(); }

bool UnikonSimulator::writeAll(const QByteArray& bytes) { return terminal_.writeAll(bytes.constData(), bytes.size(), stop_); }

void UnikonSimulator::sendFrame(const Frame& frame)
{
    // A chunk of 0 sends the frame whole. An empty frame would make the step 0 as well, but the
    // loop is then not entered.
    const qsizetype step = frame.chunk > 0 ? frame.chunk : frame.bytes.size();
    for (qsizetype at = 0; at < frame.bytes.size() && !stop_; at += step) {
        writeAll(frame.bytes.mid(at, step));
        if (frame.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(frame.pauseMs));
    }
}

void UnikonSimulator::run()
{
    int requests = 0;
    bool ready = false; // the request was answered with ACK
    qsizetype nextFrame = 0;
    qsizetype seen = 0; // bytes received already acted on
    while (!stop_) {
        const QByteArray bytes = terminal_.read(20);
        if (bytes.isEmpty())
            continue;
        // receive() returns the whole session, so skipping the handled bytes brings back a request
        // whose first part came with an earlier read.
        QByteArray pending = receive(bytes).mid(seen);
        while (!pending.isEmpty()) {
            if (!ready && pending.startsWith(kRequest)) {
                seen += kRequest.size();
                pending.remove(0, kRequest.size());
                ++requests;
                switch (answer_) {
                case Answer::Ack:
                    ready = true;
                    writeAll(QByteArray(1, 6));
                    break;
                case Answer::NakThenAck:
                    ready = requests > 1;
                    writeAll(QByteArray(1, ready ? 6 : 21));
                    break;
                case Answer::NakTwice:
                    writeAll(QByteArray(1, 21));
                    break;
                case Answer::Silence:
                    break;
                case Answer::AckWithFrameBytes:
                    // ready stays false here, so ACKs that follow bring no further frames.
                    writeAll(QByteArray(1, 6) + frames_.value(0).bytes);
                    break;
                }
                continue;
            }
            if (!ready && pending.size() < kRequest.size())
                break; // the rest of the request is still on its way
            // Before the request is answered, this drops one stray byte, and the match is tried
            // again from the next.
            ++seen;
            const char byte = pending.front();
            pending.remove(0, 1);
            if (ready && byte == 6) {
                if (nextFrame < frames_.size())
                    sendFrame(frames_[nextFrame++]);
                else if (eot_)
                    writeAll(QByteArray(1, 4));
            }
        }
    }
}

} // namespace pv::test
